#pragma once
// Tiled images in pixel archives: a whole image saved as an archive whose tiles hold 256 KiB of
// pixels each, and any rectangle of an archive loaded into a tiled image, reading only the
// archive tiles it touches. Archive tiles hold their rows exactly as the image holds its pixels
// (premultiplied samples, 16-bit samples little-endian).

#include "tiles/archive/PixelArchive.h"

#include "imaging/tiling/TiledImage.h"
#include "runtime/files/FileAccess.h"

#include <cstdint>
#include <memory>

namespace TiledImageUtils {

// The archive tile shape for pixels of `pixelBytes` bytes: P = 262144 / pixelBytes pixels, the
// width 2^ceil(log2(sqrt(P))), the height P / width (1: 512 x 512, 2: 512 x 256, 4: 256 x 256,
// 8: 256 x 128). pixelBytes must not be 0.
struct ArchiveTileShape {
    std::uint32_t width, height;
};
ArchiveTileShape ArchiveTileShapeFor(std::uint32_t pixelBytes);

// Writes the whole image into `file` as a pixel archive (emptying the file first) with the
// default method, one progress step per tile, and closes the archive. An image outside the four
// tile formats is the failed check "Unsupported format" and writes nothing. File errors pass
// through, leaving an archive without tile index, which readers reject.
void SaveToDatabase(const std::shared_ptr<ITiledImage>& image, std::shared_ptr<File::IFileAccess> file);

// Copies the archive's rectangle (sx, sy, width x height) into `image` at (dx, dy), reading each
// archive tile it touches once, with one progress step per tile when `showProgress`. Nothing is
// done for a width or height of 0. The rectangle must lie in both and the pixel formats agree:
// each broken condition is a failed check with its expression text; then a rectangle outside
// the archive or a format that differs copies nothing, and one outside the image throws the
// transfer error. Archive errors ("Pixel archive has been corrupted." and the others) pass
// through, checked for each tile before its buffer is allocated; tiles copied before stay.
void LoadRegion(PixelArchive& reader, std::uint32_t sx, std::uint32_t sy, const std::shared_ptr<ITiledImage>& image,
                std::uint32_t dx, std::uint32_t dy, std::uint32_t width, std::uint32_t height, bool showProgress);

}  // namespace TiledImageUtils
