#pragma once
// A point of the sphere as a unit vector v = (cos phi sin lambda, -cos phi cos lambda, sin phi):
// (0, 0) is (0, -1, 0), (0, 90 E) is (1, 0, 0), the north pole (0, 0, 1). Rotations of the sphere
// turn these vectors; projections whose formulas read the vector's components skip the angles.

#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector3.h"
#include "runtime/math/Elementary.h"

// The unit vector of (latitude, longitude) in radians; the height is ignored. NaN angles give a
// NaN vector. The first form takes the angles' sines and cosines as lum::SinCos gives them, for a
// caller that has them at hand (one latitude for a row of points, one longitude for a column).
inline Vector3 UnitVectorOfSinCos(double sinPhi, double cosPhi, double sinLambda, double cosLambda) noexcept {
    return {cosPhi * sinLambda, -cosPhi * cosLambda, sinPhi};
}
// The second takes both angles' sines and cosines side by side (lum::SinCosPair): the same bits.
inline Vector3 UnitVectorOf(const Spherical& point) noexcept {
    double sinPhi, cosPhi, sinLambda, cosLambda;
    lum::SinCosPair(point.latitude, point.longitude, sinPhi, cosPhi, sinLambda, cosLambda);
    return UnitVectorOfSinCos(sinPhi, cosPhi, sinLambda, cosLambda);
}

// The latitude and longitude (in [-pi, pi]) of a unit vector, height 0. The latitude from atan2,
// not from the arc sine of z: next to a pole z rounds to 1 while x and y still hold the distance
// from it, which the arc sine would lose to half the digits. v is a unit vector, so its squares
// neither overflow nor underflow: no need of hypot's scaling.
// The two arc tangents are taken side by side (lum::Atan2Pair), the same bits as one by one.
inline Spherical UnitVectorAngles(const Vector3& v) noexcept {
    double latitude, longitude;
    lum::Atan2Pair(v.z, lum::Sqrt(v.x * v.x + v.y * v.y), v.x, -v.y, latitude, longitude);
    return {latitude, longitude, 0};
}
