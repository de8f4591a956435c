/*
 * Copies the shared context's projections, range contexts and colours for one worker and lends the
 * sets out through a list whose entries a semaphore counts. Take waits on the semaphore, then pops
 * under the lock; GiveBack pushes and releases. The job's first error sits in a slot with its own
 * lock.
 */
#include "rasterreprojection/context/WorkerResources.h"

#include "runtime/threads/WaitForEvent.h"

namespace Reprojection {

// Members initialise in the header's declaration order, and some read earlier ones: transform and
// destinationRangeContext use the clones, and inverseRadiusSquared uses radiusSquared (1 / 0.5 = 2
// for kAntialiased).
Resources::Resources(const ContextImpl& c)
    : context(c),
      sourceProjection(c.sourceProjection->CloneFull()),
      destinationProjection(c.destinationBounded->CloneFull()),
      transform(sourceProjection, destinationProjection),
      sourceRangeContext(c.sourceRangeMap->NewContext()),
      destinationRangeContext(c.destinationRangeMap->NewContext(destinationProjection)),
      sourceColor(c.sourceColor->Clone()),
      destinationColor(c.destinationColor->Clone()),
      pixelsWide(c.source->GetPixelsWide()),
      pixelsHigh(c.source->GetPixelsHigh()),
      bitsPerSample(c.source->GetBitsPerSample()),
      samplesPerPixel(c.source->GetSamplesPerPixel()),
      hasAlpha(c.source->HasAlpha()),
      mode(c.filteringMode),
      radiusSquared(c.filteringMode == Filtering::kAntialiased ? 0.5 : 1.44),
      inverseRadiusSquared(1 / radiusSquared) {
    cellStack.reserve(10000);
}

void ResourcePool::Add(std::shared_ptr<Resources> resources) {
    {
        const std::lock_guard<platform::CriticalSection> lock(fLock);
        fList.push_back(std::move(resources));
    }
    fCount.Release();
}

std::shared_ptr<Resources> ResourcePool::Take() {
    // Waits before locking, because GiveBack needs the same lock to push. A cancelled wait throws
    // with the list and fLentOut unchanged.
    Thread::WaitForEvent(fCount);
    const std::lock_guard<platform::CriticalSection> lock(fLock);
    std::shared_ptr<Resources> resources = std::move(fList.back());
    fList.pop_back();
    ++fLentOut;
    return resources;
}

void ResourcePool::GiveBack(std::shared_ptr<Resources> resources) {
    const std::lock_guard<platform::CriticalSection> lock(fLock);
    fList.push_back(std::move(resources));
    --fLentOut;
    fCount.Release();
}

std::size_t ResourcePool::LentOut() const {
    const std::lock_guard<platform::CriticalSection> lock(fLock);
    return fLentOut;
}

void FirstError::Record(std::exception_ptr error) {
    const std::lock_guard<std::mutex> lock(fLock);
    // Errors after the first are dropped.
    if (!fError) fError = std::move(error);
}

std::exception_ptr FirstError::Get() const {
    const std::lock_guard<std::mutex> lock(fLock);
    return fError;
}

}  // namespace Reprojection
