#include "document/threadrendered/ThreadRenderedObject.h"

#include "document/model/ModelObject.h"

#include <mutex>

namespace {

std::mutex gCollectorLock;
// Shared so that a collector replaced while a call runs lives until that call ends.
std::shared_ptr<const ThreadRenderedObjectManager::Collector> gCollector;

}  // namespace

std::shared_ptr<ModelObject> ThreadRenderedObject::ToModelObject(const std::shared_ptr<IThreadRenderedObject>& object) {
    return std::dynamic_pointer_cast<ModelObject>(object);
}

void ThreadRenderedObjectManager::CollectDrawing(const std::shared_ptr<Model>& model, Drawing& drawing) {
    std::shared_ptr<const Collector> collector;
    {
        const std::lock_guard<std::mutex> hold(gCollectorLock);
        collector = gCollector;
    }
    // Called outside our lock: the views' collector takes its own.
    if (collector) (*collector)(model, drawing);
}

void ThreadRenderedObjectManager::InstallCollector(Collector collector) {
    auto installed = collector ? std::make_shared<const Collector>(std::move(collector)) : nullptr;
    const std::lock_guard<std::mutex> hold(gCollectorLock);
    gCollector = std::move(installed);
}
