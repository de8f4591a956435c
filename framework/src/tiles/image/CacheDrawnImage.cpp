#include "tiles/image/CacheDrawnImage.h"

#include "tiles/backing/TileBackingFile.h"
#include "tiles/cache/TileCache.h"
#include "tiles/image/SwappedTiledImage.h"

#include "imaging/color/ColorModel.h"
#include "imaging/color/IColorSpace.h"
#include "imaging/model/ImageModelRaster.h"
#include "imaging/pixelmap/PixelMap.h"
#include "runtime/memory/HugePages.h"
#include "runtime/threads/IndexedTasks.h"

#include <algorithm>
#include <utility>

namespace {

// The raster model over the slots, whose view is the swapped image they belong to.
class SlotModel final : public ImageModelRaster<32, 1> {
public:
    SlotModel(std::shared_ptr<PixelMap<32>> map, std::shared_ptr<const IColorSpace> space, Vector2 unitVector,
              DistanceUnits unitLength, std::shared_ptr<ITiledImage> image)
        : ImageModelRaster<32, 1>(std::move(map), std::move(space), unitVector, std::move(unitLength)),
          fImage(std::move(image)) {}

    std::shared_ptr<ITiledImage> GetTiledImage() const override { return fImage; }
    void SetPixel(const IColor& color, std::int32_t x, std::int32_t y) override {
        ImageModelRaster<32, 1>::SetPixel(color, x, y);
        Mark(x, y);
    }
    void BlendPixel(const IColor& color, std::int32_t x, std::int32_t y) override {
        ImageModelRaster<32, 1>::BlendPixel(color, x, y);
        Mark(x, y);
    }

private:
    void Mark(std::int32_t x, std::int32_t y) {
        if (x < 0 || y < 0 || static_cast<std::uint32_t>(x) >= GetWidth() || static_cast<std::uint32_t>(y) >= GetHeight())
            return;
        const auto column = static_cast<std::uint32_t>(x) / fImage->TileWidth();
        const auto row = static_cast<std::uint32_t>(y) / fImage->TileHeight();
        fImage->MarkTileChanged(row * fImage->TilesAcross() + column);
    }

    std::shared_ptr<ITiledImage> fImage;
};

}  // namespace

CacheDrawnImage::CacheDrawnImage(std::shared_ptr<ITiledImage> image, std::vector<void*> tiles) noexcept
    : fImage(std::move(image)), fTiles(std::move(tiles)) {}

CacheDrawnImage::~CacheDrawnImage() {
    fModel.reset();
    ReleaseTiles();
}

void CacheDrawnImage::ReleaseTiles() noexcept {
    TileCache& cache = *TileCache::Instance();
    for (void*& tile : fTiles) {
        if (tile == nullptr) continue;
        // A tile of one word (the clear corners of a map, mostly) leaves its slot and becomes
        // that word in the backing file, as a copy into the cache would have kept it: the slot
        // goes to the next tile anyone locks, not to another fresh page.
        std::uint64_t word = 0;
        if (TileBackingFile::UniformWords(tile, word))
            cache.UnlockUniform(std::exchange(tile, nullptr), word);
        else
            fImage->ReleaseTile(std::exchange(tile, nullptr));
    }
}

std::unique_ptr<CacheDrawnImage> CacheDrawnImage::Create(std::uint32_t width, std::uint32_t height,
                                                         std::shared_ptr<const IColorSpace> space, Vector2 unitVector,
                                                         DistanceUnits unitLength) {
    if (!space || width == 0 || height == 0) return nullptr;
    if (space->GetKind() != ColorModel::RGB && space->GetKind() != ColorModel::CIELab) return nullptr;
    std::shared_ptr<ITiledImage> image = SwappedTiledImages::Create(std::make_shared<TileBackingFile>(0), 1, 4, width, height);
    if (!image) return nullptr;
    const std::uint32_t across = image->TilesAcross(), down = image->TilesDown();
    const std::uint64_t tiles = std::uint64_t{across} * down;
    const std::uint64_t slots = TileCache::Instance()->SlotCount();
    if (tiles > slots - slots / 8) return nullptr;

    std::unique_ptr<CacheDrawnImage> held(new CacheDrawnImage(image, std::vector<void*>(tiles, nullptr)));
    try {
        // Each slot arrives holding the file's fill value, zero. Most of the cost is the kernel's
        // first touch of fresh slots, which a few tasks (each a band of rows) take as fast as
        // every worker would, for far less processor time.
        const std::size_t tasks = std::min<std::size_t>(kFirstTouchTasks, down);
        RunIndexedTasks(tasks, [&](std::size_t task) {
            const std::uint64_t first = down * task / tasks * across, end = down * (task + 1) / tasks * across;
            for (std::uint64_t t = first; t < end; ++t)
                held->fTiles[t] = image->GetTileForOverwrite(static_cast<std::uint32_t>(t));
        });
    } catch (const TileCache::Error&) {
        return nullptr;  // the holder lets go of what was locked
    }
    auto map = std::make_shared<PixelMap<32>>(width, height, held->fTiles);
    held->fModel = std::make_shared<SlotModel>(std::move(map), std::move(space), unitVector, std::move(unitLength), image);
    return held;
}
