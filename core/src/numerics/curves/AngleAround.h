#pragma once
// Wrapping an angle into the turn centred on a reference angle.

#include "runtime/angles/Angle.h"
#include "runtime/angles/Rounding.h"

namespace Angle {

// Wraps `angle` (radians) into [reference - pi, reference + pi) by whole turns, writes it back
// and returns it. An angle already there is left untouched; NaN stays NaN.
inline double NormalizeAround(double& angle, double reference) noexcept {
    const double shifted = angle + kPi - reference;
    if (shifted < 0 || angle >= reference + kPi) angle -= kTwoPi * Math::Floor(shifted * kOneOverTwoPi);
    return angle;
}

}  // namespace Angle
