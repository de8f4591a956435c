/*
 * Holds the layer images of one map and runs the background renderer that fills in the missing
 * ones. The constructors lay out one entry per layer, with images taken from an old churn or a
 * stream where possible; Poll starts a renderer for the gaps, and Update copies its published
 * entries back. A non-null fRenderer means a renderer was started and not yet released, and it is
 * released only after its thread has been joined and its warnings shown.
 */
#include "map/pageitem/MapPageItemChurn.h"

#include "map/pageitem/LayerReuse.h"
#include "map/pageitem/MapLayerNames.h"
#include "map/pageitem/MapPageItemRenderer.h"

#include "platform/MessageBox.h"
#include "runtime/encoding/Encodings.h"

#include <map>
#include <string>

// Keeps the bare `progress` pointer and hands it to each renderer, so the fraction must outlive
// the churn.
MapPageItemChurn::MapPageItemChurn(ProgressFraction* progress, const MapPageItemChurnDescriptor::Class& descriptor,
                                   const std::shared_ptr<MapPageItemChurn>& oldChurn)
    : Churn(oldChurn), fDescriptor(std::make_shared<const MapPageItemChurnDescriptor::Class>(descriptor)),
      fProgress(progress) {
    std::map<std::string, bool> reuse;
    if (oldChurn) {
        const MapLayerReuse::ReusableLayers layers = MapLayerReuse::FindReusableLayers(*fDescriptor, *oldChurn->fDescriptor);
        reuse[MapLayerNames::kRaster] = layers.raster;
        reuse[MapLayerNames::kVector] = layers.vector;
        reuse[MapLayerNames::kComputed] = layers.computed;
    }
    // This loop fixes the entries' positions, which the renderer uses as layer indices; a layer
    // that cannot be taken over still gets an empty entry to hold its place.
    for (const UTF8String& name : MapLayerNames::All()) {
        bool taken = false;
        if (oldChurn && reuse[name.s] && !oldChurn->IsStopped()) {
            const std::vector<ChurnEntry>& old = oldChurn->Entries();
            for (std::size_t i = 0; i < old.size() && !taken; ++i) {
                if (!(old[i].name == name)) continue;
                // Judged before copying: the judgement takes over what the old renderer published.
                if (oldChurn->IsEntryComplete(i)) {
                    AddEntry(oldChurn->Entries()[i]);
                    taken = true;
                }
                break;
            }
        }
        if (!taken) AddEntry(ChurnEntry(name));
    }
}

MapPageItemChurn::MapPageItemChurn(ProgressFraction* progress, PersistIStream& stream)
    : Churn(stream), fProgress(progress) {
    fInhibitRedrawing = stream.GetAttribute("inhibitMapRedrawing") == "true";
    // The base constructor has already consumed the churn's common part; the version and the
    // record follow in the order Write puts them.
    ReadOwnVersion(stream, kVersion);
    auto descriptor = std::make_shared<MapPageItemChurnDescriptor::Class>();
    descriptor->Read(stream);
    fDescriptor = std::move(descriptor);
    // The renderer finds each layer at its index: the stored entries are put in that order.
    std::vector<ChurnEntry> read = Entries();
    // `read` has to be a copy, because the entries it came from are cleared next.
    std::vector<ChurnEntry>& entries = MutableEntries();
    entries.clear();
    for (const UTF8String& name : MapLayerNames::All()) {
        ChurnEntry entry(name);
        for (const ChurnEntry& stored : read) {
            if (stored.name == name) {
                entry = stored;
                break;
            }
        }
        entries.push_back(std::move(entry));
    }
}

MapPageItemChurn::~MapPageItemChurn() { StopRenderer(); }

// Entries that already have images go along too: the renderer skips them, but takes the pixel size
// of the other layers from the raster one.
std::shared_ptr<MapPageItemRenderer> MapPageItemChurn::MakeRenderer(const MapPageItemChurnDescriptor::Class& descriptor) const {
    return std::make_shared<MapPageItemRenderer>(std::make_shared<const MapPageItemChurnDescriptor::Class>(descriptor),
                                                 Entries(), fProgress);
}

void MapPageItemChurn::ShowWarnings() const {
    for (const auto& [caption, text] : fRenderer->GetWarnings())
        platform::MessageBox(0, ToUTF16(text).s, ToUTF16(caption).s,
                             platform::kMessageBoxOk | platform::kMessageBoxIconWarning);
}

// Does not take over the last publication; callers that want it call Update first. The warnings
// are read after the join because the thread writes them without a lock.
bool MapPageItemChurn::StopRenderer() {
    if (!fRenderer) return false;
    fRenderer->Cancel();
    fRenderer->Join();
    ShowWarnings();
    fRenderer.reset();
    return true;
}

// One missing image is enough to start, and the single renderer draws every missing layer, hence
// the return inside the loop.
void MapPageItemChurn::Poll() {
    if (fInhibitRedrawing || IsStopped()) return;
    for (const ChurnEntry& entry : Entries()) {
        if (entry.HasImage()) continue;
        // A second poll while one runs replaces it; the running one is stopped first.
        StopRenderer();
        fRenderer = MakeRenderer(*fDescriptor);
        fRenderer->Start();
        return;
    }
}

// Entries correspond by index, as the renderer was given them in this order. Repeating the copy
// does no harm.
void MapPageItemChurn::TakeOverPublished() {
    const std::vector<ChurnEntry> published = fRenderer->GetPublished();
    for (std::size_t i = 0; i < published.size() && i < Entries().size(); ++i) UpdateEntry(i, published[i]);
}

void MapPageItemChurn::ReapRenderer() {
    // What it published between an earlier copy and its end would be lost with it.
    TakeOverPublished();
    // A failed layer has no image, so without the stopped flag the next Poll would start the same
    // failing render again.
    if (fRenderer->GetState() != thread_base::kFinished) SetStopped(true);
    ShowWarnings();
    fRenderer.reset();
}

// Returns true while a renderer is still held, so a caller can go on asking until the drawing has
// ended.
bool MapPageItemChurn::Update() {
    if (!fRenderer) return false;
    TakeOverPublished();
    if (fRenderer->TryJoin()) ReapRenderer();
    return fRenderer != nullptr;
}

// Sets no stopped flag of its own, so after an abort of a running render a later Poll can draw all
// layers again.
void MapPageItemChurn::AbortRendering() {
    Update();
    StopRenderer();
    for (ChurnEntry& entry : MutableEntries()) entry.ClearParts();
}

void MapPageItemChurn::CancelRendering() {
    Update();
    // A renderer that had already ended was reaped by Update, and then this call does not stop the
    // churn.
    if (!fRenderer) return;
    fRenderer->Cancel();
    fRenderer->Join();
    // Takes over its last publication, in which the layer it was drawing is withdrawn.
    ReapRenderer();
    // The thread may have finished before it noticed the cancel, in which case ReapRenderer left
    // the flag unset.
    SetStopped(true);
}

void MapPageItemChurn::Write(PersistOStream& stream) {
    WriteBase(stream);
    stream.WriteVersion(kVersion);
    fDescriptor->Write(stream);
}

// No layer counts as complete while a renderer is held: with the raster layer done and the vector
// layer still drawing, even the raster entry gives false.
bool MapPageItemChurn::IsEntryComplete(std::size_t index) {
    Update();
    return index < Entries().size() && Entries()[index].HasImage() && !fRenderer;
}
