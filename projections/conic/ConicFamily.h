#pragma once
// What the conic family's projections share, on the projection kit (projection/kit/AspectKit.h and
// catalogue/kit/FamilyKit.h).
//
// A normal cone touches or cuts the sphere (or ellipsoid) along its standard parallels; its apex
// lies over the pole on the side of the cone constant n (the north pole for n > 0). A point at
// radius rho from the apex, longitude lambda, goes to x = rho sin(n lambda), y = rho0 - rho cos(n
// lambda), rho0 being the radius of the latitude of origin, so that the latitude of origin crosses
// the central meridian at the plane's origin. The inverse takes the direction about the apex as
// atan2(x, rho0 - y) for n > 0 and atan2(-x, y - rho0) for n < 0, where the radii are negative.
// Plane coordinates are for the unit sphere or in units of the semimajor axis.
//
// An aspect's formulas derive from ConicFamily::Formulas (the equatorial aspect, its extent fixed
// to the graticule, the whole world as domain) and state what differs.
//
// The family's descriptors are made and registered in ConicCatalogue.cpp.

#include "catalogue/kit/FamilyKit.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "projection/kit/AspectKit.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>

namespace ConicFamily {

using lum::kHalfPi;
using lum::kPi;
using lum::kQuarterPi;
using lum::kRadiansPerDegree;
using lum::kDegreesPerRadian;

// The labels of the cone's latitudes.
inline constexpr const char* kLatitudeOfOrigin = "Latitude of origin";
inline constexpr const char* kStandardParallel1 = "Standard parallel 1";
inline constexpr const char* kStandardParallel2 = "Standard parallel 2";

// The eastern meridian of the world outlines, eight units of 2^-53 inside pi.
inline constexpr double kE8 = kPi - 8 * 0x1p-53;

using kit::InWorld;

// The plane point of radius rho and direction theta (= n lambda) about the apex, for a map whose
// latitude of origin has radius rho0.
inline Vector2 OnCone(double rho, double theta, double rho0) noexcept {
    double s, c;
    lum::SinCos(theta, s, c);
    return {s * rho, rho0 - c * rho};
}

// The direction theta about the apex of a plane point (the cone's n lambda), and its radius with
// the sign of n.
inline double ConeAngle(const Vector2& p, double n, double rho0) noexcept {
    return n > 0 ? lum::Atan2(p.x, rho0 - p.y).ToScalar() : lum::Atan2(-p.x, p.y - rho0).ToScalar();
}
// The longitude of the plane point p, theta / n (theta its cone angle): NaN for a point off the
// map's sector (|theta| beyond n pi), and +-pi for the seam's own images, which land beyond it
// by the roundoff of theta (the roundoff of rho0 - y over rho, large next to the apex).
inline double ConeLongitude(const Vector2& p, double n, double rho0, double invN) noexcept {
    const double lambda = ConeAngle(p, n, rho0) * invN;
    if (std::fabs(lambda) <= kPi) return lambda;  // the map's own sector, all but the seam's rim
    const double rho = std::hypot(p.x, rho0 - p.y);
    if (rho == 0) return lambda;  // the apex: any longitude, atan2's 0
    const double slack = 8 * 0x1p-53 * (std::fabs(rho0) + std::fabs(p.y) + std::fabs(p.x)) / rho;
    if (!(std::fabs(lambda) <= kPi * (1 + 0x1p-50) + slack * std::fabs(invN))) return lum::kNaN;
    return std::fmax(-kPi, std::fmin(kPi, lambda));
}
// The same for a cylinder's x = lambda / invN.
inline double CylinderLongitude(double x, double invN) noexcept {
    const double lambda = x * invN;
    if (std::fabs(lambda) <= kPi) return lambda;
    if (!(std::fabs(lambda) <= kPi * (1 + 0x1p-50))) return lum::kNaN;
    return std::fmax(-kPi, std::fmin(kPi, lambda));
}
// The inverse's answer: no point where either angle is NaN.
inline Spherical ConePoint(double latitude, double longitude) noexcept {
    if (latitude != latitude || longitude != longitude) return kit::kNoPoint;
    return {latitude, longitude, 0};
}
inline double ConeRadius(const Vector2& p, double n, double rho0) noexcept {
    const double rho = lum::Sqrt((rho0 - p.y) * (rho0 - p.y) + p.x * p.x);
    return n < 0 ? -rho : rho;
}

// The latitude of origin and the two standard parallels, in radians.
struct Parallels {
    double origin, first, second;
};
Parallels ReadParallels(const kit::ParameterReader& parameters);

// Cones whose standard parallels lie symmetric about the equator (opposite sign bits with equal
// magnitudes, or both zero) are cylinders.
inline bool IsCylindric(double first, double second) noexcept {
    return std::fabs(first) == std::fabs(second) && (std::signbit(first) != std::signbit(second) || first == 0);
}

// The standard parallel of larger magnitude (the second where they are equal), with its sign: a
// pole there is the apex, a point of the map.
inline double PoleParallel(double first, double second) noexcept {
    return std::fabs(first) > std::fabs(second) ? first : second;
}

// The world outline of a cone whose pole parallel may be a pole: the north pole a point
// (pole parallel pi/2), the south pole a point (-pi/2), else both poles lines.
IProjection::Boundary WorldOutline(const ForwardTransformation& projection, double poleParallel);

// One named latitude of a parameter array: its label and its default in degrees.
struct LatitudeDefault {
    const char* label;
    double degrees;
};

// A new parameter array of latitudes in the order given, each guarded by its own
// StandardParallelWithPolesFilter (a value outside [-90, 90] becomes 45), both state flags set.
std::shared_ptr<ProjectionParameterArray> LatitudeParameters(std::initializer_list<LatitudeDefault> latitudes);

// The three latitudes of a cone: origin, first and second standard parallel.
std::shared_ptr<ProjectionParameterArray> ConeParameters(double origin, double first, double second);

// The equatorial aspect of the whole world.
struct Formulas {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;

    static bool InDomain(const Spherical& p) noexcept { return InWorld(p); }
};

// A new descriptor of the conic projection class, with its aspects.
inline std::unique_ptr<IProjectionDescriptor> Describe(const kit::DescriptorNames& names, std::initializer_list<kit::AspectEntry> aspects) {
    return kit::Describe(names, ProjectionClass::MakeConic(), aspects);
}
// The same, named after its first aspect.
inline std::unique_ptr<IProjectionDescriptor> Describe(std::initializer_list<kit::AspectEntry> aspects) { return Describe({}, aspects); }

}  // namespace ConicFamily
