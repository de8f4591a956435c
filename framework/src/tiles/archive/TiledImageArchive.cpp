/*
 * Moves pixels between a tiled image and a pixel archive. Saving walks the archive's tile grid,
 * fetches each tile's rectangle from the image with GetRect and hands it to the writer. Loading
 * works out which archive tiles a source rectangle touches, reads each of them whole and copies
 * only the overlapping part into the image with CopyTile. The archive's tile shape follows from
 * the pixel size alone, so a rectangle may cross tiles on either side. Within a call one buffer
 * serves all tiles.
 */
#include "tiles/archive/TiledImageArchive.h"

#include "tiles/transfer/TiledImageUtils.h"

#include "runtime/errors/Assertion.h"
#include "runtime/persist/Progress.h"

#include <cmath>
#include <optional>
#include <source_location>
#include <vector>

namespace TiledImageUtils {

namespace {

// A precondition reported with its own expression text; true when it holds.
bool Require(bool condition, const char* expression, std::source_location where = std::source_location::current()) {
    if (!condition) AssertionFailed(where.file_name(), static_cast<int>(where.line()), expression);
    // Handing the result back lets a caller report several broken conditions before it decides
    // whether to go on.
    return condition;
}

}  // namespace

// Fits a tile into 262144 bytes with a power of two as its width, the square root of the pixel
// count rounded up. 4 bytes a pixel give 65536 pixels and 256 x 256; 8 bytes give 32768, whose
// root of about 181 rounds up to 256, and so 256 x 128. pixelBytes must be from 1 to 262144,
// otherwise the division fails or the height becomes 0.
ArchiveTileShape ArchiveTileShapeFor(std::uint32_t pixelBytes) {
    const std::uint32_t pixels = 262144 / pixelBytes;
    const double exponent = std::log(std::sqrt(static_cast<double>(pixels))) / std::log(2.0);
    const auto width = static_cast<std::uint32_t>(1u << static_cast<unsigned>(exponent > 0 ? std::ceil(exponent) : 0));
    return {width, pixels / width};
}

void SaveToDatabase(const std::shared_ptr<ITiledImage>& image, std::shared_ptr<File::IFileAccess> file) {
    // Must come before the writer is made, since its constructor empties the file; an image
    // without a format index leaves the file as it was.
    if (FormatIndex(*image) < 0) return;
    const std::uint32_t pixelBytes = image->BitsPerSample() * image->SamplesPerPixel() / 8;
    const ArchiveTileShape shape = ArchiveTileShapeFor(pixelBytes);
    PixelArchiveWriter writer(std::move(file), image->BitsPerSample(), image->SamplesPerPixel(), image->Width(),
                              image->Height(), shape.width, shape.height);
    const std::uint32_t across = writer.TilesWide(), down = writer.TilesHigh();
    Progress::Level progress(0, double(across) * down, UTF8String());
    std::vector<std::uint8_t> buffer;
    for (std::uint32_t i = 0; i < down; ++i) {
        for (std::uint32_t j = 0; j < across; ++j) {
            // Counts the tiles done so far: row 2, column 1 in a grid 4 across is step 9, shown as
            // 9 to 10. Doubles keep the product from wrapping.
            const double step = double(i) * across + j;
            Progress::SetCurrent(step, step + 1);
            const PixelArchive::Dimensions d = writer.TileDimensions(j, i);
            const std::uint32_t size = (d.fY1 - d.fY0) * d.fRowBytes;
            // The buffer only grows, so after a smaller edge tile it may be longer than needed;
            // size, not buffer.size(), goes to the writer.
            if (buffer.size() < size) buffer.resize(size);
            // Passing fRowBytes as the stride packs the rows without gaps, the form WriteRows
            // takes.
            GetRect(image, d.fX0, d.fY0, d.fX1 - d.fX0, d.fY1 - d.fY0, buffer.data(), static_cast<std::int32_t>(d.fRowBytes));
            writer.WriteRows(buffer.data(), size, j, i);
        }
    }
    writer.Close();
}

void LoadRegion(PixelArchive& reader, std::uint32_t sx, std::uint32_t sy, const std::shared_ptr<ITiledImage>& image,
                std::uint32_t dx, std::uint32_t dy, std::uint32_t width, std::uint32_t height, bool showProgress) {
    // An empty region has no last tile: the - 1 in the column and row sums below would give a tile
    // before the first, or wrap at 0.
    if (width == 0 || height == 0) return;
    // 64-bit copies keep the sums in the checks from wrapping: 10 + 4294967295 would be 9 in 32
    // bits and would pass.
    const std::uint64_t sx64 = sx, sy64 = sy, dx64 = dx, dy64 = dy;
    // The archive's side: going on past these would read outside the archive or copy pixels of
    // another size, so a broken one ends the load once all are reported.
    bool source = Require(sx < reader.ImageWidth(), "sx < reader->ImageWidth()");
    // The &= evaluates its right side even when source is already false, so every broken condition
    // is reported.
    source &= Require(sy < reader.ImageHeight(), "sy < reader->ImageHeight()");
    source &= Require(sx64 + width <= reader.ImageWidth(), "sx + width <= reader->ImageWidth()");
    source &= Require(sy64 + height <= reader.ImageHeight(), "sy + height <= reader->ImageHeight()");
    // The image's side: a rectangle outside it meets the transfer's own error.
    Require(dx < image->Width(), "dx < image->GetPixelsWide()");
    Require(dy < image->Height(), "dy < image->GetPixelsHigh()");
    Require(dx64 + width <= image->Width(), "dx + width <= image->GetPixelsWide()");
    Require(dy64 + height <= image->Height(), "dy + height <= image->GetPixelsHigh()");
    source &= Require(reader.BitsPerSample() == image->BitsPerSample(), "reader->BitsPerSample() == image->GetBitsPerSample()");
    source &= Require(reader.SamplesPerPixel() == image->SamplesPerPixel(),
                      "reader->SamplesPerPixel() == image->GetSamplesPerPixel()");
    if (!source) return;

    const std::uint32_t tw = reader.TileWidth(), th = reader.TileHeight();
    // Both ends are inclusive. With sx 200, width 100 and tiles of 128, the columns run from 200 /
    // 128 = 1 to 299 / 128 = 2.
    const std::uint32_t firstColumn = sx / tw, lastColumn = static_cast<std::uint32_t>((sx64 + width - 1) / tw);
    const std::uint32_t firstRow = sy / th, lastRow = static_cast<std::uint32_t>((sy64 + height - 1) / th);
    const std::uint32_t n = lastColumn - firstColumn + 1;
    const std::uint32_t pixelBytes = image->BitsPerPixel() / 8;
    std::optional<Progress::Level> progress;
    if (showProgress) progress.emplace(0, double(n) * (lastRow - firstRow + 1), UTF8String());
    std::vector<std::uint8_t> buffer;
    for (std::uint32_t r = firstRow; r <= lastRow; ++r) {
        for (std::uint32_t c = firstColumn; c <= lastColumn; ++c) {
            if (showProgress) {
                const double k = double(r - firstRow) * n + (c - firstColumn);
                Progress::SetCurrent(k, k + 1);
            }
            const PixelArchive::Dimensions d = reader.TileDimensions(c, r);
            const std::uint32_t size = (d.fY1 - d.fY0) * d.fRowBytes;
            // Stands before the resize, so an entry that cannot yield the tile is refused before
            // memory is taken for it.
            reader.CheckTile(c, r);
            if (buffer.size() < size) buffer.resize(size);
            reader.ReadRows(buffer.data(), size, c, r);
            // The overlap of tile and region in archive coordinates. In the example above, column
            // 1 gives 200 to 256 and column 2 gives 256 to 300.
            const std::uint32_t x0 = std::max(d.fX0, sx), y0 = std::max(d.fY0, sy);
            const auto x1 = static_cast<std::uint32_t>(std::min<std::uint64_t>(d.fX1, sx64 + width));
            const auto y1 = static_cast<std::uint32_t>(std::min<std::uint64_t>(d.fY1, sy64 + height));
            // Holds because the loops visit only tiles the region touches.
            LUM_ASSERT(x1 > x0 && y1 > y0);
            // The target moves by the overlap's distance from sx and sy, so column 1 lands at dx
            // and column 2 at dx + 56. The source skips the rows and pixels before the overlap, 72
            // pixels for column 1, while the stride stays that of the whole tile.
            CopyTile(image, x0 - sx + dx, y0 - sy + dy, x1 - x0, y1 - y0,
                     buffer.data() + std::size_t{y0 - d.fY0} * d.fRowBytes + std::size_t{x0 - d.fX0} * pixelBytes,
                     static_cast<std::int32_t>(d.fRowBytes));
        }
    }
}

}  // namespace TiledImageUtils
