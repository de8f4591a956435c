#pragma once
// ITiledMipMappedImage: a tiled image of one of the four formats (1- or 2-byte samples, 2 or 4 to
// a pixel) with a pyramid of reduced levels, each floor(half) as wide and high as the one above;
// the pyramid stops before a level of fewer than 2 tile columns or rows above it, or of less
// than 64 KiB. Writers change only level 0; UpdateReducedLevels carries the tiles changed since
// the last update down the pyramid (each destination pixel the 2 x 2 mean rounded down) and adds
// every changed tile of every level to that level's needs-painting set, which views take with
// TakeNeedsPaintingTiles and turn into rectangles with GetNeedsPaintingRects.
//
// Threads: a producer writes level 0, an update thread (MakeChangesVisible.h) updates, the UI
// thread takes the marks and reads levels, all at once. The list of levels and the needs-painting
// sets each have their own short lock, never held together nor while pixels are touched; tiles
// are shared without double buffering, and every writer marks a tile after writing it, so the
// next update and repaint show its final content. Two concurrent updates divide the changed
// tiles between them.

#include "tiles/image/SwappedTiledImage.h"

#include "imaging/tiling/TiledImage.h"
#include "runtime/persist/PersistStream.h"

#include <cstdint>
#include <memory>
#include <vector>

class ITiledMipMappedImage {
public:
    // One rectangle of one level to repaint, in that level's pixels.
    struct NeedsPaintingRect {
        std::uint32_t x, y, width, height;
        bool operator==(const NeedsPaintingRect&) const = default;
    };
    using TileSets = std::vector<std::shared_ptr<ChangedTileSet>>;
    using RectList = std::vector<NeedsPaintingRect>;

    virtual ~ITiledMipMappedImage() = default;
    // Writes pixels of the image's own format into level 0 (TiledImageUtils::CopyTile), marking
    // every touched tile changed; reduced levels follow at the next update.
    virtual void SetRect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, const void* pixels,
                         std::int32_t rowBytes) = 0;
    virtual std::uint32_t GetSamplesPerPixel() const = 0;
    virtual std::uint32_t GetBytesPerSample() const = 0;
    virtual std::uint32_t GetBytesPerPixel() const = 0;
    virtual std::uint32_t GetTileWidth() const = 0;
    virtual std::uint32_t GetTileHeight() const = 0;
    // At least 1; never changes.
    virtual std::uint32_t GetLevelCount() = 0;
    virtual std::shared_ptr<ITiledImage> GetBaseImage() = 0;
    // Level 0 is the base; `level` must be below GetLevelCount (not checked).
    virtual std::shared_ptr<ITiledImage> GetLevel(std::uint32_t level) = 0;
    virtual std::uint32_t GetLevelPixelsWide(std::uint32_t level) = 0;
    virtual std::uint32_t GetLevelPixelsHigh(std::uint32_t level) = 0;
    // Reads a rectangle of a level (TiledImageUtils: GetRect in the image's own format;
    // TransferRectSetA, B, C into BGRA8, RGBA8 and RGBA16 buffers); their errors as there.
    virtual void GetRect(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                         void* buffer, std::int32_t rowBytes) = 0;
    virtual void GetRectBGRA8(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                              std::uint32_t height, void* buffer, std::int32_t rowBytes) = 0;
    virtual void GetRectRGBA8(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                              std::uint32_t height, void* buffer, std::int32_t rowBytes) = 0;
    virtual void GetRectRGBA16(std::uint32_t level, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                               std::uint32_t height, void* buffer, std::int32_t rowBytes) = 0;
    // One set per level (bit = column + row x tiles across) of the tiles changed since the
    // previous call; the image's sets are left clear. The sets are exchanged in constant time.
    virtual TileSets TakeNeedsPaintingTiles() = 0;
    // The marked tiles of `level` in `sets` whose full tile rectangles meet the clip rectangle
    // (closed intervals: touching counts), merged along tile rows into one rectangle per run of
    // adjacent tiles, row by row. Never empty as a pointer.
    virtual std::shared_ptr<RectList> GetNeedsPaintingRects(std::uint32_t level, TileSets sets, std::uint32_t x,
                                                            std::uint32_t y, std::uint32_t width, std::uint32_t height) = 0;
    // Carries the changed tiles down and marks them as needing paint. Tests the calling thread's
    // cancel flag per level and per tile (cancel_exception; tiles taken from the level being
    // reduced stay stale in the next level until they change again).
    virtual void UpdateReducedLevels() = 0;
    // Makes level 0 a swapped image in the image's backing file when it is not one of the
    // image's format already, copying and marking every tile. Cancellation leaves the old base.
    virtual void SwapOutBaseImage() = 0;
    // Defers the reduced levels until something reads one: from here on an update only takes
    // level 0's changed tiles, marks them in level 0's needs-painting set and keeps them; the
    // reduced levels take no tile of the cache. The first GetLevelCount, or GetLevel,
    // GetLevelPixelsWide or High, GetRect* or GetNeedsPaintingRects of a level above 0, carries
    // every kept tile down on the caller's thread (marking what it changes, as an update does),
    // and updates carry changes down again. Level 0's accessors never end the deferral. For a
    // picture that may never be shown (a map drawn to be exported): its reduced levels were a
    // third of its tiles again, built for no reader.
    virtual void DeferReducedLevels() = 0;
};

namespace TiledMipMappedImages {

// A new image of zeros with all its levels over a new backing file, no tile marked. Bytes per
// sample 1 or 2 with other than 2 or 4 samples per pixel: the failed check "Unsupported format"
// and an empty pointer; other bytes per sample, or a size no swapped image can hold: an empty
// pointer without a report.
std::shared_ptr<ITiledMipMappedImage> Create(std::uint32_t bytesPerSample, std::uint32_t samplesPerPixel,
                                             std::uint32_t width, std::uint32_t height);
// Adopts `base` (shared, not copied) as level 0 of an image of its format and builds the reduced
// levels; the backing file is made only when a reduced level needs it. Formats as Create.
std::shared_ptr<ITiledMipMappedImage> CreateLike(std::shared_ptr<ITiledImage> base);

}  // namespace TiledMipMappedImages

namespace TiledMipMappedImageUtils {

constexpr PersistObjectVersion kImageVersion = 0x3000001;

// The version word, then level 0 as a stored tiled image (StoredTiledImage.h).
void WriteImage(const std::shared_ptr<ITiledMipMappedImage>& image, PersistOStream& stream);
// Reads what WriteImage wrote into swapped images over a new temporary backing file, builds the
// levels and updates them once, so that every tile of every level is marked. Another version
// word: the unexpected-version error; the stored image's errors pass through.
std::shared_ptr<ITiledMipMappedImage> ReadImage(PersistIStream& stream);

}  // namespace TiledMipMappedImageUtils
