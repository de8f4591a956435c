#include "mapdata/segments/PackedSpherical.h"

#include "runtime/angles/Angle.h"
#include "runtime/angles/Rounding.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr std::uint64_t kLatitudeMax = 1073741823;   // 2^30 - 1
constexpr std::uint64_t kLongitudeMax = 2147483647;  // 2^31 - 1
constexpr double kLatitudeStep = Angle::kPi / 1073741823.0;
constexpr double kLongitudeStep = Angle::kTwoPi / 2147483647.0;

// [0, 1] with NaN taken as 0.
constexpr double ClampUnit(double x) noexcept { return x > 0 ? (x < 1 ? x : 1) : 0; }

constexpr PackedSpherical Compose(std::uint64_t latitudeField, std::uint64_t longitudeField) noexcept {
    return PackedSpherical(((latitudeField << 31) | longitudeField) << 3);
}

// The field of a position given as a fraction of its range (0..1 after clamping).
inline std::uint64_t Field(double fraction, std::uint64_t max) noexcept {
    return static_cast<std::uint64_t>(Math::RoundHalfEven(ClampUnit(fraction) * static_cast<double>(max)));
}

}  // namespace

PackedSpherical PackedSpherical::Pack(double latitude, double longitude) noexcept {
    if (!(latitude >= -kHalfPi && latitude <= kHalfPi) || !std::isfinite(longitude)) return kInvalid;
    Angle::NormalizeRadians(longitude);
    return Compose(Field(latitude * (2 * Angle::kOneOverTwoPi) + 0.5, kLatitudeMax),
                   Field(longitude * Angle::kOneOverTwoPi + 0.5, kLongitudeMax));
}

PackedSpherical PackedSpherical::PackArcMinutes(std::int32_t latitude, std::int32_t longitude) noexcept {
    if (longitude >= 10800) longitude = -10800;
    return Compose(Field(latitude * 9.259259259259259e-05 + 0.5, kLatitudeMax),
                   Field(longitude * 4.6296296296296294e-05 + 0.5, kLongitudeMax));
}

Spherical PackedSpherical::Unpack(PackedSpherical packed) noexcept {
    const std::uint64_t w = packed.fWord;
    if (w >= 1 && w <= 7) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return Spherical(nan, nan, 0.0);
    }
    const double latitude = static_cast<double>(w >> 34) * kLatitudeStep - kHalfPi;
    const double longitude = static_cast<double>((w >> 3) & kLongitudeMax) * kLongitudeStep - Angle::kPi;
    return Spherical(latitude, longitude, 0.0);
}

PackedSpherical PackedSpherical::Quantize(PackedSpherical packed, double angle) noexcept {
    const auto n = static_cast<std::uint32_t>(ClampUnit(angle / Angle::kTwoPi) * static_cast<double>(kLongitudeMax));
    if (n == 0) return packed;
    const int k = std::bit_width(static_cast<std::uint32_t>(2 * n - 1));
    const std::uint64_t m = ((0xFFFFFFFFull << k) & 0xFFFFFFFFull) & 0x7FFFFFFFull;
    return PackedSpherical(packed.fWord & ((m << 35) | (m << 3) | 7));
}
