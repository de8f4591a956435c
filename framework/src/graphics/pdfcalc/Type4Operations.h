#pragma once
// The arithmetic of the calculator operators, shared by the general evaluator, the compiled form
// and the compiler's folding of constants: one body per operator, so that every way of running
// a program gives the same bits.

#include "runtime/angles/Rounding.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <cstdint>

namespace PDFParser::Type4Math {

inline std::int32_t Trunc32(double x) noexcept { return Math::Truncate(x); }

inline double Abs(double a) noexcept { return std::fabs(a); }
inline double Neg(double a) noexcept { return -a; }
// Through a signed 64-bit integer; values beyond it are whole already and NaN stays NaN.
inline double Ceiling(double x) noexcept {
    const double whole = Math::TruncateToDouble(x);
    return (x > 0 && x != whole) ? whole + 1 : whole;
}
inline double Floor(double x) noexcept { return Math::Floor(x); }
inline double Round(double x) noexcept { return Math::RoundHalfEvenToDouble(x); }
inline double Truncate(double a) noexcept { return static_cast<double>(Trunc32(a)); }
inline double Sin(double degrees) noexcept { return lum::Sin(degrees * 0.017453292519943295); }
inline double Cos(double degrees) noexcept { return lum::Cos(degrees * 0.017453292519943295); }
inline double Sqrt(double a) noexcept { return lum::Sqrt(a); }
inline double Ln(double a) noexcept { return std::log(a); }
inline double InverseLn10() {
    static const double factor = 1 / std::log(10.0);
    return factor;
}
inline double Log(double a) noexcept { return std::log(a) * InverseLn10(); }
inline double Not(double a) noexcept { return static_cast<double>(~Trunc32(a)); }

inline double Atan(double num, double den) noexcept { return lum::Atan2(num, den).ToScalar() * 57.29577951308232; }
inline double Exp(double base, double exponent) noexcept { return std::exp(std::log(base) * exponent); }
inline double Bitshift(double a, double b) noexcept {
    const std::int32_t value = Trunc32(a);
    const std::int32_t shift = Trunc32(b);
    // Shifts of 32 places or more empty the word (to its sign, going right).
    if (shift >= 0) {
        return shift >= 32 ? 0.0 : static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << shift));
    }
    return shift <= -32 ? (value < 0 ? -1.0 : 0.0) : static_cast<double>(value >> -shift);
}
inline double And(double a, double b) noexcept { return static_cast<double>(Trunc32(a) & Trunc32(b)); }
inline double Or(double a, double b) noexcept { return static_cast<double>(Trunc32(a) | Trunc32(b)); }
inline double Xor(double a, double b) noexcept { return static_cast<double>(Trunc32(a) ^ Trunc32(b)); }

// "idiv" and "mod" on nonzero divisors only, and "idiv" only where its quotient is a 32-bit
// integer: -2147483648 idiv -1 is refused like a zero divisor (its 2147483648 is no integer of
// the language), while -2147483648 mod -1 is 0. In 64 bits, so that neither traps.
inline bool DividesByZero(double b) noexcept { return Trunc32(b) == 0; }
inline bool QuotientOverflows(double a, double b) noexcept { return Trunc32(b) == -1 && Trunc32(a) == INT32_MIN; }
inline double Idiv(double a, double b) noexcept {
    return static_cast<double>(static_cast<std::int64_t>(Trunc32(a)) / static_cast<std::int64_t>(Trunc32(b)));
}
inline double Mod(double a, double b) noexcept {
    return static_cast<double>(static_cast<std::int64_t>(Trunc32(a)) % static_cast<std::int64_t>(Trunc32(b)));
}

}  // namespace PDFParser::Type4Math
