#pragma once
// Thinning of plane polylines: decide which vertices to keep. Both methods only mark vertices
// (one flag per input point, true = kept); the caller builds the thinned line from the marks.
// A sequence whose first and last points are exactly equal is a closed ring.

#include "numerics/geometry/Vector2.h"

#include <cstddef>
#include <span>
#include <vector>

namespace Generalization {

// The weight of a vertex given its current neighbours; the least weighted vertex goes first.
class AreaFunction {
public:
    virtual ~AreaFunction() = default;
    virtual double Evaluate(Vector2 previous, Vector2 point, Vector2 next) const = 0;
};

// The distance of `previous` from the straight line through `point` and `next`, times half the
// distance from `previous` to `next`. Not the triangle's area; NaN when point equals next.
class SimpleArea final : public AreaFunction {
public:
    double Evaluate(Vector2 previous, Vector2 point, Vector2 next) const override;
};

// Douglas-Peucker splitting: keeps the ends of every range whose interior lies within
// `tolerance` of the chord, splitting elsewhere at the farthest (first farthest) interior point.
// A tolerance of 0 drops only exactly collinear interior points. n = 1 keeps the point, n = 0
// marks nothing. A NaN tolerance is refused: every point is kept. Uses an explicit stack, so any
// length of line is safe.
void DouglasPeucker(std::span<const Vector2> points, std::vector<bool>& kept, double tolerance);
// The same thinning given as the kept points' indices, ascending, in `kept` (replaced): the
// thinned line without a pass over a flag per point.
void DouglasPeuckerIndices(std::span<const Vector2> points, std::vector<std::size_t>& kept, double tolerance);

// The collinear step: each interior point in turn is dropped when the cross product of its steps
// from the last point kept and to the next point is below `least` in magnitude (a NaN one keeps
// it). Writes the points kept, both ends always, from `out` on (room for every point); returns
// their count. Lines of fewer than 3 points are copied whole.
std::size_t DropCollinear(std::span<const Vector2> points, double least, Vector2* out);

// Elimination of the least significant vertex (weights by SimpleArea) while the least weight is
// below tolerance². Lines of fewer than 3 points are left whole. An open line loses its ends only
// together with its last interior vertex; every vertex of a ring can go, and the ring's closing
// point shares the flag of its first. A NaN tolerance removes nothing.
void EliminateByArea(std::span<const Vector2> points, std::vector<bool>& kept, double tolerance);

}  // namespace Generalization
