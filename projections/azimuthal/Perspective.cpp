/*
 * Derives the constants of a perspective view from one number a, and uses them to map latitude to
 * radius and back. The constructor turns the stored distance or height into a and fills the View
 * base, which Radius, Distance, Forward and Inverse then read. JamesDistance runs earlier and
 * builds the parameter array that the constructor will read.
 */
#include "projections/azimuthal/Perspective.h"

#include "earth/Datum.h"
#include "projection/parameters/ScalarParameterValues.h"

namespace AzimuthalFamily {

View View::Of(double a) noexcept {
    View v;
    v.a = a;
    v.p = a + 1;
    v.oneOverP = 1 / v.p;
    v.oneOverA = 1 / a;
    v.a2 = a * a;
    v.rhoH = lum::Sqrt(1 - v.oneOverP * v.oneOverP) * a / (a + 1 - v.oneOverP);
    double phi = lum::Asin(v.oneOverP).ToScalar();
    // NaN (a viewpoint inside the globe) stays NaN: every comparison with it fails.
    while (lum::Sin(phi) < v.oneOverP) phi += lum::Pow2(lum::Exponent(phi) - 52);
    v.phiMin = phi + lum::Pow2(lum::Exponent(phi) - 52);
    return v;
}

double View::Radius(double s, double c, double z) const noexcept {
    if (z < 0.0001) {
        const double z2 = z * z;
        // The leading correction is -z^2 (1/6 + 1/(2a)), from sin z / (1 + (1 - cos z)/a).
        return z * (1 + oneOverA * z2 * (z2 * ((a + 3) * oneOverA / 12 + a / 120 + 0.041666666666666664) - (a / 6 + 0.5)));
    }
    return a * c / (p - s);
}

double View::Distance(double rho) const noexcept {
    if (!(rho * rho <= HorizonSquare())) return lum::kNaN;
    const double absA = std::fabs(a);
    // Zero on the horizon, where rho^2 = a/(P + 1); HorizonSquare admits slightly more, so a small
    // negative d is clamped before the root.
    const double d = a2 - rho * rho * a * (p + 1);
    const double tau = rho * absA / (absA + lum::Sqrt(d > 0 ? d : 0));
    return 2 * lum::Atan(tau).ToScalar();
}

Perspective::Perspective(const kit::Inputs& in) {
    const kit::ParameterReader& parameters = in.parameters;
    const bool farSide = parameters.WhichLabel(ProjectionParameterValue::kReal, {kCentreDistance, kSurfaceHeight}) == 0;
    // A far-side distance of 1.5 gives a = -2.5, P = -1.5 and a horizon at sin phi = -2/3.
    const double a = farSide ? -parameters.Real(kCentreDistance) - 1
                             : parameters.Real(kSurfaceHeight) * 1000 / in.datum.GetSemiMajorAxis().ToMeters();
    static_cast<View&>(*this) = View::Of(a);
}

Vector2 Perspective::Forward(const Spherical& q) const noexcept {
    double s, c;
    lum::SinCos(q.latitude, s, c);
    // Written negated so that a NaN latitude is refused too.
    if (!(s >= oneOverP)) return kit::kNoImage;
    return AtDistance(Radius(s, c, kHalfPi - q.latitude), q.longitude);
}

Spherical Perspective::Inverse(const Vector2& q) const noexcept {
    const double z = Distance(DistanceOf(q));
    // True only for NaN, Distance's answer beyond the horizon.
    if (z != z) return kit::kNoPoint;
    // The horizon's neighbourhood is flat in rho: the root lands within its conditioning of the
    // horizon, on either side, and a point below the lowest drawn latitude has no image.
    return {std::fmax(kHalfPi - z, phiMin), DirectionOf(q), 0};
}

std::shared_ptr<const ProjectionParameterArray> JamesDistance(const ProjectionParameterArray& parameters) {
    const double distance = kit::ParameterReader(parameters).Choice(Perspective::kVariant) == 0 ? 1.5 : 1.368;
    auto converted = std::make_shared<ProjectionParameterArray>();
    // This label makes the Perspective constructor take its far-side branch.
    converted->Append(std::make_shared<RealParameterValue>(UTF8String(Perspective::kCentreDistance), distance), 1, 1);
    return converted;
}

}  // namespace AzimuthalFamily
