/*
 * Ties the lifetime of a background drawing job to an item's place in the document. A churn is
 * started on attaching if the item has an owner, and the item stays registered as drawing until
 * PublishChanges finds the job ended or the churn is detached. Layers are read from the churn's
 * entries, last entry first for output and queries. The boxed variant adds a stored rectangle, and
 * its stream reading and its snapshots both go through SetChurn, so they follow the same start and
 * stop rules.
 */
#include "document/pageitems/ThreadRenderedImageItem.h"

#include "document/model/Model.h"
#include "document/pageitems/LayerSink.h"
#include "document/units/Units.h"
#include "document/views/ModelViews.h"

#include "tiles/mipmap/TiledMipMappedImage.h"

#include "numerics/geometry/PersistGeometry.h"
#include "runtime/formatting/Formatting.h"

#include <cmath>

ThreadRenderedImageItem::~ThreadRenderedImageItem() = default;

// The early return matters for a running job: setting the same churn again neither aborts nor
// restarts it.
void ThreadRenderedImageItem::SetChurn(std::shared_ptr<Churn> churn) {
    if (churn == fChurn) return;
    if (fChurn) Detach();
    if (churn) Attach(std::move(churn));
}

// Expects no current churn; SetChurn and OwnerChanged call Detach first.
void ThreadRenderedImageItem::Attach(std::shared_ptr<Churn> churn) {
    fChurn = std::move(churn);
    if (GetOwner()) {
        fChurnStarted = true;
        fChurn->Poll();
        // A churn that finishes within Poll, as text does, is never registered with the manager.
        if (fChurn->Update()) {
            fDrawing = true;
            ThreadRenderedObjectManager::Instance().AddDrawing(AsRendered());
        }
    }
    // The new churn brings new pictures: whatever a view cached of the item is stale.
    if (const std::shared_ptr<Model> model = GetModel()) model->GetViewManager().ReleaseDrawCaches(shared_from_this());
}

std::shared_ptr<IThreadRenderedObject> ThreadRenderedImageItem::AsRendered() {
    return std::dynamic_pointer_cast<IThreadRenderedObject>(shared_from_this());
}

// Undoes what Attach did, guided by the two flags: a churn attached without an owner was never
// started and so is not aborted. The reset comes last because AbortRendering still needs the
// pointer.
void ThreadRenderedImageItem::Detach() {
    if (fDrawing) {
        fDrawing = false;
        ThreadRenderedObjectManager::Instance().RemoveDrawing(AsRendered());
    }
    if (fChurnStarted) {
        fChurnStarted = false;
        fChurn->AbortRendering();
    }
    fChurn.reset();
}

void ThreadRenderedImageItem::OwnerChanged(const std::shared_ptr<ModelObject>& newOwner) {
    const bool hasOwner = newOwner != nullptr;
    // Compares having an owner, not which one, so moving from one group straight to another leaves
    // the job running.
    if (hasOwner != fHasOwner && fChurn) {
        // This copy keeps the churn alive, since Detach resets the member.
        std::shared_ptr<Churn> churn = fChurn;
        Detach();
        // OwnerChanged runs after the owner reference changed, so Attach sees the new one.
        Attach(std::move(churn));
    }
    fHasOwner = hasOwner;
}

bool ThreadRenderedImageItem::IsDrawing() { return fChurn && fChurn->Update(); }

void ThreadRenderedImageItem::CancelDrawing() {
    if (fChurn) fChurn->CancelRendering();
}

bool ThreadRenderedImageItem::IsDrawingStopped() const { return fChurn && fChurn->IsStopped(); }

// Tiles are taken before Update is asked. Any that the job finishes in between are covered by the
// closing notification, which has the item redrawn whole.
void ThreadRenderedImageItem::PublishChanges() {
    if (!fChurn) return;
    const std::shared_ptr<Model> model = GetModel();
    const std::vector<ChurnEntry>& entries = fChurn->Entries();
    if (!entries.empty() && model) {
        IModelView::ChangedImageTiles changes;
        // The key is the entry's index, so layers without an image are skipped without renumbering
        // the others.
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].HasImage())
                changes.emplace(static_cast<std::uint32_t>(i), entries[i].raster->GetImage()->TakeNeedsPaintingTiles());
        model->GetViewManager().NotifyImageRectsChanged(shared_from_this(), changes);
    }
    if (fChurn->Update()) return;
    fDrawing = false;
    // Harmless when it was not registered.
    ThreadRenderedObjectManager::Instance().RemoveDrawing(AsRendered());
    // The views redraw the item whole.
    if (model) model->GetObserverManager().NotifyDidChange(shared_from_this());
}

bool ThreadRenderedImageItem::HitTest(Vector2 point) { return RectContains(Bounds(), point); }

void ThreadRenderedImageItem::RenderImage(LayerSink& sink) {
    if (!fChurn) return;
    const std::vector<ChurnEntry>& entries = fChurn->Entries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!entry->HasImage()) continue;
        std::shared_ptr<AnchoredDisplayList> drawing = entry->vector ? entry->vector->GetDisplayList() : nullptr;
        sink.AddLayer(Bounds(), entry->raster->GetImage()->GetBaseImage(), std::move(drawing));
    }
}

UTF8String ThreadRenderedImageItem::Description(Vector2, const GraphicsMatrix&) {
    UTF8String text;
    if (!fChurn) return text;
    const Rect2 bounds = Bounds();
    const std::vector<ChurnEntry>& entries = fChurn->Entries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        text.s += "Layer: " + entry->name.s + "\n";
        if (entry->HasImage()) {
            ITiledMipMappedImage& image = *entry->raster->GetImage();
            const std::uint32_t width = image.GetLevelPixelsWide(0);
            // The resolution passed on is in pixels per point: 3000 pixels across a 720 point box
            // give about 4.17.
            text.s += Formatting::Printf("%d x %d pixels, %d bit %s, %s", static_cast<int>(width),
                                         static_cast<int>(image.GetLevelPixelsHigh(0)),
                                         static_cast<int>(image.GetBytesPerSample() * 8),
                                         image.GetSamplesPerPixel() == 4 ? "RGB" : "Grayscale",
                                         Formatting::Resolution(width / (bounds.x1 - bounds.x0)).c_str())
                          .s;
            text.s += "\n";
        }
        if (entry->vector) text.s += "Contains vector data\n";
        text.s += "\n";
    }
    return text;
}

bool ThreadRenderedImageItem::GetResolution(double& pixelsPerPoint) {
    if (!fChurn) return false;
    const Rect2 bounds = Bounds();
    bool found = false;
    const std::vector<ChurnEntry>& entries = fChurn->Entries();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (!entry->HasImage()) continue;
        const double value = entry->raster->GetImage()->GetLevelPixelsWide(0) / (bounds.x1 - bounds.x0);
        if (!found) {
            pixelsPerPoint = value;
            found = true;
        } else if (!(value == pixelsPerPoint)) {
            // Layers share one box, so differing pixel widths mean disagreement: 3000 and 1500
            // pixels over 720 points give 4.17 and 2.08. The out value has then already been
            // overwritten with the first layer's, so callers must check the result.
            return false;
        }
    }
    return found;
}

namespace {

class BoxedItemSnapshot final : public IModelObjectContentSnapshot {
public:
    // Holds a share of the churn, so its layers outlive their replacement on the item and undo
    // need not render them again.
    BoxedItemSnapshot(std::shared_ptr<Churn> churn, Vector2 origin, double width, double height)
        : churn(std::move(churn)), origin(origin), width(width), height(height) {}
    // The item's churns are never compared: every recorded change counts.
    bool Equals(const std::shared_ptr<IModelObjectContentSnapshot>&) const override { return false; }

    const std::shared_ptr<Churn> churn;
    const Vector2 origin;
    const double width;
    const double height;
};

}  // namespace

Rect2 BoxedRenderedItem::Bounds() { return {fOrigin.x, fOrigin.y, fOrigin.x + fWidth, fOrigin.y + fHeight}; }

void BoxedRenderedItem::Translate(Vector2 offset) {
    MarkChanged();
    fOrigin = Vector2(fOrigin.x + offset.x, fOrigin.y + offset.y);
}

void BoxedRenderedItem::Write(PersistOStream& stream) {
    stream.WriteVersion(StoredVersion());
    WriteVector2(stream, fOrigin);
    stream.WriteDouble(fWidth);
    stream.WriteDouble(fHeight);
    const std::shared_ptr<Churn> churn = GetChurn();
    const bool own = churn && IsOwnChurn(*churn);
    stream.WriteChar(own ? 1 : 0);
    // The churn's data follows just when the flag is 1; Read depends on this to know whether to
    // call ReadChurn.
    if (own) churn->Write(stream);
}

// Everything goes into locals first, and the churn is read before SetBox, so an exception midway
// leaves the item as it was.
void BoxedRenderedItem::Read(PersistIStream& stream) {
    if (const PersistObjectVersion v = stream.ReadVersion(); v != StoredVersion()) PersistIStream::RaiseUnexpectedVersion(v);
    Vector2 origin;
    double width = 0;
    double height = 0;
    char flag = 0;
    ReadVector2(stream, origin);
    stream.ReadDouble(width);
    stream.ReadDouble(height);
    stream.ReadChar(flag);
    std::shared_ptr<Churn> churn;
    if (flag != 0) churn = ReadChurn(stream);
    SetBox(origin, width, height);
    SetChurn(std::move(churn));
}

std::shared_ptr<IModelObjectContentSnapshot> BoxedRenderedItem::TakeContentSnapshot() {
    std::shared_ptr<Churn> churn = GetChurn();
    // A churn of another kind is left out, as in Write; restoring such a snapshot leaves the item
    // without a churn.
    if (churn && !IsOwnChurn(*churn)) churn.reset();
    return std::make_shared<BoxedItemSnapshot>(std::move(churn), fOrigin, fWidth, fHeight);
}

// A snapshot of another type is ignored. The box is set before the churn, so the new size is in
// place when Attach releases the views' caches. If the churn is the current one, just the box
// changes and a running job goes on.
void BoxedRenderedItem::RestoreContentSnapshot(const std::shared_ptr<IModelObjectContentSnapshot>& snapshot) {
    const auto* boxed = dynamic_cast<const BoxedItemSnapshot*>(snapshot.get());
    if (!boxed) return;
    SetBox(boxed->origin, boxed->width, boxed->height);
    SetChurn(boxed->churn);
}
