/*
 * Copies a map's settings record for rebuilding or drawing, and sums up the pixel format of its
 * active raster databases by opening those whose links resolve.
 */
#include "map/settings/MapDescriptor.h"

#include "rasterreprojection/rasterdb/RasterDatabaseReader.h"

#include <algorithm>

namespace MapPageItemChurnDescriptor {

std::shared_ptr<Class> Class::CopyAndRebuild(const Class& source) {
    auto copy = std::make_shared<Class>(source);
    // A pending size request overrides the stored extent: Rebuild then lays the map out anew.
    copy->RebuildKeepingExtent();
    return copy;
}

std::shared_ptr<Class> Class::CopyOwningProjections(const Class& source) {
    auto copy = std::make_shared<Class>(source);
    copy->OwnProjections();
    return copy;
}

bool Class::RasterDatabaseDepth(std::uint32_t& colorSpace, std::uint32_t& bitsPerChannel) const {
    std::uint32_t deepest = 0;
    bool rgb = false;
    for (const DatabaseAttr::Class& database : fDatabases) {
        const bool raster = database.fKind == DatabaseAttr::kRasterDatabase || database.fKind == DatabaseAttr::kRasterImage;
        if (!raster || !database.fActive) continue;
        UTF8String path;
        if (!database.fLink.Resolve(&path)) continue;
        try {
            const RasterDatabaseReader reader(path);
            if (!reader.IsReadable()) continue;
            deepest = std::max(deepest, reader.GetBitsPerSample());
            // Depth and colour are gathered separately, so a 16-bit grey database beside an 8-bit
            // four-sample one gives colour space 1 with 16 bits.
            if (reader.GetSamplesPerPixel() == 4) rgb = true;
        } catch (const std::exception&) {
            // A database that cannot be opened does not decide the layer's pixels.
        }
    }
    // The depth doubles as the found flag: it is still 0 when every database was skipped.
    if (deepest == 0) return false;
    colorSpace = rgb ? 1 : 0;
    bitsPerChannel = deepest;
    return true;
}

}  // namespace MapPageItemChurnDescriptor
