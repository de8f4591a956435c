#pragma once
// Rounding and truncation with a defined answer for NaN. The integer-valued forms give
// -2147483648 for NaN (the system's integer marker for "not a number"); the double-valued forms
// pass NaN through. Straight-line arithmetic only: these run per projected point.

#include <cstdint>
#include <limits>

namespace Math {

inline constexpr std::int32_t kNaNInteger = std::numeric_limits<std::int32_t>::min();

namespace detail {
inline constexpr bool IsSmallerThan2To52(double x) noexcept { return x < 0x1p52 && x > -0x1p52; }
inline constexpr bool FitsInt64(double x) noexcept { return x >= -0x1p63 && x < 0x1p63; }
// Truncation toward zero through a 64-bit integer; magnitudes from 2^52 up are whole already.
inline constexpr double WholePart(double x) noexcept {
    return IsSmallerThan2To52(x) ? static_cast<double>(static_cast<std::int64_t>(x)) : x;
}
}  // namespace detail

// Nearest whole number, exact halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
// NaN gives -2147483648; a value outside the signed 64-bit range (infinities too) gives -2^63.
inline constexpr std::int64_t RoundHalfEven(double x) noexcept {
    if (x != x) return kNaNInteger;
    if (!detail::FitsInt64(x)) return std::numeric_limits<std::int64_t>::min();
    const std::int64_t a = static_cast<std::int64_t>(x);
    // From 2^52 up every double is whole, and adding a half would round onto a false tie.
    if (!detail::IsSmallerThan2To52(x)) return a;
    const double y = x >= 0 ? x + 0.5 : x - 0.5;
    const std::int64_t r = static_cast<std::int64_t>(y);
    // A sum that is exactly whole marks a tie, also when the addition itself rounded onto one
    // (0.49999999999999994 gives 0).
    if (r == a || y != static_cast<double>(r)) return r;
    return a % 2 == 0 ? a : r;
}

// The same rounding with a double result; NaN stays NaN and a zero result is +0. Magnitudes
// from 2^52 up are whole and come back unchanged.
inline constexpr double RoundHalfEvenToDouble(double x) noexcept {
    if (!detail::IsSmallerThan2To52(x)) return x;  // NaN and infinities included
    const double a = detail::WholePart(x);
    const double y = x >= 0 ? x + 0.5 : x - 0.5;
    const double r = detail::WholePart(y);
    const bool tie = !(r == a || y != r);
    const double result = tie && static_cast<std::int64_t>(a) % 2 == 0 ? a : r;
    return result + 0.0;  // -0 + 0 is +0
}

// Truncation toward zero for values within the 32-bit range; NaN (and anything outside that
// range) gives -2147483648.
inline constexpr std::int32_t Truncate(double x) noexcept {
    if (!(x > -2147483649.0 && x < 2147483648.0)) return kNaNInteger;
    return static_cast<std::int32_t>(x);
}

// Truncation toward zero as a double; NaN stays NaN, infinities stay.
inline constexpr double TruncateToDouble(double x) noexcept { return detail::WholePart(x); }

// Largest whole number not above x; NaN stays NaN.
inline constexpr double Floor(double x) noexcept {
    const double t = detail::WholePart(x);
    return (x < 0 && x != t) ? t - 1 : t;
}

// x minus its truncation, with the sign of x.
inline constexpr double Fraction(double x) noexcept { return x - TruncateToDouble(x); }

}  // namespace Math
