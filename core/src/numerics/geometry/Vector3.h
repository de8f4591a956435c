#pragma once
// A Cartesian point or vector of three doubles; on the unit sphere when derived from a
// Spherical. Unset coordinates are quiet NaN, the default.

#include <cmath>
#include <iosfwd>
#include <limits>

struct Vector3 {
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = std::numeric_limits<double>::quiet_NaN();
    double z = std::numeric_limits<double>::quiet_NaN();

    constexpr Vector3() noexcept = default;
    constexpr Vector3(double x_, double y_, double z_) noexcept : x(x_), y(y_), z(z_) {}

    // None of the three is NaN.
    constexpr bool IsValid() const noexcept { return x == x && y == y && z == z; }
    double Length() const noexcept { return std::sqrt(x * x + y * y + z * z); }

    constexpr Vector3& operator+=(const Vector3& v) noexcept { x += v.x; y += v.y; z += v.z; return *this; }
    constexpr Vector3& operator-=(const Vector3& v) noexcept { x -= v.x; y -= v.y; z -= v.z; return *this; }
};

constexpr Vector3 operator+(Vector3 a, const Vector3& b) noexcept { return a += b; }
constexpr Vector3 operator-(Vector3 a, const Vector3& b) noexcept { return a -= b; }
constexpr Vector3 operator-(const Vector3& a) noexcept { return {-a.x, -a.y, -a.z}; }
constexpr Vector3 operator*(const Vector3& a, double s) noexcept { return {a.x * s, a.y * s, a.z * s}; }
constexpr Vector3 operator*(double s, const Vector3& a) noexcept { return a * s; }
// Componentwise; NaN is never equal.
constexpr bool operator==(const Vector3& a, const Vector3& b) noexcept { return a.x == b.x && a.y == b.y && a.z == b.z; }
constexpr bool operator!=(const Vector3& a, const Vector3& b) noexcept { return !(a == b); }

// "(" x ", " y ", " z ")" in the stream's formatting of doubles.
std::ostream& operator<<(std::ostream& out, const Vector3& v);
