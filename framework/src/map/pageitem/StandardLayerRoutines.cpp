// The map's own layer routines, installed for every program that has the map layer: the renderer
// reaches the raster, vector and computed layers through them.

#include "map/pageitem/MapLayerRoutines.h"

#include "map/computed/ComputedLayer.h"
#include "map/raster/DistortionLayer.h"
#include "map/raster/RasterDatabaseLayer.h"
#include "map/vector/VectorLayer.h"

#include <memory>

namespace {

// Holds no state and passes each call to the free function for its layer. The raster and
// distortion routines deliver their result through the setter, while the vector and computed ones
// return a display list; only the vector routine takes warnings.
class StandardLayerRoutines final : public MapLayerRoutines::IRoutines {
public:
    void RenderRasterDatabases(unsigned layerIndex, const MapPageItemChurnDescriptor::Class& map,
                               Render::SetRasterImageFunctor& setter) override {
        Render::RenderRasterDatabases(layerIndex, map, setter);
    }
    void DrawDistortionLayer(unsigned layerIndex, const MapPageItemChurnDescriptor::Class& map,
                             Render::SetRasterImageFunctor& setter) override {
        Render::DrawDistortionLayer(layerIndex, map, setter);
    }
    std::shared_ptr<AnchoredDisplayList> DrawVectorLayer(MapLayerRoutines::Warnings& warnings,
                                                         const MapPageItemChurnDescriptor::Class& map) override {
        return VectorLayer::DrawVectorLayer(warnings, map);
    }
    std::shared_ptr<AnchoredDisplayList> DrawComputedLayer(const MapPageItemChurnDescriptor::Class& map) override {
        return Render::DrawComputedLayer(map);
    }
};

// The constant exists for its initializer, which installs the routines while static objects are
// being set up. Initializers in other source files run in no fixed order relative to it, so they
// must not count on the routines being there.
const bool kStandardLayerRoutinesInstalled = [] {
    MapLayerRoutines::Install(std::make_shared<StandardLayerRoutines>());
    return true;
}();

}  // namespace
