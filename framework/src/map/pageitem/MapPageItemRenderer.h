#pragma once
// The worker thread that draws the missing layers of one map. It waits for the process-wide render
// mutex (cancellable: a cancel while waiting leaves the mutex untouched), then draws the layers
// without an image in the order raster, vector, computed from its own copy of the map's settings
// (with projections of its own), through the installed layer routines (MapLayerRoutines.h). It
// holds the mutex only while the raster routine runs (or, with the raster layer already drawn, not
// past the wait): the vector and computed layers of one map are drawn while the next map's raster
// layer is, which is what lets the maps of an animation's frames keep the worker pool busy. Each
// layer's image is published to the churn as soon as it exists, so views show it while it fills; a
// changes-visible context keeps its reduced levels current meanwhile. A finished layer's base level
// moves to the tile backing file.
//
// A layer that is being drawn when the render is cancelled or fails is withdrawn: its entry loses
// its parts and that is published, so nothing half drawn is ever kept, saved or taken over by a
// later churn. Layers finished before stay.
//
// The vector and computed layers take the pixel size of the raster layer's image; when the
// raster routine drew nothing (a distortion map with nothing to show) they are left without an
// image too.
//
// Threads: the renderer thread alone writes the working entries, the context and the warnings;
// the published entries are guarded by a lock the churn takes to copy them. The warnings are
// read only after the thread ended.

#include "document/churn/Churn.h"
#include "map/layers/LayerCoordinates.h"
#include "map/pageitem/MapLayerRoutines.h"
#include "map/settings/MapDescriptor.h"

#include "runtime/threads/thread_base.h"

#include <memory>
#include <mutex>
#include <vector>

namespace TiledMipMappedImageUtils {
class MakeChangesVisibleContext;
}

class MapPageItemRenderer final : public thread_base {
public:
    // Not started. `entries` are the churn's, one per layer at its index (MapLayerNames.h);
    // `progress` (may be null) receives the fraction done.
    MapPageItemRenderer(MapPageItemChurnDescriptor::SharedConst descriptor, std::vector<ChurnEntry> entries,
                        ProgressFraction* progress);
    ~MapPageItemRenderer() override;

    // A copy of the entries as last published.
    std::vector<ChurnEntry> GetPublished();
    // The warnings the routines reported; meaningful once the thread has ended.
    MapLayerRoutines::Warnings GetWarnings() const { return fWarnings; }

    // Reached through the setter handed to the raster routine: wraps `image` as the layer's
    // mip-mapped image, publishes it and starts showing its changes.
    void SetRasterImage(unsigned layerIndex, std::shared_ptr<ITiledImage> image);

protected:
    void run() override;

private:
    void RenderRasterLayer(MapLayerRoutines::IRoutines& routines, unsigned index);
    void RenderVectorLayer(MapLayerRoutines::IRoutines& routines, unsigned index);
    void RenderComputedLayer(MapLayerRoutines::IRoutines& routines, unsigned index);
    // The working entry of the raster layer (always among the entries).
    const ChurnEntry& RasterEntry() const;
    // Rasterises a recorded layer into a new image of the raster layer's size.
    void RenderRecordedLayer(unsigned index, const std::shared_ptr<AnchoredDisplayList>& drawing);
    void Publish();
    void ShowChanges(const std::shared_ptr<ITiledMipMappedImage>& image);
    void FinishChanges();

    std::mutex fLock;
    std::vector<ChurnEntry> fPublished;
    std::vector<ChurnEntry> fWorking;
    // The churn's settings until the thread starts, then its own copy of them, whose projections
    // no other record shares (drawing switches their range tests).
    MapPageItemChurnDescriptor::SharedConst fDescriptor;
    std::unique_ptr<TiledMipMappedImageUtils::MakeChangesVisibleContext> fChangesContext;
    ProgressFraction* const fProgress;
    MapLayerRoutines::Warnings fWarnings;
};
