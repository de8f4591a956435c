/*
 * Expands one PackBits row, checking each run against both buffers before copying.
 */
#include "PackBits.h"

#include <cstring>

namespace LumRasterFormat {

bool UnpackBits(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                std::size_t outSize) {
  std::size_t i = 0;
  std::size_t o = 0;
  while (i < inSize && o < outSize) {
    const auto header = static_cast<std::int8_t>(in[i++]);
    if (header >= 0) {
      const std::size_t n = static_cast<std::size_t>(header) + 1;
      // Comparing with what remains, rather than adding n to a position, cannot overflow.
      if (n > inSize - i || n > outSize - o) return false;
      std::memcpy(out + o, in + i, n);
      i += n;
      o += n;
    } else if (header != -128) {
      // A header of -3 gives 4 copies of the next byte, which is missing when the header ended the
      // input.
      const std::size_t n = 1 - static_cast<std::ptrdiff_t>(header);
      if (i >= inSize || n > outSize - o) return false;
      std::memset(out + o, in[i++], n);
      o += n;
    }
  }
  return o == outSize;
}

}  // namespace LumRasterFormat
