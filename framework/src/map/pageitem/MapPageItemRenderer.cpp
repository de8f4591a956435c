#include "map/pageitem/MapPageItemRenderer.h"

#include "map/pageitem/MapLayerNames.h"

#include "document/threadrendered/RecordedArt.h"
#include "document/threadrendered/RenderMutex.h"

#include "tiles/mipmap/MakeChangesVisible.h"
#include "tiles/mipmap/TiledMipMappedImage.h"

#include "runtime/formatting/Formatting.h"

#include <malloc.h>

namespace {

// What the raster routines call to hand over their image.
class SetRasterImageSetter final : public Render::SetRasterImageFunctor {
public:
    explicit SetRasterImageSetter(MapPageItemRenderer& renderer) : fRenderer(renderer) {}
    void SetImage(unsigned layerIndex, std::shared_ptr<ITiledImage> image) override {
        fRenderer.SetRasterImage(layerIndex, std::move(image));
    }

private:
    MapPageItemRenderer& fRenderer;
};

// Binds the thread's progress fraction for the scope.
class ScopedProgress {
public:
    explicit ScopedProgress(ProgressFraction* progress) noexcept : fPrevious(CurrentProgress()) {
        SetCurrentProgress(progress);
    }
    ~ScopedProgress() { SetCurrentProgress(fPrevious); }
    ScopedProgress(const ScopedProgress&) = delete;
    ScopedProgress& operator=(const ScopedProgress&) = delete;

private:
    ProgressFraction* fPrevious;
};

}  // namespace

MapPageItemRenderer::MapPageItemRenderer(MapPageItemChurnDescriptor::SharedConst descriptor,
                                         std::vector<ChurnEntry> entries, ProgressFraction* progress)
    : fPublished(entries), fWorking(std::move(entries)), fDescriptor(std::move(descriptor)), fProgress(progress) {}

// The churn joins the thread before it lets go of the renderer.
MapPageItemRenderer::~MapPageItemRenderer() = default;

std::vector<ChurnEntry> MapPageItemRenderer::GetPublished() {
    const std::lock_guard<std::mutex> hold(fLock);
    return fPublished;
}

void MapPageItemRenderer::Publish() {
    const std::lock_guard<std::mutex> hold(fLock);
    fPublished = fWorking;
}

void MapPageItemRenderer::ShowChanges(const std::shared_ptr<ITiledMipMappedImage>& image) {
    // A layer's reduced levels are made when a view first reads one. A map drawn only to be
    // exported never has them: at 1200 dpi they were some 58 MB of the tile cache, filled by the
    // update thread and never read.
    image->DeferReducedLevels();
    fChangesContext = std::make_unique<TiledMipMappedImageUtils::MakeChangesVisibleContext>(image);
}

void MapPageItemRenderer::FinishChanges() {
    if (!fChangesContext) return;
    fChangesContext->Finish();
    fChangesContext.reset();
}

void MapPageItemRenderer::SetRasterImage(unsigned layerIndex, std::shared_ptr<ITiledImage> image) {
    if (layerIndex >= fWorking.size() || !image) throw Formatting::Exception("The raster layer's image is missing.");
    std::shared_ptr<ITiledMipMappedImage> layer = TiledMipMappedImages::CreateLike(std::move(image));
    if (!layer) throw Formatting::Exception("The raster layer's image has a format no layer can hold.");
    fWorking[layerIndex].SetFirstPart(std::make_shared<PageItemLayerRasterPart>(layer));
    Publish();
    ShowChanges(layer);
}

void MapPageItemRenderer::RenderRasterLayer(MapLayerRoutines::IRoutines& routines, unsigned index) {
    SetRasterImageSetter setter(*this);
    switch (fDescriptor->fKind) {
        case MapPageItemChurnDescriptor::kRasterDatabases: routines.RenderRasterDatabases(index, *fDescriptor, setter); break;
        case MapPageItemChurnDescriptor::kDistortionMap: routines.DrawDistortionLayer(index, *fDescriptor, setter); break;
        default: throw Formatting::Exception("Unimplemented descriptor.Kind");
    }
}

const ChurnEntry& MapPageItemRenderer::RasterEntry() const { return fWorking[MapLayerNames::kRasterIndex]; }

void MapPageItemRenderer::RenderVectorLayer(MapLayerRoutines::IRoutines& routines, unsigned index) {
    // Without a raster image there is no size to draw at.
    if (RasterEntry().HasImage()) RenderRecordedLayer(index, routines.DrawVectorLayer(fWarnings, *fDescriptor));
}

void MapPageItemRenderer::RenderComputedLayer(MapLayerRoutines::IRoutines& routines, unsigned index) {
    if (RasterEntry().HasImage()) RenderRecordedLayer(index, routines.DrawComputedLayer(*fDescriptor));
}

void MapPageItemRenderer::RenderRecordedLayer(unsigned index, const std::shared_ptr<AnchoredDisplayList>& drawing) {
    if (!drawing) throw Formatting::Exception("A map layer routine returned no drawing.");
    ITiledMipMappedImage& raster = *RasterEntry().raster->GetImage();
    const std::shared_ptr<ITiledMipMappedImage> image = RecordedArt::CreateImage(
        static_cast<std::int32_t>(raster.GetLevelPixelsWide(0)), static_cast<std::int32_t>(raster.GetLevelPixelsHigh(0)));
    fWorking[index].SetFirstPart(std::make_shared<PageItemLayerRasterPart>(image));
    fWorking[index].vector = std::make_shared<PageItemLayerVectorPart>(drawing);
    Publish();
    ShowChanges(image);
    RecordedArt::Rasterize(drawing, image);
}

void MapPageItemRenderer::run() {
    // Made before the wait for the mutex, so that it overlaps another map's raster layer.
    fDescriptor = MapPageItemChurnDescriptor::Class::CopyOwningProjections(*fDescriptor);
    RenderMutex::Lock renderLock;
    const ScopedProgress progress(fProgress);
    // The layer being drawn: withdrawn when the render ends early.
    const unsigned kNone = ~0u;
    unsigned drawing = kNone;
    try {
        const std::shared_ptr<MapLayerRoutines::IRoutines> routines = MapLayerRoutines::Installed();
        using Task = void (MapPageItemRenderer::*)(MapLayerRoutines::IRoutines&, unsigned);
        const std::pair<unsigned, Task> layers[] = {
            {MapLayerNames::kRasterIndex, &MapPageItemRenderer::RenderRasterLayer},
            {MapLayerNames::kVectorIndex, &MapPageItemRenderer::RenderVectorLayer},
            {MapLayerNames::kComputedIndex, &MapPageItemRenderer::RenderComputedLayer},
        };
        for (const auto& [index, task] : layers) {
            const bool missing = index < fWorking.size() && !fWorking[index].HasImage();
            if (missing) {
                drawing = index;
                (this->*task)(*routines, index);
            }
            // Only the raster layer's routine spreads its work over the whole pool. The vector and
            // computed layers are recorded on this thread from its own copy of the settings, and
            // finishing an image touches only that image and the tile cache (which has its own
            // lock): the next map's raster layer may start meanwhile.
            renderLock.Release();
            if (!missing) continue;
            FinishChanges();
            drawing = kNone;
            // The layer's drawing freed its transient memory (the reprojection's buffers, the
            // chunks' surfaces) into the heap, which keeps the pages resident: given back before
            // the swap-out, whose copy of a raster layer drawn in memory (any but 8-bit RGB or
            // CIELab, or one too large for the tile cache) is the render's largest moment. A layer
            // drawn in the cache is a swapped image already, and its swap-out does nothing.
            malloc_trim(0);
            // A cancelled swap leaves the finished base level where it was.
            if (fWorking[index].HasImage()) fWorking[index].raster->GetImage()->SwapOutBaseImage();
        }
    } catch (...) {
        // Cancels and joins the context's thread without a last update.
        fChangesContext.reset();
        if (drawing != kNone && (fWorking[drawing].raster || fWorking[drawing].vector)) {
            fWorking[drawing].ClearParts();
            Publish();
        }
        throw;
    }
}
