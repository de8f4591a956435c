#pragma once
// Inside tests of a point against a polygon given as a plain vertex list and against a
// triangle, and the orientation of three points.

#include "numerics/geometry/Vector2.h"

#include <array>
#include <vector>

namespace PlaneGeometry {

// Even-odd test against the polygon through `vertices`, the last joined back to the first
// without being repeated. A crossing at or to the right of the point counts, so a point exactly
// on a non-horizontal edge may come out either way. No vertices: false.
bool PolygonContains(const std::vector<Vector2>& vertices, const Vector2& point);

// Inside or on an edge of the triangle, whatever its orientation. A point with a NaN coordinate,
// and any point of a triangle with a NaN corner, is outside.
bool TriangleContains(const std::array<Vector2, 3>& triangle, const Vector2& point);

// (b.y - c.y)(a.x - c.x) - (a.y - c.y)(b.x - c.x): twice the signed area of the triangle c, a, b,
// positive when a, b, c turn counter-clockwise in a y-up frame.
double Orientation(const Vector2& a, const Vector2& b, const Vector2& c);

}  // namespace PlaneGeometry
