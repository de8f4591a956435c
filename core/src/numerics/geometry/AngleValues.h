#pragma once
// One-double angle values: Latitude and Longitude in radians, DegreesLatitude and
// DegreesLongitude in degrees. Unset is quiet NaN, the default. Arithmetic is plain arithmetic on
// the stored doubles and never wraps; comparisons are false when either side is NaN, and NaN is
// never equal to anything.

#include "runtime/math/Constants.h"

#include <limits>

template <class Derived>
class AngleValue {
public:
    constexpr AngleValue() noexcept = default;
    constexpr explicit AngleValue(double value) noexcept : fValue(value) {}

    constexpr double ToScalar() const noexcept { return fValue; }

    friend constexpr Derived operator-(Derived a) noexcept { return Derived(-a.fValue); }
    friend constexpr Derived operator+(Derived a, Derived b) noexcept { return Derived(a.fValue + b.fValue); }
    friend constexpr Derived operator-(Derived a, Derived b) noexcept { return Derived(a.fValue - b.fValue); }
    friend constexpr Derived operator*(double s, Derived a) noexcept { return Derived(s * a.fValue); }
    friend constexpr bool operator==(Derived a, Derived b) noexcept { return a.fValue == b.fValue; }
    friend constexpr bool operator!=(Derived a, Derived b) noexcept { return !(a.fValue == b.fValue); }
    friend constexpr bool operator<(Derived a, Derived b) noexcept { return a.fValue < b.fValue; }
    friend constexpr bool operator>(Derived a, Derived b) noexcept { return a.fValue > b.fValue; }
    friend constexpr bool operator>=(Derived a, Derived b) noexcept { return a.fValue >= b.fValue; }

    constexpr Derived& operator+=(Derived b) noexcept {
        fValue += b.fValue;
        return static_cast<Derived&>(*this);
    }
    constexpr Derived& operator-=(Derived b) noexcept {
        fValue -= b.fValue;
        return static_cast<Derived&>(*this);
    }

private:
    double fValue = std::numeric_limits<double>::quiet_NaN();
};

class Latitude : public AngleValue<Latitude> {
public:
    using AngleValue::AngleValue;
    // -pi/2 <= x <= pi/2; false for NaN.
    static constexpr bool IsValid(double x) noexcept { return x >= -lum::kHalfPi && x <= lum::kHalfPi; }
};

class Longitude : public AngleValue<Longitude> {
public:
    using AngleValue::AngleValue;
    // -pi <= x <= pi; false for NaN.
    static constexpr bool IsValid(double x) noexcept { return x >= -lum::kPi && x <= lum::kPi; }
    // Whether longitude x lies on the shorter arc between a and b, ends included (all radians,
    // any turn). Ends of different signs half a turn or more apart take the arc through ±pi.
    static bool IsBetween(double a, double x, double b) noexcept;
};

class DegreesLatitude : public AngleValue<DegreesLatitude> {
public:
    using AngleValue::AngleValue;
};

class DegreesLongitude : public AngleValue<DegreesLongitude> {
public:
    using AngleValue::AngleValue;
};
