#pragma once
// Pixel-run kernels over premultiplied pixels. Each takes (destination, source, count) and
// composites count source pixels over as many destination pixels of the same format, in place:
//   colour = destination colour x (M - source alpha) / M + source colour, held at M;
//   alpha  = source alpha + destination alpha - destination alpha x source alpha / M;
// with M = 255 for 8-bit and 65535 for 16-bit samples, products in 32-bit unsigned arithmetic
// and every division dropping its remainder. For premultiplied input (no colour above its
// alpha) no result exceeds M; a source colour above its alpha, as conversions through other
// colour spaces can leave, saturates at M rather than wrapping. Alpha never exceeds M.
// Pure functions: no state, no allocation; a count of 0 does nothing; buffers need only the
// alignment of their samples.

#include <cstdint>

namespace PixelFormat {

// Grey then alpha, 8 bits each.
void CompositeGrayAlpha8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;
// Grey then alpha, 16 bits each.
void CompositeGrayAlpha16(std::uint16_t* destination, const std::uint16_t* source, std::uint32_t count) noexcept;
// Three colour samples then alpha, 8 bits each.
void CompositeOver8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;
// Three colour samples then alpha, 16 bits each.
void CompositeOver16(std::uint16_t* destination, const std::uint16_t* source, std::uint32_t count) noexcept;

// The rule above for pixels of `Colours` colour samples and alpha last, for formats without a
// kernel of their own (CMYK with alpha: four inks).
template <class Sample, unsigned Colours>
void CompositeOverSamples(Sample* destination, const Sample* source, std::uint32_t count) noexcept {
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

}  // namespace PixelFormat
