#pragma once
// Objects whose drawing is rendered on worker threads (map page items, placed images, text and
// vector art), and the process-wide manager that follows them while they draw.
//
// An object registers with the manager (AddDrawing) when its churn starts a worker and leaves
// (RemoveDrawing) when the churn is detached or its worker has ended. Workers never touch the
// manager or any window. Whenever the set of drawing objects turns from empty to non-empty or
// back, the manager posts its message, naming itself as the window's drawing publisher, to the
// message window (ThreadRenderedMessageWindow.h), which then starts or stops its timer on the UI
// thread; each tick lets every drawing object publish its changes to the views
// (PublishPendingChanges) and marks their documents modified.
//
// The set holds weak references ordered by owner identity: the manager never keeps an object
// alive, and an object that dies while registered is dropped at the next tick. Every operation
// on the set takes the manager's lock, which is never held while objects publish, so publishing
// may re-enter the manager. HasDrawing, Contains, IsDrawing and CollectDrawing may be called
// from any thread; PublishPendingChanges and ManageChangeCounts run on the UI thread.

#include "document/threadrendered/ThreadRenderedMessageWindow.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

class Model;
class ModelObject;

// Something rendered on worker threads; the defaults are those of an object that draws nothing.
class IThreadRenderedObject {
public:
    virtual ~IThreadRenderedObject() = default;
    // UI thread, at the manager's tick: hands the changed tiles to the views, and leaves the
    // manager once the worker has ended.
    virtual void PublishChanges() {}
    // Whether a worker still draws (taking over what it published).
    virtual bool IsDrawing() { return false; }
    // Stops the worker; the object stays stopped until its content changes.
    virtual void CancelDrawing() {}
    virtual bool IsDrawingStopped() const { return false; }

    // The fraction of the current drawing that is done, 0 to 1, written by the worker.
    std::atomic<float> fProgress{0.0f};
};

class ThreadRenderedObject {
public:
    // The same object as a model object, sharing ownership with `object`; empty when it is not
    // one (or `object` is empty).
    static std::shared_ptr<ModelObject> ToModelObject(const std::shared_ptr<IThreadRenderedObject>& object);
};

class ThreadRenderedObjectManager final : public IDrawingPublisher {
public:
    using Drawing = std::vector<std::shared_ptr<IThreadRenderedObject>>;
    // Appends to the list every living thread-rendered object whose model is the given one.
    using Collector = std::function<void(const std::shared_ptr<Model>& model, Drawing& drawing)>;
    // Marks the document of `model` modified; true when it was not marked before. Empty when no
    // document is open for the model.
    using DocumentMarker = std::function<bool(const std::shared_ptr<Model>& model)>;

    // The one manager of the process, made on first use.
    static ThreadRenderedObjectManager& Instance();

    // Inserts the object (once); posts the manager message when the set was empty.
    void AddDrawing(const std::shared_ptr<IThreadRenderedObject>& object);
    // Erases the object; posts the manager message when that emptied the set. An object not in
    // the set posts nothing.
    void RemoveDrawing(const std::shared_ptr<IThreadRenderedObject>& object);
    bool HasDrawing() override;
    bool Contains(const std::shared_ptr<IThreadRenderedObject>& object);
    // Whether a living object of the set is a model object of `model`.
    bool IsDrawing(const std::shared_ptr<Model>& model);
    // Appends the living objects of the set that are model objects of `model`, in set order;
    // while a collector is installed, what the collector appends instead.
    void CollectDrawing(const std::shared_ptr<Model>& model, Drawing& drawing);
    // The timer's tick: drops expired entries (posting the message when none is left), then,
    // outside the lock, PublishChanges and then ManageChangeCounts of every living object.
    void PublishPendingChanges() override;
    // Marks the object's document modified through the installed marker and, when it was not
    // marked, sends "manageChangeCounts". Nothing for an object that is no model object or
    // whose model has no open document.
    void ManageChangeCounts(const std::shared_ptr<IThreadRenderedObject>& object);

    // Replaces what CollectDrawing answers (empty: the set again); a stand-in for callers that
    // keep their own list. Thread-safe.
    static void InstallCollector(Collector collector);
    // The document file handler's marker; empty removes it. Thread-safe.
    static void InstallDocumentMarker(DocumentMarker marker);

private:
    ThreadRenderedObjectManager() = default;
    using Entry = std::weak_ptr<IThreadRenderedObject>;
    using Set = std::set<Entry, std::owner_less<Entry>>;

    std::mutex fLock;
    Set fPending;
};
