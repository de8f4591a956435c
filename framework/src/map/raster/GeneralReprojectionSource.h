#pragma once
// What the raster layer reads of a general reprojection database besides its pixels: the saved
// document's reference map (its attributes) and the page bounds of that map and of the placed
// image under it. The document layer, which owns the saved-document format, installs the loader;
// until one is installed no database can be drawn as a general reprojection database.

#include "map/settings/MapAttributes.h"

#include "numerics/geometry/Rect2.h"
#include "runtime/encoding/UTFString.h"

#include <functional>
#include <memory>

namespace GeneralReprojectionSource {

struct SavedDocument {
    std::shared_ptr<const MapSettings::Class> referenceMap;  // M, read through its attributes
    Rect2 mapBounds;    // M's bounds on the database's page, points
    Rect2 imageBounds;  // the placed image's bounds on that page, points
};

// Loads the saved document of the database at `path`; throws what the document's reading throws.
using Loader = std::function<SavedDocument(const UTF8String& path)>;

// Installs the loader (an empty one removes it); returns the one it replaces.
Loader SetLoader(Loader loader);

// The saved document of `path` through the installed loader. Formatting::Exception "General
// reprojection database cannot be loaded: ^1" (the path) without a loader or when the loader gives
// no reference map.
SavedDocument Load(const UTF8String& path);

}  // namespace GeneralReprojectionSource
