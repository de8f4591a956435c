#pragma once
// The Flate streams of PDF export: a stream compressed by a zlib level and strategy (by default
// as the PDF library's Flate filter would), or in pieces on the worker pool when it is long.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace PDFDeflate {

// How a stream is compressed: zlib's level (0 .. 9), and whether only repeats of the byte before
// are sought (zlib's run-length strategy, which takes no notice of the level's searches).
struct Method {
    int level;
    bool runsOnly;
};
// The PDF library's own filter: the default level.
inline constexpr Method kLibraryMethod{6, false};

// `size` bytes as one zlib stream by `method`, for a Flate filter. Up to `pieceBytes` (1 .. 2^30)
// it is byte for byte what one zlib deflater makes (with kLibraryMethod, what the PDF library's
// filter makes); longer input is compressed in pieces of that size on the worker pool, each primed
// with the 32 KiB before it, joined into one stream that inflates to the same bytes (a little
// larger than one piece would be: a flush marker of 4 or 5 bytes a piece). std::invalid_argument
// for a piece size or a level out of range.
inline constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
std::vector<char> Deflated(const std::uint8_t* data, std::size_t size, std::size_t pieceBytes = kPieceBytes,
                           Method method = kLibraryMethod);

// Writes bytes [begin, end) of a stream into `out` (end - begin bytes). Called on the workers,
// several at once, for overlapping ranges.
using Source = std::function<void(std::size_t begin, std::size_t end, std::uint8_t* out)>;
// The same stream, byte for byte, of `size` bytes that `source` makes a piece at a time: no more
// than a piece and the 32 KiB before it is held at once per worker, so a page-sized stream is
// never whole in memory (up to one piece it is, as the single zlib stream needs it). The
// source's exceptions pass, as do cancel_exception and std::invalid_argument as above.
std::vector<char> Deflated(std::size_t size, const Source& source, std::size_t pieceBytes = kPieceBytes,
                           Method method = kLibraryMethod);

}  // namespace PDFDeflate
