#pragma once
// Wrapping an angle into the turn centred on a reference angle.

#include "runtime/angles/Angle.h"
#include "runtime/angles/Rounding.h"

#include <cmath>

namespace Angle {

// Wraps `angle` (radians) into [reference - pi, reference + pi) by whole turns, writes it back
// and returns it. An angle already there is left untouched; NaN stays NaN, and so does an
// infinity. Up to a million turns away the turns come off as one product of 2 pi, whose rounding
// is below the angle's own last place there; farther (the product alone would leave whole turns
// behind from about 2^52 on) the offset from the reference loses its turns exactly
// (ReducedByTurns), so every finite angle lands in the turn, up to the rounding of the reference
// plus what is left.
inline double NormalizeAround(double& angle, double reference) noexcept {
    const double shifted = angle + lum::kPi - reference;
    if (!(shifted < 0 || angle >= reference + lum::kPi)) return angle;
    const double turns = Math::Floor(shifted * lum::kOneOverTwoPi);
    if (std::fabs(turns) < 0x1p20) angle -= lum::kTwoPi * turns;
    else angle = reference + ReducedByTurns(angle - reference, lum::kTwoPi);
    // An angle within rounding of an end of the turn can come out just beyond it: one turn more
    // where that lands inside, else the lower end itself, which is then that angle up to rounding
    // (as is every angle where the reference's own last place exceeds pi).
    const double low = reference - lum::kPi, high = reference + lum::kPi;
    if (angle < low) angle = angle + lum::kTwoPi < high ? angle + lum::kTwoPi : low;
    else if (angle >= high) angle = angle - lum::kTwoPi >= low ? angle - lum::kTwoPi : low;
    return angle;
}

}  // namespace Angle
