#pragma once
// What the azimuthal family's projections share, on the projection kit (projection/kit/AspectKit.h
// and catalogue/kit/FamilyKit.h).
//
// A polar aspect sees its projection centre at the north pole (the full projection turns the map's
// centre there first): z = pi/2 - phi is the angular distance from the centre and lambda the
// direction about it, and a point at plane distance rho goes to x = rho sin lambda,
// y = -rho cos lambda, so that the meridian lambda = 0 runs straight down from the centre. Plane
// coordinates are for the unit sphere.
//
// An aspect's formulas derive from AzimuthalFamily::Formulas (the polar aspect, its default extent
// fixed to the graticule, the whole sphere as domain) and state what differs. Where a projection
// declares no closed-form inverse but its formulas invert exactly (a closed form or a search to
// the last bits), they say kInvertsDirectly, so that maps invert them without the generic
// two-dimensional search while the property byte keeps what the catalogue declares.
//
// The family's descriptors are made and registered in AzimuthalCatalogue.cpp.

#include "catalogue/kit/FamilyKit.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/geometry/Vector3.h"
#include "projection/kit/AspectKit.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace AzimuthalFamily {

using lum::kHalfPi;
using lum::kPi;
using lum::kQuarterPi;
using lum::kTwoPi;
using lum::kRadiansPerDegree;

// The domain of every aspect that shows the whole sphere: latitude in [-pi/2, pi/2], longitude in
// [-pi, pi] and a height that is a number (NaN coordinates fail every comparison).
inline bool InSphere(const Spherical& p) noexcept {
    return p.latitude >= -kHalfPi && p.latitude <= kHalfPi && p.longitude >= -kPi && p.longitude <= kPi &&
           p.height == p.height;
}

// The plane point at distance rho from the centre in direction lambda.
inline Vector2 AtDistance(double rho, double lambda) noexcept {
    double s, c;
    lum::SinCos(lambda, s, c);
    return {rho * s, -(rho * c)};
}

// The direction about the centre of a plane point, in [-pi, pi]; 0 at the centre.
inline double DirectionOf(const Vector2& p) noexcept { return lum::Atan2(p.x, -p.y).ToScalar(); }

// The plane point of the turned unit vector u scaled by k = rho / sin z: (rho sin lambda,
// -rho cos lambda) with sin lambda = u.x / sin z and cos lambda = -u.y / sin z.
inline Vector2 AlongVector(const Vector3& u, double k) noexcept { return {u.x * k, u.y * k}; }

// sin z of a turned unit vector u, z its distance from the centre (the pole).
inline double SineOfDistance(const Vector3& u) noexcept { return lum::Sqrt(u.x * u.x + u.y * u.y); }

// The distance of a plane point from the centre; NaN for an infinite or NaN coordinate, which is
// no point's image (hypot would answer infinity, and an inverse the antipode or the horizon).
// The square root of the sum of squares where that sum is a normal number, within a unit of
// roundoff of hypot and several times faster; hypot where the squares would overflow or underflow.
inline double DistanceOf(const Vector2& p) noexcept {
    if (!(std::isfinite(p.x) && std::isfinite(p.y))) return lum::kNaN;
    const double r2 = p.x * p.x + p.y * p.y;
    if (r2 >= 0x1p-1000 && r2 <= 0x1p1000) return lum::Sqrt(r2);
    return std::hypot(p.x, p.y);
}

inline double Dot(const Vector3& a, const Vector3& b) noexcept { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 Cross(const Vector3& a, const Vector3& b) noexcept {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The inverse of a radial law rho(z) that grows with the distance z from the centre on [0, pi]:
// z by the bracketed search to the last bit, the direction from the point. A distance beyond
// rho(pi), or NaN, gives no point.
template <class Radius>
Spherical RadialInverse(const Vector2& p, const Radius& rho) {
    const double r = DistanceOf(p);
    if (r != r) return kit::kNoPoint;
    const double phi = kit::LatitudeAtOrdinate(-r, [&rho](double v) { return -rho(kHalfPi - v); });
    if (phi != phi) return kit::kNoPoint;
    return {phi, DirectionOf(p), 0};
}

// The polar aspect on the sphere.
struct Formulas {
    static constexpr std::int32_t kAspectKind = 0;
    static constexpr std::int32_t kBoundaryMode = 0;

    static bool InDomain(const Spherical& p) noexcept { return InSphere(p); }
};

// The outline of a map that shows the antipode as a circle: the antipode's parallel traced from
// 180 degrees westward to -180.
IProjection::Boundary AntipodeCircle(const ForwardTransformation& projection);

// A circle about the plane's origin, not traced through the projection: from (radius, 0), once
// round, counter-clockwise for direction +1 and clockwise for -1.
IProjection::Boundary PlaneCircle(double radius, int direction);

// The outline of a map that runs off to infinity: the circle of radius one million about the
// centre, counter-clockwise.
IProjection::Boundary FarCircle();

// A horizon: the parallel `latitude` traced through the projection in three westward arcs of
// 120 degrees, from -120 to 120, 120 to 0 and 0 to -120 degrees.
IProjection::Boundary HorizonOutline(const ForwardTransformation& projection, double latitude);

// The three westward arcs of a horizon as curves, for outlines that continue them.
std::shared_ptr<IParametricCurve> HorizonArc(const ForwardTransformation& projection, double latitude, int arc);

// A new descriptor of the azimuthal projection class, with its aspects.
inline std::unique_ptr<IProjectionDescriptor> Describe(const kit::DescriptorNames& names, std::initializer_list<kit::AspectEntry> aspects) {
    return kit::Describe(names, ProjectionClass::MakeAzimuthal(), aspects);
}
// The same, named after its first aspect.
inline std::unique_ptr<IProjectionDescriptor> Describe(std::initializer_list<kit::AspectEntry> aspects) { return Describe({}, aspects); }

}  // namespace AzimuthalFamily
