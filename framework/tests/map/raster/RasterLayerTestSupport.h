#pragma once
// What the raster-layer tests share: a functor that records the images it is handed, the pixels
// of a tiled image, database records, small TIFF worlds and the installed earth image.

#include "map/layers/LayerCoordinates.h"
#include "map/settings/MapDescriptor.h"

#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "imaging/adapters/ReaderHolder.h"
#include "imaging/tiling/TiledImage.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"
#include "tiles/transfer/TiledImageUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace RasterLayerTest {

inline const char* const kEarth = "/usr/share/xplanet/images/earth.jpg";
inline bool HaveEarth() { return File::Exist(UTF8String(kEarth)); }
inline bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Records every hand-over; `onSet` runs inside it.
struct RecordingSetter final : Render::SetRasterImageFunctor {
    std::vector<std::pair<unsigned, std::shared_ptr<ITiledImage>>> calls;
    std::function<void(const std::shared_ptr<ITiledImage>&)> onSet;
    void SetImage(unsigned layerIndex, std::shared_ptr<ITiledImage> image) override {
        calls.emplace_back(layerIndex, image);
        if (onSet) onSet(image);
    }
    const std::shared_ptr<ITiledImage>& Image() const { return calls.at(0).second; }
};

// The pixels of a tiled image of 8-bit samples, row by row in its own format.
inline std::vector<std::uint8_t> Pixels(const std::shared_ptr<ITiledImage>& image) {
    const std::uint32_t bytes = image->BitsPerPixel() / 8;
    std::vector<std::uint8_t> out(std::size_t{image->Width()} * image->Height() * bytes);
    TiledImageUtils::GetRect(image, 0, 0, image->Width(), image->Height(), out.data(),
                             static_cast<std::int32_t>(image->Width() * bytes));
    return out;
}

// An active record of `kind` for the file at `path`, with an assigned datum when given.
inline DatabaseAttr::Class Record(const std::string& path, std::int32_t kind = DatabaseAttr::kRasterImage, bool active = true,
                                  std::shared_ptr<const Datum> datum = nullptr) {
    DatabaseAttr::Class record;
    record.fLink.SetPath(UTF8String(path));
    record.fKind = kind;
    record.fActive = active;
    if (datum) record.fDatum = std::make_shared<Datum>(*datum);
    return record;
}

// Writes a width x height RGBA TIFF at 8 bits whose pixel (x, y) is pixel(x, y) (red in the low
// byte).
inline void WriteRGBATiff(const std::string& path, std::uint32_t width, std::uint32_t height,
                          const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& pixel) {
    LumRasterFormatIOAdapter io(File::Open(UTF8String(path), File::kCreate));
    LumRasterFormat::ReaderHolder<LumRasterFormat::ITIFFWriter> writer(LumRasterFormat::TIFFWriterFactory(&io));
    ASSERT_TRUE(writer && writer->SetFormat(LumRasterFormat::kRGBSpace, width, height, 8, 4, true));
    std::vector<std::uint8_t> row(std::size_t{width} * 4);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t p = pixel(x, y);
            for (int k = 0; k < 4; ++k) row[4 * x + k] = static_cast<std::uint8_t>(p >> (8 * k));
        }
        ASSERT_TRUE(writer->WriteRow(row.data()));
    }
}

}  // namespace RasterLayerTest
