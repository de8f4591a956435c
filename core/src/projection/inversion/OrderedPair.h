#pragma once
// A spherical point with its forward image: one sample of a projection's inversion sample, and one
// record of a numeric inverter's history (the answer as the spherical point, the question as the
// plane point).

#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"

#include <cstdint>
#include <limits>

struct OrderedPair {
    // A record made without values: NaN latitude and longitude, height 0, the wrap field -2^31
    // and a NaN plane point.
    constexpr OrderedPair() noexcept : sphere(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(), 0) {
        sphere.wrap = std::numeric_limits<std::int32_t>::min();
    }
    constexpr OrderedPair(const Spherical& s, const Vector2& p) noexcept : sphere(s), plane(p) {}

    // Latitude within +-pi/2, longitude within +-pi, height not NaN and both plane coordinates
    // numbers.
    constexpr bool IsValid() const noexcept { return Spherical::IsValid(sphere) && plane.IsValid(); }

    Spherical sphere;
    Vector2 plane;
};
