/*
 * Draws a recorded picture on a thread of its own and hands it over by copying a whole entry under
 * a lock. The thread fills a private working entry and publishes it twice, first with the blank
 * image and then with the recording added; Update copies the published entry into the churn's
 * first entry. Abort and Cancel call Update first to keep what has arrived, then stop a renderer
 * still held. The renderer reads the churn's spec through a bare pointer, so the thread is joined
 * before the churn lets go of it.
 */
#include "document/churn/VectorTestItemChurn.h"

#include "document/threadrendered/RecordedArt.h"
#include "document/threadrendered/RenderMutex.h"

#include "tiles/mipmap/MakeChangesVisible.h"
#include "tiles/mipmap/TiledMipMappedImage.h"

#include "numerics/geometry/PersistGeometry.h"
#include "runtime/threads/thread_base.h"

#include <cmath>
#include <mutex>

class VectorTestItemRenderer final : public thread_base {
public:
    // `spec` belongs to the churn, which joins the renderer before it goes.
    explicit VectorTestItemRenderer(const VectorArtSpec* spec)
        : fPublished(UTF8String(VectorTestItemChurn::kEntryName)), fWorking(UTF8String(VectorTestItemChurn::kEntryName)),
          fSpec(spec) {}
    ~VectorTestItemRenderer() override = default;

    ChurnEntry GetPublishedEntry() {
        const std::lock_guard<std::mutex> lock(fLock);
        return fPublished;
    }

protected:
    void run() override {
        // Locals go in reverse order, so the mutex is released after the image and the
        // changes-visible context are gone, also when drawing throws.
        const RenderMutex::Lock renderLock;
        const std::shared_ptr<ITiledMipMappedImage> image = RecordedArt::CreateImage(fSpec->pixelWidth, fSpec->pixelHeight);
        fWorking.SetFirstPart(std::make_shared<PageItemLayerRasterPart>(image));
        // The entry shares the image by pointer, so a copy taken now shows the pixels drawn later.
        Publish();
        TiledMipMappedImageUtils::MakeChangesVisibleContext visible(image);
        const std::shared_ptr<AnchoredDisplayList> anchored = RecordedArt::Anchor(fSpec->displayList, fSpec->bounds);
        fWorking.vector = std::make_shared<PageItemLayerVectorPart>(anchored);
        RecordedArt::Rasterize(anchored, image);
        Publish();
        visible.Finish();
    }

private:
    void Publish() {
        // The lock covers fPublished alone; once the thread runs, only that thread touches
        // fWorking.
        const std::lock_guard<std::mutex> lock(fLock);
        fPublished = fWorking;
    }

    std::mutex fLock;
    ChurnEntry fPublished;
    ChurnEntry fWorking;
    const VectorArtSpec* fSpec;
};

namespace {

constexpr PersistObjectVersion kVectorChurnVersion = 0x3000000;
constexpr PersistObjectVersion kVectorSpecVersion = 0x3000000;

}  // namespace

VectorTestItemChurn::VectorTestItemChurn(VectorArtSpec spec) : Churn(nullptr), fSpec(std::move(spec)) {
    AddEntry(ChurnEntry(UTF8String(kEntryName)));
}

VectorTestItemChurn::VectorTestItemChurn(PersistIStream& stream) : Churn(stream) {
    ReadOwnVersion(stream, kVectorChurnVersion);
    ReadOwnVersion(stream, kVectorSpecVersion);
    ReadRect2(stream, fSpec.bounds);
    // The corners may come in either order: x0 = 110 and x1 = 10 still give a width of 100 points.
    fSpec.pixelWidth = RecordedArt::PixelsForPoints(std::fabs(fSpec.bounds.x0 - fSpec.bounds.x1));
    fSpec.pixelHeight = RecordedArt::PixelsForPoints(std::fabs(fSpec.bounds.y0 - fSpec.bounds.y1));
    fSpec.displayList = std::make_shared<DisplayList>();
    fSpec.displayList->Load(stream);
    if (Entries().empty()) AddEntry(ChurnEntry(UTF8String(kEntryName)));
}

VectorTestItemChurn::~VectorTestItemChurn() { StopRenderer(); }

bool VectorTestItemChurn::StopRenderer() {
    if (!fRenderer) return false;
    fRenderer->Cancel();
    fRenderer->Join();
    fRenderer.reset();
    return true;
}

void VectorTestItemChurn::Poll() {
    const ChurnEntry& entry = Entries().front();
    if (entry.HasImage() || IsStopped()) return;
    // The assignment below would drop a renderer still held, so it is cancelled and joined first.
    StopRenderer();
    fRenderer = std::make_shared<VectorTestItemRenderer>(&fSpec);
    fRenderer->Start();
}

bool VectorTestItemChurn::Update() {
    if (!fRenderer) return false;
    UpdateEntry(0, fRenderer->GetPublishedEntry());
    if (fRenderer->TryJoin()) {
        // What it published between the copy above and its end would be lost with it.
        UpdateEntry(0, fRenderer->GetPublishedEntry());
        // Without the flag, a renderer that failed before publishing an image would be started
        // again by the next Poll.
        if (fRenderer->GetState() != thread_base::kFinished) SetStopped(true);
        fRenderer.reset();
    }
    return fRenderer != nullptr;
}

void VectorTestItemChurn::AbortRendering() {
    Update();
    // Update has already released a renderer that had ended, so a finished picture is not cleared
    // here.
    if (StopRenderer()) MutableEntries().front().ClearParts();
}

void VectorTestItemChurn::CancelRendering() {
    Update();
    // The parts stay, so a partly drawn picture remains in the entry.
    if (StopRenderer()) SetStopped(true);
}

void VectorTestItemChurn::Write(PersistOStream& stream) {
    WriteBase(stream);
    stream.WriteVersion(kVectorChurnVersion);
    stream.WriteVersion(kVectorSpecVersion);
    WriteRect2(stream, fSpec.bounds);
    fSpec.displayList->Save(stream);
}

bool VectorTestItemChurn::IsEntryComplete(std::size_t index) {
    Update();
    if (index >= Entries().size()) return false;
    const ChurnEntry& entry = Entries()[index];
    return entry.HasImage() && !fRenderer;
}
