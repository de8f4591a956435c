#pragma once
// The antialiased parts' kernel: a source sample's weight by its squared distance from the
// destination pixel's centre, in shares of the squared radius, along a tabulated radial profile
// (0.98408 at the centre, 0 from the radius on). Weighed two at a time in the lanes of one
// register, each lane bit for bit the scalar arithmetic of Weight; the 3 x 3 kernel around a
// sub-pixel offset leaves out the neighbours that lie a radius or more away along an axis alone.
// Used by the antialiased parts' accumulator and painter, which are tuned with these inline.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>

namespace Reprojection {

// The kernel weight of a source sample at squared distance d2 from the destination pixel's
// centre, for a footprint of squared radius 1 / inverseRadiusSquared: the tabulated radial
// profile (0.98408 at the centre), 0 from the radius on.
double Weight(double d2, double inverseRadiusSquared) noexcept;
// weights[e] = Weight(d2[e], inverseRadiusSquared) for e below n, bit for bit, the n weighed side
// by side.
void Weights(const double* d2, double* weights, std::size_t n, double inverseRadiusSquared) noexcept;
// The 3 x 3 kernel around a sub-pixel offset, rows first: kernel[3 (dr + 1) + dc + 1] =
// Weight((dr - offsetY)² + (dc - offsetX)², inverseRadiusSquared) for dr, dc in -1 .. 1, bit for
// bit; the neighbours whose offset along either axis alone reaches the radius are not weighed.
void KernelWeights(double offsetX, double offsetY, double inverseRadiusSquared, double kernel[9]) noexcept;

namespace Antialiased {

// The radial profile at 0.025 steps from -0.025.
inline constexpr std::array<double, 43> kProfile = {
    1.0,     0.98408, 0.9748,  0.94708, 0.93409, 0.91498, 0.8957,  0.87605, 0.85232, 0.83052, 0.80723,
    0.78173, 0.75696, 0.73128, 0.70686, 0.68296, 0.65948, 0.63234, 0.60675, 0.57303, 0.54482, 0.51341,
    0.48111, 0.44843, 0.41493, 0.38189, 0.34996, 0.31849, 0.2876,  0.25793, 0.22992, 0.20212, 0.17534,
    0.15028, 0.12665, 0.10394, 0.08269, 0.0639,  0.04723, 0.03279, 0.02462, 0.0,     -0.02462};

inline constexpr std::array<double, 43> kProfileX = [] {
    std::array<double, 43> xs{};
    for (std::size_t k = 0; k < xs.size(); ++k) xs[k] = -0.025 + 0.025 * static_cast<double>(k);
    return xs;
}();

// The polynomial through M points at x by Neville's scheme with the c and d corrections, walking
// from the nearest point: the general interpolation's steps in its order, so the same bits.
template <int M>
double Neville(const double* xs, const double* ys, double x) noexcept {
    double c[M], d[M];
    int ns = 0;
    double best = std::abs(x - xs[0]);
    for (int i = 0; i < M; ++i) {
        const double distance = std::abs(x - xs[i]);
        if (distance < best) ns = i, best = distance;
        c[i] = ys[i];
        d[i] = ys[i];
    }
    double result = ys[ns];
    for (int k = 1; k < M; ++k) {
        for (int i = 0; i < M - k; ++i) {
            const double ho = xs[i] - x, hp = xs[i + k] - x, w = c[i + 1] - d[i];
            double den = ho - hp;
            if (den == 0) den = 1e-19;
            den = w / den;
            d[i] = hp * den;
            c[i] = ho * den;
        }
        result += 2 * ns < M - k ? c[ns] : d[--ns];
    }
    return result;
}

// The profile's three points k, k + 1, k + 2 from each k on, laid out for a pair's gathers.
struct ProfileStretch {
    double x[3], y[3];
    double rise[2];  // y[1] - y[0], y[2] - y[1]
};
inline constexpr std::array<ProfileStretch, 41> kStretches = [] {
    std::array<ProfileStretch, 41> stretches{};
    for (std::size_t k = 0; k < stretches.size(); ++k) {
        for (std::size_t i = 0; i < 3; ++i) stretches[k].x[i] = kProfileX[k + i], stretches[k].y[i] = kProfile[k + i];
        for (std::size_t i = 0; i < 2; ++i) stretches[k].rise[i] = kProfile[k + i + 1] - kProfile[k + i];
    }
    return stretches;
}();

// Weight of two shares x of the squared radius in [0, 1) side by side into w[0], w[1]: the
// square root, the quadratic through the three profile points from k = floor(40 rho) by
// Neville's scheme and the choice of its end by the nearest point, lane by lane the scalar
// operations in their order (packed IEEE square roots and divisions round as the scalar ones).
// True when a lane's rho is not inside its three points (the last point; never seen): that lane
// is Weight's to make.
[[gnu::always_inline]] inline bool WeighPair(__m128d x, double* w) noexcept {
    const __m128d rho = _mm_sqrt_pd(x);
    const __m128i k = _mm_cvttpd_epi32(_mm_mul_pd(_mm_set1_pd(40), rho));
    const ProfileStretch& a = kStretches[static_cast<std::uint32_t>(_mm_cvtsi128_si32(k))];
    const ProfileStretch& b = kStretches[static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi32(k, 1)))];
    const __m128d xa01 = _mm_loadu_pd(a.x), xb01 = _mm_loadu_pd(b.x);
    const __m128d ya01 = _mm_loadu_pd(a.y), yb01 = _mm_loadu_pd(b.y);
    const __m128d x0 = _mm_unpacklo_pd(xa01, xb01), x1 = _mm_unpackhi_pd(xa01, xb01);
    const __m128d x2 = _mm_unpacklo_pd(_mm_load_sd(a.x + 2), _mm_load_sd(b.x + 2));
    const __m128d y0 = _mm_unpacklo_pd(ya01, yb01), y1 = _mm_unpackhi_pd(ya01, yb01);
    const __m128d y2 = _mm_unpacklo_pd(_mm_load_sd(a.y + 2), _mm_load_sd(b.y + 2));
    const bool off = _mm_movemask_pd(_mm_and_pd(_mm_cmple_pd(x0, rho), _mm_cmplt_pd(rho, x2))) != 3;
    // |rho - xs[i]| is |xs[i] - rho|: a difference rounds alike either way round.
    const __m128d h0 = _mm_sub_pd(x0, rho), h1 = _mm_sub_pd(x1, rho), h2 = _mm_sub_pd(x2, rho);
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d dist0 = _mm_andnot_pd(sign, h0), dist1 = _mm_andnot_pd(sign, h1), dist2 = _mm_andnot_pd(sign, h2);
    const auto pick = [](__m128d mask, __m128d yes, __m128d no) { return _mm_or_pd(_mm_and_pd(mask, yes), _mm_andnot_pd(mask, no)); };
    const __m128d nearer1 = _mm_cmplt_pd(dist1, dist0);
    const __m128d nearest2 = _mm_cmplt_pd(dist2, pick(nearer1, dist1, dist0));
    // Neville's scheme replaces a zero denominator by 1e-19; here none is 0: with rho inside the
    // three points, each h is within 0.05 of 0 and off by less than 1e-17, and the points lie
    // 0.025 apart. (A lane outside them is made again.)
    const __m128d rise = _mm_unpacklo_pd(_mm_load_sd(a.rise), _mm_load_sd(b.rise));
    const __m128d riseNext = _mm_unpacklo_pd(_mm_load_sd(a.rise + 1), _mm_load_sd(b.rise + 1));
    const __m128d q0 = _mm_div_pd(rise, _mm_sub_pd(h0, h1));
    const __m128d d0 = _mm_mul_pd(h1, q0), c0 = _mm_mul_pd(h0, q0);
    const __m128d q1 = _mm_div_pd(riseNext, _mm_sub_pd(h1, h2));
    const __m128d d1 = _mm_mul_pd(h2, q1), c1 = _mm_mul_pd(h1, q1);
    const __m128d q2 = _mm_div_pd(_mm_sub_pd(c1, d0), _mm_sub_pd(h0, h2));
    const __m128d d0Second = _mm_mul_pd(h2, q2), c0Second = _mm_mul_pd(h0, q2);
    // From the nearest point: y0 + c0 + c0'' (ns 0), y1 + d0 + c0'' (ns 1), y2 + d1 + d0'' (ns 2).
    const __m128d first = pick(nearest2, _mm_add_pd(y2, d1), pick(nearer1, _mm_add_pd(y1, d0), _mm_add_pd(y0, c0)));
    _mm_storeu_pd(w, _mm_add_pd(first, pick(nearest2, d0Second, c0Second)));
    return off;
}

// A kernel's cells along one axis around a sub-pixel offset `fraction`: those k - 1 (k = 0, 1, 2)
// whose (k - 1 - fraction) squared in radii squared is not at least 1, ascending, in `cells`
// (3 where all are: then only cell[0], cell[1] are kept); a neighbour's squared distance, that
// plus the other axis's, can only be more, so no other cell weighs. The two slots' offsets,
// squares and masks: all ones in a used slot, 0 in an unused one, whose offset and square are 0.
struct KernelAxis {
    std::uint32_t cells = 0;
    std::int8_t cell[2] = {};
    alignas(16) double squared[2] = {};
    alignas(16) std::uint64_t used[2] = {};
};

inline KernelAxis MakeKernelAxis(double fraction, double inverseRadiusSquared) noexcept {
    KernelAxis a;
    // Cell k at offset k - fraction, the three written out: a loop's counter and conversions cost
    // as much as their arithmetic, twice for every pixel of one sample alone.
    // The count is kept apart from `a` until the end: a cell's byte stored into `a` could be
    // its count, which would be read back after every store.
    std::uint32_t cells = 0;
    const auto take = [&](std::int8_t k, double offset) {
        const double squared = offset * offset;
        if (squared * inverseRadiusSquared >= 1) return;
        if (cells < 2) {
            a.cell[cells] = k;
            a.squared[cells] = squared;
            a.used[cells] = ~std::uint64_t{0};
        }
        ++cells;
    };
    take(-1, -1.0 - fraction);
    take(0, 0.0 - fraction);
    take(1, 1.0 - fraction);
    a.cells = cells;
    return a;
}

// The shares of the squared radius of those of a kernel's four slots (slot k: its row's slot
// k >> 1, its column's k & 1) that are used and inside the radius, ascending, into x, and their
// slots into `slots`; their count. Every other slot weighs 0.
[[gnu::always_inline]] inline std::size_t SlotShares(const KernelAxis& columns, const KernelAxis& rows, double inverseRadiusSquared,
                                                     double* x, std::uint8_t* slots) noexcept {
    const __m128d inverse = _mm_set1_pd(inverseRadiusSquared), zero = _mm_setzero_pd(), one = _mm_set1_pd(1);
    const __m128d across = _mm_load_pd(columns.squared), used = _mm_load_pd(reinterpret_cast<const double*>(columns.used));
    std::size_t inside = 0;
    for (std::uint8_t k = 0; k < 2; ++k) {
        // max(v, 0) as std::max(0.0, v): v where v is above 0, else +0.
        const __m128d share = _mm_max_pd(_mm_mul_pd(_mm_add_pd(_mm_set1_pd(rows.squared[k]), across), inverse), zero);
        const int in = _mm_movemask_pd(
            _mm_and_pd(_mm_and_pd(used, _mm_load1_pd(reinterpret_cast<const double*>(rows.used + k))), _mm_cmplt_pd(share, one)));
        _mm_storel_pd(x + inside, share);
        slots[inside] = static_cast<std::uint8_t>(2 * k);
        inside += in & 1;
        _mm_storeh_pd(x + inside, share);
        slots[inside] = static_cast<std::uint8_t>(2 * k + 1);
        inside += in >> 1;
    }
    return inside;
}

// The kernels of n pixels (at most 32) whose columns and rows have at most two kernel cells: of
// pixel b, the slots used and inside the radius (SlotShares') are slots[m] (its row's slot
// slots[m] >> 1, its column's slots[m] & 1), weighed w[m] as Weights weighs the squared distance
// row square plus column square, for m from ends[b - 1] (0 for b = 0) below ends[b]; every other
// slot weighs 0. The slots are gathered over all the pixels and weighed two side by side.
inline void WeighSlots(const KernelAxis* const* columns, const KernelAxis* const* rows, std::size_t n, double inverseRadiusSquared,
                double* w, std::uint8_t* slots, std::uint8_t* ends) noexcept {
    constexpr std::size_t kMost = 4 * 32;
    alignas(16) double x[kMost + 2];
    std::size_t inside = 0;
    for (std::size_t b = 0; b < n; ++b) {
        inside += SlotShares(*columns[b], *rows[b], inverseRadiusSquared, x + inside, slots + inside);
        ends[b] = static_cast<std::uint8_t>(inside);
    }
    x[inside] = 0;  // an odd count's partner
    for (std::size_t m = 0; m < inside; m += 2) {
        if (WeighPair(_mm_loadu_pd(x + m), w + m)) [[unlikely]] {
            for (std::size_t e = m; e < std::min(inside, m + 2); ++e) {
                std::size_t b = 0;
                while (ends[b] <= e) ++b;
                w[e] = Weight(rows[b]->squared[slots[e] >> 1] + columns[b]->squared[slots[e] & 1], inverseRadiusSquared);
            }
        }
    }
}

// The squared distances (rows' part first) of the neighbours of the 3 x 3 kernel around a
// sub-pixel offset that can weigh, into d2, each with its place in the kernel (rows first); their
// count. Where the axes leave at most 2 x 2 neighbours only those are given; every other one lies
// a radius or more away along an axis alone, so its weight is 0.
inline std::size_t KernelSquares(double offsetX, double offsetY, double inverseRadiusSquared, double d2[9], std::uint8_t places[9]) noexcept {
    const KernelAxis columns = MakeKernelAxis(offsetX, inverseRadiusSquared), rows = MakeKernelAxis(offsetY, inverseRadiusSquared);
    std::size_t n = 0;
    if (columns.cells - 1 < 2 && rows.cells - 1 < 2) {
        for (int k = 0; k < 4; ++k)
            if (columns.used[k & 1] != 0 && rows.used[k >> 1] != 0) {
                d2[n] = rows.squared[k >> 1] + columns.squared[k & 1];
                places[n++] = static_cast<std::uint8_t>(3 * (rows.cell[k >> 1] + 1) + columns.cell[k & 1] + 1);
            }
        return n;
    }
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            d2[n] = (dr - offsetY) * (dr - offsetY) + (dc - offsetX) * (dc - offsetX);
            places[n] = static_cast<std::uint8_t>(n);
            ++n;
        }
    return n;
}

}  // namespace Antialiased

}  // namespace Reprojection
