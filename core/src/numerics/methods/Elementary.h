#pragma once
// The elementary functions the numerics call, gathered so that the folder states in one place
// which implementations it runs on: the program's own (math/Elementary.h), with doubles in and
// out.

#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"
#include "runtime/math/Scalar.h"

namespace num {


inline double Sin(double x) { return lum::Sin(x); }
inline double Cos(double x) { return lum::Cos(x); }
inline void SinCos(double x, double& s, double& c) { lum::SinCos(x, s, c); }
inline double Tan(double x) { return lum::Tan(x); }
inline double Atan(double x) { return lum::Atan(x).ToScalar(); }
// 0 for (0, 0); y = 0 with x < 0 gives +π.
inline double Atan2(double y, double x) { return lum::Atan2(y, x).ToScalar(); }
inline double Asin(double x) { return lum::Asin(x).ToScalar(); }
inline double Acos(double x) { return lum::Acos(x).ToScalar(); }
inline double Sqrt(double x) { return lum::Sqrt(x); }
inline double Exp(double x) { return lum::Exp(x); }
inline double Expm1(double x) { return lum::Expm1(x); }
inline double Log(double x) { return lum::Ln(x); }
inline double Log1p(double x) { return lum::Log1p(x); }
inline double Atanh(double x) { return lum::Atanh(x); }
inline double Asinh(double x) { return lum::Asinh(x); }

}  // namespace num
