#pragma once
// Objects whose drawing is rendered on worker threads (map page items, placed images) as the
// document model sees them. The views keep the process-wide list of such objects and the timer
// that shows their progress; the model side only needs to find a closing document's objects and
// take them out of its tree, so that their workers stop before the model goes. This header is
// that narrow meeting point: the views install the function that collects a model's objects,
// and until they do there are none.

#include <functional>
#include <memory>
#include <vector>

class Model;
class ModelObject;

// Something rendered on worker threads. Polymorphic so that the object behind it can be found
// by a dynamic cast; the views give it its operations.
class IThreadRenderedObject {
public:
    virtual ~IThreadRenderedObject() = default;
};

class ThreadRenderedObject {
public:
    // The same object as a model object, sharing ownership with `object`; empty when it is not
    // one (or `object` is empty).
    static std::shared_ptr<ModelObject> ToModelObject(const std::shared_ptr<IThreadRenderedObject>& object);
};

class ThreadRenderedObjectManager {
public:
    using Drawing = std::vector<std::shared_ptr<IThreadRenderedObject>>;
    // Appends to the list every living thread-rendered object whose model is the given one.
    using Collector = std::function<void(const std::shared_ptr<Model>& model, Drawing& drawing)>;

    // Appends the model's thread-rendered objects to `drawing` through the installed collector;
    // appends nothing while none is installed. The collector's errors pass to the caller.
    static void CollectDrawing(const std::shared_ptr<Model>& model, Drawing& drawing);
    // Makes `collector` the one CollectDrawing calls; an empty function removes it. The views
    // install theirs at start-up; a call that runs meanwhile uses the one it found.
    static void InstallCollector(Collector collector);
};
