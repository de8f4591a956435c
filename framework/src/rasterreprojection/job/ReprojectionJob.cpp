/*
 * Cuts the destination image into a grid of parts, ranks those near the poles and runs them all as
 * tasks of one job, then waits and passes on the first error. Parts are numbered from the bottom
 * left, row by row upwards; PolePriorities and the loops that build the parts must agree on this
 * numbering, since priorities refer to parts by index. The parts share the resource pool and the
 * error slot, which therefore outlive the job. The destination projections' range tests stay on
 * from before the first clone until the job has gone.
 */
#include "rasterreprojection/job/ReprojectionJob.h"

#include "rasterreprojection/parts/ReprojectionParts.h"

#include "runtime/formatting/Formatting.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/Cores.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/thread_pool.h"

#include <algorithm>
#include <cmath>

namespace Reprojection {

namespace {

using lum::kHalfPi;
constexpr double kLatitude88 = 1.53588974175501;  // 88 degrees
constexpr double kTwoDegrees = kHalfPi - kLatitude88;

// Switches the range tests of the destination projections on for the job and restores them
// however it ends.
class RangeTestsOn {
public:
    RangeTestsOn(IFullProjection& base, IFullProjection& bounded)
        : fBase(base), fBounded(bounded), fBaseWas(base.SetRangeTest(true)), fBoundedWas(bounded.SetRangeTest(true)) {}
    ~RangeTestsOn() {
        // Restored in the reverse of the order they were set: if both references name one
        // projection, the bounded flag was read after the base had already switched it on, so the
        // base's value must be written last.
        fBounded.SetRangeTest(fBoundedWas);
        fBase.SetRangeTest(fBaseWas);
    }
    RangeTestsOn(const RangeTestsOn&) = delete;
    RangeTestsOn& operator=(const RangeTestsOn&) = delete;

private:
    IFullProjection& fBase;
    IFullProjection& fBounded;
    bool fBaseWas, fBoundedWas;
};

}  // namespace

// The cap is at least 1, so the loop ends at a 1 x 1 grid at the latest. For 16,384 x 16,384
// pixels, tiles of 256, 8 cores and 64 parts per core the cap is 512: 64 x 64 parts become 32 x 32
// = 1,024, then 16 x 16 = 256 parts of 1,024 pixels.
PartGrid MakePartGrid(std::uint32_t width, std::uint32_t height, std::uint32_t tileWidth, unsigned cores, unsigned partsPerCore) {
    PartGrid grid{(width + tileWidth - 1) / tileWidth, (height + tileWidth - 1) / tileWidth, tileWidth, tileWidth};
    const std::uint64_t most = std::uint64_t{std::max(partsPerCore, 1u)} * std::max(cores, 1u);
    while (std::uint64_t{grid.across} * grid.down > most) {
        if (grid.across >= 2) {
            // An odd count rounds down, which leaves the last part larger than partWidth: 1,280
            // pixels in 5 tiles of 256 become 2 columns of nominal width 512, the second really
            // 768 wide.
            grid.across /= 2;
            grid.partWidth *= 2;
        }
        if (grid.down >= 2) {
            grid.down /= 2;
            grid.partHeight *= 2;
        }
    }
    return grid;
}

std::map<std::uint32_t, double> PolePriorities(const PartGrid& grid, IFullProjection& destination, const GraphicsMatrix& toPixel) {
    std::map<std::uint32_t, double> priorities;
    struct Cell {
        std::int64_t column, row;  // row counted from the bottom
    };
    // Finds the part that holds a point, or returns false when the projection gives NaN. Points
    // outside the image are clamped to its border parts; the upper clamp also puts pixels of an
    // oversized last part into that part. Pixel rows count from the top, so the row is flipped to
    // count from the bottom.
    const auto cellOf = [&](double latitude, double longitude, Cell& cell) {
        const Vector2 p = destination.Forward(Spherical(latitude, longitude, 0)) * toPixel;
        if (std::isnan(p.x) || std::isnan(p.y)) return false;
        cell.column = std::min<std::int64_t>(grid.across - 1, static_cast<std::int64_t>(std::floor(std::max(p.x, 0.0) / grid.partWidth)));
        cell.row = grid.down - std::min<std::int64_t>(grid.down - 1, static_cast<std::int64_t>(std::floor(std::max(p.y, 0.0) / grid.partHeight))) - 1;
        return true;
    };
    const auto number = [&](const Cell& cell) { return static_cast<std::uint32_t>(cell.column + std::int64_t{grid.across} * cell.row); };
    const auto distance = [](const Cell& a, const Cell& b) {
        return std::hypot(static_cast<double>(a.column - b.column), static_cast<double>(a.row - b.row));
    };
    // Longitudes are taken at the middle of n equal steps: with 24 they are 15 degrees apart,
    // starting at -172.5. A grid wider than 24 parts gets one longitude per column.
    const std::uint32_t n = std::max<std::uint32_t>(grid.across, 24);
    for (const double sign : {1.0, -1.0}) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const double longitude = -lum::kPi + (i + 0.5) * 2 * lum::kPi / n;
            const double latitude = sign * (kHalfPi - 1e-11);
            Cell pole{}, near{};
            if (!cellOf(latitude, longitude, pole)) continue;
            const std::uint32_t p0 = number(pole);
            // About 1e-11, ahead of the other values unless a walk ends on 0. try_emplace keeps
            // the priority a part got first, from an earlier longitude or the other pole.
            priorities.try_emplace(p0, kHalfPi - std::abs(latitude));
            if (!cellOf(sign * kLatitude88, longitude, near)) continue;
            const std::uint32_t p1 = number(near);
            if (p1 == p0) continue;
            const double d = distance(near, pole);
            priorities.try_emplace(p1, kTwoDegrees);
            // Steps one part at a time along the axis with the longer way left, rows on a tie,
            // until it reaches the pole's part. The priority falls with the distance left: from 4
            // columns away the parts get 1.5, 1, 0.5 and 0 degrees in radians, the last without
            // effect because the pole's part is already in the map. d is not 0, since the two part
            // numbers differ.
            Cell walk = near;
            while (walk.column != pole.column || walk.row != pole.row) {
                const std::int64_t dc = pole.column - walk.column, dr = pole.row - walk.row;
                if (std::abs(dc) > std::abs(dr))
                    walk.column += dc > 0 ? 1 : -1;
                else
                    walk.row += dr > 0 ? 1 : -1;
                priorities.try_emplace(number(walk), distance(walk, pole) / d * kTwoDegrees);
            }
        }
    }
    return priorities;
}

void RunJob(const ContextImpl& context) {
    const std::shared_ptr<ITiledImage> tiled = context.destination->GetTiledImage();
    const std::uint32_t width = tiled->Width(), height = tiled->Height(), tileWidth = tiled->TileWidth();
    const IRangeMap::Class& rangeMap = *context.destinationRangeMap;
    const double bottomY = rangeMap.BottomY(), leftX = rangeMap.LeftX();
    // The steps are cut to whole units, and the negated test below rejects NaN as well as steps
    // under 1.
    const double xStep = std::trunc(rangeMap.PixelWidth()), yStep = std::trunc(rangeMap.PixelHeight());
    // The finitized and simple range maps step downwards; no destination is drawn through them.
    if (!(xStep >= 1 && yStep >= 1))
        throw Formatting::Exception("The destination range map of a reprojection must have pixel steps of at least 1");
    // An empty image would give a grid of 0 parts in some direction, where the unsigned across - 1
    // or down - 1 wraps.
    if (width == 0 || height == 0) return;
    CheckCancelled();

    // Must come before the resources, which clone the bounded projection, and before
    // PolePriorities, which projects through it.
    const RangeTestsOn rangeTests(*context.destinationBase, *context.destinationBounded);
    thread_pool& pool = thread_pool::Instance();
    // Declared outside the job's block because the parts are given references to both; the job is
    // destroyed first.
    ResourcePool resources;
    FirstError errors;
    {
        parallel_job job(pool);
        for (unsigned i = 0; i < pool.ThreadCount(); ++i) resources.Add(std::make_shared<Resources>(context));

        const bool antialiased = context.filteringMode != Filtering::kNearest;
        const PartGrid grid =
            MakePartGrid(width, height, tileWidth, GetNumberOfCores(), antialiased ? kAntialiasedPartsPerCore : kPartsPerCore);
        const std::map<std::uint32_t, double> priorities =
            PolePriorities(grid, *context.destinationBounded, rangeMap.GetMatrix(1, false));

        std::vector<std::shared_ptr<ReprojectionParts>> parts;
        parts.reserve(std::size_t{grid.across} * grid.down);
        std::uint32_t rowsBelow = 0;
        for (std::uint32_t k = 0; k < grid.down; ++k) {
            // The bottom row takes the odd rows, so part edges fall on multiples of partHeight
            // from the top: 1,000 rows in 4 parts of 256 leave 232 for the bottom one.
            const std::uint32_t rows = k == 0 ? height - (grid.down - 1) * grid.partHeight : grid.partHeight;
            std::uint32_t columnsLeft = 0;
            for (std::uint32_t m = 0; m < grid.across; ++m) {
                const std::uint32_t columns = m + 1 == grid.across ? width - (grid.across - 1) * grid.partWidth : grid.partWidth;
                // The start row is the part's lowest, counted from the top, while its map y grows
                // upwards from bottomY: with 1,000 rows the first part starts at row 999 and the
                // next, above its 232 rows, at 767.
                const PartGeometry geometry{static_cast<std::int32_t>(height - 1 - rowsBelow), rows,
                                            static_cast<std::int32_t>(columnsLeft), columns,
                                            bottomY + rowsBelow * yStep, yStep,
                                            leftX + columnsLeft * xStep, xStep};
                if (context.filteringMode == Filtering::kNearest)
                    parts.push_back(std::make_shared<AliasedParts>(resources, errors, geometry));
                else
                    parts.push_back(std::make_shared<AntialiasedParts>(resources, errors, geometry));
                columnsLeft += columns;
            }
            rowsBelow += rows;
        }

        std::vector<std::pair<double, std::uint32_t>> first;
        for (const auto& [part, priority] : priorities)
            if (part < parts.size()) first.emplace_back(priority, part);
        // The map yields parts by ascending number, and the stable sort keeps that order among
        // equal priorities.
        std::stable_sort(first.begin(), first.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Marks the parts queued early, so that the second loop adds each remaining part once.
        std::vector<bool> added(parts.size(), false);
        for (const auto& [priority, part] : first) {
            job.AddTask(parts[part]);
            added[part] = true;
        }
        for (std::size_t i = 0; i < parts.size(); ++i)
            if (!added[i]) job.AddTask(parts[i]);

        job.Start();
        job.Wait();
        // A recorded error comes before the state check, so the caller gets the cause instead of a
        // cancel_exception.
        if (const std::exception_ptr error = errors.Get()) std::rethrow_exception(error);
        if (job.GetState() != parallel_job::kDone) throw cancel_exception();
    }
}

void ContextImpl::Run() { RunJob(*this); }

}  // namespace Reprojection
