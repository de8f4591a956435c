#pragma once
// A double confined to a closed interval. The bounds are template arguments written as
// mantissa and power of ten, so IntRange<double, 0, 0, 1, 0> is the unit interval [0, 1] (the
// parameter of every curve, eccentricities, blend weights) and IntRange<double, -1, 0, 1, 0> is
// [-1, 1]. Every way of storing a value checks it: below the lower bound throws RangeError with
// code 0, above the upper bound code 1. NaN passes every check (it is the unset value).

#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <exception>
#include <limits>
#include <type_traits>

class IntRangeError : public lum::CodedError<IntRangeError> {
public:
    enum : std::int32_t {
        kUnderflow = 0,  // below the lower bound
        kOverflow,       // above the upper bound
        kMismatch,
    };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kUnderflow, "RangeError: rangeUnderflow"},
        {kOverflow, "RangeError: rangeOverflow"},
        {kMismatch, "RangeError: rangeMismatch"},
    };
    static constexpr const char* kUnknownText = "RangeError: unknown error";
};

template <class T, int LowMantissa, int LowExponent, int HighMantissa, int HighExponent>
class IntRange {
    static constexpr T Power10(int exponent) {
        T p = 1;
        for (int i = 0; i < (exponent < 0 ? -exponent : exponent); ++i) p *= 10;
        return exponent < 0 ? T(1) / p : p;
    }

public:
    // One error type for every instance, so callers catch IntRange<...>::RangeError of any bounds.
    using RangeError = IntRangeError;

    static constexpr T kLow = T(LowMantissa) * Power10(LowExponent);
    static constexpr T kHigh = T(HighMantissa) * Power10(HighExponent);
    static_assert(kLow <= kHigh, "IntRange bounds are reversed");

    // Unset: NaN.
    constexpr IntRange() noexcept : fValue(std::numeric_limits<T>::quiet_NaN()) {}
    constexpr IntRange(T value) : fValue(Check(value)) {}  // NOLINT: a checked double reads naturally

    IntRange& operator=(T value) {
        fValue = Check(value);
        return *this;
    }

    constexpr operator T() const noexcept { return fValue; }  // NOLINT: reads back as a plain number
    constexpr T Value() const noexcept { return fValue; }

    // Throws RangeError (0 below, 1 above) when `value` lies outside the interval; returns it.
    static constexpr T Check(T value) {
        if (value < kLow) throw RangeError(RangeError::kUnderflow);
        if (value > kHigh) throw RangeError(RangeError::kOverflow);
        return value;
    }

    // value * factor, checked; stored in `out` and returned (a NaN product is stored too).
    static T Scale(IntRange value, T factor, T& out) {
        out = Check(value.fValue * factor);
        return out;
    }

    // Multiplies this value by `factor` in place, checked; returns the new value.
    T Scale(T factor) {
        fValue = Check(fValue * factor);
        return fValue;
    }

    // Sum and difference with a number, as a new checked value. Templates so that an int or a
    // double on the right picks these rather than the built-in operator on the converted value.
    template <class U>
        requires std::is_arithmetic_v<U>
    IntRange operator+(U x) const { return IntRange(fValue + T(x)); }
    template <class U>
        requires std::is_arithmetic_v<U>
    IntRange operator-(U x) const { return IntRange(fValue - T(x)); }
    IntRange operator-(IntRange other) const { return IntRange(fValue - other.fValue); }
    IntRange operator+(IntRange other) const { return IntRange(fValue + other.fValue); }

private:
    T fValue;
};

// The unit interval [0, 1].
using UnitInterval = IntRange<double, 0, 0, 1, 0>;
