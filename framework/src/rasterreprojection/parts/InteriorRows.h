#pragma once
// The inverse of a destination map's interior cells, row by row where the map inverts by rows
// (IProjection::InvertsByRows: the normal pseudocylindrics, the cylindrics inverted by a latitude
// search): the part of the inverse a plane row shares (its latitude, its parallel's width) is
// taken once for the cells that lie on that row, and each cell adds its longitude (but in the
// rows next to a pole that the map inverts point by point, IProjection::InverseRow). The answer is
// the projection's Inverse of the cell's plane point, bit for bit, whatever the grid's matrix:
// the row is kept by the bits of the plane y it was made for, so a matrix that turns the axes only
// makes every cell a row of its own.
//
// One per part: it keeps the last row it made.

#include "evaluation/full/IFullProjection.h"
#include "numerics/geometry/GraphicsMatrix.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

namespace Reprojection {

class InteriorRows {
public:
    // A full projection that inverts by rows answers with its class's rows, which are asked
    // directly.
    InteriorRows(const IFullProjection& inverse, const GraphicsMatrix& gridToPlane)
        : fInverse(inverse),
          fGridToPlane(gridToPlane),
          fClass(inverse.InvertsByRows() ? inverse.GetProjectionClass() : nullptr),
          fByRows(fClass != nullptr && fClass->InvertsByRows()) {}

    // The inverse of grid cell (gx, gy)'s plane point.
    Spherical Point(std::uint32_t gx, std::uint32_t gy) {
        const Vector2 plane = Vector2(gx, gy) * fGridToPlane;
        if (!fByRows) return fInverse.Inverse(plane);
        // A row is had for a finite y alone; Inverse answers a point with a coordinate that is
        // not finite on its own (none).
        if (!(std::isfinite(plane.x) && std::isfinite(plane.y))) return fInverse.Inverse(plane);
        const std::uint64_t bits = std::bit_cast<std::uint64_t>(plane.y);
        if (!fHaveRow || bits != fRowBits) {
            fRow = fClass->InverseRowAt(plane.y);
            fRowBits = bits;
            fHaveRow = true;
        }
        // A row next to a pole may take a point onto a parallel beside it: each point its own.
        if (fRow.pointwise) return fInverse.Inverse(plane);
        return IProjection::PointInRow(fRow, fClass->InverseLongitudeInRow(plane.x, fRow));
    }

    // The class asked for the rows, null where the map is inverted point by point.
    const IProjection* RowClass() const noexcept { return fByRows ? fClass.get() : nullptr; }

private:
    const IFullProjection& fInverse;
    GraphicsMatrix fGridToPlane;
    std::shared_ptr<const IProjection> fClass;
    bool fByRows;
    bool fHaveRow = false;
    std::uint64_t fRowBits = 0;
    IProjection::InverseRow fRow;
};

}  // namespace Reprojection
