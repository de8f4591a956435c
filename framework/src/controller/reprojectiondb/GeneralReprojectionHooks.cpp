// The layers below the controller read general reprojection databases through three hooks, which
// this reader, owning the format, fills for every program with the controller: the raster
// database reader opens one for its pixels, recognition and the information text of attached
// databases probe one, and the raster layer draws one from its saved document.

#include "controller/reprojectiondb/GeneralReprojectionDatabase.h"

#include "map/raster/GeneralReprojectionSource.h"
#include "map/settings/MapAttributes.h"
#include "rasterreprojection/rasterdb/RasterDatabaseReader.h"

#include "databases/RasterDatabaseProbe.h"

#include "document/pageitems/LumPageItem.h"
#include "document/pageitems/PlacedImage.h"

#include <memory>

namespace {

GeneralReprojectionSource::SavedDocument LoadSavedDocument(const UTF8String& path) {
    GeneralReprojectionDatabase database(path);
    GeneralReprojectionSource::SavedDocument document;
    if (!database.IsOpen()) return document;  // no database: Load reports it
    database.LoadState();
    const std::shared_ptr<ModelObject> map = database.GetReferenceMap();
    const std::shared_ptr<PlacedImage> image = database.GetPlacedImage();
    const auto settings = std::dynamic_pointer_cast<const MapSettings::Class>(map);
    const auto mapItem = std::dynamic_pointer_cast<LumPageItem>(map);
    if (!settings || !mapItem || !image) return document;
    document.referenceMap = settings;
    document.mapBounds = mapItem->Bounds();
    document.imageBounds = image->Bounds();
    return document;
}

// The raster database reader's view of an open database: its picture.
class OpenDatabase final : public IGeneralReprojectionDatabase {
public:
    explicit OpenDatabase(std::unique_ptr<GeneralReprojectionDatabase> database) : fDatabase(std::move(database)) {}
    PixelArchive& Pixels() override { return *fDatabase->GetPixelArchive(); }

private:
    std::unique_ptr<GeneralReprojectionDatabase> fDatabase;
};

std::unique_ptr<IGeneralReprojectionDatabase> OpenForPixels(const UTF8String& path) {
    auto database = std::make_unique<GeneralReprojectionDatabase>(path);
    if (!database->IsOpen()) return nullptr;
    return std::make_unique<OpenDatabase>(std::move(database));
}

bool Probe(const UTF8String& path, RasterDatabaseInfo& info) {
    const GeneralReprojectionDatabase database(path);
    const PixelArchive* pixels = database.GetPixelArchive();
    if (!database.IsOpen() || !pixels) return false;
    info.width = pixels->ImageWidth();
    info.height = pixels->ImageHeight();
    info.bitsPerSample = pixels->BitsPerSample();
    info.colorSpace = pixels->SamplesPerPixel() == 4 ? LumRasterFormat::kRGBSpace : LumRasterFormat::kGrayscaleSpace;
    info.format = UTF8String(RasterDatabaseReader::kGeneralReprojectionFormat);
    return true;
}

const bool kGeneralReprojectionHooksInstalled = [] {
    GeneralReprojectionDatabases::SetOpener(&OpenForPixels);
    SetGeneralReprojectionProbe(&Probe);
    GeneralReprojectionSource::SetLoader(&LoadSavedDocument);
    return true;
}();

}  // namespace
