#pragma once
// The diagram behind the Boundaries dialog: the map's projected range as an n x n grid of cells
// over the map plane, with the cropping rectangle the user drags over it. A range-state factory
// holds what stays while the dialog is open (the map's two projections and the rotation of its
// projection centre) and makes a new range state whenever the grid, the boundary or the cropping
// changes; it never changes after construction and works on fresh clones each time, so a factory
// built on the UI thread may create range states on a worker task. A range state serves one
// thread at a time.

#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Vector2.h"

#include <cstdint>
#include <memory>
#include <vector>

class IFullProjection;
class SphericalTransform;
class UserPathSpec;
namespace IRangeMap {
class IFinitized;
}

class IRangeState {
public:
    virtual ~IRangeState() = default;
    // Resizes `states` to n * n and fills it row by row (column j of row i at i * n + j) with the
    // range map's cell codes.
    virtual void ComputeStates(std::vector<std::uint8_t>& states) const = 0;
    // The (column, row) of the cell holding a plane point, each 0 when it falls outside 0..n-1.
    virtual void CellOfPoint(Vector2 point, int& column, int& row) const = 0;
    // The plane position of a cell's centre.
    virtual Vector2 PointOfCell(std::uint32_t column, std::uint32_t row) const = 0;
    virtual std::uint32_t GridSize() const = 0;
};

class RangeState final : public IRangeState {
public:
    explicit RangeState(std::shared_ptr<const IRangeMap::IFinitized> map) : fMap(std::move(map)) {}
    void ComputeStates(std::vector<std::uint8_t>& states) const override;
    void CellOfPoint(Vector2 point, int& column, int& row) const override;
    Vector2 PointOfCell(std::uint32_t column, std::uint32_t row) const override;
    std::uint32_t GridSize() const override;

private:
    std::shared_ptr<const IRangeMap::IFinitized> fMap;
};

class IRangeStateFactory {
public:
    virtual ~IRangeStateFactory() = default;
    // The range state of an n x n grid for the boundary `boundary` (rotated into the frame of the
    // projection centre when `boundaryMovesWithCenter`) and the cropping rectangle `crop` (any NaN
    // coordinate: no cropping). The range map's errors (IRangeMap::Error) pass to the caller.
    virtual std::shared_ptr<IRangeState> Create(std::uint32_t n, const std::shared_ptr<const UserPathSpec>& boundary,
                                                bool boundaryMovesWithCenter, const Rect2& crop) const = 0;
};

class RangeStateFactory final : public IRangeStateFactory {
public:
    // Keeps clones of both projections (the map's base and full projections) and the rotation
    // (the map's centre rotation).
    RangeStateFactory(const IFullProjection& first, const IFullProjection& second,
                      std::shared_ptr<const SphericalTransform> rotation);
    std::shared_ptr<IRangeState> Create(std::uint32_t n, const std::shared_ptr<const UserPathSpec>& boundary,
                                        bool boundaryMovesWithCenter, const Rect2& crop) const override;

private:
    std::shared_ptr<const IFullProjection> fFirst;
    std::shared_ptr<const IFullProjection> fSecond;
    std::shared_ptr<const SphericalTransform> fRotation;
};
