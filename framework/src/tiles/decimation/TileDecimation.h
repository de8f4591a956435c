#pragma once
// Tile decimation: halves a block of pixels in both directions, each destination sample the mean
// of the 2 x 2 source samples rounded down ((a + b + c + d) >> 2), alpha alike. One kernel per
// tile format (Sample = std::uint8_t or std::uint16_t, SPP = 2 or 4) in two forms with identical
// results: DecimateScalar (the reference) and DecimateSSE2 (what the mip-mapped image uses; the
// scalar form where the compiler targets no SSE2).
//
// Arguments: destination, its row stride in bytes, source, its row stride, the source bytes of
// each row to reduce, the source row count. Writes (rows / 2) rows of (widthBytes / 2) bytes;
// destination row k comes from source rows 2k and 2k + 1. An odd last row, and a remainder of
// the width shorter than one step (the scalar forms: two pixels; the vector forms: 32 bytes),
// are ignored; nothing else of the destination is touched.
// The vector forms need the source address and stride multiples of 16 and the width a multiple
// of 32; tiles of the tile cache (page-aligned, rows of 128 or 256 bytes) always are.

#include <cstdint>

namespace TileDecimation {

template <class Sample, unsigned SPP>
void DecimateScalar(void* destination, std::uint32_t destinationStride, const void* source, std::uint32_t sourceStride,
                    std::uint32_t widthBytes, std::uint32_t rows) noexcept;

template <class Sample, unsigned SPP>
void DecimateSSE2(void* destination, std::uint32_t destinationStride, const void* source, std::uint32_t sourceStride,
                  std::uint32_t widthBytes, std::uint32_t rows) noexcept;

// Whether DecimateSSE2 runs vector code in this build.
bool HasVectorForm() noexcept;

}  // namespace TileDecimation
