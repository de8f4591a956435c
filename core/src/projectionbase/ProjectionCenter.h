#pragma once
// The value that places a projection on the globe: the latitude and longitude of its centre and
// the rotation (spin) of the map about that centre, all in radians and stored exactly as given
// (no normalisation). An unset centre holds three NaNs. Every projection object holds two, every
// factory a default one and the projection specification one; owners store it inline in their
// own records (it is not a registered persistable class).

#include "numerics/geometry/Vector2.h"
#include "runtime/math/Constants.h"

#include <limits>

class PersistIStream;
class PersistOStream;
class ProjectionCenterSeeker;

class ProjectionCenter {
public:
    // Unset: all three NaN.
    constexpr ProjectionCenter() noexcept = default;
    constexpr ProjectionCenter(double latitude, double longitude, double rotation) noexcept
        : fLatitude(latitude), fLongitude(longitude), fRotation(rotation) {}
    // Each value times pi/180.
    static constexpr ProjectionCenter FromDegrees(double latitude, double longitude, double rotation) noexcept {
        return {latitude * lum::kRadiansPerDegree, longitude * lum::kRadiansPerDegree,
                rotation * lum::kRadiansPerDegree};
    }
    // Reads the form Write writes. Another class identifier throws Formatting::Exception "Error
    // reading object stream.  Found ClassID(^1) but expected ClassID(^2)."; a version word other
    // than 0x3000001 throws the stream's unexpected-version error; nothing further is read then.
    explicit ProjectionCenter(PersistIStream& stream);
    // The centre of the seeker's point with the rotation that turns the image of its meridian
    // straight up the plane's y axis, found by root finding (tolerance 1e-7). The rotation is NaN
    // when no root is found or the projection maps a probe to NaN. (Defined with the seeker.)
    static ProjectionCenter FromSeeker(const ProjectionCenterSeeker& seeker);

    // False when any compared value is NaN. True when latitudes and rotations are equal and the
    // longitudes are equal or opposite with one of them pi (+pi and -pi are one meridian).
    // Nothing else is compared modulo 2 pi.
    constexpr bool Equals(const ProjectionCenter& other) const noexcept {
        if (!(fLatitude == other.fLatitude) || !(fRotation == other.fRotation)) return false;
        if (fLongitude == other.fLongitude) return true;
        return fLongitude == -other.fLongitude && (fLongitude == lum::kPi || other.fLongitude == lum::kPi);
    }
    constexpr bool IsNotEqual(const ProjectionCenter& other) const noexcept { return !Equals(other); }

    constexpr void SetDegrees(double latitude, double longitude, double rotation) noexcept {
        *this = FromDegrees(latitude, longitude, rotation);
    }
    constexpr void Set(double latitude, double longitude, double rotation) noexcept {
        fLatitude = latitude;
        fLongitude = longitude;
        fRotation = rotation;
    }
    // The rotation stays.
    constexpr void SetLatLonDegrees(double latitude, double longitude) noexcept {
        SetLatLon(latitude * lum::kRadiansPerDegree, longitude * lum::kRadiansPerDegree);
    }
    constexpr void SetLatLon(double latitude, double longitude) noexcept {
        fLatitude = latitude;
        fLongitude = longitude;
    }
    constexpr void SetRotationDegrees(double rotation) noexcept { fRotation = rotation * lum::kRadiansPerDegree; }
    constexpr void SetRotation(double rotation) noexcept { fRotation = rotation; }

    // (latitude, longitude) as x and y.
    constexpr Vector2 GetLatLon() const noexcept { return {fLatitude, fLongitude}; }
    constexpr double GetLatitude() const noexcept { return fLatitude; }
    constexpr double GetLongitude() const noexcept { return fLongitude; }
    constexpr double GetRotation() const noexcept { return fRotation; }

    // The class identifier "ProjectionCenter", the version word 0x3000001 and the latitude,
    // longitude and rotation as doubles: 61 bytes in a typed stream, 49 in an untyped one.
    void Write(PersistOStream& stream) const;

private:
    double fLatitude = std::numeric_limits<double>::quiet_NaN();
    double fLongitude = std::numeric_limits<double>::quiet_NaN();
    double fRotation = std::numeric_limits<double>::quiet_NaN();
};
