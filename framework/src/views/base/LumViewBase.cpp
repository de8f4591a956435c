/*
 * Keeps one view's selection and draw caches in step with a model and turns changes into repaint
 * requests to the host. Model notices and selection changes meet in ObjectChanged, which asks the
 * host for a new layout or sends the item's rectangles through InvalidateDocumentRect. Snapshots
 * copy the selection, and BeginRestore and EndRestore put it back in two halves, first dropping,
 * then adding. Painting code takes a stack from GetTopPageItems and draws items from it with Next
 * until that returns null.
 */
#include "views/base/LumViewBase.h"

#include "views/drawcache/DrawCache.h"

#include "document/model/Model.h"
#include "document/model/ModelObject.h"
#include "document/pageitems/LumPageItem.h"
#include "document/pageitems/LumPageItemGroup.h"
#include "document/pageitems/ThreadRenderedImageItem.h"

#include <algorithm>
#include <cmath>

namespace {

// A plain counter without locking, which relies on views being constructed on the UI thread.
std::int32_t gNextViewNumber = 1;

// Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
std::int32_t RoundedViewCoordinate(double v) { return static_cast<std::int32_t>(std::floor(v + 0.5)); }

}  // namespace

// Comparing in order is enough because a selection is listed by owner identity, not by the order
// of selecting, so equal selections give equal lists.
bool LumViewBaseSnapshot::Equals(const IModelViewSnapshot& other) const {
    const auto* snapshot = dynamic_cast<const LumViewBaseSnapshot*>(&other);
    if (!snapshot || snapshot->fObjects.size() != fObjects.size()) return false;
    return std::equal(fObjects.begin(), fObjects.end(), snapshot->fObjects.begin(),
                      [](const auto& a, const auto& b) { return a.get() == b.get(); });
}

LumViewBase::LumViewBase(const std::shared_ptr<Model>& model, IViewHost* host)
    : fModel(model), fViewNumber(gNextViewNumber++), fHost(host) {
    // Registration stands in the body, after the members are initialised, so a call back into the
    // view finds its number and host set.
    model->GetViewManager().AddView(this);
    model->GetObserverManager().AddObserver(this);
}

LumViewBase::~LumViewBase() {
    if (const auto model = fModel.lock()) {
        model->GetViewManager().RemoveView(this);
        model->GetObserverManager().RemoveObserver(this);
    }
    fSelection.clear();
    fDrawCaches.clear();
}

// The snapshot shares ownership of the selected objects, so they stay alive with it even after
// they leave the document.
std::shared_ptr<IModelViewSnapshot> LumViewBase::TakeSnapshot() {
    return std::make_shared<LumViewBaseSnapshot>(GetSelection());
}

void LumViewBase::BeginRestore(std::shared_ptr<IModelViewSnapshot> snapshot) {
    const auto* ours = dynamic_cast<const LumViewBaseSnapshot*>(snapshot.get());
    // Collected first and deselected after the loop, because Deselect erases from fSelection and
    // would invalidate the iterator. With a null or foreign snapshot nothing counts as kept and
    // the whole selection goes.
    Objects drop;
    for (const auto& selected : fSelection) {
        const bool kept = ours && std::any_of(ours->Objects().begin(), ours->Objects().end(),
                                              [&](const auto& o) { return o.get() == selected.get(); });
        if (!kept) drop.push_back(selected);
    }
    DeselectList(drop);
}

void LumViewBase::EndRestore(std::shared_ptr<IModelViewSnapshot> snapshot) {
    const auto* ours = dynamic_cast<const LumViewBaseSnapshot*>(snapshot.get());
    if (!ours) return;
    Objects add;
    for (const auto& object : ours->Objects())
        if (!IsSelected(object)) add.push_back(object);
    SelectList(add);
}

void LumViewBase::ImageRectsChanged(std::shared_ptr<ModelObject> object, const ChangedImageTiles& tiles) {
    auto* item = dynamic_cast<ThreadRenderedImageItem*>(object.get());
    if (!item) return;
    for (const Rect2& rect : ViewDrawing::UpdateDrawCache(*item, tiles, FindDrawCache(object)))
        InvalidateDocumentRect(rect);
}

// The entries are erased directly, not through Deselect, so that ObjectChanged runs once. For an
// ownerless object other than the root it does nothing, so repainting the area it covered depends
// on the earlier ModelObjectWillChange notice.
void LumViewBase::ModelObjectDidChange(std::shared_ptr<ModelObject> object) {
    if (object && !object->GetOwner()) {
        fSelection.erase(object);
        fDrawCaches.erase(WeakKey(object));
    }
    ObjectChanged(object);
}

// Runs for the notices before and after a change, so an item that moves has both its old and its
// new place invalidated. The root returns early, since the host's new layout includes a redraw. If
// the model is gone, the root tests are skipped and any owned page item is still invalidated.
void LumViewBase::ObjectChanged(const std::shared_ptr<ModelObject>& object) {
    if (!object) return;
    const auto model = fModel.lock();
    if (model && object == model->GetRoot()) {
        if (fHost) fHost->UpdateLayout();
        return;
    }
    auto* item = dynamic_cast<ILumPageItem*>(object.get());
    const auto owner = object->GetOwner();
    if (!item || !owner || (model && owner == model->GetRoot())) return;
    InvalidateDocumentRect(item->Bounds());
    InvalidateDocumentRect(item->DrawRect());
    if (fHost) fHost->OnModelObjectsChanged(object);
}

void LumViewBase::ObjectsChanged(const Objects& objects) {
    for (const auto& object : objects) ObjectChanged(object);
}

// Returns a copy, which lets DeselectAll walk it while fSelection shrinks.
LumViewBase::Objects LumViewBase::GetSelection() const { return {fSelection.begin(), fSelection.end()}; }

// Only a real insertion goes on to ObjectChanged, so selecting an object twice causes no second
// repaint.
void LumViewBase::Select(const std::shared_ptr<ModelObject>& object) {
    if (!object || !fSelection.insert(object).second) return;
    ObjectChanged(object);
}

void LumViewBase::SelectList(const Objects& objects) {
    for (const auto& object : objects) Select(object);
}

void LumViewBase::Deselect(const std::shared_ptr<ModelObject>& object) {
    if (!object || fSelection.erase(object) == 0) return;
    ObjectChanged(object);
}

void LumViewBase::DeselectList(const Objects& objects) {
    for (const auto& object : objects) Deselect(object);
}

void LumViewBase::DeselectAll() { DeselectList(GetSelection()); }

bool LumViewBase::IsSelected(const std::shared_ptr<ModelObject>& object) const {
    return object && fSelection.count(object) != 0;
}

// Climbs from the object through its owners, so an item two groups deep counts as selected when
// the outer group is.
bool LumViewBase::IsSelectedOrInSelected(const std::shared_ptr<ModelObject>& object) const {
    for (auto current = object; current; current = current->GetOwner())
        if (IsSelected(current)) return true;
    return false;
}

// Keys compare by owner identity, which outlasts the object. An entry therefore does not vanish
// when its object dies; it has to be erased.
std::shared_ptr<ActualDrawCache> LumViewBase::FindDrawCache(const std::weak_ptr<ModelObject>& object) const {
    const auto found = fDrawCaches.find(object);
    return found == fDrawCaches.end() ? nullptr : found->second;
}

void LumViewBase::SetDrawCache(const std::weak_ptr<ModelObject>& object, std::shared_ptr<ActualDrawCache> cache) {
    if (!cache) {
        fDrawCaches.erase(object);
        return;
    }
    fDrawCaches[object] = std::move(cache);
}

void LumViewBase::DrawThreadRenderedItem(const std::shared_ptr<ModelObject>& object, const DrawContext& context,
                                         IDrawTarget& target) {
    auto* item = dynamic_cast<ThreadRenderedImageItem*>(object.get());
    if (!item) return;
    // The local pointer keeps the cache alive while drawing. It is stored again afterwards, and if
    // it is empty then, the entry is removed.
    auto cache = FindDrawCache(object);
    ViewDrawing::DrawItem(*item, context, target, cache);
    SetDrawCache(object, cache);
}

void LumViewBase::ForgetDrawCache(const std::shared_ptr<ModelObject>& object) { fDrawCaches.erase(WeakKey(object)); }

void LumViewBase::InvalidateDocumentRect(const Rect2& rect) {
    if (!fHost) return;
    // The matrix may flip an axis, so minimum and maximum are taken after the transform. View x
    // from 10.4 to 20.6 with a scroll of 5 rounds to 10 and 21, becomes 5 and 16, and is widened
    // to 2 and 19.
    const Vector2 a = GraphicsMatrix::Transform(rect.Corner0(), fDocumentToView);
    const Vector2 b = GraphicsMatrix::Transform(rect.Corner1(), fDocumentToView);
    std::int32_t sx = 0, sy = 0;
    fHost->GetScrollOffset(sx, sy);
    const std::int32_t x0 = RoundedViewCoordinate(std::min(a.x, b.x)) - sx, x1 = RoundedViewCoordinate(std::max(a.x, b.x)) - sx;
    const std::int32_t y0 = RoundedViewCoordinate(std::min(a.y, b.y)) - sy, y1 = RoundedViewCoordinate(std::max(a.y, b.y)) - sy;
    fHost->InvalidateRect(x0 - 3, y0 - 3, x1 + 3, y1 + 3);
}

namespace PageItemIterator {

// A null model, a root without children or a first child that is no page item gives an empty
// stack, for which Next returns null at once.
std::vector<std::shared_ptr<ModelObject>> GetTopPageItems(const std::shared_ptr<Model>& model) {
    const auto root = model ? model->GetRoot() : nullptr;
    if (!root || root->ChildCount() == 0 || !dynamic_cast<ILumPageItem*>(root->GetChild(0).get())) return {};
    return {root->GetChild(0)};
}

std::shared_ptr<ModelObject> Next(std::vector<std::shared_ptr<ModelObject>>& stack) {
    while (!stack.empty()) {
        // Moved out before the pop, so the group stays alive while its children are pushed. For a
        // group of A, an inner group of B and C, and D, the calls return D, C, B, A; an empty
        // group yields nothing.
        auto object = std::move(stack.back());
        stack.pop_back();
        if (object->TypeName() != LumPageItemGroup::kTypeName) return object;
        for (const auto& child : object->GetChildren()) stack.push_back(child);
    }
    return nullptr;
}

}  // namespace PageItemIterator
