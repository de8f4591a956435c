#pragma once
// One-double angle values. lum::Radians is what the trigonometric functions take and the inverse
// functions return; lum::Degrees carries an angle in degrees to and from its text. A default
// value holds NaN, meaning "unset".

#include "runtime/encoding/UTFString.h"

#include <limits>

namespace lum {

class Radians {
public:
    constexpr Radians() noexcept = default;
    constexpr Radians(double value) noexcept : fValue(value) {}  // NOLINT: angles flow in from doubles

    constexpr double ToScalar() const noexcept { return fValue; }

    friend constexpr Radians operator+(Radians a, Radians b) noexcept { return a.fValue + b.fValue; }
    friend constexpr Radians operator-(Radians a, Radians b) noexcept { return a.fValue - b.fValue; }
    friend constexpr Radians operator*(double s, Radians a) noexcept { return s * a.fValue; }
    // The ratio of two angles is a plain number.
    friend constexpr double operator/(Radians a, Radians b) noexcept { return a.fValue / b.fValue; }
    // False when either is NaN.
    friend constexpr bool operator>(Radians a, Radians b) noexcept { return a.fValue > b.fValue; }
    constexpr Radians operator+=(Radians b) noexcept {
        fValue += b.fValue;
        return *this;
    }

private:
    double fValue = std::numeric_limits<double>::quiet_NaN();
};

constexpr double ToScalar(Radians a) noexcept { return a.ToScalar(); }

class Degrees {
public:
    constexpr Degrees() noexcept = default;
    constexpr explicit Degrees(double value) noexcept : fValue(value) {}

    constexpr double ToScalar() const noexcept { return fValue; }

    // Compact sexagesimal text as the parameter fields show it: degrees with U+00B0, minutes with
    // U+00B4 and seconds with U+02DD, the seconds rounded (ties to even) to `decimals` places.
    // Whole degrees print alone and whole minutes without seconds; a negative angle below one
    // degree keeps its minus ("-0°30´"). NaN gives "nan", magnitudes from 2^62 up "***".
    UTF8String FormatDMS(unsigned decimals) const;

private:
    double fValue = std::numeric_limits<double>::quiet_NaN();
};

constexpr double ToScalar(Degrees a) noexcept { return a.ToScalar(); }

}  // namespace lum
