/*
 * Stands in for the drawing of a map's layers, so that a test on one thread can watch and steer a
 * render on another. The four routines first log their layer name and may throw; the raster,
 * vector and computed ones then pass a gate before they produce anything. The log and the sets of
 * waiting and opened layers are shared under one lock, while the public switches are read without
 * it and so must be set before the render starts. The installer object puts a fresh instance in
 * place and restores the previous routines when it is destroyed.
 */
#include "framework/tests/support/map/FakeLayers.h"

#include "document/threadrendered/RecordedArt.h"
#include "reprojection/rangemap/IRangeMap.h"

#include "tiles/mipmap/TiledMipMappedImage.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/threads/Cancellation.h"

#include <chrono>
#include <vector>

namespace MapPageItemTest {

namespace {

// A band of the map's layer rectangle, filled: `from` and `to` are fractions of its width.
std::shared_ptr<AnchoredDisplayList> Band(const MapPageItemChurnDescriptor::Class& map, double from, double to,
                                          float red, float green, float blue) {
    const std::pair<Vector2, Vector2> anchor = Render::LayerAnchor(*map.fRangeMap, map.fResolution);
    const Vector2 first = anchor.first;
    const Vector2 second = anchor.second;
    // With anchor corners at x 100 and 300, the fractions 0.75 and 1.0 give a band from 250 to
    // 300; the formula also holds when the second corner lies left of the first.
    const double x0 = first.x + (second.x - first.x) * from;
    const double x1 = first.x + (second.x - first.x) * to;
    const std::shared_ptr<DisplayList> list = RecordedArt::Record([&](const std::shared_ptr<IGraphicsPort>& port) {
        port->set_source_rgba(red, green, blue, 1);
        port->move_to(x0, first.y);
        port->line_to(x1, first.y);
        port->line_to(x1, second.y);
        port->line_to(x0, second.y);
        port->fill();
    });
    return Render::AnchorLayer(list, *map.fRangeMap, map.fResolution);
}

}  // namespace

void FakeLayers::Enter(const std::string& layer) {
    {
        // Logged before the failure check, so a layer told to fail still appears in the log.
        const std::lock_guard<std::mutex> hold(fLock);
        fLog.push_back(layer);
    }
    if (failing.count(layer)) throw Formatting::Exception(UTF8String("The ^1 layer failed."), UTF8String(layer));
}

void FakeLayers::Gate(const std::string& layer) {
    if (!gated.count(layer)) return;
    std::unique_lock<std::mutex> hold(fLock);
    fWaiting.insert(layer);
    fChanged.notify_all();
    // An opening is remembered in fOpened, so a layer opened before it arrives does not wait, and
    // its gate stays open for later renders with the same object.
    while (!fOpened.count(layer)) {
        // A cancellation does not signal fChanged, so the wait is cut into steps of 5 ms to notice
        // one.
        fChanged.wait_for(hold, std::chrono::milliseconds(5));
        if (CancelRequested()) {
            fWaiting.erase(layer);
            hold.unlock();
            ThrowCancelled();
        }
    }
    fWaiting.erase(layer);
}

void FakeLayers::RenderRasterDatabases(unsigned layerIndex, const MapPageItemChurnDescriptor::Class& map,
                                       Render::SetRasterImageFunctor& setter) {
    Enter("raster");
    // Held before the image exists, so that nothing of the layer is published while it waits.
    Gate("raster");
    const std::shared_ptr<ITiledMipMappedImage> image = TiledMipMappedImages::Create(1, 4, map.fRangeWidth, map.fRangeHeight);
    setter.SetImage(layerIndex, image->GetBaseImage());
    std::vector<unsigned char> row(4 * map.fRangeWidth);
    // One row of the repeating four-byte colour serves for the whole image; a width of 2 gives 40
    // 90 160 255 40 90 160 255.
    for (std::size_t i = 0; i < row.size(); ++i) row[i] = kRasterColour[i % 4];
    for (std::uint32_t y = 0; y < map.fRangeHeight; ++y) {
        CheckCancelled();
        image->SetRect(0, y, map.fRangeWidth, 1, row.data(), static_cast<std::int32_t>(row.size()));
    }
}

void FakeLayers::DrawDistortionLayer(unsigned layerIndex, const MapPageItemChurnDescriptor::Class& map,
                                     Render::SetRasterImageFunctor& setter) {
    Enter("distortion");
    if (distortionDrawsNothing) return;
    setter.SetImage(layerIndex, TiledMipMappedImages::Create(1, 4, map.fRangeWidth, map.fRangeHeight)->GetBaseImage());
}

std::shared_ptr<AnchoredDisplayList> FakeLayers::DrawVectorLayer(MapLayerRoutines::Warnings& warnings,
                                                                 const MapPageItemChurnDescriptor::Class& map) {
    Enter("vector");
    // Added before the gate, so the warning is already in the list while the layer waits.
    if (vectorWarns) warnings.emplace_back(UTF8String("Vector database"), UTF8String("rivers.shp cannot be read."));
    Gate("vector");
    return Band(map, 0.0, 0.25, 0.1f, 0.6f, 0.1f);
}

std::shared_ptr<AnchoredDisplayList> FakeLayers::DrawComputedLayer(const MapPageItemChurnDescriptor::Class& map) {
    Enter("computed");
    Gate("computed");
    return Band(map, 0.75, 1.0, 0.8f, 0.1f, 0.1f);
}

std::vector<std::string> FakeLayers::Log() {
    const std::lock_guard<std::mutex> hold(fLock);
    return fLog;
}

void FakeLayers::ClearLog() {
    const std::lock_guard<std::mutex> hold(fLock);
    fLog.clear();
}

bool FakeLayers::IsWaiting(const std::string& layer) {
    const std::lock_guard<std::mutex> hold(fLock);
    return fWaiting.count(layer) != 0;
}

bool FakeLayers::WaitUntilWaiting(const std::string& layer) {
    std::unique_lock<std::mutex> hold(fLock);
    // The predicate is tested before the first wait, so a layer already at its gate returns true
    // at once.
    return fChanged.wait_for(hold, std::chrono::minutes(1), [&] { return fWaiting.count(layer) != 0; });
}

void FakeLayers::Open(const std::string& layer) {
    const std::lock_guard<std::mutex> hold(fLock);
    fOpened.insert(layer);
    fChanged.notify_all();
}

InstalledFakeLayers::InstalledFakeLayers()
    : fLayers(std::make_shared<FakeLayers>()), fPrevious(MapLayerRoutines::Install(fLayers)) {}

InstalledFakeLayers::~InstalledFakeLayers() { MapLayerRoutines::Install(fPrevious); }

}  // namespace MapPageItemTest
