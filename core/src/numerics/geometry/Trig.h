#pragma once
// The trigonometry and angle wrapping the geometry value types call, in one place: the program's
// own elementary functions (exact at the special angles, the same bits everywhere) and its angle
// wrapping.

#include "runtime/angles/Angle.h"
#include "runtime/math/Elementary.h"

namespace geometry_trig {

inline void SinCos(double angle, double& s, double& c) noexcept { lum::SinCos(angle, s, c); }
inline double Atan2(double y, double x) noexcept { return lum::Atan2(y, x).ToScalar(); }
inline double Atan(double x) noexcept { return lum::Atan(x).ToScalar(); }
inline double Asin(double x) noexcept { return lum::Asin(x).ToScalar(); }
inline double Sqrt(double x) noexcept { return lum::Sqrt(x); }

// Whole turns off an angle outside [-pi, pi] (or [-180, 180]); inside, and NaN, it stays as it
// is. Written back and returned.
inline double WrapRadians(double& angle) noexcept { return Angle::NormalizeRadians(angle); }
inline double WrapDegrees(double& angle) noexcept { return Angle::NormalizeDegrees(angle); }

}  // namespace geometry_trig
