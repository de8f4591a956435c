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
#include <emmintrin.h>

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

// SinCos of two angles, bit for bit: the same operations on two lanes at once, for a caller with
// two independent angles (a point's latitude and longitude), whose kernels then run as one chain
// instead of four. An angle outside [-pi, pi) (one that needs its turns taken off), infinite or
// NaN sends both through SinCos itself.
//
// Each lane takes SinCos's steps. The fold beyond +-pi/2 is (+-pi) - x, and the shift beyond
// +-pi/4 is x - (+-pi/2), the constant taking x's sign: x - (-pi/2) is x + pi/2 to the bit. Both
// kernels of the shifted angle, then the choice and signs SinCos gives each case (a negation is a
// flip of the sign bit, as the scalar minus is). The clamp to [-1, 1] by minimum and maximum is
// ClampUnit's for the finite values here.
namespace detail {
// SinKernel's and CosKernel's coefficients from the highest power down, each in both lanes (read
// from memory as one operand rather than built from a scalar per use).
inline constexpr __m128d kSinPairCoefficients[9] = {
    {2.8114572543455206e-15, 2.8114572543455206e-15}, {-7.647163731819816e-13, -7.647163731819816e-13},
    {1.6059043836821613e-10, 1.6059043836821613e-10}, {-2.505210838544172e-08, -2.505210838544172e-08},
    {2.7557319223985893e-06, 2.7557319223985893e-06}, {-0.0001984126984126984, -0.0001984126984126984},
    {0.008333333333333333, 0.008333333333333333},     {-0.16666666666666666, -0.16666666666666666},
    {1.0, 1.0}};
inline constexpr __m128d kCosPairCoefficients[9] = {
    {4.779477332387385e-14, 4.779477332387385e-14},   {-1.1470745597729725e-11, -1.1470745597729725e-11},
    {2.08767569878681e-09, 2.08767569878681e-09},     {-2.755731922398589e-07, -2.755731922398589e-07},
    {2.48015873015873e-05, 2.48015873015873e-05},     {-0.001388888888888889, -0.001388888888888889},
    {0.041666666666666664, 0.041666666666666664},     {-0.5, -0.5},
    {1.0, 1.0}};
// The pair's other constants: -0 (the sign bit), pi/4, pi/2, pi, -1 and 1.
inline constexpr __m128d kSinPairConstants[6] = {{-0.0, -0.0}, {kQuarterPi, kQuarterPi}, {kHalfPi, kHalfPi}, {kPi, kPi}, {-1.0, -1.0}, {1.0, 1.0}};
}  // namespace detail

inline void SinCosPair(Radians angle0, Radians angle1, double& sine0, double& cosine0, double& sine1, double& cosine1) noexcept {
    const double a0 = angle0.ToScalar(), a1 = angle1.ToScalar();
    if (!(a0 < kPi && a0 >= -kPi && a1 < kPi && a1 >= -kPi)) [[unlikely]] {
        SinCos(angle0, sine0, cosine0);
        SinCos(angle1, sine1, cosine1);
        return;
    }
    const auto pick = [](__m128d mask, __m128d yes, __m128d no) { return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no)); };
    const __m128d* const k = detail::kSinPairConstants;
    const __m128d sign = k[0];
    __m128d x = _mm_set_pd(a1, a0);
    __m128d xSign = _mm_and_pd(x, sign);
    // |x| > pi/2: x is pi - x or -pi - x.
    const __m128d folded = _mm_cmpgt_pd(_mm_andnot_pd(sign, x), k[2]);
    x = pick(folded, _mm_sub_pd(_mm_or_pd(k[3], xSign), x), x);
    // |x| > pi/4: x - pi/2 or x + pi/2, by the sign of x as folded.
    const __m128d shifted = _mm_cmpgt_pd(_mm_andnot_pd(sign, x), k[1]);
    xSign = _mm_and_pd(x, sign);
    x = pick(shifted, _mm_sub_pd(x, _mm_or_pd(k[2], xSign)), x);
    const __m128d x2 = _mm_mul_pd(x, x);
    // SinKernel's and CosKernel's polynomials, their steps in their order.
    __m128d ps = detail::kSinPairCoefficients[0], pc = detail::kCosPairCoefficients[0];
    for (int i = 1; i < 9; ++i) {
        ps = _mm_add_pd(detail::kSinPairCoefficients[i], _mm_mul_pd(x2, ps));
        pc = _mm_add_pd(detail::kCosPairCoefficients[i], _mm_mul_pd(x2, pc));
    }
    const auto clamp = [&](__m128d v) { return _mm_min_pd(_mm_max_pd(v, k[4]), k[5]); };
    const __m128d sk = clamp(_mm_mul_pd(x, ps)), ck = clamp(pc);
    // Shifted from above pi/4: sine CosKernel, cosine -SinKernel; from below -pi/4: -CosKernel and
    // SinKernel; the sign to flip is x's (the cosine's the other one).
    const __m128d s = pick(shifted, _mm_xor_pd(ck, xSign), sk);
    __m128d c = pick(shifted, _mm_xor_pd(sk, _mm_xor_pd(xSign, sign)), ck);
    c = _mm_xor_pd(c, _mm_and_pd(folded, sign));
    sine0 = _mm_cvtsd_f64(s);
    sine1 = _mm_cvtsd_f64(_mm_unpackhi_pd(s, s));
    cosine0 = _mm_cvtsd_f64(c);
    cosine1 = _mm_cvtsd_f64(_mm_unpackhi_pd(c, c));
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
// atan(k / 64) for k = 0 .. 64, each the double nearest the true value.
inline constexpr double kAtanTable[65] = {
    0.0, 0.015623728620476831, 0.031239833430268277, 0.046840712915969654,
    0.06241880999595735, 0.0779666338315423, 0.09347678115858947, 0.10894195698986579,
    0.12435499454676144, 0.13970887428916365, 0.15499674192394097, 0.1702119252854744,
    0.18534794999569476, 0.2003985538258785, 0.21535769969773805, 0.23021958727684372,
    0.24497866312686414, 0.2596296294082575, 0.2741674511196588, 0.2885873618940774,
    0.3028848683749714, 0.31705575320914703, 0.3310960767041321, 0.34500217720710513,
    0.35877067027057225, 0.3723984466767542, 0.38588266939807375, 0.39922076957525254,
    0.4124104415973873, 0.42544963737004227, 0.43833655985795783, 0.4510696559885235,
    0.4636476090008061, 0.4760693303227612, 0.48833395105640554, 0.5004408131472942,
    0.5123894603107377, 0.5241796287829132, 0.5358112379604637, 0.5472843809874369,
    0.5585993153435624, 0.5697564534829784, 0.5807563535676704, 0.5915997103351114,
    0.6022873461349642, 0.6128202021652414, 0.6231993299340659, 0.6334258829691446,
    0.6435011087932844, 0.6534263411807619, 0.6632029927060933, 0.6728325475937632,
    0.6823165548747481, 0.6916566218531999, 0.7008544078844502, 0.7099116184635249,
    0.7188299996216245, 0.7276113326265107, 0.7362574289814281, 0.7447701257160751,
    0.7531512809621944, 0.7614027698055784, 0.7695264804056583, 0.7775243103733478,
    kQuarterPi};

// The series of the arc tangent of a remainder e, times 1/e, in e2 = e * e: a double, or two
// lanes of them (the same operations on each). With |e| <= 1/128 the first omitted term, e^8 / 9,
// is below 2^-59.
template <class T>
inline T AtanSeries(T e2) noexcept {
    return 1.0 + e2 * (-0.3333333333333333 + e2 * (0.2 + e2 * -0.14285714285714285));
}
}  // namespace detail

// Arc tangent of x in [0, 1]: the nearest 64th from a table plus a series in the remainder
// e = (x - k/64) / (1 + x k/64), |e| <= 1/128. x - k/64 is exact (k/64 is within a factor two of x).
inline double AtanKernel(double x) noexcept {
    if (!(x >= 0 && x <= 1)) return kNaN;  // keeps the table index in range
    const int k = static_cast<int>(64 * x + 0.5);
    const double xk = k * 0.015625;
    const double e = (x - xk) / (x * xk + 1);
    const double p = detail::AtanSeries(e * e);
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

namespace detail {
// asin(k / 64) and sqrt(1 - (k / 64)^2) for k = 0 .. 48, each the double nearest the true value.
inline constexpr double kAsinTable[49] = {
    0.0, 0.01562563585273695, 0.031255088499495154, 0.04689218313328187,
    0.06254076179649139, 0.07820469193475428, 0.09388787510751648, 0.1095942559105338,
    0.1253278311680654, 0.1410926594558939, 0.1568928710204612, 0.17273267816447335,
    0.1886163861754041, 0.20454840488055165, 0.22053326092083333, 0.2365756108455429,
    0.25268025514207865, 0.26885215332847107, 0.2850964402527462, 0.30141844376218346,
    0.31782370392788073, 0.3343179940363684, 0.3509073435910811, 0.3675980636032758,
    0.3843967744956391, 0.4013104369938405, 0.4183463864434681, 0.43551237106443375,
    0.4528165947449256, 0.47026776508597007, 0.48787514754029293, 0.5056486266513965,
    0.5235987755982989, 0.541736935498202, 0.560075306226582, 0.5786270508990997,
    0.5974064166453502, 0.6164288749217072, 0.6357112854013022, 0.6552720885009422,
    0.6751315329370317, 0.6953119464567681, 0.7158380602251112, 0.7367374004896439,
    0.758040765426236, 0.7797828109803135, 0.8020027778036185, 0.8247454031854757,
    0.848062078981481};
inline constexpr double kAsinCosines[49] = {
    1.0, 0.9998779222360098, 0.9995115994824673, 0.9989007630265381,
    0.998044963916957, 0.9969435713093294, 0.9955957701296244, 0.9940005580355576,
    0.9921567416492215, 0.9900629320275555, 0.9877175393299442, 0.9851187666342571,
    0.982264602843857, 0.9791528146183311, 0.9757809372497497, 0.9721462643938925,
    0.9682458365518543, 0.9640764281813968, 0.9596345332990055, 0.9549163494123452,
    0.9499177595981665, 0.94463431251199, 0.939061200082295, 0.9331932326024445,
    0.9270248108869579, 0.9205498951034647, 0.9137619698258403, 0.9066540047752505,
    0.899218410621135, 0.8914469890997445, 0.8833308765689106, 0.8748604799480887,
    0.8660254037844386, 0.8568143669284497, 0.8472151069828724, 0.8372142702886759,
    0.8267972847076845, 0.8159482118216818, 0.8046495743489833, 0.7928821535228296,
    0.7806247497997998, 0.7678538984566009, 0.7545435292281023, 0.7406645559057082,
    0.7261843774138906, 0.7110662658114221, 0.6952686081652184, 0.678743957155421,
    0.6614378277661477};
}  // namespace detail

// Atan2(y, x) of a unit vector (x^2 + y^2 = 1 within a few roundings) with x >= 0, in
// [-pi/2, pi/2], without a division: the smaller component m is the sine of an angle a <= pi/4
// whose cosine is the larger one M, and a = asin(k/64) + asin(m c_k - M k/64) (c_k the cosine
// of the table's angle) with the remainder below 0.012, four terms of its series. Within a few
// units of roundoff of Atan2; exactly +-pi/2 at (+-1, 0) and 0 at (0, 1). A NaN, an x below 0 or
// a vector far off the unit circle goes to Atan2 itself.
inline Radians Atan2Unit(double y, double x) noexcept {
    const double ay = y < 0 ? -y : y;
    const bool steep = ay > x;
    const double m = steep ? x : ay, big = steep ? ay : x;
    // The table's range, and a vector within 1e-14 of the unit circle (the series takes it as on
    // it; further off, its error would grow with the distance).
    const double off = m * m + big * big - 1;
    if (!(m <= 0.75 && x >= 0 && off < 1e-14 && off > -1e-14)) [[unlikely]] return Atan2(y, x);
    const int k = static_cast<int>(64 * m + 0.5);
    const double d = m * detail::kAsinCosines[k] - big * (k * 0.015625);
    const double d2 = d * d;
    const double a = detail::kAsinTable[k] + d * (1.0 + d2 * (0.16666666666666666 + d2 * (0.075 + d2 * 0.044642857142857144)));
    const double r = steep ? kHalfPi - a : a;
    return y < 0 ? -r : r;
}

// Atan2(y0, x0) and Atan2(y1, x1), bit for bit: the same operations on two lanes at once, for a
// caller with two independent angles (a unit vector's latitude and longitude), whose divisions
// and series then run as one chain instead of two. Where either pair is not two finite numbers
// with x nonzero, both go through Atan2 itself.
//
// Written with the lanes' own instructions: the tests, magnitudes, choices and sign fixes are
// one instruction for both lanes, each lane's result Atan2's. A magnitude by clearing the sign
// bit makes -0 into +0 where Atan2 keeps -0, which changes nothing: such a y is never the larger
// magnitude, its quotient's sign is lost in the table's + 0, and no sign test counts a zero as
// negative. a - pi is a + (-pi), and -a a flip of the sign bit, to the bit.
inline void Atan2Pair(double y0, double x0, double y1, double x1, double& r0, double& r1) noexcept {
    const __m128d y = _mm_set_pd(y1, y0), x = _mm_set_pd(x1, x0);
    const __m128d zero = _mm_setzero_pd();
    // v - v is 0 for a finite v and NaN otherwise.
    const __m128d usual = _mm_and_pd(_mm_cmpneq_pd(x, zero),
                                     _mm_cmpeq_pd(_mm_add_pd(_mm_sub_pd(x, x), _mm_sub_pd(y, y)), zero));
    if (_mm_movemask_pd(usual) != 3) [[unlikely]] {
        r0 = Atan2(y0, x0).ToScalar();
        r1 = Atan2(y1, x1).ToScalar();
        return;
    }
    const __m128d sign = _mm_set1_pd(-0.0);
    const auto pick = [](__m128d mask, __m128d yes, __m128d no) { return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no)); };
    const __m128d ax = _mm_andnot_pd(sign, x), ay = _mm_andnot_pd(sign, y);
    const __m128d wide = _mm_cmpgt_pd(ax, ay);
    // AtanKernel of ay/ax or ax/ay, in [0, 1] (the larger is above 0).
    const __m128d q = _mm_div_pd(pick(wide, ay, ax), pick(wide, ax, ay));
    const __m128i k = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(64), q), _mm_set1_pd(0.5)));
    const __m128d xk = _mm_mul_pd(_mm_cvtepi32_pd(k), _mm_set1_pd(0.015625));
    const __m128d e = _mm_div_pd(_mm_sub_pd(q, xk), _mm_add_pd(_mm_mul_pd(q, xk), _mm_set1_pd(1)));
    const __m128d e2 = _mm_mul_pd(e, e);
    // detail::AtanSeries, its steps in its order.
    __m128d p = _mm_add_pd(_mm_set1_pd(0.2), _mm_mul_pd(e2, _mm_set1_pd(-0.14285714285714285)));
    p = _mm_add_pd(_mm_set1_pd(-0.3333333333333333), _mm_mul_pd(e2, p));
    p = _mm_add_pd(_mm_set1_pd(1.0), _mm_mul_pd(e2, p));
    const __m128d table = _mm_set_pd(detail::kAtanTable[_mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1))], detail::kAtanTable[_mm_cvtsi128_si32(k)]);
    const __m128d t = _mm_add_pd(table, _mm_mul_pd(e, p));
    __m128d a = pick(wide, t, _mm_sub_pd(_mm_set1_pd(kHalfPi), t));
    const __m128d xNegative = _mm_cmplt_pd(x, zero), yNegative = _mm_cmplt_pd(y, zero);
    a = _mm_xor_pd(a, _mm_and_pd(_mm_xor_pd(xNegative, yNegative), sign));
    // Chosen, not added as a masked 0: a quotient that underflows leaves -0 here, which + 0 would
    // make +0.
    a = pick(xNegative, _mm_add_pd(a, pick(yNegative, _mm_set1_pd(-kPi), _mm_set1_pd(kPi))), a);
    r0 = _mm_cvtsd_f64(a);
    r1 = _mm_cvtsd_f64(_mm_unpackhi_pd(a, a));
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
