#pragma once
// Region predicates on the sphere: does a point lie inside a boundary? The globe asks one for
// every pixel of its overlay, so Contains is cheap: small circles test against a quantised sine
// table, and expensive predicates are memoised on a fine latitude-longitude grid. MakeInRegion
// turns a stored boundary description into its predicate. Angles in radians; the height of a
// point is ignored. Predicates are immutable once made (the memo apart) and, but for
// InMemoizedRegion, may be shared between threads.

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "boundaries/transforms/SphericalTransform.h"
#include "numerics/geometry/Spherical.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>

namespace IRegionMap {
class Map;
}

namespace EarthGLCore {

class IInRegion {
public:
    IInRegion() = default;
    virtual ~IInRegion() = default;
    IInRegion(const IInRegion&) = delete;
    IInRegion& operator=(const IInRegion&) = delete;
    virtual bool Contains(const Spherical& point) const = 0;
};

using SharedInRegion = std::shared_ptr<IInRegion>;

class InNothing final : public IInRegion {
public:
    bool Contains(const Spherical&) const override { return false; }
};

class InEverything final : public IInRegion {
public:
    bool Contains(const Spherical&) const override { return true; }
};

// A user boundary, answered by its region map (exactly on the map's edge cells). An empty path
// contains every point.
class InUserPath final : public IInRegion {
public:
    explicit InUserPath(std::shared_ptr<UserPath> path);
    bool Contains(const Spherical& point) const override;

private:
    std::shared_ptr<UserPath> fPath;
    std::shared_ptr<IRegionMap::Map> fMap;
};

// The latitude band between the corners (inclusive; NaN is outside) and the longitudes running
// eastward from corner A to corner B (inclusive), which may cross the 180th meridian; equal corner
// longitudes take every longitude. Longitudes are expected in [-pi, pi].
class InSphericalTrapezoid final : public IInRegion {
public:
    InSphericalTrapezoid(const Spherical& cornerA, const Spherical& cornerB);
    bool Contains(const Spherical& point) const override;

private:
    Spherical fA;
    Spherical fB;
};

// Points strictly closer to the centre than the radius. Centre and points are quantised to 4096
// steps a turn (about 0.088 degrees), so the edge is resolved to that step; points on the edge
// are outside.
class InSmallCircle final : public IInRegion {
public:
    InSmallCircle(const Spherical& center, double radiusDegrees);
    bool Contains(const Spherical& point) const override;
    struct UnitVector {
        double x, y, z;
    };
    // The quantised unit vector of a point (exposed for tests).
    static UnitVector QuantisedUnitVector(double latitude, double longitude);

private:
    UnitVector fCenter;
    double fThreshold;
};

// Remembers the wrapped predicate's first answer for each cell of a grid of 1024 rows per pi and
// 2048 columns per 2 pi (0.17578125 degrees square); +90 and -90 share a row. Not thread-safe.
class InMemoizedRegion final : public IInRegion {
public:
    static constexpr std::size_t kCells = std::size_t(1) << 21;
    explicit InMemoizedRegion(SharedInRegion region);
    bool Contains(const Spherical& point) const override;
    // The cell a point falls into (exposed for tests); always below kCells.
    static std::uint32_t CellIndex(const Spherical& point);

private:
    SharedInRegion fRegion;
    mutable std::bitset<kCells> fKnown;
    mutable std::bitset<kCells> fValue;
};

// The predicate of a stored boundary: nothing for the empty boundary; a trapezoid for corners
// fixed to the graticule (corner A = (north, west), B = (south, east)), else the corners' path
// carried by `rotation`; a small circle whose centre `rotation` carries when `relative` is
// nonzero; the XML boundary's path (carried when relative); everything for any other (the whole
// globe). An XML text that does not parse throws.
SharedInRegion MakeInRegion(const SharedUserPathSpec& spec, const SphericalTransform& rotation, int relative);

}  // namespace EarthGLCore
