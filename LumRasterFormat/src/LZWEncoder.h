#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace LumRasterFormat {

// Replaces `out` with the LZW code of `size` bytes as one TIFF strip: codes of 9 to 12 bits,
// most significant bit first, opened by a clear code and closed by end-of-information. The table
// starts afresh when it fills and whenever the compression ratio, measured every 10,000 input
// bytes once the code width is settled, has not improved since the last measure: the rules
// libtiff's encoder follows, so that a strip comes out byte for byte as libtiff writes it.
void EncodeLZWStrip(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);

}  // namespace LumRasterFormat
