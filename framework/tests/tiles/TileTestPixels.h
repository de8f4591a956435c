#pragma once
// Pixels for the tests of the operations over tiled images: random valid premultiplied pixels
// (every colour at most its pixel's alpha) made as the reference scripts make them, images made
// of pixels, and pixels read back.

#include "tiles/image/SwappedTiledImage.h"
#include "tiles/transfer/TiledImageUtils.h"

#include "numerics/random/SmallPRNG.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace TileTestPixels {

using Bytes = std::vector<std::uint8_t>;

// The bytes SmallPRNG(seed).Fill writes, read as samples of the format (16-bit little-endian),
// every colour sample then lowered to at most its pixel's alpha.
inline Bytes RandomPremultiplied(std::uint32_t sampleBytes, std::uint32_t samples, std::uint32_t w, std::uint32_t h,
                                 std::uint32_t seed) {
    Bytes pixels(std::size_t{w} * h * samples * sampleBytes);
    SmallPRNG(seed).Fill(pixels.data(), pixels.size());
    for (std::size_t p = 0; p < std::size_t{w} * h; ++p) {
        std::uint8_t* pixel = pixels.data() + p * samples * sampleBytes;
        if (sampleBytes == 1) {
            for (std::uint32_t c = 0; c + 1 < samples; ++c) pixel[c] = std::min(pixel[c], pixel[samples - 1]);
        } else {
            std::uint16_t s[4];
            std::memcpy(s, pixel, samples * 2);
            for (std::uint32_t c = 0; c + 1 < samples; ++c) s[c] = std::min(s[c], s[samples - 1]);
            std::memcpy(pixel, s, samples * 2);
        }
    }
    return pixels;
}

// A swapped image of the format holding `pixels`.
inline std::shared_ptr<ITiledImage> ImageOf(const Bytes& pixels, std::uint32_t sampleBytes, std::uint32_t samples,
                                            std::uint32_t w, std::uint32_t h) {
    auto image = MakeTemporaryTiledImageFactory()(sampleBytes, samples, w, h);
    TiledImageUtils::CopyTile(image, 0, 0, w, h, pixels.data(), static_cast<std::int32_t>(w * samples * sampleBytes));
    return image;
}

inline Bytes Read(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                  std::uint32_t h) {
    const std::uint32_t pixelBytes = image->BitsPerPixel() / 8;
    Bytes pixels(std::size_t{w} * h * pixelBytes);
    TiledImageUtils::GetRect(image, x, y, w, h, pixels.data(), static_cast<std::int32_t>(w * pixelBytes));
    return pixels;
}

inline Bytes Read(const std::shared_ptr<ITiledImage>& image) { return Read(image, 0, 0, image->Width(), image->Height()); }

// Sample `index` (counted in samples) of pixels of 1- or 2-byte samples.
inline std::uint32_t SampleAt(const Bytes& pixels, std::uint32_t sampleBytes, std::size_t index) {
    if (sampleBytes == 1) return pixels[index];
    return pixels[2 * index] | (std::uint32_t{pixels[2 * index + 1]} << 8);
}

}  // namespace TileTestPixels
