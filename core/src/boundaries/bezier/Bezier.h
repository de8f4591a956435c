#pragma once
// Cubic Bezier segments and the fit of a long polyline (a projected coastline or boundary) by a
// short chain of them that stays within a distance tolerance of every point, so that drawing can
// use curve commands instead of line commands. The fit follows Schneider's method (chord-length
// parameters, least-squares inner control points along fixed end tangents, Newton-Raphson
// re-parameterisation, a split at the point of largest error), with checks on the shape of each
// segment and a special fit for runs of three points.

#include "numerics/geometry/Vector2.h"

#include <vector>

namespace Bezier {

// Start, first control point, second control point, end.
struct Segment {
    Vector2 start;
    Vector2 control1;
    Vector2 control2;
    Vector2 end;
};

struct Fit {
    // In the order of the points; consecutive segments share their end and start.
    std::vector<Segment> segments;
    // Stands in for a zero determinant of the least-squares step: det = C11 * C22 * this.
    double degeneracy = 0x1p-31;
};

// The point at t of the cubic segment p0, p1, p2, p3 by three passes of linear interpolation.
Vector2 DeCasteljau(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, double t) noexcept;
inline Vector2 DeCasteljau(const Segment& s, double t) noexcept {
    return DeCasteljau(s.start, s.control1, s.control2, s.end, t);
}

// Fits the polyline after dropping invalid points and points within 1e-4 of their kept
// predecessor. `tolerance` is the largest squared distance allowed between a point and the curve
// (a caller with distance d passes d * d). Fewer than two cleaned points give no segments; a run
// whose end tangent is undefined (a spike straight back) is left out of the chain.
//
// Never throws. When the thread's cancel flag is raised during the fit, it returns at once with
// the segments made so far and leaves the flag raised for the caller to test. Runs wait on an
// explicit work list, so the depth of splitting costs no stack; a long run split into two long
// parts has them fitted side by side on the worker pool, into the same segments.
Fit FitPolyline(const std::vector<Vector2>& points, double tolerance);

}  // namespace Bezier
