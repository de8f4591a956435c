#pragma once
// The orthographic projection of the sphere: the hemisphere about the centre seen from infinitely
// far away, rho = sin z = cos phi for phi > 0 (the equator itself is not shown), inside the unit
// circle.

#include "projections/azimuthal/AzimuthalFamily.h"

namespace AzimuthalFamily {

struct Orthographic : Formulas {
    static constexpr auto kHooks =
        kit::Provides<Orthographic>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kForwardUnit, kit::Hook::kInverseUnit);
    static Vector2 Forward(const Spherical& p) noexcept {
        if (!(p.latitude > 0)) return kit::kNoImage;
        return AtDistance(lum::Sin(kHalfPi - p.latitude), p.longitude);
    }
    // rho = sin z: the vector's own components; next to the horizon by the angles, so that the
    // domain's edge is the latitude's.
    static bool ForwardUnit(const Vector3& u, Vector2& image) noexcept {
        if (!(u.z > 1e-9)) return false;
        image = {u.x, u.y};
        return true;
    }
    // The closed unit disc; its rim gives latitude 0. The latitude as acos rho keeps its digits
    // next to the rim, where pi/2 - asin rho would lose them.
    static Spherical Inverse(const Vector2& p) noexcept {
        const double d = p.x * p.x + p.y * p.y;
        if (!(d <= 1)) return kit::kNoPoint;
        return {lum::Acos(lum::Sqrt(d)).ToScalar(), DirectionOf(p), 0};
    }
    // (x, y, sqrt(1 - rho^2)) on the closed unit disc.
    static bool InverseUnit(const Vector2& p, Vector3& unit) noexcept {
        const double d = p.x * p.x + p.y * p.y;
        if (!(d <= 1)) return false;
        unit = {p.x, p.y, lum::Sqrt(1 - d)};
        return true;
    }
    static bool InDomain(const Spherical& p) noexcept { return InSphere(p) && p.latitude > 0; }
    // The unit circle, clockwise from (1, 0).
    static IProjection::Boundary Outline(const ForwardTransformation&) { return PlaneCircle(1, -1); }
};

}  // namespace AzimuthalFamily

class OrthographicPolar final : public kit::Aspect<OrthographicPolar, AzimuthalFamily::Orthographic> {
public:
    using Aspect::Aspect;
};
