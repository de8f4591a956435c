#include "tiles/backing/TileBackingFile.h"

#include "tiles/cache/TileCache.h"

#include "runtime/errors/Assertion.h"
#include "runtime/files/Folders.h"

#include <cstring>
#include <mutex>

namespace {

constexpr std::uint32_t kWordsPerTile = TileBackingFile::kTileBytes / sizeof(std::uint64_t);

}  // namespace

const char* TileBackingFile::Error::what() const noexcept {
    return "TileBackingFile::Error: more than 4294967295 tiles requested";
}

TileBackingFile::TileBackingFile(std::uint64_t fillValue)
    : TileBackingFile(fillValue, File::CreateAnonymousTempFile(UTF8String(), UTF8String("lumtmp"))) {}

TileBackingFile::TileBackingFile(std::uint64_t fillValue, std::shared_ptr<File::IFileAccess> file)
    : fFillValue(fillValue), fFile(std::move(file)), fPositioned(dynamic_cast<File::Win32FileAccess*>(fFile.get())) {}

TileBackingFile::~TileBackingFile() { TileCache::Instance()->ForgetFile(*this); }

std::uint32_t TileBackingFile::NewTile() { return NewTiles(1); }

std::uint32_t TileBackingFile::NewTiles(std::uint64_t count) {
    std::lock_guard lock(fLock);
    const std::uint32_t first = fTiles;
    if (count > kMaxTiles - first) throw Error();
    const auto tiles = static_cast<std::uint32_t>(first + count);
    const std::uint32_t sections = tiles / kTilesPerSection + (tiles % kTilesPerSection != 0);
    // All growth first, so that a failed allocation leaves the bookkeeping as it was.
    fUniformValues.resize(tiles, fFillValue);
    try {
        fLogicalToPhysicalSectionIndex.resize(sections, kUnmappedIndex);
        fStoredTiles.resize(tiles, false);
    } catch (...) {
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
        const std::uint64_t offset = Offset(physical_section, logical_tid);
        if (fPositioned != nullptr) {
            // The place of a stored tile never changes, and the cache never reads a tile while
            // it writes it: the read needs none of the bookkeeping, so other tiles go on.
            lock.unlock();
            fPositioned->ReadAt(offset, tile, kTileBytes);
            return;
        }
        fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(offset));
        fFile->Read(tile, kTileBytes);
        return;
    }
    FillWords(tile, fUniformValues[logical_tid]);
}

void TileBackingFile::FillWords(void* tile, std::uint64_t word) noexcept {
    auto* words = static_cast<std::uint64_t*>(tile);
    for (std::uint32_t i = 0; i < kWordsPerTile; ++i) words[i] = word;
}

void TileBackingFile::WriteTile(std::uint32_t logical_tid, const void* tile) {
    const auto* words = static_cast<const std::uint64_t*>(tile);
    const std::uint64_t first = words[0];
    std::uint32_t i = 1;
    while (i < kWordsPerTile && words[i] == first) ++i;
    std::unique_lock lock(fLock);
    if (!(logical_tid < fTiles)) {
        AssertionFailed(__FILE__, __LINE__, "logical_tid < fTiles");
        return;
    }
    if (i == kWordsPerTile) {
        fUniformValues[logical_tid] = first;
        fStoredTiles.reset(logical_tid);
        return;
    }
    std::uint32_t& section = fLogicalToPhysicalSectionIndex[logical_tid / kTilesPerSection];
    if (section == kUnmappedIndex) section = fPhysicalSections++;
    const std::uint64_t offset = Offset(section, logical_tid);
    // The bit is set only once the bytes are in the file, so that a failed write leaves a tile
    // that was uniform reading as it did; a section mapped for it stays mapped (file space is
    // never reused by another section).
    if (fPositioned != nullptr) {
        lock.unlock();
        fPositioned->WriteAt(offset, tile, kTileBytes);
        lock.lock();
    } else {
        fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(offset));
        fFile->Write(tile, kTileBytes);
    }
    fStoredTiles.set(logical_tid);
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
