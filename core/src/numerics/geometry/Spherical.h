#pragma once
// Points on the sphere: Spherical (latitude, longitude in radians, height in units of the
// radius; 0 on the surface) and SphericalDegrees (the same in degrees, height carried along).
// Unset fields are quiet NaN. The conversions between the sphere, the ellipsoid and Cartesian
// space live here too.

#include "numerics/geometry/AngleValues.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/geometry/Vector3.h"
#include "runtime/encoding/UTFString.h"
#include "runtime/math/Constants.h"

#include <cstdint>
#include <iosfwd>
#include <limits>

class ParserString;
struct SphericalDegrees;

struct Spherical {
    double latitude = std::numeric_limits<double>::quiet_NaN();
    double longitude = std::numeric_limits<double>::quiet_NaN();
    double height = std::numeric_limits<double>::quiet_NaN();
    // Whole turns of the longitude for maps that extend beyond one turn (see WrappedLongitude):
    // 0 unless a caller sets it. Equality, the text forms and the persisted forms ignore it.
    std::int32_t wrap = 0;

    constexpr Spherical() noexcept = default;
    // Stored as given: no folding, no wrapping.
    constexpr Spherical(double lat, double lon, double h) noexcept : latitude(lat), longitude(lon), height(h) {}
    // Folds a latitude past a pole back once (adding half a turn to the longitude), then wraps
    // the longitude into [-pi, pi]; height 0.
    Spherical(double lat, double lon) noexcept;

    // Latitude v.x as it is, longitude v.y wrapped into [-pi, pi], height 0.
    static Spherical FromVector2(Vector2 v) noexcept;

    // In place: latitude clamped to [-pi/2, pi/2] (NaN stays), longitude wrapped into [-pi, pi];
    // height untouched.
    void Normalize() noexcept;

    // Latitude and longitude within their closed ranges and height not NaN.
    static constexpr bool IsValid(const Spherical& p) noexcept {
        return Latitude::IsValid(p.latitude) && Longitude::IsValid(p.longitude) && p.height == p.height;
    }
    // Both angles times 180/pi; height copied.
    static constexpr SphericalDegrees ToDegrees(const Spherical& p) noexcept;
};

struct SphericalDegrees {
    double latitude = std::numeric_limits<double>::quiet_NaN();
    double longitude = std::numeric_limits<double>::quiet_NaN();
    double height = std::numeric_limits<double>::quiet_NaN();

    constexpr SphericalDegrees() noexcept = default;
    constexpr SphericalDegrees(double lat, double lon, double h = 0) noexcept : latitude(lat), longitude(lon), height(h) {}

    // In place: latitude clamped to [-90, 90] (NaN stays), longitude wrapped into [-180, 180].
    void Normalize() noexcept;

    // "(" latitude ", " longitude ")" in degrees, minutes and seconds with `decimals` decimals
    // of the seconds and a hemisphere letter each, after rounding both angles to a multiple of
    // 1/(360 * 10^decimals) degree.
    UTF8String ToString(unsigned decimals = 12) const;

    // Reads "(" latitude [N|S] "," longitude [E|W] ")" with blanks allowed between the parts:
    // every text ToString writes. Writes the latitude and longitude only on success (the height
    // is left alone); on failure the cursor goes back to where it was.
    static bool Parse(SphericalDegrees& point, ParserString& text);

    // Both angles times pi/180; height copied.
    static constexpr Spherical ToSpherical(const SphericalDegrees& p) noexcept {
        return {p.latitude * lum::kRadiansPerDegree, p.longitude * lum::kRadiansPerDegree, p.height};
    }
};

constexpr SphericalDegrees Spherical::ToDegrees(const Spherical& p) noexcept {
    return {p.latitude * lum::kDegreesPerRadian, p.longitude * lum::kDegreesPerRadian, p.height};
}

// Unit-sphere point scaled by 1 + height. Only the rounding overshoot of the unit direction is
// clamped into [-1, 1]; NaN in gives NaN out.
Vector3 ToCartesian(const Spherical& p) noexcept;

// Inverse of ToCartesian. NaN in any coordinate gives NaN angles and height 0; a height below
// 1e-11 in magnitude is exactly 0.
Spherical ToSpherical(const Vector3& v) noexcept;

// Geodetic (latitude, longitude, height in units of the semimajor axis) to Cartesian on the
// ellipsoid of semimajor axis 1 and eccentricity e. Throws IntRangeError (code 1) when |e| > 1.
Vector3 ToCartesianOnEllipsoid(const Spherical& p, double e);

// Cartesian to geodetic on that ellipsoid (Bowring's method, one step); a height below 1e-11 in
// magnitude is exactly 0.
Spherical ToSphericalOnEllipsoid(const Vector3& v, double e) noexcept;

namespace Degrees {
// Decimal degrees from degrees, minutes and seconds. The sign is that of the first non-zero
// component (a NaN degree counts as non-zero and positive); the components are then taken by
// magnitude, so -30 minutes is negative only after zero degrees.
double FromDMS(double degrees, double minutes, double seconds) noexcept;
}  // namespace Degrees

// "(" latitude ", " longitude ", " height ")" in radians, in the stream's formatting of doubles.
std::ostream& operator<<(std::ostream& out, const Spherical& p);

// ToString with 4 decimals.
std::ostream& operator<<(std::ostream& out, const SphericalDegrees& p);

namespace Formatting {
// The degrees-minutes-seconds text of |latitude| (degrees) with `decimals` decimals of the
// seconds, then "S" for a negative latitude, else "N".
UTF8String Latitude(double latitude, unsigned decimals);
// The same with "W" for a negative longitude, else "E".
UTF8String Longitude(double longitude, unsigned decimals);
}  // namespace Formatting

namespace Parsing {
// Degrees (any form ParseDegrees reads), then an optional hemisphere letter: "N"/"n" keeps,
// "S"/"s" negates. A negative number followed by a letter is refused with the cursor just after
// the number. Stores only on success; on other failures the cursor is where it was.
bool Latitude(double& out, ParserString& text);
// The same with "E"/"e" and "W"/"w".
bool Longitude(double& out, ParserString& text);
}  // namespace Parsing
