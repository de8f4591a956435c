#include "numerics/generalize/Generalization.h"

#include "numerics/generalize/AreaHeap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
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
// The scan's state below: the chord broadcast to the lanes, each lane's farthest and its index,
// and the indices of the points the next step loads.
struct QuadScan {
    __m256d px, py, rx, ry, ux, uy, nux, nuy;
    __m256d best, bestAt, at;
};

// One step of four points (x and y unpacked from two loads of two points each, so in lanes in the
// order 0, 2, 1, 3), each lane computing DouglasPeuckerDistance2's very operations (its branches
// become selections between the three distances; no fused multiply-add, which would round
// differently) and keeping its own first farthest; a lane outside `valid` counts 0.
[[gnu::target("avx2"), gnu::always_inline]] inline void QuadStep(QuadScan& s, __m256d q01, __m256d q23, __m256d valid) {
    const __m256d zero = _mm256_setzero_pd(), sign = _mm256_set1_pd(-0.0);
    const __m256d qx = _mm256_unpacklo_pd(q01, q23), qy = _mm256_unpackhi_pd(q01, q23);
    const __m256d ax = _mm256_sub_pd(qx, s.px), ay = _mm256_sub_pd(qy, s.py);
    const __m256d t = _mm256_add_pd(_mm256_mul_pd(s.ux, ax), _mm256_mul_pd(s.uy, ay));
    const __m256d toP = _mm256_add_pd(_mm256_mul_pd(ax, ax), _mm256_mul_pd(ay, ay));
    const __m256d wx = _mm256_sub_pd(qx, s.rx), wy = _mm256_sub_pd(qy, s.ry);
    const __m256d h = _mm256_add_pd(_mm256_mul_pd(wx, s.nux), _mm256_mul_pd(wy, s.nuy));
    const __m256d toR = _mm256_add_pd(_mm256_mul_pd(wx, wx), _mm256_mul_pd(wy, wy));
    const __m256d toLine = _mm256_andnot_pd(sign, _mm256_sub_pd(toR, _mm256_mul_pd(h, h)));
    const __m256d behind = _mm256_cmp_pd(t, zero, _CMP_LT_OQ), beyond = _mm256_cmp_pd(h, zero, _CMP_LT_OQ);
    const __m256d g = _mm256_and_pd(_mm256_blendv_pd(_mm256_blendv_pd(toLine, toR, beyond), toP, behind), valid);
    const __m256d farther = _mm256_cmp_pd(g, s.best, _CMP_GT_OQ);
    s.best = _mm256_max_pd(g, s.best);  // a NaN g leaves best, as `farther` is false for it
    s.bestAt = _mm256_blendv_pd(s.bestAt, s.at, farther);
    s.at = _mm256_add_pd(s.at, _mm256_set1_pd(4));
}

// The farthest of points [first, last) (at least one), four points a step; the last step loads
// only the points left. The lanes' answers merge to the first farthest of all: the greatest
// distance, the least index of the lanes that reach it. Indices ride as doubles, exact far beyond
// any line's length.
[[gnu::target("avx2"), gnu::always_inline]] inline DouglasPeuckerFarthest DouglasPeuckerScanQuads(const Vector2* points, std::size_t first,
                                                                       std::size_t last, Vector2 P, Vector2 R, Vector2 u) {
    const double i0 = static_cast<double>(first);
    const __m256d at = _mm256_set_pd(i0 + 3, i0 + 1, i0 + 2, i0);
    QuadScan s{_mm256_set1_pd(P.x), _mm256_set1_pd(P.y), _mm256_set1_pd(R.x),  _mm256_set1_pd(R.y),
               _mm256_set1_pd(u.x), _mm256_set1_pd(u.y), _mm256_set1_pd(-u.x), _mm256_set1_pd(-u.y),
               _mm256_setzero_pd(), at,                  at};
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const double* const xy = &points->x;
    std::size_t i = first;
    for (; i + 4 <= last; i += 4) QuadStep(s, _mm256_loadu_pd(xy + 2 * i), _mm256_loadu_pd(xy + 2 * i + 4), all);
    if (i < last) {
        // One to three points left: point i + k is loaded when k < left (nothing past them is
        // read), and counts in lane 0, 2, 1 for k = 0, 1, 2.
        const long long two = last - i > 1 ? -1 : 0, three = last - i > 2 ? -1 : 0;
        QuadStep(s, _mm256_maskload_pd(xy + 2 * i, _mm256_set_epi64x(two, two, -1, -1)),
                 _mm256_maskload_pd(xy + 2 * i + 4, _mm256_set_epi64x(0, 0, three, three)),
                 _mm256_castsi256_pd(_mm256_set_epi64x(0, two, three, -1)));
    }
    // The greatest distance in every lane, then the least index of the lanes holding it.
    __m256d most = _mm256_max_pd(s.best, _mm256_permute2f128_pd(s.best, s.best, 1));
    most = _mm256_max_pd(most, _mm256_permute_pd(most, 0b0101));
    __m256d index = _mm256_blendv_pd(_mm256_set1_pd(HUGE_VAL), s.bestAt, _mm256_cmp_pd(s.best, most, _CMP_EQ_OQ));
    index = _mm256_min_pd(index, _mm256_permute2f128_pd(index, index, 1));
    index = _mm256_min_pd(index, _mm256_permute_pd(index, 0b0101));
    const double distance2 = _mm256_cvtsd_f64(most);
    if (!(distance2 > 0)) return {0, first};
    return {distance2, static_cast<std::size_t>(_mm256_cvtsd_f64(index))};
}

// Whether the processor runs the AVX2 copies of the loops here.
bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// The most ranges a thread's stack keeps room for between lines.
constexpr std::size_t kKeptStackRanges = 4096;

// The farthest of points [first, last) one by one.
DouglasPeuckerFarthest DouglasPeuckerScan(const Vector2* points, std::size_t first, std::size_t last, Vector2 P,
                                          Vector2 R, Vector2 u) {
    DouglasPeuckerFarthest farthest{0, first};
    for (std::size_t i = first; i < last; ++i) {
        const double g = DouglasPeuckerDistance2(points[i], P, R, u);
        if (g > farthest.distance2) farthest = {g, i};
    }
    return farthest;
}

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// The ranges on `stack` split until each is kept whole, its end appended to `kept`: the left
// part of a split goes on top, so the ranges kept whole come in order, each starting where the
// one before ended, and their ends are the kept points in order.
void SplitRanges(std::span<const Vector2> points, double tolerance2, Ranges& stack, std::vector<std::size_t>& kept) {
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
}

#if defined(__x86_64__) && defined(__GNUC__)
// SplitRanges with the four-lane scan in the loop, where the chord's set-up stays in registers;
// a few points cost less one by one than the lanes' set-up and merge.
[[gnu::target("avx2")]] void SplitRangesQuads(std::span<const Vector2> points, double tolerance2, Ranges& stack,
                                              std::vector<std::size_t>& kept) {
    while (!stack.empty()) {
        const auto [b, e] = stack.back();
        stack.pop_back();
        const Vector2 P = points[b], R = points[e];
        const Vector2 chord = R - P;
        const Vector2 u = P == R ? Vector2(0, 0) : chord / chord.Length();
        const DouglasPeuckerFarthest farthest = e - b > 4 ? DouglasPeuckerScanQuads(points.data(), b + 1, e, P, R, u)
                                                          : DouglasPeuckerScan(points.data(), b + 1, e, P, R, u);
        if (tolerance2 >= farthest.distance2) {
            kept.push_back(e);
        } else {
            stack.emplace_back(farthest.index, e);
            stack.emplace_back(b, farthest.index);
        }
    }
}
#endif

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
    // The ranges still to look at. The thread keeps the stack from line to line (a layer thins
    // thousands of short lines), unless a rare deep one left it large.
    thread_local Ranges stack;
    stack.assign(1, {0, n - 1});
    kept.push_back(0);
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasAvx2())
        SplitRangesQuads(points, tolerance * tolerance, stack, kept);
    else
#endif
        SplitRanges(points, tolerance * tolerance, stack, kept);
    if (stack.capacity() > kKeptStackRanges) stack = {};
}

void DouglasPeucker(std::span<const Vector2> points, std::vector<bool>& kept, double tolerance) {
    std::vector<std::size_t> indices;
    DouglasPeuckerIndices(points, indices, tolerance);
    kept.assign(points.size(), false);
    for (const std::size_t i : indices) kept[i] = true;
}

namespace {

// DropCollinear's work, compiled for the processor at hand below. Each point is written and the
// count moves on when it stays, and the last point kept is carried along by a mask, so that
// neither straight points nor an alternation of kept and dropped ones (an arc's flat middles) cost
// a mispredicted branch.
[[gnu::always_inline]] inline std::size_t DropCollinearSteps(std::span<const Vector2> points, double least, Vector2* out) {
    const std::size_t n = points.size();
    out[0] = points.front();
    std::size_t count = 1;
#if defined(__SSE2__)
    // (x, y) in the two lanes; the cross product by the same operations in the same order.
    const double* const xy = &points.data()->x;
    const __m128d bound = _mm_set_sd(least), sign = _mm_set1_pd(-0.0);
    __m128d P = _mm_loadu_pd(xy);
    __m128d C = _mm_loadu_pd(xy + 2);
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const __m128d N = _mm_loadu_pd(xy + 2 * i + 2);
        const __m128d toC = _mm_sub_pd(C, P), toN = _mm_sub_pd(N, C);
        // (toC.x * toN.y, toC.y * toN.x), the low lane less the high one.
        const __m128d products = _mm_mul_pd(toC, _mm_shuffle_pd(toN, toN, 1));
        const __m128d cross = _mm_sub_sd(products, _mm_unpackhi_pd(products, products));
        // Not below the bound: a NaN cross product keeps the point.
        const __m128d keep = _mm_cmpnlt_sd(_mm_andnot_pd(sign, cross), bound);
        _mm_storeu_pd(&out[count].x, C);
        count += static_cast<std::size_t>(_mm_movemask_pd(keep) & 1);
        const __m128d both = _mm_unpacklo_pd(keep, keep);
        P = _mm_or_pd(_mm_and_pd(both, C), _mm_andnot_pd(both, P));
        C = N;
    }
#else
    Vector2 P = points.front();
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const Vector2 C = points[i], N = points[i + 1];
        const double cross = (C.x - P.x) * (N.y - C.y) - (C.y - P.y) * (N.x - C.x);
        // A NaN cross product keeps the point.
        const bool keep = !(std::fabs(cross) < least);
        out[count] = C;
        count += keep;
        P = keep ? C : P;
    }
#endif
    out[count++] = points.back();
    return count;
}

#if defined(__x86_64__) && defined(__GNUC__)
// The same with three-operand instructions, which spare the register copies.
[[gnu::target("avx2")]] std::size_t DropCollinearAvx2(std::span<const Vector2> points, double least, Vector2* out) {
    return DropCollinearSteps(points, least, out);
}
#endif

}  // namespace

std::size_t DropCollinear(std::span<const Vector2> points, double least, Vector2* out) {
    if (points.size() < 3) {
        std::copy(points.begin(), points.end(), out);
        return points.size();
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (HasAvx2()) return DropCollinearAvx2(points, least, out);
#endif
    return DropCollinearSteps(points, least, out);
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
