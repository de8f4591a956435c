/*
 * Maps an image's tile indices onto tiles of the process-wide TileCache. The constructor reserves
 * one consecutive run of ids in the backing file, and the tile calls add the first id to an index
 * and pass the result to the cache, so the image itself holds no pixels. Its own mutable state is
 * the set of changed tiles, which MarkTileChanged fills and TakeChangedTiles hands over under one
 * lock. The functions at the end turn a format known at run time into one of the four template
 * instantiations.
 */
#include "tiles/image/SwappedTiledImage.h"

#include "tiles/cache/TileCache.h"

#include "runtime/errors/Assertion.h"

#include <boost/dynamic_bitset.hpp>

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace {

// Division rounding up: 65 pixels in tiles of 64 give 1 + 1 = 2, 64 give 1 and 0 give 0. Adding
// tile - 1 before dividing could wrap for sizes near the 32-bit limit.
std::uint32_t TilesFor(std::uint32_t pixels, std::uint32_t tile) noexcept { return pixels / tile + (pixels % tile != 0); }

// The product is formed in 64 bits because 65536 x 65536 tiles would wrap to 0 in 32 bits and pass
// the check.
std::uint32_t TileCountFor(std::uint32_t across, std::uint32_t down) {
    const std::uint64_t count = std::uint64_t{across} * down;
    if (count > TileBackingFile::kMaxTiles) throw std::length_error("SwappedTiledImage: more than 4294967295 tiles");
    return static_cast<std::uint32_t>(count);
}

}  // namespace

// The initialisers depend on the members' declaration order: tile counts per side, then the
// checked total, then the ids. A size that is too large therefore throws before any id is taken
// from the backing file.
template <class Sample, unsigned SPP>
SwappedTiledImage<Sample, SPP>::SwappedTiledImage(std::uint32_t width, std::uint32_t height,
                                                  std::shared_ptr<TileBackingFile> backingFile)
    : fBackingFile(std::move(backingFile)),
      fPixelsWide(width),
      fPixelsHigh(height),
      fTilesWide(TilesFor(width, kTileWidth)),
      fTilesHigh(TilesFor(height, kTileHeight)),
      fTileCount(TileCountFor(fTilesWide, fTilesHigh)),
      fFirstTile(fBackingFile->NewTiles(fTileCount)),
      fChangedTiles(std::make_shared<ChangedTileSet>(fTileCount)) {}

template <class Sample, unsigned SPP>
void SwappedTiledImage<Sample, SPP>::RetainTile(void* tile) {
    if (tile != nullptr) TileCache::Instance()->RetainTile(tile);
}

template <class Sample, unsigned SPP>
void* SwappedTiledImage<Sample, SPP>::GetTile(std::uint32_t index) {
    // The bound also protects other images, since ids past this run may belong to them: with 10
    // tiles from id 100, index 10 would name id 110.
    if (index >= fTileCount) return nullptr;
    return TileCache::Instance()->LockTile(*fBackingFile, fFirstTile + index);
}

template <class Sample, unsigned SPP>
void* SwappedTiledImage<Sample, SPP>::GetTileForOverwrite(std::uint32_t index) {
    if (index >= fTileCount) return nullptr;
    return TileCache::Instance()->LockTileForOverwrite(*fBackingFile, fFirstTile + index);
}

template <class Sample, unsigned SPP>
void SwappedTiledImage<Sample, SPP>::ReleaseTile(void* tile) {
    // Null is accepted so that a caller may hand back whatever GetTile returned, as TileLock does.
    if (tile != nullptr) TileCache::Instance()->UnlockTile(tile);
}

template <class Sample, unsigned SPP>
void* SwappedTiledImage<Sample, SPP>::GetTileCopying(std::uint32_t index, const void* pixels) {
    if (index >= fTileCount) return nullptr;
    return TileCache::Instance()->LockTileCopying(*fBackingFile, fFirstTile + index, pixels);
}

template <class Sample, unsigned SPP>
TileUniform SwappedTiledImage<Sample, SPP>::StoreUniformTile(std::uint32_t index, std::uint64_t word) {
    if (index >= fTileCount) {
        AssertionFailed(__FILE__, __LINE__, "index < fTileCount");
        // Tells the caller that nothing changed, so it has no tile to mark.
        return TileUniform::kUnchanged;
    }
    return TileCache::Instance()->StoreUniform(*fBackingFile, fFirstTile + index, word);
}

template <class Sample, unsigned SPP>
bool SwappedTiledImage<Sample, SPP>::PeekUniformTile(std::uint32_t index, std::uint64_t& word) {
    // For an index past the last tile the cache is not asked and `word` keeps its old value.
    return index < fTileCount && TileCache::Instance()->PeekUniform(*fBackingFile, fFirstTile + index, word);
}

template <class Sample, unsigned SPP>
void* SwappedTiledImage<Sample, SPP>::GetTileUnlessUniform(std::uint32_t index, std::uint64_t& word) {
    if (index >= fTileCount) {
        AssertionFailed(__FILE__, __LINE__, "index < fTileCount");
        // Null means "uniform, see the word" to the caller, so the word must be set here too; the
        // tile then reads as zero.
        word = 0;
        return nullptr;
    }
    return TileCache::Instance()->LockTileUnlessUniform(*fBackingFile, fFirstTile + index, word);
}

template <class Sample, unsigned SPP>
std::uint32_t SwappedTiledImage<Sample, SPP>::GetTilesUnlessUniform(std::uint32_t index, std::uint32_t count, void** tiles,
                                                                    std::uint64_t* words) {
    if (index >= fTileCount) return 0;
    // The check above keeps this subtraction from wrapping. With 10 tiles, index 8 and count 4,
    // the run is cut to 2.
    count = std::min(count, fTileCount - index);
    return TileCache::Instance()->LockRunUnlessUniform(*fBackingFile, fFirstTile + index, count, tiles, words);
}

template <class Sample, unsigned SPP>
void SwappedTiledImage<Sample, SPP>::ReleaseTiles(void* const* tiles, std::uint32_t count) {
    TileCache::Instance()->UnlockTiles(tiles, count);
}

template <class Sample, unsigned SPP>
void SwappedTiledImage<Sample, SPP>::MarkTileChanged(std::uint32_t index) {
    if (index >= fTileCount) return;
    TileCache::Instance()->MarkDirty(*fBackingFile, fFirstTile + index);
    // Taken only after the cache call has returned. It keeps concurrent markers from losing each
    // other's bits and the set from being swapped out during the write.
    std::lock_guard lock(fLock);
    fChangedTiles->set(index);
}

template <class Sample, unsigned SPP>
std::shared_ptr<ChangedTileSet> SwappedTiledImage<Sample, SPP>::TakeChangedTiles() {
    // Allocated before locking, so a failed allocation leaves the current marks in place. After
    // the swap `fresh` holds the old set, and a mark lands in either the returned set or the new
    // one, never in both.
    auto fresh = std::make_shared<ChangedTileSet>(fTileCount);
    std::lock_guard lock(fLock);
    fChangedTiles.swap(fresh);
    return fresh;
}

// The member definitions are visible only here, and the header declares these four instantiations
// extern, so another format needs a line in both places.
template class SwappedTiledImage<std::uint8_t, 2>;
template class SwappedTiledImage<std::uint8_t, 4>;
template class SwappedTiledImage<std::uint16_t, 2>;
template class SwappedTiledImage<std::uint16_t, 4>;

namespace SwappedTiledImages {

namespace {

template <class Sample, unsigned SPP>
std::shared_ptr<ITiledImage> Make(std::shared_ptr<TileBackingFile> backingFile, std::uint32_t width, std::uint32_t height) {
    // Repeats the constructor's limit beforehand, so that an oversized image yields an empty
    // pointer instead of std::length_error.
    if (std::uint64_t{TilesFor(width, SwappedTiledImage<Sample, SPP>::kTileWidth)} *
            TilesFor(height, SwappedTiledImage<Sample, SPP>::kTileHeight) >
        TileBackingFile::kMaxTiles)
        return nullptr;
    return std::make_shared<SwappedTiledImage<Sample, SPP>>(width, height, std::move(backingFile));
}

}  // namespace

std::shared_ptr<ITiledImage> Create(std::shared_ptr<TileBackingFile> backingFile, std::uint32_t bytesPerSample,
                                    std::uint32_t samplesPerPixel, std::uint32_t width, std::uint32_t height) {
    if (bytesPerSample != 1 && bytesPerSample != 2) return nullptr;
    if (samplesPerPixel != 2 && samplesPerPixel != 4) {
        AssertionFailed(__FILE__, __LINE__, "Unsupported format");
        return nullptr;
    }
    if (bytesPerSample == 1)
        return samplesPerPixel == 2 ? Make<std::uint8_t, 2>(std::move(backingFile), width, height)
                                    : Make<std::uint8_t, 4>(std::move(backingFile), width, height);
    return samplesPerPixel == 2 ? Make<std::uint16_t, 2>(std::move(backingFile), width, height)
                                : Make<std::uint16_t, 4>(std::move(backingFile), width, height);
}

// The exact type is tested because bits per pixel cannot tell the formats apart: 8-bit with 4
// samples and 16-bit with 2 samples both have 32 bits and 32 x 32 tiles.
bool IsSwapped(const ITiledImage& image, std::uint32_t bytesPerSample, std::uint32_t samplesPerPixel) {
    if (bytesPerSample == 1 && samplesPerPixel == 2) return dynamic_cast<const SwappedTiledImage<std::uint8_t, 2>*>(&image) != nullptr;
    if (bytesPerSample == 1 && samplesPerPixel == 4) return dynamic_cast<const SwappedTiledImage<std::uint8_t, 4>*>(&image) != nullptr;
    if (bytesPerSample == 2 && samplesPerPixel == 2) return dynamic_cast<const SwappedTiledImage<std::uint16_t, 2>*>(&image) != nullptr;
    if (bytesPerSample == 2 && samplesPerPixel == 4) return dynamic_cast<const SwappedTiledImage<std::uint16_t, 4>*>(&image) != nullptr;
    return false;
}

}  // namespace SwappedTiledImages

TiledImageFactory MakeTemporaryTiledImageFactory() {
    auto backingFile = std::make_shared<TileBackingFile>(0);
    // The captured pointer is copied into each call, so successive images share one file while
    // holding separate runs of ids.
    return [backingFile](std::uint32_t bytesPerSample, std::uint32_t samplesPerPixel, std::uint32_t width, std::uint32_t height) {
        return SwappedTiledImages::Create(backingFile, bytesPerSample, samplesPerPixel, width, height);
    };
}
