#pragma once
// One reprojection job: the destination image cut into rectangular parts, run as the tasks of
// one parallel_job on the process-wide pool, the parts that show a pole first. Each worker of
// the pool gets one set of resources (projection clones, range-map contexts, colours, the point
// cache, the flood fill's scratch), lent to one part at a time.

#include "rasterreprojection/context/ReprojectionContext.h"

#include "numerics/gridmap/GridLocale.h"
#include "reprojection/cache/CachedPointTransform.h"

#include "platform/Sync.h"

#include <cstdint>
#include <exception>
#include <map>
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
    std::int32_t mode;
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

// The part grid of an image: square parts of a whole tile's side, doubled (halving the count)
// along each direction until at most 256 parts per core remain.
struct PartGrid {
    std::uint32_t across, down, partWidth, partHeight;
};
PartGrid MakePartGrid(std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth, unsigned cores);

// The priorities (lower first) of the parts that show the neighbourhood of a pole: the part of
// each pole's point for N = max(across, 24) longitudes, then the parts on the way from its
// 88-degree point towards it. `toPixel` maps the destination plane to destination pixels.
std::map<std::uint32_t, double> PolePriorities(const PartGrid& grid, IFullProjection& destination, const GraphicsMatrix& toPixel);

// Runs the job of `context`: Context::Run.
void RunJob(const ContextImpl& context);

}  // namespace Reprojection
