#pragma once
// Small numeric functions the whole system calls, and the integer convention for NaN: converting
// a double to an integer gives -2^31 for NaN, and ToDouble turns -2^31 back into NaN.

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace lum {

inline constexpr std::int32_t kNaNInteger = std::numeric_limits<std::int32_t>::min();

// The hardware square root; NaN for negative x.
inline double Sqrt(double x) noexcept { return std::sqrt(x); }

// 2^n from the exponent bits: 0 when n + 1023 <= 0 (no subnormals), +infinity when n >= 1024.
inline double Pow2(int n) noexcept {
    if (n <= -1023) return 0.0;
    if (n >= 1024) return std::numeric_limits<double>::infinity();
    return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52);
}

// x * 2^n, with Pow2's limits.
inline double LdExp(double x, int n) noexcept { return x * Pow2(n); }

// The unbiased binary exponent field: -1023 for zero and subnormals, 1024 for infinities and NaN.
inline int Exponent(double x) noexcept {
    return static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7FF) - 1023;
}

// x minus / plus one unit in the last place of the binade of x (nothing for zero and subnormals).
inline double NextBelow(double x) noexcept {
    const int e = Exponent(x);
    return x - (e == -1023 ? 0.0 : Pow2(e - 52));
}
inline double NextAbove(double x) noexcept {
    const int e = Exponent(x);
    return x + (e == -1023 ? 0.0 : Pow2(e - 52));
}

// log2(x) as ln x / ln 2 truncated toward zero; -2^31 when that is NaN or out of the int range
// (so for 0, negatives and infinity).
inline int ILog2(double x) noexcept {
    const double q = std::log(x) / 0.6931471805599453;
    if (!(q > -2147483649.0 && q < 2147483648.0)) return kNaNInteger;
    return static_cast<int>(q);
}

// 1 - sqrt(1 - x), by a series near 0 where the direct form loses digits.
inline double OneMinusSqrtOneMinus(double x) noexcept {
    if (x < -0.01 || x > 0.01) return 1 - Sqrt(1 - x);
    return x * (1.0 / 2 + x * (1.0 / 8 + x * (1.0 / 16 + x * (5.0 / 128 + x * (7.0 / 256
           + x * (21.0 / 1024 + x * (33.0 / 2048 + x * (429.0 / 32768))))))));
}

// n as a double; NaN for -2^31.
inline double ToDouble(std::int64_t n) noexcept {
    return n == kNaNInteger ? std::numeric_limits<double>::quiet_NaN() : static_cast<double>(n);
}

// The value of the decimal mantissa high * 10^18 + low scaled by 10^exponent; a high part of
// -2^31 means NaN, and a zero mantissa gives 0 for any exponent. A negative exponent divides by
// the power of ten, so that short decimals such as 12 * 10^-1 come out as the nearest double.
double DecimalToDouble(int exponent, std::int64_t low, std::int64_t high) noexcept;

}  // namespace lum
