#include "numerics/generalize/Generalization.h"

#include "numerics/generalize/AreaHeap.h"

#include <cmath>
#include <utility>

namespace Generalization {

double SimpleArea::Evaluate(Vector2 p0, Vector2 p1, Vector2 p2) const {
    const double cross = (p1.y - p0.y) * (p1.x - p2.x) + (p1.x - p0.x) * (p2.y - p1.y);
    return std::fabs(cross) / (p1 - p2).Length() * (p0 - p2).Length() / 2;
}

void DouglasPeucker(std::span<const Vector2> points, std::vector<bool>& kept, double tolerance) {
    const std::size_t n = points.size();
    kept.assign(n, false);
    if (n == 0) return;
    // A NaN tolerance would fail every test and split two-point ranges for ever.
    if (std::isnan(tolerance)) {
        kept.assign(n, true);
        return;
    }
    const double tolerance2 = tolerance * tolerance;
    std::vector<std::pair<std::size_t, std::size_t>> stack{{0, n - 1}};
    while (!stack.empty()) {
        const auto [b, e] = stack.back();
        stack.pop_back();
        const Vector2 P = points[b], R = points[e];
        const Vector2 chord = R - P;
        const Vector2 u = P == R ? Vector2(0, 0) : chord / chord.Length();
        double d = 0;
        std::size_t a = b + 1;
        for (std::size_t i = b + 1; i < e; ++i) {
            const Vector2 Q = points[i];
            double g;
            if (Dot(u, Q - P) < 0) {
                g = (Q - P).LengthSquared();
            } else {
                const Vector2 w = Q - R;
                const double h = Dot(w, -u);
                g = h < 0 ? w.LengthSquared() : std::fabs(w.LengthSquared() - h * h);
            }
            if (g > d) d = g, a = i;
        }
        if (tolerance2 >= d) {
            kept[b] = kept[e] = true;
        } else {
            stack.emplace_back(b, a);
            stack.emplace_back(a, e);  // on top: the right part goes first
        }
    }
}

void EliminateByArea(std::span<const Vector2> points, std::vector<bool>& kept, double tolerance) {
    const std::size_t n = points.size();
    kept.assign(n, true);
    if (n < 3) return;
    const SimpleArea area;
    AreaHeap heap(points, area);
    heap.RemoveBelow(tolerance * tolerance);
    const std::int64_t m = heap.VertexCount();
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t v = static_cast<std::int64_t>(i) < m ? static_cast<std::int64_t>(i) : 0;
        kept[i] = !heap.IsRemoved(v);
    }
}

}  // namespace Generalization
