#pragma once
// The gnomonic projection: the globe projected from its centre onto the plane that touches it at
// the projection centre, so that great circles become straight lines; only the hemisphere in front
// of the plane is shown, and the map grows without bound towards its edge.
//
//   GnomonicPolar              the sphere, tangent at the north pole: rho = cot phi, phi > 0.
//   GnomonicEllipsoidalPolar   the ellipsoid (units of a) from its centre onto the plane that
//                              touches it at the north pole: rho = (b/a) cot psi, psi the
//                              geocentric latitude, tan psi = (1 - e^2) tan phi; phi > 1e-5.
//   GnomonicEllipsoidalOblique the centre anywhere, from the second projection centre: the central
//                              projection of the surface P(phi, lambda) = (rho cos psi cos lambda,
//                              rho cos psi sin lambda, sin psi), rho^2 = (1 - e^2)/(1 - e^2 cos^2 psi),
//                              onto its tangent plane at P(phi0, lambda0), x eastward and y
//                              northward. (P's height is sin psi, not rho sin psi: on an ellipsoid
//                              this surface is not the ellipsoid, whose tangent plane the polar
//                              aspect uses; on the sphere both are the gnomonic.)
//
// Every aspect's outline is the circle of radius one million about the centre.

#include "projections/azimuthal/AzimuthalFamily.h"

namespace AzimuthalFamily {

struct GnomonicSphere : Formulas {
    static constexpr auto kHooks = kit::Provides<GnomonicSphere>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kForwardUnit,
                                                                 kit::Hook::kInverseUnit, kit::Hook::kInvertsDirectly);
    static constexpr std::int32_t kBoundaryMode = 1;
    static constexpr bool kInvertsDirectly = true;

    // cot phi as cos/sin, finite down to the least latitudes the domain takes.
    static double Radius(double phi) noexcept {
        double s, c;
        lum::SinCos(phi, s, c);
        return c / s;
    }
    static Vector2 Forward(const Spherical& p) noexcept {
        if (!(p.latitude > 0)) return kit::kNoImage;
        return AtDistance(Radius(p.latitude), p.longitude);
    }
    // rho / sin z = 1 / cos z; next to the horizon by the angles, so that the domain's edge is
    // the latitude's.
    static bool ForwardUnit(const Vector3& u, Vector2& image) noexcept {
        if (!(u.z > 1e-9)) return false;
        image = AlongVector(u, 1 / u.z);
        return true;
    }
    // Beyond rho = 1e20 the point lies within 1e-20 rad of the horizon, closer than a turn of the
    // globe keeps (its turned answer's image would be another point, or none) and far beyond
    // every outline: no point there, by either route.
    static constexpr double kFarthest = 1e20;
    static Spherical Inverse(const Vector2& p) noexcept {
        const double rho = DistanceOf(p);
        if (!(rho <= kFarthest)) return kit::kNoPoint;
        return {lum::Atan2(1, rho).ToScalar(), DirectionOf(p), 0};
    }
    // (x, y, 1) / sqrt(1 + rho^2), which a turn of the globe follows; none beyond kFarthest (an
    // infinite vector).
    static bool InverseUnit(const Vector2& p, Vector3& unit) noexcept {
        const double d = p.x * p.x + p.y * p.y;
        if (!(d <= kFarthest * kFarthest)) {
            const double far = std::numeric_limits<double>::infinity();
            unit = {far, far, far};
            return true;
        }
        const double k = 1 / lum::Sqrt(1 + d);
        unit = {p.x * k, p.y * k, k};
        return true;
    }
    // The front hemisphere, short of the latitudes so small that cot phi overflows.
    static bool InDomain(const Spherical& p) noexcept {
        return InSphere(p) && p.latitude > 0 && Radius(p.latitude) < std::numeric_limits<double>::infinity();
    }
    static IProjection::Boundary Outline(const ForwardTransformation&) { return FarCircle(); }
};

struct GnomonicEllipsoidPolar : Formulas {
    static constexpr auto kHooks = kit::Provides<GnomonicEllipsoidPolar>(kit::Hook::kInverse, kit::Hook::kInDomain);
    static constexpr std::int32_t kBoundaryMode = 1;
    static constexpr double kLeastLatitude = 1e-5;

    explicit GnomonicEllipsoidPolar(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    static bool InDomain(const Spherical& p) noexcept { return InSphere(p) && p.latitude > kLeastLatitude; }
    static IProjection::Boundary Outline(const ForwardTransformation&) { return FarCircle(); }

    double oneMinusE2;
    double bOverA;
    double aOverB;
};

struct GnomonicEllipsoidOblique : Formulas {
    static constexpr auto kHooks = kit::Provides<GnomonicEllipsoidOblique>(kit::Hook::kInverse, kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 3;
    static constexpr std::int32_t kBoundaryMode = 1;

    explicit GnomonicEllipsoidOblique(const kit::Inputs& in);

    // The point of the surface at (phi, lambda).
    Vector3 Surface(double phi, double lambda) const noexcept;
    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    // Where the forward gives two numbers.
    bool InDomain(const Spherical& p) const noexcept {
        const Vector2 v = Forward(p);
        return v.x == v.x && v.y == v.y;
    }
    static IProjection::Boundary Outline(const ForwardTransformation&) { return FarCircle(); }

    double e2;
    double oneMinusE2;
    Vector3 u;       // the point of tangency
    Vector3 north;   // unit tangent vectors there, northward and eastward
    Vector3 east;
    Vector3 normal;  // north x east
    double uNormal;  // u . normal
};

}  // namespace AzimuthalFamily

class GnomonicPolar final : public kit::Aspect<GnomonicPolar, AzimuthalFamily::GnomonicSphere> {
public:
    using Aspect::Aspect;
};

class GnomonicEllipsoidalPolar final : public kit::Aspect<GnomonicEllipsoidalPolar, AzimuthalFamily::GnomonicEllipsoidPolar> {
public:
    using Aspect::Aspect;
};

class GnomonicEllipsoidalOblique final : public kit::Aspect<GnomonicEllipsoidalOblique, AzimuthalFamily::GnomonicEllipsoidOblique> {
public:
    using Aspect::Aspect;
};
