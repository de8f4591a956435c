#pragma once
// The routines that draw a map's three layers, as the map renderer calls them: the raster layer
// from raster databases or as a distortion map (each hands the renderer its tiled image through
// the setter once, before filling it), and the vector and computed layers, each recorded whole
// into an anchored display list that the renderer rasterises. The layer folders provide them; the
// renderer reaches them only through this interface, installed once per process.
//
// The routines run on the renderer's thread, the raster ones while it holds the render mutex; the
// vector and computed ones may run beside another map's renderer. They test the thread's cancel
// flag (CheckCancelled) in their loops and throw cancel_exception when it is set; any other
// exception fails the render.

#include "map/layers/LayerCoordinates.h"
#include "map/settings/MapDescriptor.h"

#include "graphics/displaylist/AnchoredDisplayList.h"
#include "runtime/encoding/UTFString.h"

#include <memory>
#include <utility>
#include <vector>

namespace MapLayerRoutines {

// Warnings a routine reports without failing: (caption, text), shown once the render has ended.
using Warnings = std::vector<std::pair<UTF8String, UTF8String>>;

class IRoutines {
public:
    virtual ~IRoutines() = default;
    // Raster databases (kind 1): the layer at `layerIndex`.
    virtual void RenderRasterDatabases(unsigned layerIndex, const MapPageItemChurnDescriptor::Class& map,
                                       Render::SetRasterImageFunctor& setter) = 0;
    // The distortion map (kind 2); may return without calling the setter when nothing is drawn.
    virtual void DrawDistortionLayer(unsigned layerIndex, const MapPageItemChurnDescriptor::Class& map,
                                     Render::SetRasterImageFunctor& setter) = 0;
    // The vector databases; a database that cannot be read adds a warning.
    virtual std::shared_ptr<AnchoredDisplayList> DrawVectorLayer(Warnings& warnings,
                                                                 const MapPageItemChurnDescriptor::Class& map) = 0;
    // Boundaries, graticule, metric lines, Tissot indicatrices and labels.
    virtual std::shared_ptr<AnchoredDisplayList> DrawComputedLayer(const MapPageItemChurnDescriptor::Class& map) = 0;
};

// Makes `routines` the ones every later render uses (empty: none); returns the previous ones. A
// render that has started keeps the routines it found. Thread-safe.
std::shared_ptr<IRoutines> Install(std::shared_ptr<IRoutines> routines);
// The installed routines; without any, Formatting::Exception "The map layers are not available."
std::shared_ptr<IRoutines> Installed();

}  // namespace MapLayerRoutines
