#pragma once
// Rows of a map-like picture for the benchmarks: sea of one colour with a faint gradient, land
// shaded by a smooth elevation field (bilinear between hashed heights on a 256-pixel grid) with a
// little relief noise, dark coastlines, and a graticule every 512 pixels. Any row can be made on
// its own, so a picture of any size streams without being held.

#include <algorithm>
#include <cstdint>

namespace MapLikePixels {

inline std::uint32_t Hash(std::uint32_t x, std::uint32_t y) {
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Elevation 0..65535 at (x, y).
inline std::uint32_t Elevation(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t cx = x >> 8, cy = y >> 8, fx = x & 255, fy = y & 255;
    const std::uint32_t h00 = Hash(cx, cy) >> 16, h10 = Hash(cx + 1, cy) >> 16;
    const std::uint32_t h01 = Hash(cx, cy + 1) >> 16, h11 = Hash(cx + 1, cy + 1) >> 16;
    const std::uint32_t top = h00 * (256 - fx) + h10 * fx, bottom = h01 * (256 - fx) + h11 * fx;
    return static_cast<std::uint32_t>((std::uint64_t{top} * (256 - fy) + std::uint64_t{bottom} * fy) >> 16);
}

// Row y of `width` pixels of `channels` 8-bit samples (3: RGB, 4: RGBA with alpha 255).
inline void Row(std::uint32_t y, std::uint32_t width, unsigned channels, std::uint8_t* out) {
    constexpr std::uint32_t kCoast = 30000;
    for (std::uint32_t x = 0; x < width; ++x, out += channels) {
        const std::uint32_t e = Elevation(x, y);
        std::uint8_t r, g, b;
        if (x % 512 == 0 || y % 512 == 0) {
            r = g = b = 128;
        } else if (e < kCoast - 400) {
            r = 24;
            g = static_cast<std::uint8_t>(84 + (y >> 10) % 8);
            b = 160;
        } else if (e < kCoast) {
            r = g = b = 40;
        } else {
            const std::uint32_t level = std::min<std::uint32_t>((e - kCoast) >> 9, 63);
            const std::uint32_t relief = Hash(x, y) & 3;
            r = static_cast<std::uint8_t>(90 + level * 2 + relief);
            g = static_cast<std::uint8_t>(150 - level + relief);
            b = static_cast<std::uint8_t>(70 + level / 2);
        }
        out[0] = r;
        out[1] = g;
        out[2] = b;
        if (channels == 4) out[3] = 255;
    }
}

}  // namespace MapLikePixels
