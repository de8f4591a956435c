#pragma once
// What the parts of a reprojection job work with: each worker of the pool gets one set of
// resources (projection clones, range-map contexts, colours, the point cache, the flood fill's
// scratch), lent to one part at a time, and the job's first error. The job makes them and the
// parts take them; neither includes the other's header for them.

#include "rasterreprojection/context/ReprojectionContext.h"

#include "numerics/gridmap/GridLocale.h"
#include "reprojection/cache/CachedPointTransform.h"

#include "platform/Sync.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace Reprojection {

// What one part needs while it runs, owned by one worker at a time.
struct Resources {
    Resources(const ContextImpl& context);

    const ContextImpl& context;
    std::shared_ptr<IFullProjection> sourceProjection;       // clone
    std::shared_ptr<IFullProjection> destinationProjection;  // clone of the bounded one
    CachedPointTransform transform;                          // source plane -> destination plane
    IRangeMap::SharedContext sourceRangeContext, destinationRangeContext;
    IColor::Ptr sourceColor, destinationColor;
    std::uint32_t pixelsWide, pixelsHigh, bitsPerSample, samplesPerPixel;
    bool hasAlpha;
    Filtering mode;
    double radiusSquared, inverseRadiusSquared;
    std::vector<GridLocale::Cell> cellStack;  // the flood fill's scratch
    GridLocale::OverflowSet visited;
};

// The job's resources: parts take one at their start (a cancellable wait) and give it back at
// their end, so no two running parts share one.
class ResourcePool {
public:
    void Add(std::shared_ptr<Resources> resources);
    // Cancellable: cancel_exception when the calling thread's cancel flag is set while waiting.
    std::shared_ptr<Resources> Take();
    void GiveBack(std::shared_ptr<Resources> resources);
    std::size_t LentOut() const;

private:
    std::vector<std::shared_ptr<Resources>> fList;
    mutable platform::CriticalSection fLock;
    platform::Semaphore fCount{0, 0x7fffffff};
    std::size_t fLentOut = 0;
};

// The first error a part met, handed to the caller of Run once.
class FirstError {
public:
    void Record(std::exception_ptr error);
    std::exception_ptr Get() const;

private:
    mutable std::mutex fLock;
    std::exception_ptr fError;
};

}  // namespace Reprojection
