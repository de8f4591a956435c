#pragma once
// The Flate streams of PDF export: a stream compressed as the PDF library's Flate filter would,
// or in pieces on the worker pool when it is long.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace PDFDeflate {

// `size` bytes as one zlib stream at the default level, for a Flate filter. Up to `pieceBytes`
// (1 .. 2^30) it is byte for byte what the PDF library's filter makes; longer input is compressed
// in pieces of that size on the worker pool, each primed with the 32 KiB before it, joined into
// one stream that inflates to the same bytes (a little larger than one piece would be: a flush
// marker of 4 or 5 bytes a piece). std::invalid_argument for a piece size out of range.
inline constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
std::vector<char> Deflated(const std::uint8_t* data, std::size_t size, std::size_t pieceBytes = kPieceBytes);

}  // namespace PDFDeflate
