#pragma once
// How the 16-bit channels of the colour records stand for numbers. Every conversion to and from
// CIE XYZ decodes and encodes through these, with exactly these constants and in this order of
// operations, so that the same record always gives the same bits on every build (the project is
// compiled without contraction into fused multiply-adds).
//
//   fraction 0..1 (RGB, CMYK, grey, alpha)   v × (1/65535)
//   L* 0..100                                v × (100/65535)
//   a*, b* −100..100                         (v − 32767.5) / 327.675
//   X, Y, Z −1024..1024, white Y = 100       v × (2048/65535) − 1024
//
// Encoding clamps first where the quantity is bounded, and NaN goes to a fixed bound: a fraction
// to 1 (65535), L* to 0, a* and b* to −100, X, Y and Z to 1024. The clamped value is truncated
// toward zero, so no conversion to an integer is ever out of range.

#include <cstdint>

namespace ColorEncoding {

inline constexpr double kInv65535 = 1.5259021896696422e-05;   // 1/65535
inline constexpr double kLDecode = 0.0015259021896696422;     // 100/65535
inline constexpr double kLEncode = 655.35;                    // 65535/100
inline constexpr double kABOffset = 32767.5;
inline constexpr double kABScale = 327.675;                   // 65535/200
inline constexpr double kXYZDecode = 0.03125047684443427;     // 2048/65535
inline constexpr double kXYZEncode = 31.99951171875;          // 65535/2048
inline constexpr double kXYZOffset = 1024;

// A value on the 0..65535 scale, held to that range (NaN to 65535) and truncated.
constexpr std::uint16_t Clamp16(double v) noexcept {
    if (!(v < 65535)) return 65535;
    if (!(v > 0)) return 0;
    return static_cast<std::uint16_t>(v);
}

constexpr double DecodeFraction(std::uint16_t v) noexcept { return v * kInv65535; }
constexpr std::uint16_t EncodeFraction(double f) noexcept { return Clamp16(f * 65535); }

constexpr double DecodeL(std::uint16_t v) noexcept { return v * kLDecode; }
constexpr std::uint16_t EncodeL(double l) noexcept {
    if (!(l > 0)) l = 0;
    else if (l > 100) l = 100;
    return static_cast<std::uint16_t>(l * kLEncode);
}

constexpr double DecodeAB(std::uint16_t v) noexcept { return (v - kABOffset) / kABScale; }
constexpr std::uint16_t EncodeAB(double a) noexcept {
    if (!(a > -100)) a = -100;
    else if (a > 100) a = 100;
    return static_cast<std::uint16_t>(a * kABScale + kABOffset);
}

constexpr double DecodeXYZ(std::uint16_t v) noexcept { return v * kXYZDecode - kXYZOffset; }
constexpr std::uint16_t EncodeXYZ(double x) noexcept {
    if (!(x < 1024)) x = 1024;
    else if (x < -1024) x = -1024;
    return static_cast<std::uint16_t>((x + kXYZOffset) * kXYZEncode);
}

}  // namespace ColorEncoding
