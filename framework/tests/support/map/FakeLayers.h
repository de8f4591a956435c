#pragma once
// Scripted stand-ins for the map's layer routines: each call is logged by layer name; the raster
// routine hands the renderer an image of the map's size and fills it with one colour, the two
// drawn layers record one filled band each. A layer can be told to wait at a gate (until opened
// or the thread is cancelled), to fail, to report a warning, or (the distortion map) to draw
// nothing. Installed for the life of the object; one at a time.

#include "map/pageitem/MapLayerRoutines.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace MapPageItemTest {

class FakeLayers final : public MapLayerRoutines::IRoutines {
public:
    void RenderRasterDatabases(unsigned layerIndex, const MapPageItemChurnDescriptor::Class& map,
                               Render::SetRasterImageFunctor& setter) override;
    void DrawDistortionLayer(unsigned layerIndex, const MapPageItemChurnDescriptor::Class& map,
                             Render::SetRasterImageFunctor& setter) override;
    std::shared_ptr<AnchoredDisplayList> DrawVectorLayer(MapLayerRoutines::Warnings& warnings,
                                                         const MapPageItemChurnDescriptor::Class& map) override;
    std::shared_ptr<AnchoredDisplayList> DrawComputedLayer(const MapPageItemChurnDescriptor::Class& map) override;

    // The layers drawn so far, in order ("raster", "distortion", "vector", "computed").
    std::vector<std::string> Log();
    void ClearLog();
    // Whether a layer's routine is waiting at its gate (after it published its image, for the
    // raster layer; before returning its drawing, for the others).
    bool IsWaiting(const std::string& layer);
    // Blocks until the layer waits at its gate; false after a minute.
    bool WaitUntilWaiting(const std::string& layer);
    void Open(const std::string& layer);

    // Set before a render; read on the renderer's thread.
    std::set<std::string> gated;
    std::set<std::string> failing;
    bool distortionDrawsNothing = false;
    bool vectorWarns = false;

private:
    void Enter(const std::string& layer);
    void Gate(const std::string& layer);

    std::mutex fLock;
    std::condition_variable fChanged;
    std::vector<std::string> fLog;
    std::set<std::string> fWaiting;
    std::set<std::string> fOpened;
};

// Installs a FakeLayers for the scope.
class InstalledFakeLayers {
public:
    InstalledFakeLayers();
    ~InstalledFakeLayers();
    FakeLayers& operator*() { return *fLayers; }
    FakeLayers* operator->() { return fLayers.get(); }

private:
    std::shared_ptr<FakeLayers> fLayers;
    std::shared_ptr<MapLayerRoutines::IRoutines> fPrevious;
};

// The colours the fakes draw (8-bit, opaque).
inline constexpr unsigned char kRasterColour[4] = {40, 90, 160, 255};

}  // namespace MapPageItemTest
