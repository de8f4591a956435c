#pragma once
// The start-up constants of the globular and oval family.

#include "runtime/math/Elementary.h"

namespace Globular {

// The angle of Ptolemy's second projection, 23 degrees 50 minutes, in radians.
inline constexpr double kPtolemyIIAngle = (50.0 / 60 + 23) * (lum::kPi / 180);

}  // namespace Globular
