#pragma once

#include <cstdint>
#include <limits>

namespace LumRasterFormat {

// Bytes of one pixel-interleaved row, (width * channels * bits + 7) / 8, in 64 bits so that a
// caller can refuse sizes that do not fit the interface's 32-bit RowBytes.
inline std::uint64_t RowBytes64(std::uint64_t width, std::uint64_t channels, std::uint64_t bits) {
  return (width * channels * bits + 7) / 8;
}

inline bool FitsRowBytes(std::uint64_t width, std::uint64_t channels, std::uint64_t bits) {
  return RowBytes64(width, channels, bits) <= std::numeric_limits<std::uint32_t>::max();
}

// RowBytes as the interface reports it, for sizes that passed FitsRowBytes. The product is
// formed in 64 bits: width * channels * bits passes 2^32 long before the row size does.
inline std::uint32_t RowBytes32(std::uint32_t width, std::uint32_t channels, std::uint32_t bits) {
  return static_cast<std::uint32_t>(RowBytes64(width, channels, bits));
}

}  // namespace LumRasterFormat
