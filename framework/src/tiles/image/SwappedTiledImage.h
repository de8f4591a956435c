#pragma once
// SwappedTiledImage<Sample, SPP>: the tiled image whose tiles live in the process-wide tile cache
// and, when evicted, in a tile backing file. Four formats (premultiplied, samples little-endian):
//   8-bit grey+alpha (16 bits, tiles 64 x 32)   8-bit RGBA (32 bits, 32 x 32)
//   16-bit grey+alpha (32 bits, 32 x 32)         16-bit RGBA (64 bits, 32 x 16)
// The image holds only its first tile id (its ids are consecutive in the backing file) and one
// changed bit per tile; a new image reads everywhere as the backing file's fill value and costs
// no file space. Writers lock a tile, write, MarkTileChanged, unlock; MarkTileChanged marks the
// cached tile dirty, so it is written back before its slot is reused. All of an image's tiles
// must be unlocked when it goes; its tiles stay in the backing file until the file goes.
//
// TileLock holds one tile locked for a scope. TiledImageFactory makes images for readers that
// create them (stored images, loaders).

#include "tiles/backing/TileBackingFile.h"
#include "tiles/cache/TileCache.h"

#include "imaging/tiling/TiledImage.h"
#include "runtime/threads/PaddedLock.h"

#include <cstdint>
#include <functional>
#include <memory>

using TileUniform = TileCache::Uniform;

// What every swapped image offers the transfers besides ITiledImage: its tiles that the backing
// file keeps as one repeated word, read and replaced without a slot of the tile cache while the
// cache does not hold them (TileCache::PeekUniform, StoreUniform). A clear layer then costs the
// cache nothing where nothing was drawn. `index` must name a tile of the image.
class UniformTiles {
public:
    // Makes the tile read as `word` repeated, unless the cache holds it (kHeld: lock and write
    // it as usual). Marks nothing: the caller marks the tile changed when it changed.
    virtual TileUniform StoreUniformTile(std::uint32_t index, std::uint64_t word) = 0;
    // True, with the word, when the tile reads as that word repeated and no slot holds it.
    virtual bool PeekUniformTile(std::uint32_t index, std::uint64_t& word) = 0;
    // The tile locked as GetTile locks it, or null with the word when PeekUniformTile would be
    // true (TileCache::LockTileUnlessUniform). The caller releases a tile it got.
    virtual void* GetTileUnlessUniform(std::uint32_t index, std::uint64_t& word) = 0;
    // GetTileUnlessUniform of tiles index, index + 1, ... (up to `count`, within the image) that
    // are ready without a read, at one taking of the cache's lock (TileCache::LockRunUnlessUniform):
    // how many, 0 when tile `index` is not ready. The caller lets go of them with ReleaseTiles.
    virtual std::uint32_t GetTilesUnlessUniform(std::uint32_t index, std::uint32_t count, void** tiles,
                                                std::uint64_t* words) = 0;
    // ReleaseTile of each tile that is not null, at one taking of the cache's lock.
    virtual void ReleaseTiles(void* const* tiles, std::uint32_t count) = 0;
    // The tile locked with `pixels` (4096 bytes) copied into it, never read nor filled first
    // (TileCache::LockTileCopying); the caller marks it changed and releases it.
    virtual void* GetTileCopying(std::uint32_t index, const void* pixels) = 0;

protected:
    ~UniformTiles() = default;
};

template <class Sample, unsigned SPP>
class SwappedTiledImage final : public ITiledImage, public UniformTiles {
    static_assert((sizeof(Sample) == 1 || sizeof(Sample) == 2) && (SPP == 2 || SPP == 4), "no such swapped format");

public:
    static constexpr std::uint32_t kBitsPerPixel = 8 * sizeof(Sample) * SPP;
    static constexpr std::uint32_t kTileWidth = kBitsPerPixel <= 16 ? 64 : 32;
    static constexpr std::uint32_t kTileHeight = kBitsPerPixel <= 16 ? 32 : kBitsPerPixel <= 32 ? 32 : 16;

    // Allocates one tile per tile index from `backingFile` (which must not be empty).
    // std::length_error when the tile count does not fit 32 bits; TileBackingFile::Error when
    // the backing file has no ids left.
    SwappedTiledImage(std::uint32_t width, std::uint32_t height, std::shared_ptr<TileBackingFile> backingFile);

    std::uint32_t BitsPerPixel() const override { return kBitsPerPixel; }
    std::uint32_t BitsPerSample() const override { return 8 * sizeof(Sample); }
    std::uint32_t SamplesPerPixel() const override { return SPP; }
    std::uint32_t Width() const override { return fPixelsWide; }
    std::uint32_t Height() const override { return fPixelsHigh; }
    std::uint32_t TileWidth() const override { return kTileWidth; }
    std::uint32_t TileHeight() const override { return kTileHeight; }
    std::uint32_t TilesAcross() const override { return fTilesWide; }
    std::uint32_t TilesDown() const override { return fTilesHigh; }
    void RetainTile(void* tile) override;
    // The tile locked in the tile cache; null for an index past the last tile. Throws what the
    // cache throws (File::Exception, TileCache::Error).
    void* GetTile(std::uint32_t index) override;
    // A miss costs no read of the backing file (see TileCache::LockTileForOverwrite).
    void* GetTileForOverwrite(std::uint32_t index) override;
    // Null for an index past the last tile.
    void* GetTileCopying(std::uint32_t index, const void* pixels) override;
    void ReleaseTile(void* tile) override;
    void MarkTileChanged(std::uint32_t index) override;
    std::shared_ptr<ChangedTileSet> TakeChangedTiles() override;

    TileUniform StoreUniformTile(std::uint32_t index, std::uint64_t word) override;
    bool PeekUniformTile(std::uint32_t index, std::uint64_t& word) override;
    void* GetTileUnlessUniform(std::uint32_t index, std::uint64_t& word) override;
    std::uint32_t GetTilesUnlessUniform(std::uint32_t index, std::uint32_t count, void** tiles, std::uint64_t* words) override;
    void ReleaseTiles(void* const* tiles, std::uint32_t count) override;

    const std::shared_ptr<TileBackingFile>& BackingFile() const noexcept { return fBackingFile; }

private:
    std::shared_ptr<TileBackingFile> fBackingFile;
    std::uint32_t fPixelsWide;
    std::uint32_t fPixelsHigh;
    std::uint32_t fTilesWide;
    std::uint32_t fTilesHigh;
    std::uint32_t fTileCount;
    std::uint32_t fFirstTile;
    PaddedLock fLock;  // guards fChangedTiles
    std::shared_ptr<ChangedTileSet> fChangedTiles;
};

namespace SwappedTiledImages {

// A new swapped image of the format over `backingFile`. Bytes per sample 1 or 2 with samples per
// pixel other than 2 or 4: the failed check "Unsupported format" and an empty pointer; other
// bytes per sample: an empty pointer without a report. A size whose tile count does not fit 32
// bits also gives an empty pointer (no such image can be held).
std::shared_ptr<ITiledImage> Create(std::shared_ptr<TileBackingFile> backingFile, std::uint32_t bytesPerSample,
                                    std::uint32_t samplesPerPixel, std::uint32_t width, std::uint32_t height);

// Whether `image` is a swapped image of exactly that format.
bool IsSwapped(const ITiledImage& image, std::uint32_t bytesPerSample, std::uint32_t samplesPerPixel);

}  // namespace SwappedTiledImages

// Makes a new image of (bytes per sample, samples per pixel, width, height), or returns an empty
// pointer when it cannot hold one.
using TiledImageFactory = std::function<std::shared_ptr<ITiledImage>(std::uint32_t bytesPerSample, std::uint32_t samplesPerPixel,
                                                                     std::uint32_t width, std::uint32_t height)>;

// A factory of swapped images over one new temporary backing file with fill value 0, which lives
// as long as the factory or any image made by it. Empty results as SwappedTiledImages::Create.
TiledImageFactory MakeTemporaryTiledImageFactory();

// One tile of an image locked for the length of a scope (an empty lock holds nothing).
class TileLock {
public:
    TileLock() = default;
    TileLock(ITiledImage& image, std::uint32_t index) : fImage(&image), fIndex(index), fPixels(image.GetTile(index)) {}
    // With `overwrite` the holder writes every byte of the tile (ITiledImage::GetTileForOverwrite).
    TileLock(ITiledImage& image, std::uint32_t index, bool overwrite)
        : fImage(&image), fIndex(index), fPixels(overwrite ? image.GetTileForOverwrite(index) : image.GetTile(index)) {}
    ~TileLock() { Release(); }
    TileLock(const TileLock&) = delete;
    TileLock& operator=(const TileLock&) = delete;

    // Locks tile `index` of `image` first, then lets go of the tile held before.
    void Reset(ITiledImage& image, std::uint32_t index) {
        void* pixels = image.GetTile(index);
        Release();
        fImage = &image;
        fIndex = index;
        fPixels = pixels;
    }
    void Release() noexcept {
        if (fImage != nullptr) fImage->ReleaseTile(fPixels);
        fImage = nullptr;
    }

    std::uint32_t Index() const noexcept { return fIndex; }
    unsigned char* Pixels() const noexcept { return static_cast<unsigned char*>(fPixels); }

private:
    ITiledImage* fImage = nullptr;
    std::uint32_t fIndex = 0;
    void* fPixels = nullptr;
};

extern template class SwappedTiledImage<std::uint8_t, 2>;
extern template class SwappedTiledImage<std::uint8_t, 4>;
extern template class SwappedTiledImage<std::uint16_t, 2>;
extern template class SwappedTiledImage<std::uint16_t, 4>;
