#include "projections/lenticular/Hammer.h"

#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projections/lenticular/LenticularFilters.h"

namespace LenticularFamily {

Spherical Hammer::Inverse(const Vector2& p) const noexcept {
    const double u = w * 0.5 * p.x, v = p.y * 0.5;
    const double s = v * v + u * u;
    if (!(s <= 1)) return kNoPoint;
    const double c = lum::Sqrt(1 - s);
    // Beyond the poles y c exceeds 1; next to them the images' rounding leaves it a few units of
    // the last place over.
    if (!(std::fabs(p.y * c) <= 1 + 4 * lum::kUnitRoundoff)) return kNoPoint;
    // sin phi = y c, and cos phi the length of (cos phi sin(W lambda), cos phi cos(W lambda)) =
    // (c W x, 2 c^2 - 1): the latitude from both keeps its digits next to the poles, where
    // asin(y c) loses half of them. Both lengths are at most 2, so the square root of the sum of
    // squares neither overflows nor underflows, and the two angles share one paired arc tangent.
    const double across = (c + c) * c - 1, along = c * w * p.x;
    double phi, lambda;
    lum::Atan2Pair(p.y * c, lum::Sqrt(along * along + across * across), along, across, phi, lambda);
    return {phi, w == 0 ? p.x * c / across : lambda * invW, 0};
}

Hamusoidal::Hamusoidal(const kit::Inputs& in)
    : w(in.parameters.Real(kCurvatureW)), w2(w * w), invW(1 / w), horizontal(true), vertical(false), verticalFirst(false) {
    switch (static_cast<Undistorted>(in.parameters.Choice(kUndistortedAxis))) {
        case Undistorted::kHorizontal: break;
        case Undistorted::kVertical: horizontal = false, vertical = true; break;
        case Undistorted::kBothHorizontalFirst: vertical = true; break;
        case Undistorted::kBothVerticalFirst: vertical = true, verticalFirst = true; break;
    }
}

Vector2 Hamusoidal::Forward(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kNoImage;
    const double lambda = p.longitude;
    double sPhi, cPhi;
    lum::SinCos(p.latitude, sPhi, cPhi);
    double x, y;
    const bool series = w < kSeriesLimit;
    if (series) {
        // The Hammer-W map in powers of L = W^2 lambda^2.
        const double g = 1 / (cPhi + 1), k0 = lum::Sqrt(g + g), a = g * cPhi, l = w2 * lambda * lambda;
        x = k0 * cPhi * lambda * (1 + l * (a * 0.25 - 0.16666666666666666 + l * (0.09375 * a * a - a * 0.020833333333333332 + 0.008333333333333333 - a * 0.041666666666666664)));
        y = k0 * sPhi * (1 + l * (a * 0.25 + l * (0.09375 * a * a - a * 0.020833333333333332)));
    } else {
        const Vector2 h = HammerImage(p.latitude, lambda, w, invW);
        x = h.x, y = h.y;
    }
    for (int pass = 0; pass < (verticalFirst ? 2 : 1); ++pass) {
        if (horizontal && (!verticalFirst || pass == 1)) {
            const double wx2 = w2 * x * x;
            // The chord's arc acos(1 - (W x)^2 / 2) / W, as 2 asin(W x / 2) / W, which keeps its
            // digits where the chord is short.
            const double arc = series ? x * (1 + wx2 * (1.0 / 24 + 0.0046875 * wx2)) : 2 * lum::Asin(w * x * 0.5).ToScalar() * invW;
            y *= lum::Sqrt(4 - x * x * w2) * 0.5;
            x = arc;
        }
        if (vertical && (!verticalFirst || pass == 0)) {
            x *= lum::Sqrt(4 - y * y) * 0.5;
            y = 2 * lum::Asin(Math::Clamp(-1, y * 0.5, 1)).ToScalar();
        }
    }
    return {x, y};
}

namespace {

// The hamusoidal with the horizontal step and curvature w.
std::shared_ptr<ProjectionParameterArray> KissLipParameters(double w) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(Choices(kUndistortedAxis, {"Horizontal", "Vertical", "Both"}), 1, 1);
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String(kCurvatureW), w, std::make_shared<HammerFittingFilter>()), 1, 1);
    return parameters;
}

}  // namespace

Kiss::Kiss(const kit::Inputs& in) : w(in.parameters.Real("Southern lip cusp 0 << W \u2264 1.0")) {
    const auto datum = in.projection.GetDatum();
    northLip = Component("hamusoidal", datum, in.center, in.center2, KissLipParameters(kNorthernCurvature));
    southLip = Component("hamusoidal", datum, in.center, in.center2, KissLipParameters(w));
}

}  // namespace LenticularFamily
