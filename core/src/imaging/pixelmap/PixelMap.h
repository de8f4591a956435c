#pragma once
// PixelMap<N>: the in-memory store of a raster image of N bits per pixel (2, 4, 8, 16, 24, 32,
// 40, 48 or 64), kept in page-sized tiles (PixelLayout.h) with one "changed" flag per tile.
//
// Memory: the tiles live zero-filled in chunks of 256, each chunk one block of 256 x 4096 + 4096
// bytes (a last partial chunk of k tiles is k x 4096 + 4096), its first tile at the block's
// first page boundary; tile t = row x TilesAcross + column is at byte (t mod 256) x 4096 of
// chunk t div 256. A map of 16 chunks or more has its blocks end to end in one mapping of its
// own, a whole number of 2 MiB huge pages aligned to one, which the kernel is asked to back with
// huge pages (it may keep small ones). The tile table has (TilesAcross + 1) x (TilesDown + 1)
// entries with row stride TilesAcross + 1; the extra column and row are null.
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
//
// Word access: every storage word of an image row can be read and written whole (GetWord,
// SetWord, WordReference), walked along a row with a WordIterator (across tile borders, from
// word 0 to WordsPerRow) or down a column with a ColumnIterator (row 0 to Height). FloodFill
// fills a 4-connected region a word at a time where whole words belong to it.

#include "runtime/exceptions/CodedError.h"
#include "imaging/pixelmap/ChangedTileSet.h"
#include "imaging/pixelmap/PixelLayout.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// What every pixel map error has in common; PixelMap<N>::PixelMapError is one class per N.
class PixelMapErrorBase : public lum::CodedError<PixelMapErrorBase> {
public:
    enum : std::int32_t {
        kIllegalPoint = 0,
        kCantAllocate,
        kUninitializedIterator,
        kIteratingBeforeStart,
        kIteratingOffEnd,
        kMismatchedIterators,
        kComparingDifferentIteratorTypes,
    };
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kIllegalPoint, "PixelMapError: IllegalPoint"},
        {kCantAllocate, "PixelMapError: CantAllocate"},
        {kUninitializedIterator, "PixelMapError: UninitializedIterator"},
        {kIteratingBeforeStart, "PixelMapError: IteratingBeforeStart"},
        {kIteratingOffEnd, "PixelMapError: IteratingOffEnd"},
        {kMismatchedIterators, "PixelMapError: MismatchedIterators"},
        {kComparingDifferentIteratorTypes, "PixelMapError: ComparingDifferentIteratorTypes"},
    };
    static constexpr const char* kUnknownText = "PixelMapError: unknown error";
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
    // Makes the table over `tiles` (one pointer a tile, row-major, owned by the caller) and the
    // flags; nothing of the tiles is written. False, with everything released, when the count
    // is not TilesAcross x TilesDown or the table cannot be had; the flags as Allocate.
    bool Borrow(const std::vector<void*>& tiles);

    // Release OR of the tile's bit, so the pixel stores before it are seen by whoever takes it.
    void MarkTile(std::uint64_t column, std::uint64_t row) noexcept {
        fFlags[row * fFlagStride + (column >> 5)].fetch_or(std::uint32_t(1) << (column & 31), std::memory_order_release);
    }
    std::byte* TileAt(std::uint64_t column, std::uint64_t row) const noexcept { return fTiles[row * fTableStride + column]; }

private:
    void Release() noexcept;
    void AllocateFlags();
    // Takes the first touch of the mapped chunk blocks' fresh (zero) pages, on the worker pool
    // with the calling thread taking its share.
    void ClearBlocksOnPool() noexcept;

    std::byte** fTiles = nullptr;
    // The mapping that holds every chunk block of a large map (null for a small map, whose
    // blocks are allocated one by one), and its length.
    void* fRegion = nullptr;
    std::uint64_t fRegionBytes = 0;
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
    static constexpr std::uint32_t kPixelsPerWord = Layout::kPixelsPerWord;
    static constexpr std::uint32_t kWordsPerTileRow = Layout::kWordsPerTileRow;

    class WordReference;
    template <bool Writable>
    class BasicWordIterator;
    using ConstWordIterator = BasicWordIterator<false>;
    using WordIterator = BasicWordIterator<true>;
    template <bool Writable>
    class BasicColumnIterator;
    using ConstColumnIterator = BasicColumnIterator<false>;
    using ColumnIterator = BasicColumnIterator<true>;

    // An all-zero map. Throws PixelMapError code 1 (CantAllocate) when the tiles or the table
    // cannot be had, at once for a map too large for the address space; std::bad_alloc when
    // the flags cannot.
    PixelMap(std::uint32_t width, std::uint32_t height);
    // A map over tiles its caller keeps: TilesAcross x TilesDown pointers, row-major, each to a
    // tile of 4096 bytes in this layout, which must stay valid and put for the map's life. The
    // pixels are what the tiles hold; the map frees none of them. PixelMapError code 1
    // (CantAllocate) for another count of tiles or a table that cannot be had; std::bad_alloc
    // when the flags cannot.
    PixelMap(std::uint32_t width, std::uint32_t height, const std::vector<void*>& tiles);

    Word FullWordMask() const noexcept { return Layout::kFullWordMask; }
    Word LastWordMask() const noexcept { return fLastWordMask; }
    // (width, height).
    std::pair<std::uint32_t, std::uint32_t> Size() const noexcept { return {Width(), Height()}; }

    // ---- Word arithmetic, independent of any map; lane k counts pixels within a word. ----
    static constexpr unsigned PixelShift(unsigned k) noexcept { return Layout::LaneShift(k); }
    static constexpr Word PixelMask(unsigned k) noexcept { return Layout::kPixelMask << Layout::LaneShift(k); }
    static constexpr Word PixelOfWord(Word word, unsigned k) noexcept {
        return (word >> Layout::LaneShift(k)) & Layout::kPixelMask;
    }
    static constexpr Word WithPixel(Word word, unsigned k, Word value) noexcept {
        return (word & ~PixelMask(k)) | ((value & Layout::kPixelMask) << Layout::LaneShift(k));
    }
    // The word whose every pixel holds the low N bits of `value`.
    static constexpr Word Replicate(Word value) noexcept {
        Word word = 0;
        for (unsigned k = 0; k < Layout::kPixelsPerWord; ++k) word = WithPixel(word, k, value);
        return word;
    }

    // ---- Tiles ----
    // The tile (column, row) that holds pixel (x, y), and the index of its word in that tile.
    static constexpr std::pair<std::uint32_t, std::uint32_t> TileOf(std::uint32_t x, std::uint32_t y) noexcept {
        return {x / kTileWidth, y / kTileHeight};
    }
    static constexpr std::uint32_t WordIndexInTile(std::uint32_t x, std::uint32_t y) noexcept {
        return (y % kTileHeight) * kWordsPerTileRow + (x % kTileWidth) / kPixelsPerWord;
    }
    // The words of tile (tx, ty): null in the table's extra column and row. Unchecked beyond.
    Word* TileWords(std::uint64_t tx, std::uint64_t ty) const noexcept { return reinterpret_cast<Word*>(TileAt(tx, ty)); }
    // Sets the tile's changed flag (a release OR, as every write does).
    void MarkTileWritten(std::uint64_t tx, std::uint64_t ty) noexcept { MarkTile(tx, ty); }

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
        StorePixel(value, x, y);
        MarkTile(x / kTileWidth, y / kTileHeight);
    }
    // SetPixel without the mark: the caller marks the tile (MarkTileWritten) after its stores.
    void StorePixel(Word value, std::uint32_t x, std::uint32_t y) noexcept {
        Word* word = WordAt(x, y);
        if constexpr (Layout::kPixelsPerWord > 1) {
            const unsigned shift = Layout::LaneShift((x % kTileWidth) % Layout::kPixelsPerWord);
            *word = (*word & ~(Layout::kPixelMask << shift)) | ((value & Layout::kPixelMask) << shift);
        } else if constexpr (Layout::kPixelMask != ~Word(0)) {
            *word = (*word & ~Layout::kPixelMask) | (value & Layout::kPixelMask);
        } else {
            *word = value;
        }
    }

    // The whole storage word that holds pixel (x, y); storing one marks its tile. Unchecked.
    Word GetWord(std::uint32_t x, std::uint32_t y) const noexcept { return *WordAt(x, y); }
    void SetWord(Word word, std::uint32_t x, std::uint32_t y) noexcept {
        *WordAt(x, y) = word;
        MarkTile(x / kTileWidth, y / kTileHeight);
    }
    // A proxy of that word: reads give the word, assignment stores it as SetWord does.
    WordReference WordRef(std::uint32_t x, std::uint32_t y) noexcept {
        return WordReference(*this, WordAt(x, y), x / kTileWidth, y / kTileHeight);
    }

    // The words of row y from word 0 (RowBegin) to WordsPerRow (RowEnd); a column x = Width()
    // also gives the end. Iterators of a row are valid while the map lives.
    ConstWordIterator RowBegin(std::uint32_t y) const noexcept { return ConstWordIterator(*this, 0, y); }
    ConstWordIterator RowEnd(std::uint32_t y) const noexcept { return ConstWordIterator(*this, Width(), y); }
    WordIterator RowBegin(std::uint32_t y) noexcept { return WordIterator(*this, 0, y); }
    WordIterator RowEnd(std::uint32_t y) noexcept { return WordIterator(*this, Width(), y); }
    // The word holding pixel (x, y), as a row iterator.
    ConstWordIterator WordsFrom(std::uint32_t x, std::uint32_t y) const noexcept { return ConstWordIterator(*this, x, y); }
    WordIterator WordsFrom(std::uint32_t x, std::uint32_t y) noexcept { return WordIterator(*this, x, y); }
    // The words holding column x, from row 0 (ColumnBegin) down to row Height (ColumnEnd).
    ConstColumnIterator ColumnBegin(std::uint32_t x) const noexcept { return ConstColumnIterator(*this, x, 0); }
    ConstColumnIterator ColumnEnd(std::uint32_t x) const noexcept { return ConstColumnIterator(*this, x, Height()); }
    ColumnIterator ColumnBegin(std::uint32_t x) noexcept { return ColumnIterator(*this, x, 0); }
    ColumnIterator ColumnEnd(std::uint32_t x) noexcept { return ColumnIterator(*this, x, Height()); }

    // Calls f(word, index) for the words 0 .. WordsPerRow - 1 of row y, in order, a tile's stretch
    // at a time: the fast form of a row walk for passes over whole maps. The writable form hands
    // out references and does not mark tiles (the caller marks what it wrote, MarkTileWritten).
    template <class F>
    void ForEachWordOfRow(std::uint32_t y, F&& f) const {
        ForEachStretch(y, [&](const Word* words, std::uint64_t first, std::uint64_t count) {
            for (std::uint64_t k = 0; k < count; ++k) f(words[k], first + k);
        });
    }
    template <class F>
    void ForEachWordOfRow(std::uint32_t y, F&& f) {
        ForEachStretch(y, [&](Word* words, std::uint64_t first, std::uint64_t count) {
            for (std::uint64_t k = 0; k < count; ++k) f(words[k], first + k);
        });
    }

    // Calls f(words, first index, count, y) for every row's stretch of words in every tile, tile
    // by tile in table order (rows within a tile in order): each tile's memory is read straight
    // through, which a walk row by row across all tiles is not. For passes whose order does not
    // matter; the writable form does not mark tiles.
    // Tile rows from firstTileRow up to (not including) endTileRow only, when given.
    template <class F>
    void ForEachTileStretch(F&& f, std::uint64_t firstTileRow = 0, std::uint64_t endTileRow = ~std::uint64_t(0)) const {
        ForEachStretchInTiles(
            [&](Word* words, std::uint64_t first, std::uint64_t count, std::uint32_t y) {
                f(static_cast<const Word*>(words), first, count, y);
            },
            firstTileRow, endTileRow);
    }
    template <class F>
    void ForEachTileStretch(F&& f, std::uint64_t firstTileRow = 0, std::uint64_t endTileRow = ~std::uint64_t(0)) {
        ForEachStretchInTiles(f, firstTileRow, endTileRow);
    }

    // Replaces by `value` (its low N bits) every pixel of the 4-connected region of pixels that
    // hold the value of the seed (x, y), a word at a time where whole words belong to it; nothing
    // changes when the seed already holds `value`. Scanline fill with an explicit stack of runs,
    // so its depth never depends on the region's shape. Throws PixelMapError code 0
    // (IllegalPoint) for a seed outside the map, an empty map included.
    void FloodFill(Word value, std::uint32_t x, std::uint32_t y);

private:
    template <class F>
    void ForEachStretchInTiles(F&& f, std::uint64_t firstTileRow, std::uint64_t endTileRow) const {
        const std::uint64_t words = WordsPerRow();
        for (std::uint64_t ty = firstTileRow; ty < std::min(endTileRow, TilesDown()); ++ty)
            for (std::uint64_t tx = 0; tx < TilesAcross(); ++tx) {
                Word* tile = reinterpret_cast<Word*>(TileAt(tx, ty));
                const std::uint64_t first = tx * kWordsPerTileRow;
                const std::uint64_t count = std::min<std::uint64_t>(kWordsPerTileRow, words - first);
                const std::uint64_t rows = std::min<std::uint64_t>(kTileHeight, Height() - ty * kTileHeight);
                for (std::uint64_t r = 0; r < rows; ++r)
                    f(tile + r * kWordsPerTileRow, first, count, static_cast<std::uint32_t>(ty * kTileHeight + r));
            }
    }
    // Calls f(words, first index, count) for each tile's stretch of row y.
    template <class F>
    void ForEachStretch(std::uint32_t y, F&& f) const {
        const std::uint64_t words = WordsPerRow();
        for (std::uint64_t first = 0; first < words; first += kWordsPerTileRow)
            f(RowWord(first, y), first, std::min<std::uint64_t>(kWordsPerTileRow, words - first));
    }
    Word* WordAt(std::uint32_t x, std::uint32_t y) const noexcept {
        Word* tile = reinterpret_cast<Word*>(TileAt(x / kTileWidth, y / kTileHeight));
        return tile + WordIndexInTile(x, y);
    }
    // Word `index` of row y.
    Word* RowWord(std::uint64_t index, std::uint32_t y) const noexcept {
        Word* tile = reinterpret_cast<Word*>(TileAt(index / kWordsPerTileRow, y / kTileHeight));
        return tile + (y % kTileHeight) * kWordsPerTileRow + index % kWordsPerTileRow;
    }
    // The flood fill's runs along row y: fill while the pixels hold `from`, from x leftwards
    // (returns the first column not filled, -1 at the edge) or rightwards (returns the first
    // column not filled, Width() at the edge); the tiles written are marked afterwards.
    std::int64_t FillLeft(std::int64_t x, std::uint32_t y, Word from, Word to) noexcept;
    std::int64_t FillRight(std::int64_t x, std::uint32_t y, Word from, Word to) noexcept;
    // The first column from x to `last` of row y whose pixel holds `from`; last + 1 when none.
    std::int64_t SkipOthers(std::int64_t x, std::int64_t last, std::uint32_t y, Word from) const noexcept;
    void MarkRun(std::int64_t first, std::int64_t last, std::uint32_t y) noexcept;
    // Whether any lane of the word is zero.
    static constexpr bool HasLane(Word word) noexcept {
        for (unsigned k = 0; k < kPixelsPerWord; ++k)
            if (PixelOfWord(word, k) == 0) return true;
        return false;
    }

    Word fLastWordMask;
};

// A word of a map as an assignable value. Valid while the map lives.
template <unsigned N>
class PixelMap<N>::WordReference {
public:
    // The word at `word`, which lies in tile (tileX, tileY) of `map`.
    WordReference(PixelMap& map, Word* word, std::uint64_t tileX, std::uint64_t tileY) noexcept
        : fMap(&map), fWord(word), fTileX(tileX), fTileY(tileY) {}
    operator Word() const noexcept { return *fWord; }  // NOLINT: reads as the word it stands for
    WordReference& operator=(Word word) noexcept {
        *fWord = word;
        fMap->MarkTile(fTileX, fTileY);
        return *this;
    }
    WordReference& operator=(const WordReference& other) noexcept { return *this = static_cast<Word>(other); }

private:
    PixelMap* fMap;
    Word* fWord;
    std::uint64_t fTileX;
    std::uint64_t fTileY;
};

// Walks the words of one image row from left to right. Dereferencing gives the word (a
// WordReference in the writable flavour); the end position (WordsPerRow) must not be
// dereferenced, and stepping past it throws PixelMapError code 4 (IteratingOffEnd), as does
// any use of a default-constructed iterator (code 2, UninitializedIterator).
template <unsigned N>
template <bool Writable>
class PixelMap<N>::BasicWordIterator {
public:
    using MapType = std::conditional_t<Writable, PixelMap, const PixelMap>;

    BasicWordIterator() noexcept = default;
    // At the word holding column x of row y; x at or past the width gives the row's end.
    BasicWordIterator(MapType& map, std::uint32_t x, std::uint32_t y) noexcept
        : fMap(&map), fRow(y), fPosition(x < map.Width() ? x / kPixelsPerWord : map.WordsPerRow()), fEnd(map.WordsPerRow()),
          fWord(fPosition < fEnd ? map.RowWord(fPosition, y) : nullptr) {}

    auto operator*() const {
        Check();
        if constexpr (Writable) return WordReference(*fMap, fWord, fPosition / kWordsPerTileRow, fRow / kTileHeight);
        else return *fWord;
    }
    BasicWordIterator& operator++() {
        Check();
        ++fPosition;
        // Within a tile the next word follows; at a tile border it is the next tile's first.
        fWord = fPosition % kWordsPerTileRow != 0 ? fWord + 1 : (fPosition < fEnd ? fMap->RowWord(fPosition, fRow) : nullptr);
        return *this;
    }
    // Same map, same row, same position.
    bool operator==(const BasicWordIterator& other) const noexcept {
        return fMap == other.fMap && fRow == other.fRow && fPosition == other.fPosition;
    }
    std::uint64_t Position() const noexcept { return fPosition; }
    std::uint32_t Row() const noexcept { return fRow; }

private:
    void Check() const {
        if (fMap == nullptr) throw PixelMapError(PixelMapError::kUninitializedIterator);
        if (fPosition >= fEnd) throw PixelMapError(PixelMapError::kIteratingOffEnd);
    }

    MapType* fMap = nullptr;
    std::uint32_t fRow = 0;
    std::uint64_t fPosition = 0;
    std::uint64_t fEnd = 0;
    std::conditional_t<Writable, Word*, const Word*> fWord = nullptr;
};

// Walks the words holding one pixel column from row 0 downwards, one row a step; the same
// checks as the word iterator.
template <unsigned N>
template <bool Writable>
class PixelMap<N>::BasicColumnIterator {
public:
    using MapType = std::conditional_t<Writable, PixelMap, const PixelMap>;

    BasicColumnIterator() noexcept = default;
    BasicColumnIterator(MapType& map, std::uint32_t x, std::uint32_t y) noexcept
        : fMap(&map), fColumn(x), fRow(y), fWord(y < map.Height() ? map.WordAt(x, y) : nullptr) {}

    auto operator*() const {
        Check();
        if constexpr (Writable) return WordReference(*fMap, fWord, fColumn / kTileWidth, fRow / kTileHeight);
        else return *fWord;
    }
    BasicColumnIterator& operator++() {
        Check();
        ++fRow;
        // Within a tile the next row's word lies a tile row further on; at a tile border the
        // next tile down holds it.
        if (fRow % kTileHeight != 0) fWord += kWordsPerTileRow;
        else fWord = fRow < fMap->Height() ? fMap->WordAt(fColumn, fRow) : nullptr;
        return *this;
    }
    bool operator==(const BasicColumnIterator& other) const noexcept {
        return fMap == other.fMap && fColumn / kPixelsPerWord == other.fColumn / kPixelsPerWord && fRow == other.fRow;
    }
    std::uint32_t Row() const noexcept { return fRow; }

private:
    void Check() const {
        if (fMap == nullptr) throw PixelMapError(PixelMapError::kUninitializedIterator);
        if (fRow >= fMap->Height()) throw PixelMapError(PixelMapError::kIteratingOffEnd);
    }

    MapType* fMap = nullptr;
    std::uint32_t fColumn = 0;
    std::uint32_t fRow = 0;
    std::conditional_t<Writable, Word*, const Word*> fWord = nullptr;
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
