#pragma once
// A geographic point packed into one 64-bit word: bits 63..34 the latitude field f (0 is -pi/2,
// 2^30 - 1 is +pi/2), bits 33..3 the longitude field e (0 is -pi, 2^31 - 1 is +pi), bits 2..0
// zero. The words 1 to 7 are codes, not points; Pack gives kInvalid (1) for an unusable point.
// One step is pi / (2^30 - 1) of latitude and 2 pi / (2^31 - 1) of longitude, about 2.9e-9
// radians; unpacking gives the packed point back within half a step.

#include "numerics/geometry/Spherical.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"

#include <cstdint>
#include <limits>

class PackedSpherical {
public:
    static const PackedSpherical kInvalid;

    constexpr PackedSpherical() noexcept = default;
    explicit constexpr PackedSpherical(std::uint64_t word) noexcept : fWord(word) {}
    constexpr std::uint64_t Word() const noexcept { return fWord; }

    // Radians. The longitude is first wrapped into [-pi, pi] by whole turns; a latitude outside
    // [-pi/2, pi/2], NaN or an infinite value gives kInvalid. Each field is the scaled value
    // rounded to the nearest step, exact halves to the even field.
    static PackedSpherical Pack(double latitude, double longitude) noexcept;
    // Whole arc-minutes as a vector database stores them (latitude -5400..5400, longitude
    // -10800..10800; 10800 and beyond count as -10800). Never kInvalid: fields are clamped.
    static PackedSpherical PackArcMinutes(std::int32_t latitude, std::int32_t longitude) noexcept;
    // Latitude and longitude in radians, height 0; the codes 1 to 7 give NaN for both angles.
    // The three low bits are ignored.
    static Spherical Unpack(PackedSpherical packed) noexcept;
    // The point masked onto a power-of-two grid whose cell is at least `angle` radians: with n
    // the angle in whole longitude steps and k the bit length of 2n - 1, the longitude field
    // loses its k lowest bits and the latitude field its k + 1 lowest; the low three bits pass.
    // An angle below one step (or NaN) leaves the word unchanged.
    static PackedSpherical Quantize(PackedSpherical packed, double angle) noexcept;

    friend constexpr bool operator==(PackedSpherical a, PackedSpherical b) noexcept { return a.fWord == b.fWord; }

private:
    static constexpr std::uint64_t kLatitudeMax = 1073741823;   // 2^30 - 1
    static constexpr std::uint64_t kLongitudeMax = 2147483647;  // 2^31 - 1
    static constexpr double kLatitudeStep = lum::kPi / 1073741823.0;
    static constexpr double kLongitudeStep = lum::kTwoPi / 2147483647.0;

    // [0, 1] with NaN taken as 0. Two plain selections, which compile to a maximum and a minimum.
    static constexpr double ClampUnit(double x) noexcept {
        const double positive = x > 0 ? x : 0;
        return positive < 1 ? positive : 1;
    }
    // The field of a position given as a fraction of its range: the fraction (clamped) times the
    // field's maximum, rounded to the nearest whole number with exact halves to the even one. For
    // values below 2^52 adding and taking away 2^52 is exactly that rounding in the default
    // rounding mode, without a branch: this runs for every point a database holds.
    static std::uint64_t Field(double fraction, std::uint64_t max) noexcept {
        const double scaled = ClampUnit(fraction) * static_cast<double>(max);
        // The field is below 2^31: the signed conversion gives it in one instruction.
        return static_cast<std::uint64_t>(static_cast<std::int64_t>((scaled + 0x1p52) - 0x1p52));
    }
    static constexpr PackedSpherical Compose(std::uint64_t latitudeField, std::uint64_t longitudeField) noexcept {
        return PackedSpherical(((latitudeField << 31) | longitudeField) << 3);
    }

    std::uint64_t fWord = 0;
};

inline constexpr PackedSpherical PackedSpherical::kInvalid{1};

inline PackedSpherical PackedSpherical::Pack(double latitude, double longitude) noexcept {
    // Both tests also refuse NaN; longitude - longitude is 0 only for a finite longitude.
    if (!(latitude >= -lum::kHalfPi && latitude <= lum::kHalfPi) || !(longitude - longitude == 0)) return kInvalid;
    Angle::NormalizeRadians(longitude);
    return Compose(Field(latitude * (2 * lum::kOneOverTwoPi) + 0.5, kLatitudeMax),
                   Field(longitude * lum::kOneOverTwoPi + 0.5, kLongitudeMax));
}

// Inline: lines are drawn by unpacking runs of points, where a call per point would cost as much
// as the unpacking itself.
inline Spherical PackedSpherical::Unpack(PackedSpherical packed) noexcept {
    const std::uint64_t w = packed.fWord;
    if (w >= 1 && w <= 7) {
        constexpr double nan = std::numeric_limits<double>::quiet_NaN();
        return Spherical(nan, nan, 0.0);
    }
    const double latitude = static_cast<double>(w >> 34) * kLatitudeStep - lum::kHalfPi;
    const double longitude = static_cast<double>((w >> 3) & kLongitudeMax) * kLongitudeStep - lum::kPi;
    return Spherical(latitude, longitude, 0.0);
}
