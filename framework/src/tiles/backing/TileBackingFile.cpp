/*
 * Keeps 4096-byte tiles either as one repeated 64-bit word in memory or as bytes at a fixed place
 * in a file. Writing sorts tiles into the two kinds, maps file sections on demand and joins
 * neighbouring places into runs; reading follows the stored bit back to the file or to the word.
 * The bit, word and section tables are shared under fLock, which is let go during file transfers
 * only when the file offers positioned I/O. Ids must come from NewTile or NewTiles before a tile
 * is read or written.
 */
#include "tiles/backing/TileBackingFile.h"

#include "runtime/errors/Assertion.h"
#include "runtime/files/Folders.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace {

constexpr std::uint32_t kWordsPerTile = TileBackingFile::kTileBytes / sizeof(std::uint64_t);

// Atomic because a backing file may die on one thread while another registers the callback.
std::atomic<TileBackingFile::ForgetCallback> gForget{nullptr};

}  // namespace

const char* TileBackingFile::Error::what() const noexcept {
    return "TileBackingFile::Error: more than 4294967295 tiles requested";
}

TileBackingFile::TileBackingFile(std::uint64_t fillValue)
    : TileBackingFile(fillValue, File::CreateAnonymousTempFile(UTF8String(), UTF8String("lumtmp"))) {}

// Members are initialised in declaration order, so fFile must stay declared before fPositioned,
// which casts it. The cast gives null for other kinds of file, and that selects seek and transfer
// under the lock.
TileBackingFile::TileBackingFile(std::uint64_t fillValue, std::shared_ptr<File::IFileAccess> file)
    : fFillValue(fillValue), fFile(std::move(file)), fPositioned(dynamic_cast<File::Win32FileAccess*>(fFile.get())) {}

TileBackingFile::~TileBackingFile() {
    // Runs while the members are still alive, since the callback may call back into this object,
    // as the tile cache does with TileCount. The acquire pairs with the release in
    // RegisterForgetCallback, so whatever was set up before registering is visible here.
    if (const ForgetCallback forget = gForget.load(std::memory_order_acquire)) forget(*this);
}

void TileBackingFile::RegisterForgetCallback(ForgetCallback forget) noexcept {
    gForget.store(forget, std::memory_order_release);
}

std::uint32_t TileBackingFile::NewTile() { return NewTiles(1); }

std::uint32_t TileBackingFile::NewTiles(std::uint64_t count) {
    std::lock_guard lock(fLock);
    const std::uint32_t first = fTiles;
    // Subtracting in 64 bits cannot go below zero, whereas first + count could wrap for a huge
    // count and pass the test.
    if (count > kMaxTiles - first) throw Error();
    const auto tiles = static_cast<std::uint32_t>(first + count);
    // Rounds up without adding 255 first, which could wrap near the 32-bit limit: 257 tiles give 1
    // + 1 = 2 sections.
    const std::uint32_t sections = tiles / kTilesPerSection + (tiles % kTilesPerSection != 0);
    // All growth first, so that a failed allocation leaves the bookkeeping as it was.
    fUniformValues.resize(tiles, fFillValue);
    try {
        fLogicalToPhysicalSectionIndex.resize(sections, kUnmappedIndex);
        fStoredTiles.resize(tiles, false);
    } catch (...) {
        // Shrinking allocates nothing, so the undo cannot fail the same way. fStoredTiles grows
        // last and needs no undoing.
        fUniformValues.resize(first);
        fLogicalToPhysicalSectionIndex.resize(first / kTilesPerSection + (first % kTilesPerSection != 0));
        throw;
    }
    fTiles = tiles;
    return first;
}

void TileBackingFile::ReadTile(std::uint32_t logical_tid, void* tile) {
    std::unique_lock lock(fLock);
    if (!(logical_tid < fTiles)) {
        AssertionFailed(__FILE__, __LINE__, "logical_tid < fTiles");
        // An unknown id reads as zeros, not as the fill value, so the caller's buffer is defined
        // either way.
        std::memset(tile, 0, kTileBytes);
        return;
    }
    if (fStoredTiles.test(logical_tid)) {
        const std::uint32_t physical_section = fLogicalToPhysicalSectionIndex[logical_tid / kTilesPerSection];
        if (physical_section == kUnmappedIndex) {
            AssertionFailed(__FILE__, __LINE__, "physical_section != kUnmappedIndex");
            std::memset(tile, 0, kTileBytes);
            return;
        }
        // For example, tile 600 is place 88 of logical section 2; if that maps to physical section
        // 1, the offset is (256 + 88) * 4096 = 1409024.
        const std::uint64_t offset = Offset(physical_section, logical_tid);
        if (fPositioned != nullptr) {
            // The place of a stored tile never changes, and the cache never reads a tile while
            // it writes it: the read needs none of the bookkeeping, so other tiles go on.
            lock.unlock();
            fPositioned->ReadAt(offset, tile, kTileBytes);
            return;
        }
        // Seek and read share the file's one pointer, so the lock must cover both or another
        // thread could move it in between.
        fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(offset));
        fFile->Read(tile, kTileBytes);
        return;
    }
    FillWords(tile, fUniformValues[logical_tid]);
}

bool TileBackingFile::UniformWord(std::uint32_t logical_tid, std::uint64_t& word) {
    std::lock_guard lock(fLock);
    if (!(logical_tid < fTiles)) {
        AssertionFailed(__FILE__, __LINE__, "logical_tid < fTiles");
        return false;
    }
    if (fStoredTiles.test(logical_tid)) return false;
    word = fUniformValues[logical_tid];
    return true;
}

bool TileBackingFile::SetUniform(std::uint32_t logical_tid, std::uint64_t word) {
    std::lock_guard lock(fLock);
    if (!(logical_tid < fTiles)) {
        AssertionFailed(__FILE__, __LINE__, "logical_tid < fTiles");
        return false;
    }
    // Decided before the updates below destroy the old state. A stored tile counts as changed
    // whatever its old word says, because WriteTiles stores only tiles that are not uniform.
    const bool changed = fStoredTiles.test(logical_tid) || fUniformValues[logical_tid] != word;
    fUniformValues[logical_tid] = word;
    fStoredTiles.reset(logical_tid);
    return changed;
}

void TileBackingFile::FillWords(void* tile, std::uint64_t word) noexcept {
    auto* words = static_cast<std::uint64_t*>(tile);
    for (std::uint32_t i = 0; i < kWordsPerTile; ++i) words[i] = word;
}

bool TileBackingFile::UniformWords(const void* tile, std::uint64_t& word) noexcept {
    const auto* words = static_cast<const std::uint64_t*>(tile);
    word = words[0];
    std::uint32_t i = 1;
    while (i < kWordsPerTile && words[i] == word) ++i;
    return i == kWordsPerTile;
}

namespace {

bool IsUniform(const void* tile) noexcept {
    std::uint64_t word;
    return TileBackingFile::UniformWords(tile, word);
}

}  // namespace

void TileBackingFile::WriteTile(std::uint32_t logical_tid, const void* tile) { WriteTiles(&logical_tid, &tile, 1); }

void TileBackingFile::WriteTiles(const std::uint32_t* logical_tids, const void* const* tiles, std::size_t count) {
    if (count > kMaxWriteBatch) {
        AssertionFailed(__FILE__, __LINE__, "count <= kMaxWriteBatch");
        // Splits an oversized batch to fit the fixed arrays below: 150 tiles go out as 64, 64 and
        // 22.
        for (std::size_t i = 0; i < count; i += kMaxWriteBatch)
            WriteTiles(logical_tids + i, tiles + i, std::min(kMaxWriteBatch, count - i));
        return;
    }
    // The stored tiles of the batch, by file offset.
    struct Stored {
        std::uint64_t offset;
        std::uint32_t tid;
        const void* tile;
    };
    Stored stored[kMaxWriteBatch];
    std::size_t storedCount = 0;
    bool uniform[kMaxWriteBatch];
    // Scanning the tiles needs no bookkeeping, so it is done before the lock is taken.
    for (std::size_t i = 0; i < count; ++i) uniform[i] = IsUniform(tiles[i]);

    std::unique_lock lock(fLock);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t logical_tid = logical_tids[i];
        if (!(logical_tid < fTiles)) {
            AssertionFailed(__FILE__, __LINE__, "logical_tid < fTiles");
            continue;
        }
        if (uniform[i]) {
            fUniformValues[logical_tid] = *static_cast<const std::uint64_t*>(tiles[i]);
            fStoredTiles.reset(logical_tid);
            continue;
        }
        // A reference, so that mapping the section below is recorded in the table itself.
        std::uint32_t& section = fLogicalToPhysicalSectionIndex[logical_tid / kTilesPerSection];
        if (section == kUnmappedIndex) section = fPhysicalSections++;
        // Kept in offset order as it comes: a batch of consecutive tiles is already sorted.
        std::size_t at = storedCount++;
        const Stored entry{Offset(section, logical_tid), logical_tid, tiles[i]};
        // Insertion sort by offset: tiles 5, 3, 4 of physical section 0 end up as 12288, 16384,
        // 20480, which the loop below sends as one run.
        for (; at > 0 && stored[at - 1].offset > entry.offset; --at) stored[at] = stored[at - 1];
        stored[at] = entry;
    }
    // Each run of adjacent places is one write. A tile's bit is set only once its bytes are in
    // the file, so that a failed write leaves a tile that was uniform reading as it did; a
    // section mapped for it stays mapped (file space is never reused by another section).
    const void* pieces[kMaxWriteBatch];
    for (std::size_t first = 0; first < storedCount;) {
        std::size_t end = first + 1;
        while (end < storedCount && stored[end].offset == stored[end - 1].offset + kTileBytes) ++end;
        for (std::size_t i = first; i < end; ++i) pieces[i - first] = stored[i].tile;
        if (fPositioned != nullptr) {
            // The cache never reads or writes a tile while it writes it: the write needs none of
            // the bookkeeping, so other tiles go on.
            lock.unlock();
            // Works from local copies only, since NewTiles may reallocate the tables meanwhile. If
            // it throws, the lock is not held and none of this run's bits has been set.
            fPositioned->WritePiecesAt(stored[first].offset, pieces, end - first, kTileBytes);
            lock.lock();
        } else {
            fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(stored[first].offset));
            for (std::size_t i = first; i < end; ++i) {
                fFile->Write(stored[i].tile, kTileBytes);
                // Marked tile by tile, so that those written before a failure later in the run
                // count as stored.
                fStoredTiles.set(stored[i].tid);
            }
        }
        for (std::size_t i = first; i < end; ++i) fStoredTiles.set(stored[i].tid);
        first = end;
    }
}

std::uint32_t TileBackingFile::TileCount() {
    std::lock_guard lock(fLock);
    return fTiles;
}

std::uint32_t TileBackingFile::LogicalSections() {
    std::lock_guard lock(fLock);
    return static_cast<std::uint32_t>(fLogicalToPhysicalSectionIndex.size());
}

std::uint32_t TileBackingFile::PhysicalSections() {
    std::lock_guard lock(fLock);
    return fPhysicalSections;
}

std::uint64_t TileBackingFile::FileBytes() {
    std::lock_guard lock(fLock);
    return fFile->GetSize();
}
