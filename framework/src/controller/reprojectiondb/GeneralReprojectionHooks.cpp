// The raster layer draws a general reprojection database from its saved document: this reader,
// which owns the format, is the loader it asks, installed for every program with the controller.

#include "controller/reprojectiondb/GeneralReprojectionDatabase.h"

#include "map/raster/GeneralReprojectionSource.h"
#include "map/settings/MapAttributes.h"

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

const bool kGeneralReprojectionLoaderInstalled = [] {
    GeneralReprojectionSource::SetLoader(&LoadSavedDocument);
    return true;
}();

}  // namespace
