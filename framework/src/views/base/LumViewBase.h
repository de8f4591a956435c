#pragma once
// LumViewBase: what every view of one document model has in common. It registers with the model
// as a view (IModelView, by its process-wide view number) and as an observer, keeps the view's
// selection and its draw caches of thread-rendered items (DrawCache.h), turns model changes into
// invalidated window areas of its host, and lists the page items to paint.
//
// The host is the window that shows the view, behind the narrow IViewHost: the window shell
// implements it, tests record what it is asked. UI thread only; the model must outlive the view.

#include "document/views/ModelViews.h"

#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Rect2.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

class Model;
class ModelObject;
class ILumPageItem;
struct ActualDrawCache;
struct DrawContext;
class IDrawTarget;

// What a view needs of the window that shows it. Coordinates are window pixels.
class IViewHost {
public:
    virtual ~IViewHost() = default;
    // Marks the rectangle (x0, y0) to (x1, y1), right and bottom exclusive, for repainting with
    // the background erased.
    virtual void InvalidateRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) = 0;
    // The window's scroll position in pixels, subtracted from view coordinates.
    virtual void GetScrollOffset(std::int32_t& x, std::int32_t& y) = 0;
    // The document object (page size) changed: lay the window out again and redraw.
    virtual void UpdateLayout() = 0;
    // A page item changed (after its areas were invalidated).
    virtual void OnModelObjectsChanged(const std::shared_ptr<ModelObject>& object) = 0;
};

class LumViewBaseSnapshot final : public IModelViewSnapshot {
public:
    explicit LumViewBaseSnapshot(std::vector<std::shared_ptr<ModelObject>> objects) : fObjects(std::move(objects)) {}
    // True only for another LumViewBaseSnapshot holding the same objects (by address) in order.
    bool Equals(const IModelViewSnapshot& other) const;
    const std::vector<std::shared_ptr<ModelObject>>& Objects() const noexcept { return fObjects; }

private:
    std::vector<std::shared_ptr<ModelObject>> fObjects;
};

class LumViewBase : public IModelView, public IModelToViewObserver {
public:
    using Objects = std::vector<std::shared_ptr<ModelObject>>;

    // Registers with `model` (which must be initialised) under the next process-wide view
    // number; numbers start at 1 and are never reused. `host` is not owned and may be null.
    LumViewBase(const std::shared_ptr<Model>& model, IViewHost* host);
    LumViewBase(const LumViewBase&) = delete;
    LumViewBase& operator=(const LumViewBase&) = delete;
    // Unregisters from the model, which must still exist.
    ~LumViewBase() override;

    // ---- IModelView ----
    std::int32_t GetViewId() override { return fViewNumber; }
    std::shared_ptr<IModelViewSnapshot> TakeSnapshot() override;
    // Deselects the selected objects the snapshot lacks.
    void BeginRestore(std::shared_ptr<IModelViewSnapshot> snapshot) override;
    // Selects the snapshot's objects not selected now.
    void EndRestore(std::shared_ptr<IModelViewSnapshot> snapshot) override;
    // A view the snapshot does not know drops its selection.
    void BeginRestoreWithoutSnapshot() override { DeselectAll(); }
    void EndRestoreWithoutSnapshot() override {}
    // A thread-rendered object's tiles changed: refresh this view's cache of it and invalidate
    // the document rectangles that UpdateDrawCache returns. Other objects: nothing.
    void ImageRectsChanged(std::shared_ptr<ModelObject> object, const ChangedImageTiles& tiles) override;
    void ReleaseDrawCache(std::shared_ptr<ModelObject> object) override { ForgetDrawCache(object); }

    // ---- IModelToViewObserver ----
    void ModelObjectWillChange(std::shared_ptr<ModelObject> object) override { ObjectChanged(object); }
    // An object without an owner leaves the selection and the draw caches first.
    void ModelObjectDidChange(std::shared_ptr<ModelObject> object) override;

    std::int32_t GetViewNumber() const noexcept { return fViewNumber; }
    std::shared_ptr<Model> GetModel() const { return fModel.lock(); }

    // The document object relays out the host; a page item below the top-level group
    // invalidates its bounds and draw rectangle and tells the host; anything else is ignored.
    void ObjectChanged(const std::shared_ptr<ModelObject>& object);
    void ObjectsChanged(const Objects& objects);

    // ---- selection (a set ordered by owner identity) ----
    Objects GetSelection() const;
    std::size_t SelectionCount() const noexcept { return fSelection.size(); }
    void Select(const std::shared_ptr<ModelObject>& object);
    void SelectList(const Objects& objects);
    void Deselect(const std::shared_ptr<ModelObject>& object);
    void DeselectList(const Objects& objects);
    void DeselectAll();
    bool IsSelected(const std::shared_ptr<ModelObject>& object) const;
    // The object or one of its owners is selected.
    bool IsSelectedOrInSelected(const std::shared_ptr<ModelObject>& object) const;

    // ---- draw caches ----
    std::shared_ptr<ActualDrawCache> FindDrawCache(const std::weak_ptr<ModelObject>& object) const;
    // Stores `cache` under the object; an empty cache removes the entry.
    void SetDrawCache(const std::weak_ptr<ModelObject>& object, std::shared_ptr<ActualDrawCache> cache);
    void ForgetDrawCache(const std::shared_ptr<ModelObject>& object);
    std::size_t DrawCacheCount() const noexcept { return fDrawCaches.size(); }
    // Paints a thread-rendered item through this view's cache of it, keeping the cache the
    // drawing leaves; other objects paint nothing.
    void DrawThreadRenderedItem(const std::shared_ptr<ModelObject>& object, const DrawContext& context, IDrawTarget& target);

    // ---- coordinates ----
    // The host sets both; identity at construction.
    void SetMatrices(const GraphicsMatrix& documentToView, const GraphicsMatrix& viewToDocument) {
        fDocumentToView = documentToView;
        fViewToDocument = viewToDocument;
    }
    const GraphicsMatrix& DocumentToView() const noexcept { return fDocumentToView; }
    const GraphicsMatrix& ViewToDocument() const noexcept { return fViewToDocument; }
    // Both corners through the document-to-view matrix, each coordinate floor(v + 0.5), minus the
    // host's scroll offset, widened by 3 pixels on every side; nothing without a host.
    void InvalidateDocumentRect(const Rect2& rect);

protected:
    IViewHost* Host() const noexcept { return fHost; }

private:
    using WeakKey = std::weak_ptr<ModelObject>;
    using SharedKey = std::shared_ptr<ModelObject>;

    GraphicsMatrix fDocumentToView;
    GraphicsMatrix fViewToDocument;
    std::weak_ptr<Model> fModel;
    std::int32_t fViewNumber;
    std::map<WeakKey, std::shared_ptr<ActualDrawCache>, std::owner_less<>> fDrawCaches;
    IViewHost* fHost;
    std::set<SharedKey, std::owner_less<>> fSelection;
};

// The view of the navigator palette and the animation preview: a plain view base.
class NavView final : public LumViewBase {
public:
    using LumViewBase::LumViewBase;
};

namespace PageItemIterator {

// The stack to paint from: the top-level group of `model` (the first child of its document
// object); empty when the model has none.
std::vector<std::shared_ptr<ModelObject>> GetTopPageItems(const std::shared_ptr<Model>& model);
// Pops the next item to paint: a "Group" is replaced by its children (pushed in child order, so
// the last child comes out first and the first child is painted last, on top). Empty when the
// stack is exhausted.
std::shared_ptr<ModelObject> Next(std::vector<std::shared_ptr<ModelObject>>& stack);

}  // namespace PageItemIterator
