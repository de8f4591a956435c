#include "imaging/pixelmap/PixelMap.h"

#include "runtime/memory/HugePages.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/Cores.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/thread_pool.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace {

using PixelMaps::kTileBytes;
using PixelMaps::kTilesPerChunk;

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) noexcept { return a / b + (a % b != 0 ? 1 : 0); }

// out = a x b + c, or false when that overflows or passes the largest object size.
bool MulAddWithin(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t limit, std::uint64_t& out) noexcept {
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &out)) return false;
    return out <= limit;
}

// A map of this many chunks or more has its blocks in one huge-page mapping of its own (a
// world-sized map was made and loaded in about half the time).
constexpr std::uint64_t kMappedChunks = 16;

// The smallest page the kernel maps.
constexpr std::uint64_t kSmallPageBytes = 4096;

// No object may be larger than this, so a store that needs more can never be allocated.
constexpr std::uint64_t kAddressLimit = static_cast<std::uint64_t>(std::numeric_limits<std::ptrdiff_t>::max());

}  // namespace

PixelMapBase::PixelMapBase(std::uint32_t width, std::uint32_t height, unsigned bitsPerPixel, std::uint32_t tileWidth,
                           std::uint32_t tileHeight, std::uint32_t pixelsPerWord) noexcept
    : fTableStride(CeilDiv(width, tileWidth) + 1),
      fWidth(width),
      fHeight(height),
      fTilesAcross(CeilDiv(width, tileWidth)),
      fTilesDown(CeilDiv(height, tileHeight)),
      fWordsPerRow(CeilDiv(width, pixelsPerWord)),
      fTileWidth(tileWidth),
      fTileHeight(tileHeight),
      fBitsPerPixel(bitsPerPixel) {}

PixelMapBase::~PixelMapBase() { Release(); }

void PixelMapBase::Release() noexcept {
    if (fRegion != nullptr)
        UnmapHugePageRegion(fRegion, fRegionBytes);
    else
        for (void* block : fChunkBlocks) std::free(block);
    fRegion = nullptr;
    fRegionBytes = 0;
    fChunkBlocks.clear();
    fChunkStarts.clear();
    std::free(fTiles);
    fTiles = nullptr;
}

std::uint64_t PixelMapBase::ChunkBlockBytes(std::uint64_t chunk) const noexcept {
    const std::uint64_t tiles = fTilesAcross * fTilesDown;
    const std::uint64_t full = tiles / kTilesPerChunk;
    const std::uint64_t inChunk = chunk < full ? kTilesPerChunk : tiles % kTilesPerChunk;
    return inChunk * kTileBytes + kTileBytes;
}

bool PixelMapBase::Allocate() {
    // Tile counts stay below 2^27 each, so the products below only overflow in bytes.
    const std::uint64_t tiles = fTilesAcross * fTilesDown;
    const std::uint64_t chunks = CeilDiv(tiles, kTilesPerChunk);
    const std::uint64_t entries = fTableStride * (fTilesDown + 1);
    std::uint64_t tileBytes = 0, totalBytes = 0;
    if (!MulAddWithin(tiles, kTileBytes, chunks * kTileBytes, kAddressLimit, tileBytes) ||
        !MulAddWithin(entries, sizeof(std::byte*), tileBytes, kAddressLimit, totalBytes))
        return false;

    fTiles = static_cast<std::byte**>(std::calloc(entries, sizeof(std::byte*)));
    if (fTiles == nullptr) return false;
    try {
        fChunkBlocks.reserve(chunks);
        fChunkStarts.reserve(chunks);
    } catch (const std::bad_alloc&) {
        Release();
        return false;
    }
    if (chunks >= kMappedChunks) {
        // The blocks end to end, as if each were allocated alone.
        const std::uint64_t regionBytes = HugePageMultiple(tileBytes);
        fRegion = MapHugePageRegion(regionBytes);
        if (fRegion == nullptr) {
            Release();
            return false;
        }
        fRegionBytes = regionBytes;
        std::byte* block = static_cast<std::byte*>(fRegion);
        for (std::uint64_t c = 0; c < chunks; ++c) {
            fChunkBlocks.push_back(block);
            block += ChunkBlockBytes(c);
        }
        // The fresh pages are zero already; what costs is their first touch, where the kernel
        // clears them. The pool takes that on all workers, not the first writer alone.
        if (GetNumberOfCores() > 1) ClearBlocksOnPool();
    } else {
        for (std::uint64_t c = 0; c < chunks; ++c) {
            void* block = std::calloc(1, ChunkBlockBytes(c));
            if (block == nullptr) {
                Release();
                return false;
            }
            fChunkBlocks.push_back(block);
        }
    }
    for (void* block : fChunkBlocks) {
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(block);
        const std::uintptr_t aligned = (address + (kTileBytes - 1)) & ~std::uintptr_t(kTileBytes - 1);
        fChunkStarts.push_back(static_cast<std::byte*>(block) + (aligned - address));
    }
    std::uint64_t t = 0;
    for (std::uint64_t row = 0; row < fTilesDown; ++row)
        for (std::uint64_t column = 0; column < fTilesAcross; ++column, ++t)
            fTiles[row * fTableStride + column] = fChunkStarts[t / kTilesPerChunk] + (t % kTilesPerChunk) * kTileBytes;

    AllocateFlags();
    return true;
}

bool PixelMapBase::Borrow(const std::vector<void*>& tiles) {
    if (tiles.size() != fTilesAcross * fTilesDown) return false;
    fTiles = static_cast<std::byte**>(std::calloc(fTableStride * (fTilesDown + 1), sizeof(std::byte*)));
    if (fTiles == nullptr) return false;
    std::uint64_t t = 0;
    for (std::uint64_t row = 0; row < fTilesDown; ++row)
        for (std::uint64_t column = 0; column < fTilesAcross; ++column, ++t)
            fTiles[row * fTableStride + column] = static_cast<std::byte*>(tiles[t]);
    AllocateFlags();
    return true;
}

void PixelMapBase::AllocateFlags() {
    fFlagStride = 32 * CeilDiv(fTilesAcross, 128);
    const std::uint64_t flagWords = fFlagStride * fTilesDown + 31;
    try {
        fFlagBlock.reset(new std::atomic<std::uint32_t>[flagWords]());
    } catch (...) {
        Release();
        throw;
    }
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(fFlagBlock.get());
    const std::uintptr_t aligned = (address + 127) & ~std::uintptr_t(127);
    fFlags = fFlagBlock.get() + (aligned - address) / sizeof(std::atomic<std::uint32_t>);
}

void PixelMapBase::ClearBlocksOnPool() noexcept {
    // One write a small page: the kernel clears the page (or the huge page around it) on that
    // first touch, and the rest of its bytes need no writing of ours.
    const auto clearBlock = [this](std::size_t c) {
        auto* const block = static_cast<volatile unsigned char*>(fChunkBlocks[c]);
        const std::uint64_t bytes = ChunkBlockBytes(c);
        for (std::uint64_t at = 0; at < bytes; at += kSmallPageBytes) block[at] = 0;
        block[bytes - 1] = 0;
    };
    // A few tasks, each a run of the blocks: more threads than that only wait for one another.
    const std::size_t blocks = fChunkBlocks.size();
    const std::size_t tasks = std::min(kFirstTouchTasks, blocks);
    const auto clear = [&](std::size_t task) {
        for (std::size_t c = blocks * task / tasks, end = blocks * (task + 1) / tasks; c < end; ++c) clearBlock(c);
    };
    // The job would report its tasks into the thread's progress fraction, which is its caller's.
    ProgressFraction* const fraction = CurrentProgress();
    SetCurrentProgress(nullptr);
    bool cleared = false;
    try {
        // Making a map is not a cancellation point: a flag of its own, never set, in place of the
        // thread's and any waiter's it works for, keeps the wait from ending early; those flags
        // stay as they are for the next check.
        CancelFlag never{0};
        const ScopedCancelFlag ownFlag(&never);
        const ScopedWaiterFlag noWaiter(ScopedWaiterFlag::kNone);
        parallel_job job(thread_pool::Instance());
        job.AddTasks(tasks, clear);
        job.Start();
        job.Wait();
        cleared = job.GetState() == parallel_job::kDone;
    } catch (...) {
        // No job to be had (memory): the thread clears the blocks alone.
    }
    SetCurrentProgress(fraction);
    if (!cleared)
        for (std::size_t c = 0; c < blocks; ++c) clearBlock(c);
}

std::shared_ptr<ChangedTileSet> PixelMapBase::TakeChangedTiles() {
    auto set = std::make_shared<ChangedTileSet>(fTilesAcross * fTilesDown);
    for (std::uint64_t row = 0; row < fTilesDown; ++row) {
        std::atomic<std::uint32_t>* words = fFlags + row * fFlagStride;
        for (std::uint64_t j = 0; 32 * j < fTilesAcross; ++j) {
            std::uint32_t bits = words[j].exchange(0, std::memory_order_acquire);
            while (bits != 0) {
                const unsigned bit = static_cast<unsigned>(std::countr_zero(bits));
                bits &= bits - 1;
                const std::uint64_t column = 32 * j + bit;
                if (column < fTilesAcross) set->set(row * fTilesAcross + column);
            }
        }
    }
    return set;
}

template <unsigned N>
PixelMap<N>::PixelMap(std::uint32_t width, std::uint32_t height)
    : PixelMapBase(width, height, N, Layout::kTileWidth, Layout::kTileHeight, Layout::kPixelsPerWord),
      fLastWordMask(Layout::LastWordMask(width)) {
    if (!Allocate()) throw PixelMapError(PixelMapError::kCantAllocate);
}

template <unsigned N>
PixelMap<N>::PixelMap(std::uint32_t width, std::uint32_t height, const std::vector<void*>& tiles)
    : PixelMapBase(width, height, N, Layout::kTileWidth, Layout::kTileHeight, Layout::kPixelsPerWord),
      fLastWordMask(Layout::LastWordMask(width)) {
    if (!Borrow(tiles)) throw PixelMapError(PixelMapError::kCantAllocate);
}

template <unsigned N>
void PixelMap<N>::MarkRun(std::int64_t first, std::int64_t last, std::uint32_t y) noexcept {
    if (first > last) return;
    for (std::uint64_t tx = static_cast<std::uint64_t>(first) / kTileWidth; tx <= static_cast<std::uint64_t>(last) / kTileWidth; ++tx)
        MarkTile(tx, y / kTileHeight);
}

template <unsigned N>
std::int64_t PixelMap<N>::FillLeft(std::int64_t x, std::uint32_t y, Word from, Word to) noexcept {
    const Word fromWord = Replicate(from), toWord = Replicate(to);
    const std::int64_t start = x;
    bool blocked = false;
    // Pixel by pixel to the start of x's word.
    for (; x >= 0 && (x + 1) % kPixelsPerWord != 0; --x) {
        Word* word = RowWord(std::uint64_t(x) / kPixelsPerWord, y);
        const unsigned lane = unsigned(x % kPixelsPerWord);
        if (PixelOfWord(*word, lane) != from) {
            blocked = true;
            break;
        }
        *word = WithPixel(*word, lane, to);
    }
    // Whole words, a tile's stretch of the row at a time; then pixel by pixel in the word that
    // stops the walk.
    if (!blocked && x >= 0) {
        std::int64_t index = x / kPixelsPerWord;  // x is its word's last pixel
        while (index >= 0 && !blocked) {
            Word* p = RowWord(std::uint64_t(index), y);
            const std::int64_t ahead = index - index % kWordsPerTileRow - 2 * kWordsPerTileRow;
            if (ahead >= 0) __builtin_prefetch(RowWord(std::uint64_t(ahead), y), 1);
            const std::int64_t stop = index - index % kWordsPerTileRow;  // the stretch's first word
            for (; index >= stop; --index, --p) {
                if (*p != fromWord) {
                    blocked = true;
                    break;
                }
                *p = toWord;
            }
        }
        x = (index + 1) * kPixelsPerWord - 1;
        for (; x >= 0; --x) {
            Word* word = RowWord(std::uint64_t(x) / kPixelsPerWord, y);
            const unsigned lane = unsigned(x % kPixelsPerWord);
            if (PixelOfWord(*word, lane) != from) break;
            *word = WithPixel(*word, lane, to);
        }
    }
    MarkRun(x + 1, start, y);
    return x;
}

template <unsigned N>
std::int64_t PixelMap<N>::FillRight(std::int64_t x, std::uint32_t y, Word from, Word to) noexcept {
    const Word fromWord = Replicate(from), toWord = Replicate(to);
    const std::int64_t start = x, width = Width();
    const std::int64_t wholeWords = width / kPixelsPerWord;  // the words wholly inside the width
    bool blocked = false;
    for (; x < width && x % kPixelsPerWord != 0; ++x) {
        Word* word = RowWord(std::uint64_t(x) / kPixelsPerWord, y);
        const unsigned lane = unsigned(x % kPixelsPerWord);
        if (PixelOfWord(*word, lane) != from) {
            blocked = true;
            break;
        }
        *word = WithPixel(*word, lane, to);
    }
    if (!blocked && x < width) {
        std::int64_t index = x / kPixelsPerWord;
        while (index < wholeWords && !blocked) {
            Word* p = RowWord(std::uint64_t(index), y);
            // The row's next stretch lies in the next tile, a page away: fetch it meanwhile.
            const std::int64_t ahead = index - index % kWordsPerTileRow + 2 * kWordsPerTileRow;
            if (ahead < wholeWords) __builtin_prefetch(RowWord(std::uint64_t(ahead), y), 1);
            const std::int64_t stop = std::min<std::int64_t>(wholeWords, index - index % kWordsPerTileRow + kWordsPerTileRow);
            for (; index < stop; ++index, ++p) {
                if (*p != fromWord) {
                    blocked = true;
                    break;
                }
                *p = toWord;
            }
        }
        for (x = index * kPixelsPerWord; x < width; ++x) {
            Word* word = RowWord(std::uint64_t(x) / kPixelsPerWord, y);
            const unsigned lane = unsigned(x % kPixelsPerWord);
            if (PixelOfWord(*word, lane) != from) break;
            *word = WithPixel(*word, lane, to);
        }
    }
    MarkRun(start, x - 1, y);
    return x;
}

template <unsigned N>
std::int64_t PixelMap<N>::SkipOthers(std::int64_t x, std::int64_t last, std::uint32_t y, Word from) const noexcept {
    const Word fromWord = Replicate(from);
    while (x <= last) {
        const Word word = *RowWord(std::uint64_t(x) / kPixelsPerWord, y);
        // A whole word without a pixel of `from` is passed at once.
        if (x % kPixelsPerWord == 0 && x + kPixelsPerWord - 1 <= last && !HasLane(word ^ fromWord)) {
            x += kPixelsPerWord;
            continue;
        }
        if (PixelOfWord(word, unsigned(x % kPixelsPerWord)) == from) return x;
        ++x;
    }
    return x;
}

// The scanline seed fill: a run (left, right, row, direction) says that columns left..right
// of `row` are filled and line row + direction is to be scanned below them. Runs are pushed
// only when that line lies inside the map.
template <unsigned N>
void PixelMap<N>::FloodFill(Word value, std::uint32_t x, std::uint32_t y) {
    if (x >= Width() || y >= Height()) throw PixelMapError(PixelMapError::kIllegalPoint);
    const Word to = value & Layout::kPixelMask;
    const Word from = GetPixel(x, y);
    if (from == to) return;

    struct Run {
        std::int64_t left, right, row, direction;
    };
    const std::int64_t height = Height();
    std::vector<Run> stack;
    stack.reserve(std::max(Width(), Height()));
    auto push = [&](std::int64_t left, std::int64_t right, std::int64_t row, std::int64_t direction) {
        if (row + direction >= 0 && row + direction < height) stack.push_back({left, right, row, direction});
    };
    push(x, x, y, 1);
    push(x, x, std::int64_t(y) + 1, -1);

    while (!stack.empty()) {
        const Run run = stack.back();
        stack.pop_back();
        const std::int64_t dy = run.direction;
        const auto line = static_cast<std::uint32_t>(run.row + dy);
        std::int64_t column = FillLeft(run.left, line, from, to);
        std::int64_t left = column + 1;
        bool filling = left <= run.left;
        if (filling) {
            if (left < run.left) push(left, run.left - 1, line, -dy);  // leaked round the left end
            column = run.left + 1;
        } else {
            column = run.left;
        }
        for (;;) {
            if (filling) {
                column = FillRight(column, line, from, to);
                push(left, column - 1, line, dy);
                if (column > run.right + 1) push(run.right + 1, column - 1, line, -dy);  // leaked round the right end
            }
            // The next pixel of the parent run that still holds the old value starts a new run.
            column = SkipOthers(column + 1, run.right, line, from);
            if (column > run.right) break;
            left = column;
            filling = true;
        }
    }
}

template class PixelMap<2>;
template class PixelMap<4>;
template class PixelMap<8>;
template class PixelMap<16>;
template class PixelMap<24>;
template class PixelMap<32>;
template class PixelMap<40>;
template class PixelMap<48>;
template class PixelMap<64>;
