#include "numerics/generalize/Generalization.h"

#include "numerics/generalize/AreaHeap.h"

#include <cmath>
#include <cstddef>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace Generalization {

double SimpleArea::Evaluate(Vector2 p0, Vector2 p1, Vector2 p2) const {
    const double cross = (p1.y - p0.y) * (p1.x - p2.x) + (p1.x - p0.x) * (p2.y - p1.y);
    return std::fabs(cross) / (p1 - p2).Length() * (p0 - p2).Length() / 2;
}

namespace {

// The squared distance the splitting measures from Q to the chord P-R, u the chord's unit
// direction (zero when P equals R): to P behind the chord, to R beyond it, else to its line, the
// last as |QR|² less the square of QR along the chord. A NaN point gives NaN, never the farthest.
inline double DouglasPeuckerDistance2(Vector2 Q, Vector2 P, Vector2 R, Vector2 u) {
    if (Dot(u, Q - P) < 0) return (Q - P).LengthSquared();
    const Vector2 w = Q - R;
    const double h = Dot(w, -u);
    return h < 0 ? w.LengthSquared() : std::fabs(w.LengthSquared() - h * h);
}

// The farthest of points [first, last) from the chord and its squared distance, the first of
// equal ones; (0, first) when none is farther than 0.
struct DouglasPeuckerFarthest {
    double distance2;
    std::size_t index;
};

#if defined(__x86_64__) && defined(__GNUC__)
// Four points a step, each lane computing DouglasPeuckerDistance2's very operations (its
// branches become selections between the three distances; no fused multiply-add, which would
// round differently) and keeping its own first farthest; the lanes' answers merge to the first
// farthest of all. Indices ride as doubles, exact far beyond any line's length. Scans whole steps
// of [first, last) from `first`, starting from (0, first); returns the first index left.
[[gnu::target("avx2")]] std::size_t DouglasPeuckerScanQuads(const Vector2* points, std::size_t first, std::size_t last,
                                                            Vector2 P, Vector2 R, Vector2 u,
                                                            DouglasPeuckerFarthest& farthest) {
    const __m256d px = _mm256_set1_pd(P.x), py = _mm256_set1_pd(P.y), rx = _mm256_set1_pd(R.x), ry = _mm256_set1_pd(R.y);
    const __m256d ux = _mm256_set1_pd(u.x), uy = _mm256_set1_pd(u.y), nux = _mm256_set1_pd(-u.x), nuy = _mm256_set1_pd(-u.y);
    const __m256d zero = _mm256_setzero_pd(), four = _mm256_set1_pd(4), sign = _mm256_set1_pd(-0.0);
    __m256d best = zero;
    // Two loads of two points each, unpacked, put the points in lanes in the order 0, 2, 1, 3.
    const double i0 = static_cast<double>(first);
    __m256d at = _mm256_set_pd(i0 + 3, i0 + 1, i0 + 2, i0);
    __m256d bestAt = at;
    std::size_t i = first;
    for (; i + 4 <= last; i += 4) {
        const __m256d q01 = _mm256_loadu_pd(&points[i].x), q23 = _mm256_loadu_pd(&points[i + 2].x);
        const __m256d qx = _mm256_unpacklo_pd(q01, q23), qy = _mm256_unpackhi_pd(q01, q23);
        const __m256d ax = _mm256_sub_pd(qx, px), ay = _mm256_sub_pd(qy, py);
        const __m256d t = _mm256_add_pd(_mm256_mul_pd(ux, ax), _mm256_mul_pd(uy, ay));
        const __m256d toP = _mm256_add_pd(_mm256_mul_pd(ax, ax), _mm256_mul_pd(ay, ay));
        const __m256d wx = _mm256_sub_pd(qx, rx), wy = _mm256_sub_pd(qy, ry);
        const __m256d h = _mm256_add_pd(_mm256_mul_pd(wx, nux), _mm256_mul_pd(wy, nuy));
        const __m256d toR = _mm256_add_pd(_mm256_mul_pd(wx, wx), _mm256_mul_pd(wy, wy));
        const __m256d toLine = _mm256_andnot_pd(sign, _mm256_sub_pd(toR, _mm256_mul_pd(h, h)));
        const __m256d behind = _mm256_cmp_pd(t, zero, _CMP_LT_OQ), beyond = _mm256_cmp_pd(h, zero, _CMP_LT_OQ);
        const __m256d g = _mm256_blendv_pd(_mm256_blendv_pd(toLine, toR, beyond), toP, behind);
        const __m256d farther = _mm256_cmp_pd(g, best, _CMP_GT_OQ);
        best = _mm256_max_pd(g, best);  // a NaN g leaves best, as `farther` is false for it
        bestAt = _mm256_blendv_pd(bestAt, at, farther);
        at = _mm256_add_pd(at, four);
    }
    alignas(32) double lanes[4], lanesAt[4];
    _mm256_store_pd(lanes, best);
    _mm256_store_pd(lanesAt, bestAt);
    for (int k = 0; k < 4; ++k) {
        const auto index = static_cast<std::size_t>(lanesAt[k]);
        if (lanes[k] > farthest.distance2 || (lanes[k] > 0 && lanes[k] == farthest.distance2 && index < farthest.index))
            farthest = {lanes[k], index};
    }
    return i;
}

bool DouglasPeuckerHasQuads() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// The most ranges a thread's stack keeps room for between lines.
constexpr std::size_t kKeptStackRanges = 4096;

DouglasPeuckerFarthest DouglasPeuckerScan(const Vector2* points, std::size_t first, std::size_t last, Vector2 P,
                                          Vector2 R, Vector2 u) {
    DouglasPeuckerFarthest farthest{0, first};
    std::size_t i = first;
#if defined(__x86_64__) && defined(__GNUC__)
    if (last - first >= 8 && DouglasPeuckerHasQuads()) i = DouglasPeuckerScanQuads(points, first, last, P, R, u, farthest);
#endif
    for (; i < last; ++i) {
        const double g = DouglasPeuckerDistance2(points[i], P, R, u);
        if (g > farthest.distance2) farthest = {g, i};
    }
    return farthest;
}

}  // namespace

void DouglasPeuckerIndices(std::span<const Vector2> points, std::vector<std::size_t>& kept, double tolerance) {
    const std::size_t n = points.size();
    kept.clear();
    if (n == 0) return;
    // A NaN tolerance would fail every test and split two-point ranges for ever.
    if (n == 1 || std::isnan(tolerance)) {
        for (std::size_t i = 0; i < n; ++i) kept.push_back(i);
        return;
    }
    const double tolerance2 = tolerance * tolerance;
    // The ranges still to look at, the left part of a split on top: the ranges kept whole then
    // come in order, each starting where the one before ended, and their ends are the kept
    // points in order. The thread keeps the stack from line to line (a layer thins thousands of
    // short lines), unless a rare deep one left it large.
    thread_local std::vector<std::pair<std::size_t, std::size_t>> stack;
    stack.assign(1, {0, n - 1});
    kept.push_back(0);
    while (!stack.empty()) {
        const auto [b, e] = stack.back();
        stack.pop_back();
        const Vector2 P = points[b], R = points[e];
        const Vector2 chord = R - P;
        const Vector2 u = P == R ? Vector2(0, 0) : chord / chord.Length();
        const DouglasPeuckerFarthest farthest = DouglasPeuckerScan(points.data(), b + 1, e, P, R, u);
        if (tolerance2 >= farthest.distance2) {
            kept.push_back(e);
        } else {
            stack.emplace_back(farthest.index, e);
            stack.emplace_back(b, farthest.index);
        }
    }
    if (stack.capacity() > kKeptStackRanges) stack = {};
}

void DouglasPeucker(std::span<const Vector2> points, std::vector<bool>& kept, double tolerance) {
    std::vector<std::size_t> indices;
    DouglasPeuckerIndices(points, indices, tolerance);
    kept.assign(points.size(), false);
    for (const std::size_t i : indices) kept[i] = true;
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
