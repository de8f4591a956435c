#pragma once
// Wrapping of angles into one turn and conversions between radians and degrees. Wrapping is never
// implicit anywhere in the system: callers apply it where they want it. Multiplies by the
// reciprocal of a turn, never divides; two comparisons when the angle is already in range.

#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"

namespace Angle {

using lum::kPi;
using lum::kTwoPi;
using lum::kOneOverTwoPi;
using lum::kDegreesPerRadian;
using lum::kRadiansPerDegree;
inline constexpr double kOneOver360 = 0.002777777777777778;

namespace detail {
inline constexpr double Wrap(double& a, double half, double turn, double oneOverTurn) noexcept {
    if (a >= -half && a <= half) return a;  // also NaN, which fails both tests
    if (a - a != 0) return a;               // infinities come back unchanged
    a -= Math::Floor((a + half) * oneOverTurn) * turn;
    return a;
}
}  // namespace detail

// Wraps radians into [-pi, pi]: an angle already there (both ends included) and NaN are left
// exactly as they are; anything else lands in [-pi, pi) (3 pi gives -pi) and is written back.
inline constexpr double NormalizeRadians(double& a) noexcept {
    return detail::Wrap(a, kPi, kTwoPi, kOneOverTwoPi);
}

// The same in degrees: [-180, 180] unchanged, 540 gives -180, -181 gives 179.
inline constexpr double NormalizeDegrees(double& a) noexcept {
    return detail::Wrap(a, 180.0, 360.0, kOneOver360);
}

// Wrapped copies; the caller's value is untouched.
inline constexpr double NormalizedRadians(double a) noexcept { return NormalizeRadians(a); }
inline constexpr double NormalizedDegrees(double a) noexcept { return NormalizeDegrees(a); }

// The angle moved by `offset` (same unit), not wrapped.
inline constexpr double Add(double angle, double offset) noexcept { return angle + offset; }

inline constexpr double RadiansToDegrees(double x) noexcept { return x * kDegreesPerRadian; }
inline constexpr double DegreesToRadians(double x) noexcept { return x * kRadiansPerDegree; }

}  // namespace Angle
