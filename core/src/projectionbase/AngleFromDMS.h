#pragma once
// An angle in radians from degrees, minutes and seconds, as the projection families write their
// constants.

#include "runtime/math/Constants.h"

#include <cmath>

// copysign(pi/180, d) * (|m| / 60 + |d| + |s| / 3600), summed in that order. The sign is d's
// alone, a negative zero included: (-0, 30, 0) is -0.5 degrees, (0, -30, 0) is +0.5 degrees.
// AngleFromDMS(-180, 0, 0) is -pi exactly.
inline double AngleFromDMS(double d, double m, double s) noexcept {
    return std::copysign(lum::kRadiansPerDegree, d)
           * (std::fabs(m) * 0.016666666666666666 + std::fabs(d) + std::fabs(s) * 0.0002777777777777778);
}
