#pragma once
// The partial derivatives of a map's projection at every pixel of a range map's grid, handed
// pixel by pixel to a callback. Two parallel stages on the worker pool:
//   1. inversion: every grid point (a pixel centre of the map plane) back to the sphere through
//      the range map, kept in a tiled array, one task a grid row;
//   2. partials: the stored latitudes and longitudes differentiated along rows and columns by
//      Newton polynomials through up to five neighbouring valid cells (inverse partials, radians
//      per map-plane unit), or, closer to a pole than three pixels at the nominal scale and
//      wherever the polynomials' error (the term the next cell beyond the window would add) could
//      move a distortion measure by more than about 2e-7 of itself, the analyzer's forward
//      partials turned into pixel units (pixels per radian); one task a part of up to 40 rows.
// Each pool worker has its own entry (range-map context with its projection clones, and the
// callback made for that projection); a task holds an entry for its whole run, so a context and
// its callback serve one thread at a time. Every pixel reaches the callback exactly once.

#include "runtime/exceptions/CodedError.h"
#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Matrix22.h"
#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "platform/Sync.h"
#include "reprojection/distortion/TiledArray.h"
#include "reprojection/rangemap/IRangeMap.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

class thread_pool;
class UserPath;

// One cell of the grid: the grid point (map plane, y up) and its inverse on the sphere.
struct MapPair {
    double x, y, latitude, longitude;

    // Latitude within [-pi/2, pi/2] and longitude within [-pi, pi]; NaN fails.
    bool IsValid() const noexcept;
};

// What the partials map hands each pixel to.
class PartialsCallback {
public:
    virtual ~PartialsCallback() = default;
    // coverage: the pixel's share of the map, [0, 1]; column, row: the pixel (row 0 the top);
    // jacobian: inverse partials [[dlambda/dX, dlambda/dY], [dphi/dX, dphi/dY]] (radians per
    // map-plane unit) when `inverse`, else forward partials [[dX/dlambda, dX/dphi], [dY/dlambda,
    // dY/dphi]] (map-plane units per radian); point: where they were taken (the cell's own point,
    // a neighbour's, or the cell's invalid point with NaN partials); gridPoint: the cell's grid
    // point; secondPoint: always the unset point.
    virtual void Place(double coverage, std::uint32_t column, std::uint32_t row, const Matrix22& jacobian,
                       const Spherical& point, Vector2 gridPoint, const Spherical& secondPoint, bool inverse) = 0;
};

class PartialsCallbackGenerator {
public:
    virtual ~PartialsCallbackGenerator() = default;
    // A callback for one pool entry; `projection` is that entry's context projection (the range
    // map's bounded one). Called on the computing thread before any task starts.
    virtual std::shared_ptr<PartialsCallback> MakeCallback(const std::shared_ptr<IFullProjection>& projection) = 0;
};

class IPartialsMap {
public:
    class PartialsMapError : public lum::CodedError<PartialsMapError> {
    public:
        enum : std::int32_t { kCannotAllocate = 0 };
        using CodedError::CodedError;
        static constexpr lum::CodeText kTexts[] = {
            {kCannotAllocate, "PartialsMapError: cannotAllocate"},
        };
        static constexpr const char* kUnknownText = "PartialsMapError: unknown error";
    };

    virtual ~IPartialsMap() = default;
    // Runs both stages on the process-wide pool, calling the generator's callbacks once per
    // pixel. Throws cancel_exception when cancelled; a task's other exception passes through.
    virtual void Compute(const std::shared_ptr<PartialsCallbackGenerator>& generator) = 0;
    // The same on a pool of the caller's choosing.
    virtual void Compute(const std::shared_ptr<PartialsCallbackGenerator>& generator, thread_pool& pool) = 0;
    // Latitude and longitude NaN, height 0.
    virtual Spherical SecondPoint() const = 0;
    virtual std::uint32_t Height() const = 0;
    virtual std::uint32_t Width() const = 0;
    // Grid points are pixel centres: always true.
    virtual bool UsesPixelCentres() const = 0;
};

namespace PartialsMap {

using SharedProjection = std::shared_ptr<IFullProjection>;

// mapMatrix: projection plane to map plane (only its linear part is used, for the analyzer's
// partials near the poles); pixelsPerDegree: the nominal scale; width x height: the grid, which
// must be the range map's. The two projections, the user path and the extent points are only
// kept. The tiled array is allocated here: PartialsMapError kCannotAllocate when it cannot be.
std::shared_ptr<IPartialsMap> Create(SharedProjection firstProjection, SharedProjection secondProjection,
                                     std::shared_ptr<const UserPath> userPath, const GraphicsMatrix& mapMatrix,
                                     double pixelsPerDegree, Vector2 extentA, Vector2 extentB, std::uint32_t width,
                                     std::uint32_t height, std::shared_ptr<const IRangeMap::Class> rangeMap);

// The Newton-polynomial window along one grid line: the run of at most five consecutive valid
// cells around `centre` (whose cell is valid) among `extent` cells, chosen as the map has always
// chosen it (extending to the lower side while that side is open). Writes the first and last
// index; exposed for its tests.
template <class IsValid>
void ChooseWindow(std::int64_t centre, std::int64_t extent, IsValid isValid, std::int64_t& first, std::int64_t& last);

}  // namespace PartialsMap

template <class IsValid>
void PartialsMap::ChooseWindow(std::int64_t centre, std::int64_t extent, IsValid isValid, std::int64_t& first,
                               std::int64_t& last) {
    first = centre - 2;
    last = centre + 2;
    bool blocked = first == 0;
    while (first < 0 || !isValid(first)) {
        ++first;
        ++last;
        blocked = true;
    }
    for (std::int64_t c = first + 1; c < centre; ++c)
        if (!isValid(c)) {
            last += c + 1 - first;
            first = c + 1;
            blocked = true;
        }
    const auto extendLow = [&] {
        if (blocked) return;
        if (first - 1 >= 0 && isValid(first - 1)) {
            --first;
            if (first == 0) blocked = true;
        } else {
            blocked = true;
        }
    };
    for (;;) {
        if (last < extent && isValid(last)) {
            for (std::int64_t c = last - 1; c > centre; --c)
                if (!isValid(c)) {
                    last = c - 1;
                    extendLow();
                }
            return;
        }
        --last;
        extendLow();
    }
}
