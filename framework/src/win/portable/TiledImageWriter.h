#pragma once
// The writer into which printing renders a document's page: the raster export hands it rows as
// it would to a file writer, and it keeps them in a swapped tiled image over its backing file, so
// a page at printing resolution never has to fit in memory. Formats: 8 or 16 bits a channel, two
// or four channels, alpha always (grey and alpha, or red, green, blue and alpha); the colour space
// is not looked at. Core side only. One thread at a time (the export's).

#include "imaging/tiling/TiledImage.h"

#include "LumRasterFormat/IImageWriter.h"

#include <cstdint>
#include <memory>

class TileBackingFile;

namespace WinPrinting {

class TiledImageWriter final : public LumRasterFormat::IImageWriter {
public:
    explicit TiledImageWriter(std::shared_ptr<TileBackingFile> backingFile);
    ~TiledImageWriter() override;

    // "TiledImageWriter".
    const char* FormatName() override;
    // The first call makes the image; false for any other format or an image that cannot be held.
    // A later call answers whether the format is the image's own (alpha included) and changes
    // nothing.
    bool SetFormat(LumRasterFormat::ColorSpace space, std::uint32_t width, std::uint32_t height,
                   std::uint32_t bitsPerChannel, std::uint32_t channels, bool alpha) override;
    // Taken and ignored.
    bool SetResolution(double x, double y, std::int32_t unit) override;
    // Stores the next row (RowBytes bytes, the image's own packed samples); false before the
    // format or once every row is in.
    bool WriteRow(const void* row) override;
    // Width x bits per sample x channels / 8 of the image; 0 before the format.
    std::uint32_t RowBytes() override;

    // The image made by SetFormat (empty before), and how many rows it holds.
    const std::shared_ptr<ITiledImage>& Image() const noexcept { return fImage; }
    std::uint32_t RowsWritten() const noexcept { return fRowsWritten; }

private:
    std::shared_ptr<TileBackingFile> fBackingFile;
    std::shared_ptr<ITiledImage> fImage;
    std::uint32_t fRowsWritten = 0;
};

}  // namespace WinPrinting
