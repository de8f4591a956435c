#pragma once
// A plane point or vector of two doubles; also carries (latitude, longitude) pairs. Unset
// coordinates are quiet NaN, the default. Plain value: no allocation, no virtual operations.

#include <cmath>
#include <iosfwd>
#include <limits>

struct Vector2 {
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = std::numeric_limits<double>::quiet_NaN();

    constexpr Vector2() noexcept = default;
    constexpr Vector2(double x_, double y_) noexcept : x(x_), y(y_) {}

    static constexpr Vector2 NaN() noexcept { return Vector2(); }

    // Component by index: 0 is x, any other index y.
    constexpr double& operator[](int i) noexcept { return i == 0 ? x : y; }
    constexpr double operator[](int i) const noexcept { return i == 0 ? x : y; }

    // Neither component NaN.
    constexpr bool IsValid() const noexcept { return x == x && y == y; }

    constexpr double LengthSquared() const noexcept { return x * x + y * y; }
    double Length() const noexcept { return std::sqrt(x * x + y * y); }
    // Each component times 1/length; the zero vector gives non-finite components.
    Vector2 Unit() const noexcept {
        const double g = 1 / Length();
        return {x * g, y * g};
    }

    constexpr Vector2& operator+=(Vector2 v) noexcept { x += v.x; y += v.y; return *this; }
    constexpr Vector2& operator-=(Vector2 v) noexcept { x -= v.x; y -= v.y; return *this; }
    constexpr Vector2& operator*=(double s) noexcept { x *= s; y *= s; return *this; }
    constexpr Vector2& operator/=(double s) noexcept { return *this *= 1 / s; }
};

constexpr Vector2 operator+(Vector2 a, Vector2 b) noexcept { return {a.x + b.x, a.y + b.y}; }
constexpr Vector2 operator-(Vector2 a, Vector2 b) noexcept { return {a.x - b.x, a.y - b.y}; }
constexpr Vector2 operator-(Vector2 a) noexcept { return {-a.x, -a.y}; }
constexpr Vector2 operator*(Vector2 a, double s) noexcept { return {a.x * s, a.y * s}; }
constexpr Vector2 operator*(double s, Vector2 a) noexcept { return {a.x * s, a.y * s}; }
// Division multiplies by the reciprocal.
constexpr Vector2 operator/(Vector2 a, double s) noexcept { return a * (1 / s); }

// Componentwise; NaN is never equal, not even to NaN.
constexpr bool operator==(Vector2 a, Vector2 b) noexcept { return a.x == b.x && a.y == b.y; }
constexpr bool operator!=(Vector2 a, Vector2 b) noexcept { return !(a == b); }

constexpr double Dot(Vector2 a, Vector2 b) noexcept { return a.x * b.x + a.y * b.y; }

// Both coordinate differences at most 1e-9 in magnitude.
inline bool CloseEnough(Vector2 a, Vector2 b) noexcept {
    return std::fabs(a.x - b.x) <= 1e-9 && std::fabs(a.y - b.y) <= 1e-9;
}

// x lies between a and b inclusive, the two ends in either order.
constexpr bool Between(double a, double x, double b) noexcept {
    return a <= b ? (a <= x && x <= b) : (b <= x && x <= a);
}

// The circle through three plane points: its centre and squared radius. False only when the
// points are exactly collinear (then the outputs are not finite); NaN input also gives false.
bool CircleThroughPoints(Vector2 p1, Vector2 p2, Vector2 p3, Vector2& centre, double& radiusSquared) noexcept;

// "[" x ", " y "]", each number in the grouped form of WriteGroupedNumber.
std::ostream& operator<<(std::ostream& out, Vector2 v);

// A number with thousands separators and an explicit sign ("+1,234,567.5", "-0.25"); NaN and
// magnitudes above 999999999 in the stream's plain double form.
void WriteGroupedNumber(std::ostream& out, double value);
