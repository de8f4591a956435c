#pragma once
// One reprojection job: the destination image cut into rectangular parts, run as the tasks of
// one parallel_job on the process-wide pool, the parts that show a pole first. Each worker of
// the pool gets one set of resources (context/WorkerResources.h), lent to one part at a time.

#include "rasterreprojection/context/ReprojectionContext.h"

#include <cstdint>
#include <map>

namespace Reprojection {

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
