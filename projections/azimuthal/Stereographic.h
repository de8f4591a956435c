#pragma once
// The stereographic projection of the sphere, from the antipode of the centre: rho = 2 tan(z/2),
// the equator on the circle of radius 2, the antipode at infinity (not shown).
//
// rho is taken as 2 cos phi / (1 + sin phi) on the near hemisphere and 2 (1 - sin phi) / cos phi
// on the far one: equal to 2 tan(pi/4 - phi/2), without its loss of digits next to the antipode,
// where the angle rounds towards pi/2.

#include "projections/azimuthal/AzimuthalFamily.h"

namespace AzimuthalFamily {

struct Stereographic : Formulas {
    static constexpr auto kHooks = kit::Provides<Stereographic>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kForwardUnit,
                                                                kit::Hook::kInverseUnit, kit::Hook::kInvertsDirectly);
    static constexpr std::int32_t kBoundaryMode = 1;
    static constexpr bool kInvertsDirectly = true;

    static double Radius(double phi) noexcept {
        double s, c;
        lum::SinCos(phi, s, c);
        return s >= 0 ? 2 * c / (1 + s) : 2 * (1 - s) / c;
    }
    static Vector2 Forward(const Spherical& p) noexcept {
        const double rho = Radius(p.latitude);
        return std::isfinite(rho) ? AtDistance(rho, p.longitude) : kit::kNoImage;
    }
    // rho / sin z = 2 / (1 + cos z) on the near hemisphere and 2 (1 - cos z) / sin^2 z on the far
    // one; next to the antipode by the angles, so that the domain's edge (the latitude rounded to
    // -pi/2) is the latitude's.
    static bool ForwardUnit(const Vector3& u, Vector2& image) noexcept {
        if (u.z >= 0) {
            image = AlongVector(u, 2 / (1 + u.z));
            return true;
        }
        const double h = SineOfDistance(u);
        if (!(h > 1e-12)) return false;
        image = AlongVector(u, 2 * (1 - u.z) / h / h);
        return true;
    }
    static Spherical Inverse(const Vector2& p) noexcept {
        return {kHalfPi - 2 * lum::Atan(DistanceOf(p) * 0.5).ToScalar(), DirectionOf(p), 0};
    }
    // With t = rho / 2 = tan(z/2): sin z / rho = 1 / (1 + t^2), cos z = (1 - t^2) / (1 + t^2);
    // far out, where t^2 would overflow, by the angles.
    static bool InverseUnit(const Vector2& p, Vector3& unit) noexcept {
        const double t2 = 0.25 * (p.x * p.x + p.y * p.y);
        if (!(t2 < 1e200)) return false;
        const double k = 1 / (1 + t2);
        unit = {p.x * k, p.y * k, (1 - t2) * k};
        return true;
    }
    static bool InDomain(const Spherical& p) noexcept {
        return InSphere(p) && p.latitude != -kHalfPi && std::isfinite(Radius(p.latitude));
    }
    static IProjection::Boundary Outline(const ForwardTransformation&) { return FarCircle(); }
};

}  // namespace AzimuthalFamily

class StereographicPolar final : public kit::Aspect<StereographicPolar, AzimuthalFamily::Stereographic> {
public:
    using Aspect::Aspect;
};
