/*
 * Gives four pixel formats named entry points into one source-over template, whose second argument
 * counts colour samples without alpha.
 */
#include "imaging/pixelformat/PixelFormat.h"

namespace PixelFormat {

void CompositeGrayAlpha8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept {
    CompositeOverSamples<std::uint8_t, 1>(destination, source, count);
}

void CompositeGrayAlpha16(std::uint16_t* destination, const std::uint16_t* source, std::uint32_t count) noexcept {
    CompositeOverSamples<std::uint16_t, 1>(destination, source, count);
}

// Source colour 100 with alpha 128 over destination colour 200 gives 200 x 127 / 255 + 100 = 199.
void CompositeOver8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept {
    CompositeOverSamples<std::uint8_t, 3>(destination, source, count);
}

void CompositeOver16(std::uint16_t* destination, const std::uint16_t* source, std::uint32_t count) noexcept {
    CompositeOverSamples<std::uint16_t, 3>(destination, source, count);
}

}  // namespace PixelFormat
