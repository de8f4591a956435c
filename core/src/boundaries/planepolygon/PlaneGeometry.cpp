/*
 * Decides whether points lie inside polygons and triangles and which way three points turn, using
 * products of coordinate differences and no division.
 */
#include "boundaries/planepolygon/PlaneGeometry.h"

namespace PlaneGeometry {

bool PolygonContains(const std::vector<Vector2>& vertices, const Vector2& point) {
    if (vertices.empty()) return false;
    bool inside = false;
    const Vector2* prev = &vertices.back();
    for (const Vector2& cur : vertices) {
        // The half-open comparison gives a vertex level with the point to the upper side, so two
        // edges meeting there do not both count for one crossing.
        if ((cur.y >= point.y) != (prev->y >= point.y)) {
            const double dy = prev->y - cur.y;
            const double a = (prev->x - cur.x) * (point.y - cur.y);
            const double b = (point.x - cur.x) * dy;
            // Both sides were multiplied by dy, so a negative dy reverses the comparison. Edge (2,
            // 2) to (2, 0) and point (1, 1) give a = 0, b = -2: a crossing.
            if ((dy >= 0 && a >= b) || (dy < 0 && b >= a)) inside = !inside;
        }
        prev = &cur;
    }
    return inside;
}

bool TriangleContains(const std::array<Vector2, 3>& triangle, const Vector2& point) {
    const Vector2& a = triangle[0];
    const Vector2& b = triangle[1];
    const Vector2& c = triangle[2];
    const double g = (a.y - b.y) * (point.x - b.x) - (point.y - b.y) * (a.x - b.x);
    const double h = (point.x - c.x) * (b.y - c.y) - (point.y - c.y) * (b.x - c.x);
    const double k = (c.y - a.y) * (point.x - a.x) - (point.y - a.y) * (c.x - a.x);
    // A NaN among the three compares with nothing and would let the point pass as inside.
    if (g != g || h != h || k != k) return false;
    // Zero counts as neither sign, which admits points on an edge.
    const bool negative = g < 0 || h < 0 || k < 0;
    const bool positive = g > 0 || h > 0 || k > 0;
    return !(negative && positive);
}

double Orientation(const Vector2& a, const Vector2& b, const Vector2& c) {
    return (b.y - c.y) * (a.x - c.x) - (a.y - c.y) * (b.x - c.x);
}

}  // namespace PlaneGeometry
