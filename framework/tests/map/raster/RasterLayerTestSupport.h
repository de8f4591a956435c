#pragma once
// What the raster-layer tests share: a functor that records the images it is handed, the pixels
// of a tiled image, database records, small TIFF worlds and the installed earth image.

#include "framework/tests/support/map/MapTestSupport.h"

#include "map/layers/LayerCoordinates.h"
#include "map/settings/MapDescriptor.h"

#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "imaging/adapters/ReaderHolder.h"
#include "imaging/tiling/TiledImage.h"
#include "runtime/files/FileAccess.h"
#include "runtime/files/Folders.h"
#include "tiles/transfer/TiledImageUtils.h"
#include "tiff/TiffFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace RasterLayerTest {

inline const char* const kEarth = MapTest::kEarthImage;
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

}  // namespace RasterLayerTest
