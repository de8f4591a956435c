#pragma once
// The frozen tile geometry and tile format of the in-memory pixel stores, by bits per pixel N.
// Every tile is 4096 bytes: tile height rows of words-per-tile-row storage words (32-bit up to
// N = 32, 64-bit above), so that a tile of any store, and of any tiled image, is copied as one
// page. Pixel (x, y) lies in tile (x div TileWidth, y div TileHeight), in word
// (y mod TileHeight) x WordsPerTileRow + (x mod TileWidth) div PixelsPerWord of that tile, in
// lane (x mod TileWidth) mod PixelsPerWord. Words are little-endian. Lanes of 8- and 16-bit
// pixels count from the least significant end (lane k in bits N k to N k + N - 1); 2- and 4-bit
// pixels fill each byte from its most significant bits down, bytes from the lowest address up.
// 24-, 40- and 48-bit pixels take the low bits of their word; the bits above belong to no pixel.
//
//   N    word  pixels/word  tile (pixels)  words/tile row
//   2    32    16           128 x 128       8
//   4    32     8           128 x 64       16
//   8    32     4            64 x 64       16
//   16   32     2            64 x 32       32
//   24   32     1            32 x 32       32
//   32   32     1            32 x 32       32
//   40   64     1            32 x 16       32
//   48   64     1            32 x 16       32
//   64   64     1            32 x 16       32

#include <cstdint>
#include <type_traits>

namespace PixelMaps {

inline constexpr unsigned kTileBytes = 4096;
inline constexpr unsigned kTilesPerChunk = 256;

template <unsigned N>
struct Layout {
    static_assert(N == 2 || N == 4 || N == 8 || N == 16 || N == 24 || N == 32 || N == 40 || N == 48 || N == 64,
                  "no pixel store of this depth");

    // The storage word, which is also the type of a pixel value.
    using Word = std::conditional_t<(N <= 32), std::uint32_t, std::uint64_t>;

    static constexpr unsigned kBitsPerPixel = N;
    static constexpr unsigned kPixelsPerWord = N <= 16 ? 32 / N : 1;
    static constexpr unsigned kTileWidth = N <= 4 ? 128 : N <= 16 ? 64 : 32;
    static constexpr unsigned kTileHeight = N == 2 ? 128 : N <= 8 ? 64 : N <= 32 ? 32 : 16;
    static constexpr unsigned kWordsPerTileRow = kTileWidth / kPixelsPerWord;
    // The bits of one pixel at lane 0 (before any shift).
    static constexpr Word kPixelMask = N == 8 * sizeof(Word) ? ~Word(0) : (Word(1) << N) - 1;
    // The bits of a word that hold pixels.
    static constexpr Word kFullWordMask = kPixelsPerWord > 1 ? ~Word(0) : kPixelMask;

    static_assert(kTileHeight * kWordsPerTileRow * sizeof(Word) == kTileBytes);

    // Where lane k starts in its word.
    static constexpr unsigned LaneShift(unsigned lane) noexcept {
        if constexpr (N < 8) {
            constexpr unsigned perByte = 8 / N;
            return 8 * (lane / perByte) + 8 - N * (lane % perByte + 1);
        } else {
            return N * lane;
        }
    }

    // The bits of the last word of an image row `width` pixels wide that hold pixels inside the
    // image: lanes 0 to (width mod PixelsPerWord) - 1, or the full-word mask when the row ends
    // on a word boundary.
    static constexpr Word LastWordMask(std::uint32_t width) noexcept {
        const unsigned used = width % kPixelsPerWord;
        if (used == 0) return kFullWordMask;
        Word mask = 0;
        for (unsigned lane = 0; lane < used; ++lane) mask |= kPixelMask << LaneShift(lane);
        return mask;
    }
};

}  // namespace PixelMaps
