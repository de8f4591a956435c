#pragma once
// Transfers between tiled images and callers' pixel buffers. A buffer is the address of the pixel
// that matches the rectangle's top-left pixel and `cbotnr`, the signed byte distance from one
// buffer row to the next (negative for bottom-up buffers; 0 makes every rectangle row use the
// same buffer row). The engine walks the tiles the rectangle covers, one locked tile at a time,
// and hands each run of pixels inside one tile row to a kernel.
//
// Entry points (image formats: 1 or 2 bytes per sample, 2 or 4 samples per pixel; any other is
// the failed check "Unsupported format" and nothing is transferred):
//   CopyTile         buffer -> image, the image's own format, replacing
//   GetRect          image -> buffer, the image's own format
//   TransferRectSetA image -> BGRA8 buffer     TransferRectSetB image -> RGBA8 buffer
//   TransferRectSetC image -> RGBA16 buffer (8 bytes a pixel)
//   CopyTileOver     BGRA8 buffer -> image, replacing    CompositeTile  BGRA8 -> image, over
// Writers mark every tile they touch changed, while they hold it; readers mark nothing. In a
// swapped image, a tile that a replacing write (CopyTile, CopyTileOver) covers whole with clear
// pixels (every byte 0) becomes a blank tile of the backing file without a slot of the tile cache
// when the cache does not hold it, and is marked only when it read otherwise before; readers take
// such uniform tiles from their word, without a slot either (SwappedTiledImage.h: UniformTiles).
// Errors: a rectangle not inside the image throws Formatting::Exception "Error: TransferRectImpl
// (x=.., y=.., width=.., height=.., cbotnr=.., cbpp=.., d=true|false) image pixelsWide=..
// pixelsHigh=.." before any tile is touched; the calling thread's cancel flag is tested before
// each tile row and each tile (cancel_exception, every lock released; rows already written stay
// written and marked); errors of locking a tile pass through with the locks released.

#include "imaging/tiling/TiledImage.h"

#include <cstdint>
#include <memory>

namespace TiledImageUtils {

// Moves `pixels` pixels between a buffer run and a tile run.
using RunKernel = void (*)(unsigned char* buffer, unsigned char* tile, std::uint32_t pixels);

// The engine: `cbpp` bytes per buffer pixel; `toImage` true writes the image (and marks tiles).
// `replaces` (with toImage) says that the kernel writes every byte of the tile pixels it is given
// without reading them: a tile that the rectangle covers whole is then taken for overwriting, and
// its old pixels are not brought in. Images of 8, 16, 32 or 64 bits per pixel; others are
// "Unsupported format".
void TransferRectImpl(ITiledImage& image, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
                      void* buffer, std::int32_t cbotnr, std::uint32_t cbpp, RunKernel kernel, bool toImage,
                      bool replaces = false);

void CopyTile(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
              std::uint32_t height, const void* buffer, std::int32_t cbotnr);
void GetRect(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
             std::uint32_t height, void* buffer, std::int32_t cbotnr);
void TransferRectSetA(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                      std::uint32_t height, void* buffer, std::int32_t cbotnr);
void TransferRectSetB(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                      std::uint32_t height, void* buffer, std::int32_t cbotnr);
void TransferRectSetC(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                      std::uint32_t height, void* buffer, std::int32_t cbotnr);
void CopyTileOver(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                  std::uint32_t height, const void* buffer, std::int32_t cbotnr);
void CompositeTile(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y, std::uint32_t width,
                   std::uint32_t height, const void* buffer, std::int32_t cbotnr);

// The kernel-set index of an image's format: (4 samples ? 1 : 0) + (16-bit samples ? 2 : 0);
// -1 (after the failed check "Unsupported format") for any other format.
int FormatIndex(const ITiledImage& image);

}  // namespace TiledImageUtils
