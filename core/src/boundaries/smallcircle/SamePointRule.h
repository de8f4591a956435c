#pragma once
// Whether two points of the sphere are one location, the rule every boundary test uses to join
// arcs: heights and latitudes equal, longitudes equal after wrapping (the two sides of the
// antimeridian are one meridian), any longitude at a pole. NaN never matches.

#include "numerics/geometry/Spherical.h"
#include "runtime/angles/Angle.h"

namespace BoundaryGeometry {

inline bool SamePoint(const Spherical& p, const Spherical& q) noexcept {
    if (!(p.height == q.height) || !(p.latitude == q.latitude)) return false;
    const double lonP = Angle::NormalizedRadians(p.longitude);
    const double lonQ = Angle::NormalizedRadians(q.longitude);
    if (lonP == lonQ) return true;
    const auto onAntimeridian = [](double lon) { return lon == Angle::kPi || lon == -Angle::kPi; };
    if (onAntimeridian(lonP) && onAntimeridian(lonQ)) return true;
    const bool atPole = p.latitude == 1.5707963267948966 || p.latitude == -1.5707963267948966;
    return atPole && lonP == lonP && lonQ == lonQ;
}

}  // namespace BoundaryGeometry
