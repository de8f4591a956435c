#include "imaging/pixelformat/PixelFormat.h"

namespace PixelFormat {

namespace {

// Source over destination for pixels of `Colours` colour samples and alpha last.
template <class Sample, unsigned Colours>
void CompositeOver(Sample* destination, const Sample* source, std::uint32_t count) noexcept {
    constexpr std::uint32_t M = Sample(~Sample(0));
    for (std::uint32_t i = 0; i < count; ++i, destination += Colours + 1, source += Colours + 1) {
        const std::uint32_t sa = source[Colours];
        const std::uint32_t da = destination[Colours];
        for (unsigned c = 0; c < Colours; ++c) {
            const std::uint32_t v = std::uint32_t(destination[c]) * (M - sa) / M + source[c];
            destination[c] = static_cast<Sample>(v < M ? v : M);
        }
        destination[Colours] = static_cast<Sample>(sa + da - da * sa / M);
    }
}

}  // namespace

void CompositeGrayAlpha8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept {
    CompositeOver<std::uint8_t, 1>(destination, source, count);
}

void CompositeGrayAlpha16(std::uint16_t* destination, const std::uint16_t* source, std::uint32_t count) noexcept {
    CompositeOver<std::uint16_t, 1>(destination, source, count);
}

void CompositeOver8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept {
    CompositeOver<std::uint8_t, 3>(destination, source, count);
}

void CompositeOver16(std::uint16_t* destination, const std::uint16_t* source, std::uint32_t count) noexcept {
    CompositeOver<std::uint16_t, 3>(destination, source, count);
}

}  // namespace PixelFormat
