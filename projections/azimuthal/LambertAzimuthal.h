#pragma once
// Lambert's azimuthal equal-area projection of the sphere: rho = 2 sin(z/2), the whole sphere in a
// disc of radius 2 (the antipode is its rim). "Lorgna" is the same class fixed to the north pole.

#include "projections/azimuthal/AzimuthalFamily.h"

namespace AzimuthalFamily {

struct LambertAzimuthal : Formulas {
    static constexpr auto kHooks = kit::Provides<LambertAzimuthal>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kForwardUnit,
                                                                   kit::Hook::kInverseUnit, kit::Hook::kInvertsDirectly);
    // Exact for the presets too, which declare no inverse.
    static constexpr bool kInvertsDirectly = true;

    static Vector2 Forward(const Spherical& p) noexcept {
        return AtDistance(2 * lum::Sin((kHalfPi - p.latitude) * 0.5), p.longitude);
    }
    // rho / sin z = sqrt(2 / (1 + cos z)) on the near hemisphere; on the far one rho =
    // sqrt(2 (1 - cos z)), which keeps its digits next to the antipode. The centre by the angles.
    static bool ForwardUnit(const Vector3& u, Vector2& image) noexcept {
        const double h = SineOfDistance(u);
        if (!(h > 0)) return false;
        image = AlongVector(u, u.z >= 0 ? lum::Sqrt(2 / (1 + u.z)) : lum::Sqrt(2 * (1 - u.z)) / h);
        return true;
    }
    // No point beyond the rim. The image of a point next to the antipode may round a few units
    // beyond it (on an ellipsoid the map's scale and its inverse round once each): up to kRim
    // that is the antipode.
    static constexpr double kRim = 2 * (1 + 0x1p-50);
    static Spherical Inverse(const Vector2& p) noexcept {
        const double rho = DistanceOf(p);
        if (rho > kRim) return kit::kNoPoint;
        return {kHalfPi - 2 * lum::Asin(std::fmin(rho * 0.5, 1.0)).ToScalar(), DirectionOf(p), 0};
    }
    // With q = rho / 2 = sin(z/2): sin z / rho = sqrt(1 - q^2), cos z = 1 - 2 q^2; beyond the rim
    // by the angles (the antipode up to kRim, then no point).
    static bool InverseUnit(const Vector2& p, Vector3& unit) noexcept {
        const double rho = DistanceOf(p);
        if (!(rho <= 2)) return false;
        const double q = rho * 0.5;
        const double k = lum::Sqrt(1 - q * q);
        unit = {p.x * k, p.y * k, 1 - 2 * q * q};
        return true;
    }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return AntipodeCircle(projection); }
};

}  // namespace AzimuthalFamily

class LambertAzimuthalPolar final : public kit::Aspect<LambertAzimuthalPolar, AzimuthalFamily::LambertAzimuthal> {
public:
    using Aspect::Aspect;
};
