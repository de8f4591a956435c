#pragma once
// Wiechel's equal-area projection of the sphere: x = sin lambda cos phi - (1 - sin phi) cos lambda,
// y = -((1 - sin phi) sin lambda + cos lambda cos phi). A point lies at 2 sin(z/2) from the centre,
// as in Lambert's azimuthal equal-area, turned by -z/2 about it, so the meridians curve all one
// way; the antipode is the rim of the disc of radius 2. The inverse follows: z = 2 asin(rho/2) and
// lambda = atan2(x, -y) + z/2.

#include "projections/azimuthal/AzimuthalFamily.h"

namespace AzimuthalFamily {

struct Wiechel : Formulas {
    static constexpr auto kHooks = kit::Provides<Wiechel>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;

    static Vector2 Forward(const Spherical& p) noexcept {
        double sPhi, cPhi, sLambda, cLambda;
        lum::SinCos(p.latitude, sPhi, cPhi);
        lum::SinCos(p.longitude, sLambda, cLambda);
        return {sLambda * cPhi - (1 - sPhi) * cLambda, -((1 - sPhi) * sLambda + cLambda * cPhi)};
    }
    // The rim carries the antipode's distance only to second order (rho = 2 cos(d/2) at d from
    // it), so a rho within its rounding of 2 is the antipode itself: arcsine's steep end would
    // turn those units into some 3e-8 rad of latitude.
    static Spherical Inverse(const Vector2& p) noexcept {
        constexpr double kRimRounding = 8 * 0x1p-52;
        const double rho = DistanceOf(p);
        if (!(rho <= 2 + kRimRounding)) return kit::kNoPoint;
        const double z = rho >= 2 - kRimRounding ? kPi : 2 * lum::Asin(rho * 0.5).ToScalar();
        double lambda = DirectionOf(p) + z * 0.5;
        if (lambda > kPi) lambda -= kTwoPi;
        return {kHalfPi - z, lambda, 0};
    }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return AntipodeCircle(projection); }
};

}  // namespace AzimuthalFamily

class WeichelPolar final : public kit::Aspect<WeichelPolar, AzimuthalFamily::Wiechel> {
public:
    using Aspect::Aspect;
};
