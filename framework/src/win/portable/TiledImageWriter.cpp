/*
 * Collects a rendered page row by row in a tiled image kept over a backing file. SetFormat must
 * succeed first, since it creates the image; each WriteRow then fills the next row from the top.
 */
#include "win/portable/TiledImageWriter.h"

#include "tiles/backing/TileBackingFile.h"
#include "tiles/image/SwappedTiledImage.h"
#include "tiles/transfer/TiledImageUtils.h"

#include <utility>

namespace WinPrinting {

TiledImageWriter::TiledImageWriter(std::shared_ptr<TileBackingFile> backingFile) : fBackingFile(std::move(backingFile)) {}

// The image goes before the backing file that holds its tiles.
TiledImageWriter::~TiledImageWriter() { fImage.reset(); }

const char* TiledImageWriter::FormatName() { return "TiledImageWriter"; }

bool TiledImageWriter::SetFormat(LumRasterFormat::ColorSpace, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t bitsPerChannel, std::uint32_t channels, bool alpha) {
    if (fImage)
        return width == fImage->Width() && height == fImage->Height() && bitsPerChannel == fImage->BitsPerSample() &&
               channels == fImage->SamplesPerPixel() && alpha;
    // One or three channels are refused, as is any format without alpha.
    if ((bitsPerChannel != 8 && bitsPerChannel != 16) || (channels != 2 && channels != 4) || !alpha) return false;
    // Create takes bytes per sample: 16 bits become 2.
    fImage = SwappedTiledImages::Create(fBackingFile, bitsPerChannel / 8, channels, width, height);
    return fImage != nullptr;
}

bool TiledImageWriter::SetResolution(double, double, std::int32_t) { return true; }

bool TiledImageWriter::WriteRow(const void* row) {
    if (!fImage || fRowsWritten >= fImage->Height()) return false;
    // A row is copied as a tile one pixel high at the left edge.
    TiledImageUtils::CopyTile(fImage, 0, fRowsWritten, fImage->Width(), 1, row, 0);
    ++fRowsWritten;
    return true;
}

std::uint32_t TiledImageWriter::RowBytes() {
    // For example, 1000 pixels of four 16-bit channels take 1000 x 16 x 4 / 8 = 8000 bytes.
    return fImage ? fImage->Width() * fImage->BitsPerSample() * fImage->SamplesPerPixel() / 8 : 0;
}

}  // namespace WinPrinting
