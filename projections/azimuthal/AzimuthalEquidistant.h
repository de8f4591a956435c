#pragma once
// The azimuthal equidistant projection (distances from the centre are true: rho = z) and Airy's
// minimum-error azimuthal projection, on the unit sphere.
//
// Airy: with beta the radius of the region of least error (degrees, 0 <= beta < 179, else 90) and
// a = beta/2 in radians, C = -ln(cos a)/tan^2 a (a series below a = 0.001) and, with h = z/2,
// rho = 2 (C tan h - ln(cos h)/tan h) (a series below h = 0.001). The antipode runs off to
// infinity. For beta up to about 168 degrees rho grows all the way to the antipode; beyond, rho
// turns back before it (the map folds over near the antipode) and the inverse answers the nearer
// point, on the part where rho still grows.

#include "projections/azimuthal/AzimuthalFamily.h"

namespace AzimuthalFamily {

struct AzimuthalEquidistant : Formulas {
    static constexpr auto kHooks =
        kit::Provides<AzimuthalEquidistant>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kForwardUnit, kit::Hook::kInverseUnit);
    static Vector2 Forward(const Spherical& p) noexcept { return AtDistance(kHalfPi - p.latitude, p.longitude); }
    // rho = z = atan2(sin z, cos z); the centre itself by the angles.
    static bool ForwardUnit(const Vector3& u, Vector2& image) noexcept {
        const double h = SineOfDistance(u);
        if (!(h > 0)) return false;
        image = AlongVector(u, lum::Atan2(h, u.z).ToScalar() / h);
        return true;
    }
    // Plane points farther than pi from the centre lie off the map: NaN (a latitude below -pi/2
    // would be turned onto the globe by an oblique or southern centre). The antipode's circle
    // itself comes back from its images' rounding up to a few units beyond pi: it is the antipode.
    static Spherical Inverse(const Vector2& p) noexcept {
        const double rho = DistanceOf(p);
        if (!(rho <= kPi * (1 + 4 * lum::kUnitRoundoff))) return kit::kNoPoint;
        return {kHalfPi - std::fmin(rho, kPi), DirectionOf(p), 0};
    }
    // (x sin rho / rho, y sin rho / rho, cos rho); the centre, and the plane beyond the map
    // (rho > pi, no point of the sphere), by the angles.
    static bool InverseUnit(const Vector2& p, Vector3& unit) noexcept {
        const double rho = DistanceOf(p);
        if (!(rho > 0 && rho <= kPi)) return false;
        double s, c;
        lum::SinCos(rho, s, c);
        unit = {p.x * (s / rho), p.y * (s / rho), c};
        return true;
    }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return AntipodeCircle(projection); }
};

struct Airy : Formulas {
    static constexpr auto kHooks = kit::Provides<Airy>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr std::int32_t kBoundaryMode = 1;
    static constexpr bool kInvertsDirectly = true;
    static constexpr const char* kRadius = "Radius of minimum error 0 ≤ β << 180°";

    explicit Airy(const kit::Inputs& in);

    // Airy's constant for a region of minimum error of radius beta (degrees, as filtered).
    static double Constant(double betaDegrees) noexcept;
    // rho at half the distance from the centre, h = z/2 in [0, pi/2]; +infinity at pi/2.
    double Radius(double h) const noexcept;
    // rho at the latitude phi: on the far half from the half distance's complement (phi + pi/2)/2,
    // exact next to the antipode, where h itself rounds to pi/2; +infinity at the antipode.
    double RadiusAt(double phi) const noexcept;

    // No image at the antipode.
    Vector2 Forward(const Spherical& p) const noexcept {
        const double rho = RadiusAt(p.latitude);
        return std::isfinite(rho) ? AtDistance(rho, p.longitude) : kit::kNoImage;
    }
    Spherical Inverse(const Vector2& p) const noexcept;
    static bool InDomain(const Spherical& p) noexcept { return InSphere(p) && p.latitude != -kHalfPi; }
    static IProjection::Boundary Outline(const ForwardTransformation&) { return FarCircle(); }
    double GetConstant() const noexcept { return c; }
    // The half distance up to which rho grows (pi/2 unless the map folds).
    double GetFold() const noexcept { return hFold; }

    double c;
    double hFold;
};

}  // namespace AzimuthalFamily

class AzimuthalEquidistantPolar final : public kit::Aspect<AzimuthalEquidistantPolar, AzimuthalFamily::AzimuthalEquidistant> {
public:
    using Aspect::Aspect;
};

class AiryPolar final : public kit::Aspect<AiryPolar, AzimuthalFamily::Airy> {
public:
    using Aspect::Aspect;
};
