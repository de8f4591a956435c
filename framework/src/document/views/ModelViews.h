#pragma once
// How a model tells the views that show it about changes. The observer manager keeps the
// observers (IModelToViewObserver) and tells them an object will change and did change; the view
// manager keeps the views (IModelView) by view number, snapshots and restores their selections
// for the undo history in two phases (objects that will vanish are deselected before the tree
// changes, objects that reappear are selected after it changed), passes on which tiles of a
// thread-rendered object's images changed, and has views drop cached drawings.
//
// Neither manager owns what it keeps: a view registers in its constructor and removes itself
// before it is destroyed. Notifications visit observers in address order and views in number
// order; no observer may rely on that order. An observer or view added or removed while a
// notification runs is safe: a removed one is not called afterwards, an added one is called when
// it sorts after the one being called. No locks: the thread that owns the model calls all of it.

#include "tiles/mipmap/TiledMipMappedImage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>

class Model;
class ModelObject;

class IModelToViewObserver {
public:
    virtual ~IModelToViewObserver() = default;
    // Before an object changes (its first change in a transaction, or undo and redo).
    virtual void ModelObjectWillChange(std::shared_ptr<ModelObject> object) = 0;
    // After it changed; an object without an owner has left the tree.
    virtual void ModelObjectDidChange(std::shared_ptr<ModelObject> object) = 0;
};

// What a view keeps of its own state for the undo history (its selection); opaque here.
class IModelViewSnapshot {
public:
    virtual ~IModelViewSnapshot() = default;
};

class IModelView {
public:
    // Per layer index, the needs-painting tile sets of that layer's image, one per level.
    using ChangedImageTiles = std::map<std::uint32_t, ITiledMipMappedImage::TileSets>;

    virtual ~IModelView() = default;
    // Unique in the process.
    virtual std::int32_t GetViewId() = 0;
    virtual std::shared_ptr<IModelViewSnapshot> TakeSnapshot() = 0;
    // First phase, before the model's objects change back: drop from the state what the
    // snapshot lacks.
    virtual void BeginRestore(std::shared_ptr<IModelViewSnapshot> snapshot) = 0;
    // Second phase, after they changed: add what the snapshot holds.
    virtual void EndRestore(std::shared_ptr<IModelViewSnapshot> snapshot) = 0;
    // The two phases for a view the snapshot does not know (made after it).
    virtual void BeginRestoreWithoutSnapshot() = 0;
    virtual void EndRestoreWithoutSnapshot() = 0;
    virtual void ImageRectsChanged(std::shared_ptr<ModelObject> object, const ChangedImageTiles& tiles) = 0;
    virtual void ReleaseDrawCache(std::shared_ptr<ModelObject> object) = 0;
};

// Immutable once made: each registered view's snapshot by view number.
class ModelViewManagerSnapshot {
public:
    using Snapshots = std::map<std::int32_t, std::shared_ptr<IModelViewSnapshot>>;
    explicit ModelViewManagerSnapshot(Snapshots snapshots) : fSnapshots(std::move(snapshots)) {}
    const Snapshots& Views() const noexcept { return fSnapshots; }

private:
    const Snapshots fSnapshots;
};

class ModelObserverManager {
public:
    explicit ModelObserverManager(std::weak_ptr<Model> model) : fModel(std::move(model)) {}
    ModelObserverManager(const ModelObserverManager&) = delete;
    ModelObserverManager& operator=(const ModelObserverManager&) = delete;

    // A second insertion of the same observer changes nothing.
    void AddObserver(IModelToViewObserver* observer) { fObservers.insert(observer); }
    void RemoveObserver(IModelToViewObserver* observer) { fObservers.erase(observer); }

    // Each observer gets its own copy of the pointer.
    void NotifyWillChange(const std::shared_ptr<ModelObject>& object);
    void NotifyDidChange(const std::shared_ptr<ModelObject>& object);

    std::size_t ObserverCount() const noexcept { return fObservers.size(); }

private:
    std::weak_ptr<Model> fModel;
    std::set<IModelToViewObserver*> fObservers;
};

class ModelViewManager {
public:
    explicit ModelViewManager(std::weak_ptr<Model> model) : fModel(std::move(model)) {}
    ModelViewManager(const ModelViewManager&) = delete;
    ModelViewManager& operator=(const ModelViewManager&) = delete;

    // Stored under its GetViewId, replacing a view of the same number.
    void AddView(IModelView* view);
    // Removes the entry of the view's number.
    void RemoveView(IModelView* view);

    std::shared_ptr<ModelViewManagerSnapshot> TakeSnapshot();
    // Per view: BeginRestore with its snapshot, or BeginRestoreWithoutSnapshot when the snapshot
    // does not know its number. EndRestore likewise.
    void BeginRestore(const std::shared_ptr<ModelViewManagerSnapshot>& snapshot);
    void EndRestore(const std::shared_ptr<ModelViewManagerSnapshot>& snapshot);
    void NotifyImageRectsChanged(const std::shared_ptr<ModelObject>& object, const IModelView::ChangedImageTiles& tiles);
    void ReleaseDrawCaches(const std::shared_ptr<ModelObject>& object);

    std::size_t ViewCount() const noexcept { return fViews.size(); }

private:
    std::weak_ptr<Model> fModel;
    std::map<std::int32_t, IModelView*> fViews;
};
