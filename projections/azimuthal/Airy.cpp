#include "projections/azimuthal/AzimuthalEquidistant.h"

#include "projection/kit/LatitudeSearch.h"

namespace AzimuthalFamily {

namespace {

// The slope of rho over h, up to the factor 2: C sec^2 h + 1 + ln(cos h)/sin^2 h.
double Slope(double c, double h) noexcept {
    double s, co;
    lum::SinCos(h, s, co);
    return c / (co * co) + 1 + lum::Ln(co) / (s * s);
}

// The first h in (0, pi/2) at which rho stops growing; pi/2 when it grows all the way. The
// slope's least value, 3/2 + ln(2C)/2 at cos^2 h = 2C, is negative only for C < e^-3/2.
double FoldOf(double c) noexcept {
    if (!(c < 0.024893534183931972)) return kHalfPi;
    constexpr int kSteps = 4096;
    double lo = 0;
    for (int i = 1; i < kSteps; ++i) {
        const double h = kHalfPi * i / kSteps;
        if (Slope(c, h) <= 0) {
            double hi = h;
            for (int k = 0; k < 80 && hi - lo > 0; ++k) {
                const double mid = lo + (hi - lo) * 0.5;
                if (!(mid > lo && mid < hi)) break;
                (Slope(c, mid) > 0 ? lo : hi) = mid;
            }
            return lo;
        }
        lo = h;
    }
    return kHalfPi;
}

}  // namespace

double Airy::Constant(double betaDegrees) noexcept {
    const double a = betaDegrees * kRadiansPerDegree * 0.5;
    const double a2 = a * a;
    if (a < 0.001) return ((a2 * 0.0007936507936507937 + 0.002777777777777778) * a2 - 0.25) * a2 + 0.5;
    const double t = lum::Tan(a);
    return -lum::Ln(lum::Cos(a)) / (t * t);
}

Airy::Airy(const kit::Inputs& in) : c(Constant(in.parameters.FilteredDegrees(kRadius))), hFold(FoldOf(c)) {}

double Airy::Radius(double h) const noexcept {
    if (!(h < kHalfPi)) return h == kHalfPi ? std::numeric_limits<double>::infinity() : lum::kNaN;
    const double t = lum::Tan(h);
    double l;
    if (h < 0.001) {
        const double h2 = h * h;
        l = (0.5 - h2 * (h2 * (h2 * 0.0035714285714285713 + 0.016666666666666666) + 0.08333333333333333)) * h;
    } else {
        l = -lum::Ln(lum::Cos(h)) / t;
    }
    return 2 * (t * c + l);
}

double Airy::RadiusAt(double phi) const noexcept {
    const double h = (kHalfPi - phi) * 0.5;
    if (!(h > kQuarterPi)) return Radius(h);
    // tan h = cot e and cos h = sin e, e = pi/2 - h.
    const double e = (phi + kHalfPi) * 0.5;
    if (!(e > 0)) return e == 0 ? std::numeric_limits<double>::infinity() : lum::kNaN;
    double s, co;
    lum::SinCos(e, s, co);
    const double t = co / s;
    return 2 * (t * c - lum::Ln(s) / t);
}

Spherical Airy::Inverse(const Vector2& p) const noexcept {
    const double rho = DistanceOf(p);
    // The search runs over a stand-in latitude u in [-pi/2, pi/2] for h = hFold (pi/2 - u) / pi,
    // on which -rho grows.
    const double scale = hFold / kPi;
    const double u = kit::LatitudeAtOrdinate(-rho, [this, scale](double v) { return -Radius((kHalfPi - v) * scale); });
    if (u != u) return kit::kNoPoint;
    return {kHalfPi - 2 * ((kHalfPi - u) * scale), DirectionOf(p), 0};
}

}  // namespace AzimuthalFamily
