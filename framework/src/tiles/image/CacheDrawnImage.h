#pragma once
// CacheDrawnImage: an image model whose pixels are the tile cache's own slots. A new swapped
// image of 8-bit samples, four to a pixel, has every tile locked in the cache for the holder's
// life, and an ImageModelRaster<32, 1> is made over those slots (PixelMap over borrowed tiles).
// What the model's writers store is then the swapped image's content at once: no image of the
// full size is made in the heap, and no copy of one into the cache follows.
//
// The model's tiled view is the swapped image itself. Its marks are the swapped image's: a
// writer's MarkTileChanged through the view, and SetPixel and BlendPixel, which mark the tile
// they write; StorePixel marks nothing, as in every model. A view may read the swapped image
// while the model is written, as it reads any image that is being drawn.
//
// The image takes slots only while it leaves the rest of the process room for its short locks:
// at most seven eighths of the cache's slots.

#include "imaging/model/IImageModel.h"
#include "imaging/tiling/TiledImage.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/units/DistanceUnits.h"

#include <cstdint>
#include <memory>
#include <vector>

class IColorSpace;

class CacheDrawnImage {
public:
    // A zero image of width x height pixels in `space` (RGB or CIELab, whose 8-bit models are
    // ImageModelRaster<32, 1>) over a new backing file, with the graphics state of a new model.
    // Null, having kept nothing, for another space or an empty one, for an empty size, when the
    // tiles are more than seven eighths of the cache's slots, or when the cache has no slot left
    // to lock (TileCache::Error). The tiles are locked on the worker pool; cancel_exception and
    // the backing file's errors (File::Exception) pass through, with every tile let go.
    static std::unique_ptr<CacheDrawnImage> Create(std::uint32_t width, std::uint32_t height,
                                                   std::shared_ptr<const IColorSpace> space, Vector2 unitVector,
                                                   DistanceUnits unitLength);
    // Lets go of every tile. The model, and every share of its pixel map, must be gone by then
    // (their pixels are the slots); the swapped image stays. A tile that holds one word repeated
    // is kept by the backing file as that word and frees its slot (TileCache::UnlockUniform), as
    // a copy into the cache keeps such a tile; the others join the cache's eviction order.
    ~CacheDrawnImage();
    CacheDrawnImage(const CacheDrawnImage&) = delete;
    CacheDrawnImage& operator=(const CacheDrawnImage&) = delete;

    const std::shared_ptr<IImageModel>& Model() const noexcept { return fModel; }
    // The swapped image (the model's GetTiledImage).
    const std::shared_ptr<ITiledImage>& Image() const noexcept { return fImage; }

private:
    CacheDrawnImage(std::shared_ptr<ITiledImage> image, std::vector<void*> tiles) noexcept;
    void ReleaseTiles() noexcept;

    std::shared_ptr<ITiledImage> fImage;
    std::vector<void*> fTiles;  // one locked slot a tile, row-major
    std::shared_ptr<IImageModel> fModel;
};
