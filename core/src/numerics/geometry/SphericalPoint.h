#pragma once
// Equality of two points on the sphere, as the parameter values and path descriptions compare
// them (in degrees) and as the distortion analyzer recognises the point it last answered (in
// radians): longitudes are compared after wrapping, the two sides of the antimeridian are one
// meridian, and at a pole the longitude does not matter.

#include "numerics/geometry/Spherical.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"

namespace SphericalPoint {

// True when heights and latitudes are equal and the longitudes, each wrapped into [-180, 180],
// are equal, or are 180 and -180, or the latitude is exactly +-90 and neither longitude is NaN.
// NaN in a height or a latitude makes it false.
inline bool Equals(const SphericalDegrees& p, const SphericalDegrees& q) noexcept {
    const double lonP = Angle::NormalizedDegrees(p.longitude);
    const double lonQ = Angle::NormalizedDegrees(q.longitude);
    if (!(p.height == q.height) || !(p.latitude == q.latitude)) return false;
    if (lonP == lonQ) return true;
    const auto onAntimeridian = [](double lon) { return lon == 180 || lon == -180; };
    if (onAntimeridian(lonP) && onAntimeridian(lonQ)) return true;
    return (p.latitude == 90 || p.latitude == -90) && lonP == lonP && lonQ == lonQ;
}

// The same rule in radians: true when heights and latitudes are equal and the longitudes, each
// wrapped into [-pi, pi], are equal, or are both +-pi (either sign), or the latitude is exactly
// +-pi/2 and neither longitude is NaN. Comparisons are exact; NaN in any coordinate makes the
// points differ. The wrap count plays no part.
inline bool SamePoint(const Spherical& p, const Spherical& q) noexcept {
    const double lonP = Angle::NormalizedRadians(p.longitude);
    const double lonQ = Angle::NormalizedRadians(q.longitude);
    if (!(p.height == q.height) || !(p.latitude == q.latitude)) return false;
    if (lonP == lonQ) return true;
    const auto onAntimeridian = [](double lon) { return lon == lum::kPi || lon == -lum::kPi; };
    if (onAntimeridian(lonP) && onAntimeridian(lonQ)) return true;
    using lum::kHalfPi;
    return (p.latitude == kHalfPi || p.latitude == -kHalfPi) && lonP == lonP && lonQ == lonQ;
}

}  // namespace SphericalPoint
