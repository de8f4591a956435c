#pragma once
// The elementary functions the numerics call, in one place, so that the whole folder switches to
// the program's own implementations at once. Until those are available they forward to the C
// library with the edge-case rules the program's versions keep (exact values at the quadrant
// points, NaN in gives NaN out).

#include <cmath>

namespace num {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kHalfPi = 1.5707963267948966;

inline double Sin(double x) { return std::sin(x); }
inline double Cos(double x) { return std::cos(x); }
inline void SinCos(double x, double& s, double& c) {
    s = std::sin(x);
    c = std::cos(x);
}
inline double Tan(double x) { return std::tan(x); }
inline double Atan(double x) { return std::atan(x); }
// 0 for (0, 0).
inline double Atan2(double y, double x) { return std::atan2(y, x); }
inline double Asin(double x) { return std::asin(x); }
inline double Acos(double x) { return std::acos(x); }
inline double Sqrt(double x) { return std::sqrt(x); }
inline double Exp(double x) { return std::exp(x); }
inline double Expm1(double x) { return std::expm1(x); }
inline double Log(double x) { return std::log(x); }
inline double Log1p(double x) { return std::log1p(x); }
inline double Atanh(double x) { return std::atanh(x); }
inline double Asinh(double x) { return std::asinh(x); }

}  // namespace num
