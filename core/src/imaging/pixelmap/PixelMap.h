#pragma once
// PixelMap<N>: the in-memory store of a raster image of N bits per pixel (2, 4, 8, 16, 24, 32,
// 40, 48 or 64), kept in page-sized tiles (PixelLayout.h) with one "changed" flag per tile.
//
// Memory: the tiles live zero-filled in chunks of 256, each chunk one block of 256 x 4096 + 4096
// bytes (a last partial chunk of k tiles is k x 4096 + 4096), its first tile at the block's
// first page boundary; tile t = row x TilesAcross + column is at byte (t mod 256) x 4096 of
// chunk t div 256. The tile table has (TilesAcross + 1) x (TilesDown + 1) entries with row
// stride TilesAcross + 1; the extra column and row are null.
//
// Changed flags: one bit per tile, bit (column mod 32) of 32-bit word
// row x FlagWordsPerRow + column div 32, where FlagWordsPerRow = 32 x ceil(TilesAcross / 128),
// so every tile row's flags begin on a 128-byte boundary and no two tile rows share a line.
// Marking is a release OR on the flag word and taking an acquire exchange with zero: a thread
// that takes a tile's flag sees every pixel stored before the mark. Pixel stores themselves are
// plain: two threads must not write pixels of one storage word at the same time, and a tile
// being written may be read half old, half new. Any number of threads may mark while one takes;
// every mark is reported by exactly one take.
//
// Pixel maps are held by shared pointers; size, tile table and tile addresses never change.

#include "imaging/pixelmap/ChangedTileSet.h"
#include "imaging/pixelmap/PixelLayout.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

// What every pixel map error has in common; PixelMap<N>::PixelMapError is one class per N.
class PixelMapErrorBase : public std::exception {
public:
    static constexpr std::int32_t kIllegalPoint = 0;
    static constexpr std::int32_t kCantAllocate = 1;
    static constexpr std::int32_t kUninitializedIterator = 2;
    static constexpr std::int32_t kIteratingBeforeStart = 3;
    static constexpr std::int32_t kIteratingOffEnd = 4;
    static constexpr std::int32_t kMismatchedIterators = 5;
    static constexpr std::int32_t kComparingDifferentIteratorTypes = 6;

    explicit PixelMapErrorBase(std::int32_t code) noexcept : fCode(code) {}
    std::int32_t Code() const noexcept { return fCode; }
    // "PixelMapError: IllegalPoint", "...: CantAllocate", "...: UninitializedIterator",
    // "...: IteratingBeforeStart", "...: IteratingOffEnd", "...: MismatchedIterators",
    // "...: ComparingDifferentIteratorTypes", else "PixelMapError: unknown error".
    const char* what() const noexcept override;

private:
    std::int32_t fCode;
};

template <unsigned N>
class PixelMapErrorOf final : public PixelMapErrorBase {
public:
    using PixelMapErrorBase::PixelMapErrorBase;
};

// The part of every pixel map that does not depend on the pixel width: geometry, tiles and
// changed flags. Views that learn the bit depth only at run time work through it.
class PixelMapBase {
public:
    PixelMapBase(const PixelMapBase&) = delete;
    PixelMapBase& operator=(const PixelMapBase&) = delete;
    ~PixelMapBase();

    unsigned BitsPerPixel() const noexcept { return fBitsPerPixel; }
    std::uint32_t Width() const noexcept { return fWidth; }
    std::uint32_t Height() const noexcept { return fHeight; }
    std::uint64_t TilesAcross() const noexcept { return fTilesAcross; }
    std::uint64_t TilesDown() const noexcept { return fTilesDown; }
    std::uint32_t TileWidth() const noexcept { return fTileWidth; }
    std::uint32_t TileHeight() const noexcept { return fTileHeight; }
    // Storage words that hold one image row: ceil(width / pixels per word).
    std::uint64_t WordsPerRow() const noexcept { return fWordsPerRow; }

    // The first word of tile `index` (row-major); null for an index at or past
    // TilesAcross x TilesDown, which also covers a map without tiles.
    void* Tile(std::uint64_t index) const noexcept {
        if (index >= fTilesAcross * fTilesDown) return nullptr;
        return fTiles[(index / fTilesAcross) * fTableStride + index % fTilesAcross];
    }
    // Sets the changed flag of tile `index`; an index past the last tile is ignored.
    void MarkTileChanged(std::uint64_t index) noexcept {
        if (index >= fTilesAcross * fTilesDown) return;
        MarkTile(index % fTilesAcross, index / fTilesAcross);
    }
    // The tiles flagged since the last take, in a new set of TilesAcross x TilesDown bits; their
    // flags are cleared.
    std::shared_ptr<ChangedTileSet> TakeChangedTiles();

    // The memory layout, for callers that copy or check whole tiles and flag rows.
    std::uint64_t ChunkCount() const noexcept { return fChunkStarts.size(); }
    // Bytes of chunk i's block as allocated (including the page of alignment slack).
    std::uint64_t ChunkBlockBytes(std::uint64_t chunk) const noexcept;
    std::uint64_t FlagWordsPerRow() const noexcept { return fFlagStride; }
    const std::atomic<std::uint32_t>* FlagRow(std::uint64_t row) const noexcept { return fFlags + row * fFlagStride; }

protected:
    // Only the geometry; Allocate makes the memory.
    PixelMapBase(std::uint32_t width, std::uint32_t height, unsigned bitsPerPixel, std::uint32_t tileWidth,
                 std::uint32_t tileHeight, std::uint32_t pixelsPerWord) noexcept;
    // Makes the zeroed tiles, the table and the flags. False, with everything released, when
    // the tiles or the table cannot be had (also when their size would not fit the address
    // space); a flag block that cannot be had throws std::bad_alloc.
    bool Allocate();

    // Release OR of the tile's bit, so the pixel stores before it are seen by whoever takes it.
    void MarkTile(std::uint64_t column, std::uint64_t row) noexcept {
        fFlags[row * fFlagStride + (column >> 5)].fetch_or(std::uint32_t(1) << (column & 31), std::memory_order_release);
    }
    std::byte* TileAt(std::uint64_t column, std::uint64_t row) const noexcept { return fTiles[row * fTableStride + column]; }

private:
    void Release() noexcept;

    std::byte** fTiles = nullptr;
    std::uint64_t fTableStride;
    std::vector<std::byte*> fChunkStarts;
    std::vector<void*> fChunkBlocks;
    std::uint32_t fWidth;
    std::uint32_t fHeight;
    std::uint64_t fTilesAcross;
    std::uint64_t fTilesDown;
    std::uint64_t fWordsPerRow;
    std::atomic<std::uint32_t>* fFlags = nullptr;
    std::unique_ptr<std::atomic<std::uint32_t>[]> fFlagBlock;
    std::uint64_t fFlagStride = 0;
    std::uint32_t fTileWidth;
    std::uint32_t fTileHeight;
    unsigned fBitsPerPixel;
};

template <unsigned N>
class PixelMap final : public PixelMapBase {
public:
    using Layout = PixelMaps::Layout<N>;
    using Word = typename Layout::Word;
    using PixelMapError = PixelMapErrorOf<N>;

    static constexpr unsigned kBitsPerPixel = N;
    static constexpr std::uint32_t kTileWidth = Layout::kTileWidth;
    static constexpr std::uint32_t kTileHeight = Layout::kTileHeight;

    // An all-zero map. Throws PixelMapError code 1 (CantAllocate) when the tiles or the table
    // cannot be had, at once for a map too large for the address space; std::bad_alloc when
    // the flags cannot.
    PixelMap(std::uint32_t width, std::uint32_t height);

    Word FullWordMask() const noexcept { return Layout::kFullWordMask; }
    Word LastWordMask() const noexcept { return fLastWordMask; }

    // The pixel at (x, y), shifted down to bit 0. Unchecked: x must lie below
    // TilesAcross x TileWidth and y below TilesDown x TileHeight.
    Word GetPixel(std::uint32_t x, std::uint32_t y) const noexcept {
        const Word word = *WordAt(x, y);
        if constexpr (Layout::kPixelsPerWord > 1)
            return (word >> Layout::LaneShift((x % kTileWidth) % Layout::kPixelsPerWord)) & Layout::kPixelMask;
        else
            return word & Layout::kPixelMask;
    }

    // Stores the low N bits of `value` at (x, y), keeping the other bits of its word, and marks
    // the tile changed. Unchecked, like GetPixel.
    void SetPixel(Word value, std::uint32_t x, std::uint32_t y) noexcept {
        Word* word = WordAt(x, y);
        if constexpr (Layout::kPixelsPerWord > 1) {
            const unsigned shift = Layout::LaneShift((x % kTileWidth) % Layout::kPixelsPerWord);
            *word = (*word & ~(Layout::kPixelMask << shift)) | ((value & Layout::kPixelMask) << shift);
        } else if constexpr (Layout::kPixelMask != ~Word(0)) {
            *word = (*word & ~Layout::kPixelMask) | (value & Layout::kPixelMask);
        } else {
            *word = value;
        }
        MarkTile(x / kTileWidth, y / kTileHeight);
    }

private:
    Word* WordAt(std::uint32_t x, std::uint32_t y) const noexcept {
        Word* tile = reinterpret_cast<Word*>(TileAt(x / kTileWidth, y / kTileHeight));
        return tile + (y % kTileHeight) * Layout::kWordsPerTileRow + (x % kTileWidth) / Layout::kPixelsPerWord;
    }

    Word fLastWordMask;
};

// Construction is compiled once, in PixelMap.cpp.
extern template class PixelMap<2>;
extern template class PixelMap<4>;
extern template class PixelMap<8>;
extern template class PixelMap<16>;
extern template class PixelMap<24>;
extern template class PixelMap<32>;
extern template class PixelMap<40>;
extern template class PixelMap<48>;
extern template class PixelMap<64>;
