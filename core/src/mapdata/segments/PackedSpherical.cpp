/*
 * Packs whole arc-minutes into point words and coarsens packed points by masking off low bits of
 * both fields.
 */
#include "mapdata/segments/PackedSpherical.h"

#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"

#include <bit>
#include <cmath>

PackedSpherical PackedSpherical::PackArcMinutes(std::int32_t latitude, std::int32_t longitude) noexcept {
    // Both sides of the date line thus share one word.
    if (longitude >= 10800) longitude = -10800;
    return Compose(Field(latitude * 9.259259259259259e-05 + 0.5, kLatitudeMax),
                   Field(longitude * 4.6296296296296294e-05 + 0.5, kLongitudeMax));
}

PackedSpherical PackedSpherical::Quantize(PackedSpherical packed, double angle) noexcept {
    const auto n = static_cast<std::uint32_t>(ClampUnit(angle / lum::kTwoPi) * static_cast<double>(kLongitudeMax));
    if (n == 0) return packed;
    const int k = std::bit_width(static_cast<std::uint32_t>(2 * n - 1));
    // n stays below 2^31, so k is at most 32, a valid shift in 64 bits.
    const std::uint64_t m = ((0xFFFFFFFFull << k) & 0xFFFFFFFFull) & 0x7FFFFFFFull;
    return PackedSpherical(packed.fWord & ((m << 35) | (m << 3) | 7));
}
