#pragma once
// A longitude that may run beyond one turn, kept inside the spherical input point of the forward
// transforms as the longitude wrapped into [-pi, pi] and a count w of the half turns in the
// magnitude of the longitude it was set from. Projection formulas that follow a longitude past
// +-180 degrees (maps wider than the globe) read the unwrapped value back.

#include "numerics/geometry/Spherical.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace WrappedLongitude {

// Stores x split into the point's longitude n (x wrapped with Angle::NormalizeRadians) and its
// wrap count, which is trunc(|x| / pi), one less when x <= -pi is a whole number of half turns
// (so -pi keeps 0 and -2 pi gets 1): 3.5 is (3.5 - 2 pi, 1), -7 is (-7 + 2 pi, 2), 3 pi is
// (-pi, 3). The count is taken from the turns the wrapping actually removed, so that it agrees
// with n where |x| / pi rounds across a whole number; pi itself, which the wrapping leaves alone,
// keeps 0. A wrapped value that rounding left just below -pi is wrapped once more, so that Value,
// which wraps the stored longitude again, sees the same side of 0. NaN stores NaN with the count
// -2^31; counts saturate at 2^31 - 1, which infinities get too (with the infinity as longitude).
inline void Set(Spherical& point, double x) noexcept {
    const double n = Angle::NormalizedRadians(Angle::NormalizedRadians(x));
    point.longitude = n;
    if (x != x) {
        point.wrap = std::numeric_limits<std::int32_t>::min();
        return;
    }
    if (x - x != 0) {
        point.wrap = std::numeric_limits<std::int32_t>::max();
        return;
    }
    const double turns = std::nearbyint((x - n) * lum::kOneOverTwoPi);
    const double halfTurns = 2 * std::fabs(turns) - ((turns > 0) == (n < 0) && turns != 0 ? 1 : 0);
    point.wrap = halfTurns >= 2147483647.0 ? std::numeric_limits<std::int32_t>::max() : static_cast<std::int32_t>(halfTurns);
}

// The unwrapped longitude: Value after Set(x) gives x back up to rounding for every finite x.
// A count of 0 leaves the (wrapped) longitude as it is. NaN stays NaN.
inline double Value(const Spherical& point) noexcept {
    // Nearly every point: no count, a longitude within one turn, which the steps below leave as
    // it is but for -0, which they make +0 (n + sign * 0 with n >= 0 and sign 1), as adding +0
    // does; any other n plus a zero of either sign is n.
    if (point.wrap == 0 && std::fabs(point.longitude) <= lum::kPi) [[likely]]
        return point.longitude + 0.0;
    const double n = Angle::NormalizedRadians(point.longitude);
    const std::int32_t w = point.wrap;
    // An odd count means the wrapped value lies on the other side of 0 than the original, so the
    // direction of the lost turns follows from the parity and the side. A wrapped 0 counts as the
    // positive side, which keeps the multiples of 2 pi apart: 2 pi is (0, 2), -2 pi is (0, 1).
    const bool odd = (w & 1) != 0;
    const double sign = (odd == (n >= 0)) ? -1.0 : 1.0;
    const std::uint32_t turns = (static_cast<std::uint32_t>(w) + 1u) >> 1;
    return n + sign * turns * lum::kTwoPi;
}

}  // namespace WrappedLongitude
