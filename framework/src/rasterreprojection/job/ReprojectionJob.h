#pragma once
// One reprojection job: the destination image cut into rectangular parts, run as the tasks of
// one parallel_job on the process-wide pool, the parts that show a pole first. Each worker of
// the pool gets one set of resources (context/WorkerResources.h), lent to one part at a time.

#include "rasterreprojection/context/ReprojectionContext.h"

#include <cstdint>
#include <map>

namespace Reprojection {

// The most parts per core a job cuts its image into: enough for the pool to even out parts of
// unequal cost.
inline constexpr unsigned kPartsPerCore = 256;
// The same for antialiased parts, fewer and larger: their processor time grows with the length
// of the parts' edges. A 16,384-pixel transverse Mercator square on 8 cores took 5-10 % more in
// parts of 512 pixels (256 a core) than of 1,024 (64 a core), and 12-16 % more in parts of
// 2,048 x 128 or 128 x 2,048. 64 a core still leaves over 16 parts a core to even out wherever
// the image has that many tiles.
inline constexpr unsigned kAntialiasedPartsPerCore = 64;

// The part grid of an image: square parts of a whole tile's side, doubled (halving the count)
// along each direction until at most `partsPerCore` parts per core remain.
struct PartGrid {
    std::uint32_t across, down, partWidth, partHeight;
};
PartGrid MakePartGrid(std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth, unsigned cores,
                      unsigned partsPerCore = kPartsPerCore);

// The priorities (lower first) of the parts that show the neighbourhood of a pole: the part of
// each pole's point for N = max(across, 24) longitudes, then the parts on the way from its
// 88-degree point towards it. `toPixel` maps the destination plane to destination pixels.
std::map<std::uint32_t, double> PolePriorities(const PartGrid& grid, IFullProjection& destination, const GraphicsMatrix& toPixel);

// Runs the job of `context`: Context::Run.
void RunJob(const ContextImpl& context);

}  // namespace Reprojection
