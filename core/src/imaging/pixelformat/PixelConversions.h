#pragma once
// Pixel-run conversions between the four tile formats of tiled images and the formats exchanged
// with them. Tile formats: GA8 (grey, alpha; 8-bit), RGBA8, GA16, RGBA16 (16-bit samples in the
// machine's order), colour premultiplied by alpha. Exchange formats: BGRA8 (blue, green, red,
// alpha: screen and bitmap rows), RGBA8, RGBA16, RGB8/RGB16 and Gray8/Gray16 rows of raster files.
//
// Every kernel takes (destination, source, pixel count[, alpha]) and converts exactly count
// pixels; a count of 0 does nothing. Pure functions: no state, no allocation; buffers need only
// the alignment of their samples. Narrowing a 16-bit sample keeps its high byte (no rounding);
// widening an 8-bit sample multiplies it by 257 (the byte in both halves).

#include <cstdint>

namespace PixelFormat {

// ---- tile -> buffer -------------------------------------------------------------------------
// (g, a) -> (g, g, g, a); the same bytes are the RGBA8 form.
void GrayAlpha8ToBGRA8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;
// (r, g, b, a) -> (b, g, r, a).
void RGBA8ToBGRA8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;
// (g, a) -> (g>>8, g>>8, g>>8, a>>8).
void GrayAlpha16ToBGRA8(std::uint8_t* destination, const std::uint16_t* source, std::uint32_t count) noexcept;
// (r, g, b, a) -> (b>>8, g>>8, r>>8, a>>8).
void RGBA16ToBGRA8(std::uint8_t* destination, const std::uint16_t* source, std::uint32_t count) noexcept;
void CopyRGBA8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;
void CopyRGBA16(std::uint16_t* destination, const std::uint16_t* source, std::uint32_t count) noexcept;
// (r, g, b, a) -> (r>>8, g>>8, b>>8, a>>8): Gray16To8 over 4 x count samples.
void RGBA16ToRGBA8(std::uint8_t* destination, const std::uint16_t* source, std::uint32_t count) noexcept;
// (g, a) -> (257 g, 257 g, 257 g, 257 a).
void GrayAlpha8ToRGBA16(std::uint16_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;
// Each sample x 257; the two buffers do not overlap.
void RGBA8ToRGBA16(std::uint16_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;
// (g, a) -> (g, g, g, a).
void GrayAlpha16ToRGBA16(std::uint16_t* destination, const std::uint16_t* source, std::uint32_t count) noexcept;

// ---- BGRA8 buffer -> tile -------------------------------------------------------------------
// Source bytes s0..s3 = blue, green, red, alpha. Grey is the green byte, unweighted.
void BGRA8ToGrayAlpha8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;
void BGRA8ToRGBA8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;
void BGRA8ToGrayAlpha16(std::uint16_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;
void BGRA8ToRGBA16(std::uint16_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;

// The BGRA8 run converted by the matching kernel above, then composited source-over onto the
// destination (PixelFormat.h). Runs are converted through a 4096-byte stack buffer: at most
// 2048, 1024, 1024 and 512 pixels per call are expected (a longer run is a failed check, and is
// then done in pieces).
void CompositeBGRA8OverGrayAlpha8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;
void CompositeBGRA8OverRGBA8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;
void CompositeBGRA8OverGrayAlpha16(std::uint16_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;
void CompositeBGRA8OverRGBA16(std::uint16_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;

// ---- stand-alone ----------------------------------------------------------------------------
// `count` 16-bit samples to their high bytes; the two buffers do not overlap.
void Gray16To8(std::uint8_t* destination, const std::uint16_t* source, std::uint32_t count) noexcept;
// Grey = (77 r + 151 g + 28 b) >> 8 on the samples as they are; alpha copied.
void RGBAToGrayAlpha8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count) noexcept;
void RGBAToGrayAlpha16(std::uint16_t* destination, const std::uint16_t* source, std::uint32_t count) noexcept;

// Rows of raster files given an alpha sample: the colour samples copied in their order.
void RGBToRGBA8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count, std::uint8_t alpha) noexcept;
void RGB16ToRGBA16(std::uint16_t* destination, const std::uint16_t* source, std::uint32_t count, std::uint16_t alpha) noexcept;
void Gray8ToGrayAlpha8(std::uint8_t* destination, const std::uint8_t* source, std::uint32_t count, std::uint8_t alpha) noexcept;
void Gray16ToGrayAlpha16(std::uint16_t* destination, const std::uint16_t* source, std::uint32_t count, std::uint16_t alpha) noexcept;

// SPP planes of `count` samples each -> interleaved pixels: sample k of pixel i is
// planes[k x count + i]. Instantiated for the four tile formats.
template <class Sample, unsigned SPP>
void PlanarToInterleaved(Sample* interleaved, const Sample* planes, std::uint32_t count) noexcept;

}  // namespace PixelFormat
