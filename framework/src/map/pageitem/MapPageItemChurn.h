#pragma once
// The churn of a map page item: the map's settings record (never changed once the churn is made)
// and one entry per layer, "computed", "vector", "raster" in that order (MapLayerNames.h: a
// layer's index is its position), each with the layer's image and, for the two drawn layers, its recording. A change
// of the map's settings makes a new churn from the new record and the old churn, which takes
// over the images of the layers the change leaves valid (LayerReuse.h); its renderer
// (MapPageItemRenderer.h) draws the others.
//
// Operations (UI thread): Poll starts a renderer when a layer lacks its image, unless the churn
// is stopped or was read with redrawing inhibited; Update takes over what the renderer
// published and reaps a renderer that ended (a cancelled or failed one stops the churn); Abort
// stops the renderer and drops every part; Cancel stops the renderer and the churn. Warnings the
// renderer collected are shown as warning boxes (platform::MessageBox) once it has ended, one
// box per warning.
//
// Stored form (Write): the churn base (Churn.h; pictures only with "embedImages" "true" and
// complete layers), version 0x3000002, the settings record (MapDescriptor.h: Write). A stream
// whose attribute "inhibitMapRedrawing" is exactly "true" gives a churn that never renders.
// Entries read are matched to the layer names by name; a stored entry of another name is
// dropped, a missing one is added without parts.

#include "document/churn/Churn.h"
#include "map/settings/MapDescriptor.h"

#include "runtime/threads/Cancellation.h"

#include <memory>
#include <vector>

class MapPageItemRenderer;

class MapPageItemChurn final : public Churn {
public:
    static constexpr PersistObjectVersion kVersion = 0x3000002;

    // A churn over a copy of `descriptor` (not rebuilt: it must be rebuilt already). With
    // `oldChurn`, its change count plus 1, and the images of the layers FindReusableLayers keeps,
    // when the old churn is not stopped and its layer is complete (IsEntryComplete).
    MapPageItemChurn(ProgressFraction* progress, const MapPageItemChurnDescriptor::Class& descriptor,
                     const std::shared_ptr<MapPageItemChurn>& oldChurn);
    // Reads the stored form; the stream's errors, a version other than 0x3000002 and the
    // record's reader's errors pass through.
    MapPageItemChurn(ProgressFraction* progress, PersistIStream& stream);
    // Cancels and joins a running renderer and shows its warnings.
    ~MapPageItemChurn() override;

    MapPageItemChurnDescriptor::SharedConst GetDescriptor() const noexcept { return fDescriptor; }
    bool InhibitsRedrawing() const noexcept { return fInhibitRedrawing; }

    void Poll() override;
    void AbortRendering() override;
    bool Update() override;
    void CancelRendering() override;
    void Write(PersistOStream& stream) override;
    // Update; then whether the entry has its image and no renderer is held.
    bool IsEntryComplete(std::size_t index) override;

    // An unstarted renderer over a copy of `descriptor`, the entries and the progress fraction.
    std::shared_ptr<MapPageItemRenderer> MakeRenderer(const MapPageItemChurnDescriptor::Class& descriptor) const;

private:
    // Cancels, joins, shows the warnings and releases the renderer; false without one.
    bool StopRenderer();
    void ShowWarnings() const;
    // Copies the renderer's published entries into the entries.
    void TakeOverPublished();
    // For a renderer whose thread has ended: its last publication, the stopped flag unless it
    // finished, its warnings; then releases it.
    void ReapRenderer();

    MapPageItemChurnDescriptor::SharedConst fDescriptor;
    std::shared_ptr<MapPageItemRenderer> fRenderer;
    ProgressFraction* fProgress;
    bool fInhibitRedrawing = false;
};
