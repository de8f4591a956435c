#pragma once
// Wrapping of angles into one turn and conversions between radians and degrees. Wrapping is never
// implicit anywhere in the system: callers apply it where they want it. An angle already in range
// costs two comparisons; any other finite angle loses its whole turns in one exact step, however
// many there are (a few multiplications up to millions of turns), so every finite angle lands in
// range.

#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"

#include <cmath>

namespace Angle {

inline constexpr double kOneOver360 = 0.002777777777777778;

// `a` less the nearest whole number of turns (`turn` > 0, in the unit of `a`), exactly: the
// quotient is rounded to a whole number and the difference is exact at every magnitude. Every
// finite angle lands in [-turn/2, turn/2): half a turn gives -turn/2, and a result of zero is +0.
// NaN and infinities give NaN. In radians the turn is the double 2 pi, so an angle of many turns
// keeps exactly what is left of the double's multiples of that turn.
inline double ReducedByTurns(double a, double turn) noexcept {
    const double r = std::remainder(a, turn);
    return r == turn / 2 ? -r : r + 0.0;
}

namespace detail {
// The turn is split as hi + lo, hi with few enough bits that n hi and n lo are exact for every
// whole number n of turns below `near` / turn: then (a - n hi) - n lo is the exact remainder,
// rounded once, and so exact, in plain arithmetic. Farther angles take ReducedByTurns.
inline double Wrap(double& a, double half, double turn, double oneOverTurn, double hi, double lo, double near) noexcept {
    if (a >= -half && a <= half) return a;  // also NaN, which fails both tests
    if (a - a != 0) return a;               // infinities come back unchanged
    if (a > -near && a < near) {
        const double n = Math::Floor(a * oneOverTurn + 0.5);
        double r = (a - n * hi) - n * lo;
        // The rounded quotient can be one off next to half a turn; each correction is exact.
        if (r >= half) r -= turn;
        else if (r < -half) r += turn;
        a = r + 0.0;
    } else {
        a = ReducedByTurns(a, turn);
    }
    return a;
}
// The double 2 pi as 31 leading bits and the 16 bits after them.
inline constexpr double kTwoPiHi = 6.2831853069365025, kTwoPiLo = 2.430837753308879e-10;
}  // namespace detail

// Wraps radians into [-pi, pi]: an angle already there (both ends included) and NaN are left
// exactly as they are; any other finite angle lands in [-pi, pi) (3 pi gives -pi) and is written
// back; infinities come back unchanged.
inline double NormalizeRadians(double& a) noexcept {
    return detail::Wrap(a, lum::kPi, lum::kTwoPi, lum::kOneOverTwoPi, detail::kTwoPiHi, detail::kTwoPiLo, 0x1p22);
}

// The same in degrees: [-180, 180] unchanged, 540 gives -180, -181 gives 179.
inline double NormalizeDegrees(double& a) noexcept {
    return detail::Wrap(a, 180.0, 360.0, kOneOver360, 360.0, 0.0, 0x1p52);
}

// Wrapped copies; the caller's value is untouched.
inline double NormalizedRadians(double a) noexcept { return NormalizeRadians(a); }
inline double NormalizedDegrees(double a) noexcept { return NormalizeDegrees(a); }

// The angle moved by `offset` (same unit), not wrapped.
inline constexpr double Add(double angle, double offset) noexcept { return angle + offset; }

inline constexpr double RadiansToDegrees(double x) noexcept { return x * lum::kDegreesPerRadian; }
inline constexpr double DegreesToRadians(double x) noexcept { return x * lum::kRadiansPerDegree; }

}  // namespace Angle
