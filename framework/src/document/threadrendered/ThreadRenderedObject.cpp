/*
 * Keeps the set of objects that are drawing and turns timer ticks into published changes. Adding
 * to an empty set or removing the last object posts a message; the window answers by calling
 * HasDrawing and, while its timer runs, PublishPendingChanges. fLock guards the set and gHooksLock
 * the two installed hooks; PublishChanges and the hooks run with neither held by this code.
 */
#include "document/threadrendered/ThreadRenderedObject.h"

#include "document/model/ModelObject.h"
#include "document/threadrendered/ThreadRenderedMessageWindow.h"

#include "runtime/notifications/Notifications.h"

namespace {

std::mutex gHooksLock;
// Shared so that a hook replaced while a call runs lives until that call ends.
std::shared_ptr<const ThreadRenderedObjectManager::Collector> gCollector;
std::shared_ptr<const ThreadRenderedObjectManager::DocumentMarker> gMarker;

template <class Hook>
std::shared_ptr<const Hook> Load(const std::shared_ptr<const Hook>& hook) {
    // The hook is taken by reference so that the shared pointer is copied under the lock; a
    // by-value parameter would be copied before the lock is held.
    const std::lock_guard<std::mutex> hold(gHooksLock);
    return hook;
}

template <class Hook>
void Store(std::shared_ptr<const Hook>& slot, Hook hook) {
    // An empty function is stored as a null pointer, so callers need to test only the pointer.
    auto installed = hook ? std::make_shared<const Hook>(std::move(hook)) : nullptr;
    const std::lock_guard<std::mutex> hold(gHooksLock);
    slot = std::move(installed);
}

bool BelongsTo(const std::shared_ptr<IThreadRenderedObject>& object, const std::shared_ptr<Model>& model) {
    const std::shared_ptr<ModelObject> modelObject = ThreadRenderedObject::ToModelObject(object);
    // An expired entry arrives as an empty object and belongs to no model. An empty `model`
    // matches nothing, not even an object that has no model itself.
    return modelObject && model && modelObject->GetModel() == model;
}

}  // namespace

std::shared_ptr<ModelObject> ThreadRenderedObject::ToModelObject(const std::shared_ptr<IThreadRenderedObject>& object) {
    return std::dynamic_pointer_cast<ModelObject>(object);
}

ThreadRenderedObjectManager& ThreadRenderedObjectManager::Instance() {
    static ThreadRenderedObjectManager manager;
    return manager;
}

void ThreadRenderedObjectManager::AddDrawing(const std::shared_ptr<IThreadRenderedObject>& object) {
    const std::lock_guard<std::mutex> hold(fLock);
    const bool wasEmpty = fPending.empty();
    fPending.insert(object);
    // Posting never blocks, so it may happen under the lock.
    if (wasEmpty) ThreadRenderedMessageWindows::PostManagerMessage(this);
}

void ThreadRenderedObjectManager::RemoveDrawing(const std::shared_ptr<IThreadRenderedObject>& object) {
    const std::lock_guard<std::mutex> hold(fLock);
    // The erase count keeps a second removal of the same object from posting again when the set is
    // already empty.
    if (fPending.erase(object) != 0 && fPending.empty()) ThreadRenderedMessageWindows::PostManagerMessage(this);
}

bool ThreadRenderedObjectManager::HasDrawing() {
    // AddDrawing holds this lock while its post takes the window's, so the window must not hold
    // its own when it calls here: the opposite order could deadlock.
    const std::lock_guard<std::mutex> hold(fLock);
    return !fPending.empty();
}

bool ThreadRenderedObjectManager::Contains(const std::shared_ptr<IThreadRenderedObject>& object) {
    const std::lock_guard<std::mutex> hold(fLock);
    return fPending.count(object) != 0;
}

bool ThreadRenderedObjectManager::IsDrawing(const std::shared_ptr<Model>& model) {
    // The lock is not recursive and stays held through the loop, so a model object's GetModel must
    // not call back into the manager.
    const std::lock_guard<std::mutex> hold(fLock);
    for (const Entry& entry : fPending)
        if (BelongsTo(entry.lock(), model)) return true;
    return false;
}

void ThreadRenderedObjectManager::CollectDrawing(const std::shared_ptr<Model>& model, Drawing& drawing) {
    // Called outside our lock: the collector takes its own.
    if (const auto collector = Load(gCollector)) {
        (*collector)(model, drawing);
        return;
    }
    const std::lock_guard<std::mutex> hold(fLock);
    for (const Entry& entry : fPending)
        if (std::shared_ptr<IThreadRenderedObject> object = entry.lock(); BelongsTo(object, model))
            drawing.push_back(std::move(object));
}

void ThreadRenderedObjectManager::PublishPendingChanges() {
    Drawing living;
    {
        const std::lock_guard<std::mutex> hold(fLock);
        if (fPending.empty()) return;
        Set kept;
        // Live objects are held by strong pointers in `living`, which keeps them alive through
        // both passes below even if their owners let go. With three entries of which one has
        // expired, two are kept and nothing is posted; only when all have expired does the message
        // go out.
        for (const Entry& entry : fPending) {
            if (std::shared_ptr<IThreadRenderedObject> object = entry.lock()) {
                living.push_back(std::move(object));
                kept.insert(entry);
            }
        }
        fPending.swap(kept);
        if (fPending.empty()) {
            // Every entry had expired: the window stops its timer.
            ThreadRenderedMessageWindows::PostManagerMessage(this);
            return;
        }
    }
    // The lock must be free here, because an object whose worker has ended may call RemoveDrawing
    // from PublishChanges. Such an object is still in `living`, so the second pass marks its
    // document for these last changes too.
    for (const auto& object : living) object->PublishChanges();
    for (const auto& object : living) ManageChangeCounts(object);
}

void ThreadRenderedObjectManager::ManageChangeCounts(const std::shared_ptr<IThreadRenderedObject>& object) {
    const std::shared_ptr<ModelObject> modelObject = ThreadRenderedObject::ToModelObject(object);
    if (!modelObject) return;
    const std::shared_ptr<Model> model = modelObject->GetModel();
    const auto marker = Load(gMarker);
    // The marker returns true only when the document was not marked before, so a long drawing
    // sends one notification instead of one at every tick.
    if (model && marker && (*marker)(model)) Notifications::Instance().Send(Notifications::kManageChangeCounts);
}

void ThreadRenderedObjectManager::InstallCollector(Collector collector) { Store(gCollector, std::move(collector)); }

void ThreadRenderedObjectManager::InstallDocumentMarker(DocumentMarker marker) { Store(gMarker, std::move(marker)); }
