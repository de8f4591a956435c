#pragma once
// ITiledImage: a rectangle of pixels of one pixel format cut into tiles of exactly 4096 bytes
// each, with a "changed" mark per tile. Every implementation uses the tile geometry and tile
// format of the pixel stores (imaging/pixelmap/PixelLayout.h), so a tile of one implementation
// is copied into a tile of another as one 4096-byte block:
//   bits per pixel   8: 64 x 64   16: 64 x 32   24, 32: 32 x 32   40, 48, 56, 64: 32 x 16
// TilesAcross = ceil(Width / TileWidth), TilesDown = ceil(Height / TileHeight); tile index =
// tile row x TilesAcross + tile column. The last tile column and row may reach past the image;
// their pixels beyond the edge exist like all others.
//
// Rules every implementation keeps and every caller relies on:
// 1. The geometry (BitsPerPixel to TilesDown) never changes during the image's life.
// 2. Every GetTile is balanced by one ReleaseTile with the pointer it returned, and every
//    RetainTile by one more ReleaseTile; the pointer stays valid while a hold is outstanding.
// 3. A caller that writes into a tile marks it with MarkTileChanged while it holds the tile.
// 4. TakeChangedTiles reports each mark exactly once: a mark made before the take is in the
//    returned set, one that races with the take is in this set or the next, never lost.
// The geometry operations and GetTile may run on any thread; MarkTileChanged may run on many
// threads together with TakeChangedTiles on another. Images are held by shared pointer.

#include "imaging/pixelmap/ChangedTileSet.h"

#include <cstdint>
#include <memory>

class ITiledImage {
public:
    virtual ~ITiledImage() = default;
    // 8, 16, 24, 32, 40, 48 or 64 (56 for a generic view that claims it).
    virtual std::uint32_t BitsPerPixel() const = 0;
    virtual std::uint32_t BitsPerSample() const = 0;
    virtual std::uint32_t SamplesPerPixel() const = 0;
    virtual std::uint32_t Width() const = 0;
    virtual std::uint32_t Height() const = 0;
    virtual std::uint32_t TileWidth() const = 0;
    virtual std::uint32_t TileHeight() const = 0;
    virtual std::uint32_t TilesAcross() const = 0;
    virtual std::uint32_t TilesDown() const = 0;
    // One more hold on a tile the caller already holds.
    virtual void RetainTile(void* tile) = 0;
    // The tile's 4096 bytes, writable, held until ReleaseTile; null for an index at or past
    // TilesAcross x TilesDown.
    virtual void* GetTile(std::uint32_t index) = 0;
    virtual void ReleaseTile(void* tile) = 0;
    // Records that the tile's pixels were written; an index past the last tile is ignored.
    virtual void MarkTileChanged(std::uint32_t index) = 0;
    // The tiles marked since the previous take, in a set of TilesAcross x TilesDown bits that
    // belongs to the caller alone; the marks are cleared.
    virtual std::shared_ptr<ChangedTileSet> TakeChangedTiles() = 0;
    // GetTile for a caller that writes every byte of the tile before releasing it: an image may
    // skip bringing in the tile's present pixels. Until written its bytes are unspecified, but
    // never another tile's or image's.
    virtual void* GetTileForOverwrite(std::uint32_t index) { return GetTile(index); }
};
