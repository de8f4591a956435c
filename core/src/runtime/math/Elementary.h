#pragma once
// The elementary functions that projection and geodesy code calls instead of the C library's.
// The trigonometric functions reduce the angle themselves and evaluate fixed Taylor kernels by
// Horner's rule, so their results are the same bits everywhere; they are exact at 0 and +-pi/2.
// Relative error against the correctly rounded value stays below 1e-12 over the working ranges
// (angles of a few turns, |tan argument| <= 1000). No function here allocates, locks or throws:
// invalid arguments give NaN, poles give infinities of the right sign, NaN in gives NaN out.

#include "runtime/math/Constants.h"
#include "runtime/math/Radians.h"
#include "runtime/math/Scalar.h"

#include <cstdint>

namespace lum {

inline constexpr double kLn2 = 0.6931471805599453;
inline constexpr double kLn10 = 2.302585092994046;
inline constexpr double kUnitRoundoff = 0x1p-53;
inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

namespace detail {

// Truncation toward zero as a 64-bit integer would give it; from 2^52 up a double is whole.
inline double Trunc(double c) noexcept {
    return (c < 0x1p52 && c > -0x1p52) ? static_cast<double>(static_cast<std::int64_t>(c)) : c;
}

// Brings x into [-pi, pi] by whole turns. Infinities become NaN.
inline double ReduceToOneTurn(double x) noexcept {
    if (x >= kPi) {
        const double c = (x + kPi) * kOneOverTwoPi;
        x = (c - Trunc(c)) * kTwoPi - kPi;
    } else if (x < -kPi) {
        const double c = (x - kPi) * kOneOverTwoPi;
        x = (c - Trunc(c)) * kTwoPi + kPi;
    }
    return x;
}

inline double ClampUnit(double v) noexcept {
    if (v > 1) return 1;
    if (v < -1) return -1;
    return v;  // NaN passes
}

}  // namespace detail

// Odd Taylor polynomial of sine through x^17/17!, for |x| <= pi/4; clamped to [-1, 1].
inline double SinKernel(double x) noexcept {
    const double x2 = x * x;
    const double p = 1.0 + x2 * (-0.16666666666666666 + x2 * (0.008333333333333333
        + x2 * (-0.0001984126984126984 + x2 * (2.7557319223985893e-06 + x2 * (-2.505210838544172e-08
        + x2 * (1.6059043836821613e-10 + x2 * (-7.647163731819816e-13 + x2 * 2.8114572543455206e-15)))))));
    return detail::ClampUnit(x * p);
}

// Even Taylor polynomial of cosine through x^16/16!, for |x| <= pi/4; clamped to [-1, 1].
inline double CosKernel(double x) noexcept {
    const double x2 = x * x;
    const double p = 1.0 + x2 * (-0.5 + x2 * (0.041666666666666664 + x2 * (-0.001388888888888889
        + x2 * (2.48015873015873e-05 + x2 * (-2.755731922398589e-07 + x2 * (2.08767569878681e-09
        + x2 * (-1.1470745597729725e-11 + x2 * 4.779477332387385e-14)))))));
    return detail::ClampUnit(p);
}

// Exactly 1 at pi/2 and -1 at -pi/2. Infinities give NaN.
inline double Sin(Radians angle) noexcept {
    double x = detail::ReduceToOneTurn(angle.ToScalar());
    if (x > kHalfPi) x = kPi - x;
    else if (x <= -kHalfPi) x = -kPi - x;
    if (x == kHalfPi) return 1;
    if (x == -kHalfPi) return -1;
    if (x > kQuarterPi) return CosKernel(x - kHalfPi);
    if (x <= -kQuarterPi) return -CosKernel(x + kHalfPi);
    return SinKernel(x);
}

// Exactly 1 at 0 and 0 at +-pi/2. Infinities give NaN.
inline double Cos(Radians angle) noexcept {
    double x = detail::ReduceToOneTurn(angle.ToScalar());
    bool folded = false;
    if (x > kHalfPi) {
        x = kPi - x;
        folded = true;
    } else if (x <= -kHalfPi) {
        x = -kPi - x;
        folded = true;
    }
    double c;
    if (x == kHalfPi || x == -kHalfPi) c = 0;
    else if (x == 0) c = 1;
    else if (x > kQuarterPi) c = -SinKernel(x - kHalfPi);
    else if (x <= -kQuarterPi) c = SinKernel(x + kHalfPi);
    else c = CosKernel(x);
    return folded ? -c : c;
}

// Sine and cosine from one reduction; no exact-value shortcuts (the cosine of pi/2 is -0).
inline void SinCos(Radians angle, double& sine, double& cosine) noexcept {
    double x = detail::ReduceToOneTurn(angle.ToScalar());
    bool folded = false;
    if (x > kHalfPi) {
        x = kPi - x;
        folded = true;
    } else if (x < -kHalfPi) {
        x = -kPi - x;
        folded = true;
    }
    double s, c;
    if (x > kQuarterPi) {
        x -= kHalfPi;
        s = CosKernel(x);
        c = -SinKernel(x);
    } else if (x < -kQuarterPi) {
        x += kHalfPi;
        s = -CosKernel(x);
        c = SinKernel(x);
    } else {
        s = SinKernel(x);
        c = CosKernel(x);
    }
    sine = s;
    cosine = folded ? -c : c;
}

// NaN for |x| > 1000; +-infinity at exactly +-pi/2; a cotangent series within 0.05 of the poles.
inline double Tan(Radians angle) noexcept {
    double x = angle.ToScalar();
    if (!(x >= -1000 && x <= 1000)) return kNaN;
    while (x > kHalfPi) x -= kPi;
    while (x < -kHalfPi) x += kPi;
    if (x == kHalfPi) return std::numeric_limits<double>::infinity();
    if (x == -kHalfPi) return -std::numeric_limits<double>::infinity();
    const double b = kHalfPi - (x < 0 ? -x : x);
    if (b < 0.05) {
        const double b2 = b * b;
        const double cot = 1 / b - b * (0.3333333333333333 + b2 * (0.022222222222222223 + b2 * 0.0021164021164021165));
        return x < 0 ? -cot : cot;
    }
    double s, c;
    SinCos(x, s, c);
    return s / c;
}

namespace detail {
inline constexpr double kAtanTable[11] = {
    0.0, 0.09966865249116202, 0.19739555984988075, 0.2914567944778671, 0.3805063771123649,
    0.4636476090008061, 0.5404195002705842, 0.6107259643892086, 0.6747409422235526,
    0.7328151017865066, kQuarterPi};

// The series of the arc tangent of a remainder e, times 1/e, in e2 = e * e: a double, or two
// lanes of them (the same operations on each).
template <class T>
inline T AtanSeries(T e2) noexcept {
    return 1.0 + e2 * (-0.3333333333333333 + e2 * (0.2 + e2 * (-0.14285714285714285
        + e2 * (0.1111111111111111 + e2 * (-0.09090909090909091 + e2 * (0.07692307692307693
        + e2 * (-0.06666666666666667 + e2 * 0.058823529411764705)))))));
}
}  // namespace detail

// Arc tangent of x in [0, 1]: the nearest tenth from a table plus a series in the remainder.
inline double AtanKernel(double x) noexcept {
    if (!(x >= 0 && x <= 1)) return kNaN;  // keeps the table index in range
    const int k = static_cast<int>(10 * x);
    const double xk = k * 0.1;
    const double d = x - xk;
    const double e = d / ((d + xk) * xk + 1);
    const double e2 = e * e;
    const double p = detail::AtanSeries(e2);
    return detail::kAtanTable[k] + e * p;
}

// In [-pi/2, pi/2]; zero gives +0.
inline Radians Atan(double x) noexcept {
    if (x != x) return kNaN;
    const double m = x < 0 ? -x : x;
    const double a = m > 1 ? kHalfPi - AtanKernel(1 / m) : AtanKernel(m);
    return x < 0 ? -a : a;
}

// The angle of (x, y), y first, in [-pi, pi]. (0, 0) gives 0; y = 0 (either sign) with x < 0
// gives +pi; both infinite gives NaN.
inline Radians Atan2(double y, double x) noexcept {
    if (x == 0) {
        if (y < 0) return -kHalfPi;
        if (y == 0) return 0.0;
        if (y > 0) return kHalfPi;
    }
    if (x != x || y != y) return kNaN;
    const double ax = x < 0 ? -x : x;
    const double ay = y < 0 ? -y : y;
    if (ax == std::numeric_limits<double>::infinity() && ay == ax) return kNaN;
    double r = ax > ay ? AtanKernel(ay / ax) : kHalfPi - AtanKernel(ax / ay);
    if ((x < 0) != (y < 0)) r = -r;
    if (x < 0) r = y < 0 ? r - kPi : r + kPi;
    return r;
}

// Atan2(y0, x0) and Atan2(y1, x1), bit for bit: the same operations on two lanes at once, for a
// caller with two independent angles (a unit vector's latitude and longitude), whose divisions
// and series then run as one chain instead of two. Where either pair is not two finite numbers
// with x nonzero, both go through Atan2 itself.
inline void Atan2Pair(double y0, double x0, double y1, double x1, double& r0, double& r1) noexcept {
    const auto finite = [](double v) { return v - v == 0; };
    if (!(x0 != 0 && x1 != 0 && finite(x0) && finite(y0) && finite(x1) && finite(y1))) {
        r0 = Atan2(y0, x0).ToScalar();
        r1 = Atan2(y1, x1).ToScalar();
        return;
    }
    using Lanes = double __attribute__((vector_size(16)));
    const double ax0 = x0 < 0 ? -x0 : x0, ay0 = y0 < 0 ? -y0 : y0;
    const double ax1 = x1 < 0 ? -x1 : x1, ay1 = y1 < 0 ? -y1 : y1;
    const bool wide0 = ax0 > ay0, wide1 = ax1 > ay1;
    // AtanKernel of ay/ax or ax/ay, in [0, 1] (the larger is above 0).
    const Lanes q = Lanes{wide0 ? ay0 : ax0, wide1 ? ay1 : ax1} / Lanes{wide0 ? ax0 : ay0, wide1 ? ax1 : ay1};
    const int k0 = static_cast<int>(10 * q[0]), k1 = static_cast<int>(10 * q[1]);
    const Lanes xk = {k0 * 0.1, k1 * 0.1};
    const Lanes d = q - xk;
    const Lanes e = d / ((d + xk) * xk + 1);
    const Lanes e2 = e * e;
    const Lanes p = detail::AtanSeries(e2);
    const Lanes t = Lanes{detail::kAtanTable[k0], detail::kAtanTable[k1]} + e * p;
    double a0 = wide0 ? t[0] : kHalfPi - t[0], a1 = wide1 ? t[1] : kHalfPi - t[1];
    if ((x0 < 0) != (y0 < 0)) a0 = -a0;
    if (x0 < 0) a0 = y0 < 0 ? a0 - kPi : a0 + kPi;
    if ((x1 < 0) != (y1 < 0)) a1 = -a1;
    if (x1 < 0) a1 = y1 < 0 ? a1 - kPi : a1 + kPi;
    r0 = a0;
    r1 = a1;
}

// NaN outside [-1, 1]; exactly +-pi/2 at +-1.
inline Radians Asin(double x) noexcept {
    if (!(x >= -1 && x <= 1)) return kNaN;
    if (x == 1) return kHalfPi;
    if (x == -1) return -kHalfPi;
    return Atan(x / Sqrt(1 - x * x));
}

// NaN outside [-1, 1]; exactly 0, pi and pi/2 at 1, -1 and 0.
inline Radians Acos(double x) noexcept {
    if (!(x >= -1 && x <= 1)) return kNaN;
    if (x == 1) return 0.0;
    if (x == -1) return kPi;
    if (x == 0) return kHalfPi;
    // 1 - x^2 as (1 - x)(1 + x): near +-1 the square would cancel away the digits that the small
    // angle consists of.
    const double s = Sqrt((1 - x) * (1 + x));
    if (x > 0) return Atan(s / x);
    return kPi - Atan(s / -x).ToScalar();
}

// The C library's exponential and natural logarithm.
double Exp(double x) noexcept;
double Ln(double x) noexcept;
double Log10(double x) noexcept;  // ln x / ln 10
double Exp2(double x) noexcept;   // exp(x ln 2)

// e^x - 1, by series for |x| <= 1.
double Expm1(double x) noexcept;
double Expm1Series(double x) noexcept;
// ln(1 + x), by series for |x| <= 0.0905...
double Log1p(double x) noexcept;
double Log1pSeries(double x) noexcept;
// ln((1 + x)/(1 - x)), by series for x^2 <= 0.025; NaN for x < -1.
double LnOnePlusOverOneMinus(double x) noexcept;
// -infinity at -1, +infinity at 1.
double Atanh(double x) noexcept;

// Overflow gives infinities (and +-1 for Tanh).
double Sinh(double x) noexcept;
double Cosh(double x) noexcept;
double Tanh(double x) noexcept;
void SinhCosh(double x, double& sinh, double& cosh) noexcept;
double Asinh(double x) noexcept;  // ln(sqrt(x^2 + 1) + x), taken as -Asinh(-x) for negative x

double Pow(double x, double y) noexcept;  // exp(y ln x)
// Exact products of powers of ten for whole exponents (Pow10(22) is 1e22), else exp(x ln 10).
double Pow10(double x) noexcept;
// (1 + x)^y - 1, by the binomial series for x^2 <= 0.025; NaN for x < -1.
double Pow1pm1(double x, double y) noexcept;

// Roots of a x^2 + b x + c = 0; NaN for both when there are no real ones. A discriminant that
// is negative only by rounding (within 100 units of roundoff) counts as zero.
void SolveQuadratic(double a, double b, double c, double& root1, double& root2) noexcept;
// Roots of a x^3 + b x^2 + c x + d = 0 in no particular order; with one real root the other two
// are NaN.
void SolveCubic(double a, double b, double c, double d, double& root1, double& root2, double& root3) noexcept;
// The points where the line a x + b y + c = 0 meets the unit circle; NaN for all four when it
// misses or when a = b = 0.
void IntersectLineUnitCircle(double a, double b, double c, double& x1, double& y1, double& x2, double& y2) noexcept;

}  // namespace lum

// The tolerance test of the self-tests: relative difference below 1e-12 (absolute when either is
// zero). A failure is written to standard output.
bool CloseEnough(double p, double q);
