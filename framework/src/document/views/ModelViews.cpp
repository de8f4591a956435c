/*
 * Passes model changes on to observers and views, and saves and restores the views' state for
 * undo. Every walk goes through one of two loops that tolerate registrations changing under them.
 * A restore takes two calls with the same snapshot, one before the objects change and one after.
 */
#include "document/views/ModelViews.h"

namespace {

// Visits every observer or view in key order, looking the next one up by key after each call:
// one that a call adds or removes never leaves the walk holding a dangling position.
template <class Set, class Call>
void ForEachObserver(Set& observers, Call call) {
    for (auto at = observers.begin(); at != observers.end();) {
        // Copied because the call may erase this element, which would invalidate `at`.
        const auto key = *at;
        call(key);
        // Works even when the key itself is gone: with keys 1, 2 and 3, if the call for 1 removes
        // 1 and 2, the walk goes on at 3.
        at = observers.upper_bound(key);
    }
}

template <class Map, class Call>
void ForEachView(Map& views, Call call) {
    for (auto at = views.begin(); at != views.end();) {
        const auto key = at->first;
        call(key, at->second);
        // A view put under the current number during the call is not visited in this walk, as the
        // search goes on past that number.
        at = views.upper_bound(key);
    }
}

}  // namespace

// ---- observers ---------------------------------------------------------------------------------

void ModelObserverManager::NotifyWillChange(const std::shared_ptr<ModelObject>& object) {
    ForEachObserver(fObservers, [&](IModelToViewObserver* observer) { observer->ModelObjectWillChange(object); });
}

void ModelObserverManager::NotifyDidChange(const std::shared_ptr<ModelObject>& object) {
    ForEachObserver(fObservers, [&](IModelToViewObserver* observer) { observer->ModelObjectDidChange(object); });
}

// ---- views -------------------------------------------------------------------------------------

void ModelViewManager::AddView(IModelView* view) { fViews[view->GetViewId()] = view; }

// GetViewId is virtual, so the view must still be whole when this runs.
void ModelViewManager::RemoveView(IModelView* view) { fViews.erase(view->GetViewId()); }

std::shared_ptr<ModelViewManagerSnapshot> ModelViewManager::TakeSnapshot() {
    ModelViewManagerSnapshot::Snapshots snapshots;
    ForEachView(fViews, [&](std::int32_t id, IModelView* view) { snapshots.emplace(id, view->TakeSnapshot()); });
    return std::make_shared<ModelViewManagerSnapshot>(std::move(snapshots));
}

void ModelViewManager::BeginRestore(const std::shared_ptr<ModelViewManagerSnapshot>& snapshot) {
    ForEachView(fViews, [&](std::int32_t id, IModelView* view) {
        const auto& known = snapshot->Views();
        // If views 1 and 2 were saved and 2 and 3 are registered now, 2 gets its state, 3 the call
        // without one, and 1 is skipped.
        if (const auto found = known.find(id); found != known.end()) view->BeginRestore(found->second);
        else view->BeginRestoreWithoutSnapshot();
    });
}

void ModelViewManager::EndRestore(const std::shared_ptr<ModelViewManagerSnapshot>& snapshot) {
    ForEachView(fViews, [&](std::int32_t id, IModelView* view) {
        // Looked up afresh, so a view registered between the phases gets just this second call.
        const auto& known = snapshot->Views();
        if (const auto found = known.find(id); found != known.end()) view->EndRestore(found->second);
        else view->EndRestoreWithoutSnapshot();
    });
}

void ModelViewManager::NotifyImageRectsChanged(const std::shared_ptr<ModelObject>& object,
                                               const IModelView::ChangedImageTiles& tiles) {
    ForEachView(fViews, [&](std::int32_t, IModelView* view) { view->ImageRectsChanged(object, tiles); });
}

void ModelViewManager::ReleaseDrawCaches(const std::shared_ptr<ModelObject>& object) {
    ForEachView(fViews, [&](std::int32_t, IModelView* view) { view->ReleaseDrawCache(object); });
}
