/*
 * Converts points between latitude, longitude and height and Cartesian coordinates, on a unit
 * sphere or on an ellipsoid whose equatorial radius is 1, so heights are in units of that radius.
 * Angles are in radians except in the types named for degrees. Out-of-range latitudes are treated
 * in two ways: the two-argument constructor folds them over the pole, while Normalize clamps them.
 * The rest is an arc test on longitudes, a degrees-minutes-seconds conversion and text output.
 */
#include "numerics/geometry/Spherical.h"

#include "numerics/geometry/IntRange.h"
#include "numerics/geometry/Trig.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace {
using lum::kPi;
using lum::kHalfPi;
}  // namespace

// Going past a pole comes down the other side: 100° of latitude becomes 80° with the longitude
// turned by 180°. A single fold suffices up to 270° either way. Wrapping comes last because the
// fold may have added pi.
Spherical::Spherical(double lat, double lon) noexcept : latitude(lat), longitude(lon), height(0) {
    if (latitude > kHalfPi) {
        latitude = kPi - latitude;
        longitude += kPi;
    } else if (latitude < -kHalfPi) {
        latitude = -kPi - latitude;
        longitude += kPi;
    }
    geometry_trig::WrapRadians(longitude);
}

// x is the latitude and y the longitude. Only the longitude is adjusted; the latitude is neither
// folded nor clamped.
Spherical Spherical::FromVector2(Vector2 v) noexcept {
    double lon = v.y;
    return {v.x, geometry_trig::WrapRadians(lon), 0};
}

// Here 100° of latitude becomes 90° and the longitude gets no half turn. A NaN latitude fails both
// comparisons and stays.
void Spherical::Normalize() noexcept {
    if (latitude > kHalfPi) latitude = kHalfPi;
    else if (latitude < -kHalfPi) latitude = -kHalfPi;
    geometry_trig::WrapRadians(longitude);
}

void SphericalDegrees::Normalize() noexcept {
    if (latitude > 90) latitude = 90;
    else if (latitude < -90) latitude = -90;
    geometry_trig::WrapDegrees(longitude);
}

// Tests the shorter arc between a and b, ends included and in either order. With a = 3, b = -3, x
// = 3.1, a becomes about -3.283 and x about -3.183, which lies between -3.283 and -3, so the
// result is true.
bool Longitude::IsBetween(double a, double x, double b) noexcept {
    geometry_trig::WrapRadians(a);
    geometry_trig::WrapRadians(x);
    geometry_trig::WrapRadians(b);
    if ((a < 0) != (b < 0) && std::fabs(a - b) >= kPi) {
        // The shorter arc crosses ±pi: move the larger end down a turn, and x with it when x
        // lies on that side.
        double& larger = a > b ? a : b;
        // Copied before the subtraction, which would reverse the outcome of a > b.
        const double smaller = a > b ? b : a;
        larger -= 2 * kPi;
        if (x >= smaller + kPi) x -= 2 * kPi;
    }
    return std::min(a, b) <= x && x <= std::max(a, b);
}

Vector3 ToCartesian(const Spherical& p) noexcept {
    double sinLat, cosLat, sinLon, cosLon;
    geometry_trig::SinCos(p.latitude, sinLat, cosLat);
    geometry_trig::SinCos(p.longitude, sinLon, cosLon);
    // Clamp the unit direction only: its products can overshoot 1 by a rounding; a height must
    // still be able to carry the point off the unit sphere.
    const auto unit = [](double c) { return std::clamp(c, -1.0, 1.0); };
    const double r = 1 + p.height;
    return {r * unit(cosLat * cosLon), r * unit(cosLat * sinLon), r * unit(sinLat)};
}

Spherical ToSpherical(const Vector3& v) noexcept {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (!v.IsValid()) return {nan, nan, 0};
    const double pp = v.x * v.x + v.y * v.y;
    double h = geometry_trig::Sqrt(pp + v.z * v.z) - 1;
    // Rounding residue is snapped to zero, so a point meant to be on the sphere gets a height of
    // exactly 0.
    if (std::fabs(h) < 1e-11) h = 0;
    return {geometry_trig::Atan2(v.z, geometry_trig::Sqrt(pp)), geometry_trig::Atan2(v.y, v.x), h};
}

Vector3 ToCartesianOnEllipsoid(const Spherical& p, double e) {
    // e^2 is a unit-interval value; forming it through the checked product refuses |e| > 1.
    double e2;
    // The UnitInterval constructor throws RangeError for |e| > 1, which is why this function is
    // not noexcept.
    UnitInterval::Scale(UnitInterval(std::fabs(e)), std::fabs(e), e2);
    double sinLat, cosLat, sinLon, cosLon;
    geometry_trig::SinCos(p.latitude, sinLat, cosLat);
    geometry_trig::SinCos(p.longitude, sinLon, cosLon);
    // 1/w is the distance along the normal to the polar axis. At the pole with e = 0.6, w is 0.8
    // and z is 0.64/0.8 = 0.8, the polar radius.
    const double w = geometry_trig::Sqrt(1 - e2 * sinLat * sinLat);
    const double n = 1 / w + p.height;
    return {n * cosLat * cosLon, n * cosLat * sinLon, ((1 - e2) / w + p.height) * sinLat};
}

// A closed form without iteration. |e| must be below 1, since at 1 the division by 1 - e2 gives
// infinity.
Spherical ToSphericalOnEllipsoid(const Vector3& v, double e) noexcept {
    const double e2 = e * e;
    const double c = 1 / (1 - e2);
    const double q = geometry_trig::Sqrt(c);  // a/b
    const double p2 = v.x * v.x + v.y * v.y;
    const double p = geometry_trig::Sqrt(p2);
    // Stretching z by a/b turns the ellipsoid into the unit sphere, where the parametric latitude
    // is an ordinary angle.
    const double h = v.z * q;
    const double r = geometry_trig::Sqrt(h * h + p2);
    const double l = 1 / r;

    Spherical result;
    result.longitude = geometry_trig::Atan2(v.y, v.x);
    const double sinB = l * h;  // parametric latitude of the point's projection
    const double cosB = l * p;
    const double numerator = v.z + e2 * q * sinB * sinB * sinB;
    const double denominator = p - e2 * cosB * cosB * cosB;
    result.latitude = geometry_trig::Atan(numerator / denominator);

    if (v.z * v.z * c + p2 == 1) {
        result.height = 0;
    } else {
        const double t = geometry_trig::Sqrt(numerator * numerator + denominator * denominator);
        const double s = (numerator / t) * e;
        const double w = geometry_trig::Sqrt(1 - s * s);
        const double k = e2 * p2 * l * l * l;
        // For e = 0.6 and v = (2, 0, 0): t = 1.64, w = 1, k = 0.18, so the height is 0.82/0.82 =
        // 1.
        double height = (w * t - 1 + k) / ((1 - k) * w);
        if (std::fabs(height) < 1e-11) height = 0;
        result.height = height;
    }
    return result;
}

double Degrees::FromDMS(double degrees, double minutes, double seconds) noexcept {
    constexpr double kSixtieth = 0.016666666666666666;
    double sign = 1;
    if (degrees != 0) sign = degrees < 0 ? -1 : 1;
    else if (minutes != 0) sign = minutes < 0 ? -1 : 1;
    else if (seconds != 0) sign = seconds < 0 ? -1 : 1;
    return sign * ((std::fabs(seconds) * kSixtieth + std::fabs(minutes)) * kSixtieth + std::fabs(degrees));
}

std::ostream& operator<<(std::ostream& out, const Vector3& v) {
    return out << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}

std::ostream& operator<<(std::ostream& out, const Spherical& p) {
    return out << '(' << p.latitude << ", " << p.longitude << ", " << p.height << ')';
}
