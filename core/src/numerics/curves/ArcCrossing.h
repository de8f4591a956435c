#pragma once
// Shared by the circle and the ellipse: which curve parameter belongs to an angle of the trace.

#include "numerics/curves/AngleAround.h"
#include "runtime/math/Constants.h"

#include <algorithm>

namespace curves_detail {

// For an arc whose trace angle runs from a0 through a0 + sweep, the parameter t at which it
// passes the angle `theta` (taken modulo whole turns). False when the arc does not reach it.
// A clockwise arc (negative sweep) reports the angles it passes backwards; t is clamped to
// [0, 1] against rounding, and an arc of sweep 0 meets its one angle at t = 0.
inline bool ArcParameter(double theta, double a0, double sweep, double& t) noexcept {
    if (sweep >= 0) {
        Angle::NormalizeAround(theta, a0 + lum::kPi);  // into [a0, a0 + 2 pi)
        if (!(a0 <= theta && theta <= a0 + sweep)) return false;
        t = sweep == 0 ? 0.0 : (theta - a0) / sweep;
    } else {
        double back = a0 - theta;                  // the angle travelled clockwise
        Angle::NormalizeAround(back, lum::kPi);  // into [0, 2 pi)
        if (!(back <= -sweep)) return false;
        t = back / -sweep;
    }
    t = std::clamp(t, 0.0, 1.0);
    return true;
}

}  // namespace curves_detail
