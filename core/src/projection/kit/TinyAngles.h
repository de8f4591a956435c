#pragma once
// Images at angles too small for a map's formulas.

#include "numerics/geometry/Vector2.h"

#include <cmath>

namespace kit {

// The image of a point whose longitude lies below `tiny` in magnitude (subnormal ones among them),
// where a map's formulas divide by the angle's sine or square it into the subnormals, from the
// image at the longitude +-tiny, for a map symmetric about its central meridian: x is odd in the
// longitude and y even, so below a `tiny` whose square is lost beside 1 x is the longitude times
// its slope there and y the central meridian's, to the last bit. `forward(lambda)` is the map's
// forward along the point's parallel.
template <class Forward>
Vector2 AtTinyLongitude(double lambda, double tiny, const Forward& forward) {
    const Vector2 v = forward(std::copysign(tiny, lambda));
    return {v.x * (std::fabs(lambda) / tiny), v.y};
}

// The same across the equator of a map symmetric about it whose equator lies on y = 0: y odd in
// the latitude, x even. `forward(phi)` is the map's forward along the point's meridian.
template <class Forward>
Vector2 AtTinyLatitude(double phi, double tiny, const Forward& forward) {
    const Vector2 v = forward(std::copysign(tiny, phi));
    return {v.x, v.y * (std::fabs(phi) / tiny)};
}

}  // namespace kit
