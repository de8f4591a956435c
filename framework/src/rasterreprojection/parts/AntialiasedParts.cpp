// Antialiased parts: every destination pixel on the map is the weighted mean of the source
// pixels whose centres, carried into the destination, fall inside a small disc around its
// centre. The source pixels are found by a flood fill over the source grid from the pixel under
// the destination centre; where the fill meets the source image's edge it continues on the far
// side of the globe (over a pole, across the antimeridian) by reflecting the step on the sphere.

#include "rasterreprojection/parts/ReprojectionParts.h"
#include "rasterreprojection/parts/SourceCarrier.h"

#include "runtime/math/Constants.h"
#include "tiles/image/TileTraversal.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "imaging/color/Color.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/geometry/UnitVector.h"
#include "numerics/gridmap/GridLocaleMap.h"
#include "runtime/angles/Angle.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <algorithm>
#include <array>
#include <bit>
#include <atomic>
#include <cmath>
#include <emmintrin.h>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Reprojection {

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The radial profile at 0.025 steps from -0.025.
constexpr std::array<double, 43> kProfile = {
    1.0,     0.98408, 0.9748,  0.94708, 0.93409, 0.91498, 0.8957,  0.87605, 0.85232, 0.83052, 0.80723,
    0.78173, 0.75696, 0.73128, 0.70686, 0.68296, 0.65948, 0.63234, 0.60675, 0.57303, 0.54482, 0.51341,
    0.48111, 0.44843, 0.41493, 0.38189, 0.34996, 0.31849, 0.2876,  0.25793, 0.22992, 0.20212, 0.17534,
    0.15028, 0.12665, 0.10394, 0.08269, 0.0639,  0.04723, 0.03279, 0.02462, 0.0,     -0.02462};

const std::array<double, 43> kProfileX = [] {
    std::array<double, 43> xs{};
    for (std::size_t k = 0; k < xs.size(); ++k) xs[k] = -0.025 + 0.025 * static_cast<double>(k);
    return xs;
}();

// Sub-pixel positions tried for elongated footprints, in single precision as tabulated.
constexpr float kOffsets[][2] = {
    {0.15f, 0.15f}, {0.15f, -0.15f}, {-0.15f, -0.15f}, {-0.15f, 0.15f}, {0, 0.3f},      {0.3f, 0},      {0, -0.3f},
    {-0.3f, 0},     {0.3f, 0.3f},    {0.3f, -0.3f},    {-0.3f, -0.3f},  {-0.3f, 0.3f},  {0, 0.45f},     {0.45f, 0},
    {0, -0.45f},    {-0.45f, 0},     {0.45f, 0.45f},   {0.45f, -0.45f}, {-0.45f, -0.45f}, {-0.45f, 0.45f}};

std::atomic<bool> gVisualize{false};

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
const std::array<ProfileStretch, 41> kStretches = [] {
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

KernelAxis MakeKernelAxis(double fraction, double inverseRadiusSquared) noexcept {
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
void WeighSlots(const KernelAxis* const* columns, const KernelAxis* const* rows, std::size_t n, double inverseRadiusSquared,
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
std::size_t KernelSquares(double offsetX, double offsetY, double inverseRadiusSquared, double d2[9], std::uint8_t places[9]) noexcept {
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

// The fill records a sample's squared distance; its kernel weight is weighed when the pixel is
// averaged, and only where the mean depends on it (see Accumulator::Run).
struct Sample {
    GridLocale::Cell cell;
    double distance2;
    double offsetX, offsetY;
    double weight = 0;
};

// A pixel's samples, kept from pixel to pixel: their count is held, not made from two pointers
// (a division by a Sample's size, asked several times a pixel), and adding one is inline where
// it fits, growing out of line.
class SampleList {
public:
    SampleList() : fData(new Sample[kFirst]), fCapacity(kFirst) {}

    std::size_t size() const noexcept { return fCount; }
    bool empty() const noexcept { return fCount == 0; }
    void clear() noexcept { fCount = 0; }
    Sample& operator[](std::size_t k) noexcept { return fData[k]; }
    std::span<Sample> Span() noexcept { return {fData.get(), fCount}; }
    [[gnu::always_inline]] void push_back(const Sample& s) {
        if (fCount == fCapacity) [[unlikely]]
            Grow();
        fData[fCount++] = s;
    }

private:
    static constexpr std::size_t kFirst = 256;

    [[gnu::noinline]] void Grow() {
        std::unique_ptr<Sample[]> data(new Sample[2 * fCapacity]);
        std::copy(fData.get(), fData.get() + fCount, data.get());
        fData = std::move(data);
        fCapacity *= 2;
    }

    std::unique_ptr<Sample[]> fData;
    std::size_t fCount = 0, fCapacity;
};

// Below this share of the squared radius (rho below 0.9) the kernel's quadratic lies on profile
// points of 0.0639 and more and is positive by far more than its rounding: a sample there has a
// finite weight above 0.
constexpr double kSurelyWeighed = 0.81;

bool IsNaN(Vector2 p) noexcept { return std::isnan(p.x) || std::isnan(p.y); }

// The point on the far side of `centre` from `mirror`, as far from it on the sphere; invalid
// when either is.
Spherical Beyond(const Spherical& centre, const Spherical& mirror) {
    if (!Spherical::IsValid(centre) || !Spherical::IsValid(mirror)) return Spherical();
    double distance = 0, azimuth = 0;
    const Moduli sphere;
    Geodesics::Inverse(centre, mirror, distance, azimuth, sphere);
    return Geodesics::Destination(centre, distance, Angle::NormalizedRadians(azimuth + lum::kPi), sphere);
}

// The source cells whose coverage is 1 whichever way it is asked (by cell, or at the cell's
// map-plane point) and which lie inside the image, where the fill and the accumulation need not
// ask: the inner cells (all but the outermost columns and rows) of a source range map that is a
// rectangle (a plate carrée source's), whose coverage by cell and by point is 1 on that
// rectangle, checked at its corners. Other source range maps (a projected source's) are asked
// cell by cell.
class SourceCells {
public:
    explicit SourceCells(const Resources& r) {
        const IRangeMap::Class* map = r.context.sourceRangeMap.get();
        if (!map->IsRectangle()) return;
        const std::uint32_t wide = std::min(map->Width(), r.pixelsWide), high = std::min(map->Height(), r.pixelsHigh);
        if (wide < 3 || high < 3) return;
        for (const std::uint32_t x : {1u, wide - 2})
            for (const std::uint32_t y : {1u, high - 2}) {
                Vector2 point;
                if (map->Coverage(x, y) != 1 || !map->PixelToPoint(*r.sourceRangeContext, x, y, point) || map->Coverage(point) != 1)
                    return;
            }
        fInnerWide = wide - 2;
        fInnerHigh = high - 2;
    }

    // The cell is an inner one.
    bool Inner(const GridLocale::Cell& c) const noexcept {
        return static_cast<std::uint32_t>(c.x) - 1u < fInnerWide && static_cast<std::uint32_t>(c.y) - 1u < fInnerHigh;
    }
    // The cell and its eight neighbours are inner ones. Inline wherever asked: a few
    // instructions, asked of nearly every pixel.
    [[gnu::always_inline]] bool InnerBlock(const GridLocale::Cell& c) const noexcept {
        return static_cast<std::uint32_t>(c.x) - 2u < fInnerWide - std::min(fInnerWide, 2u) &&
               static_cast<std::uint32_t>(c.y) - 2u < fInnerHigh - std::min(fInnerHigh, 2u);
    }

private:
    std::uint32_t fInnerWide = 0, fInnerHigh = 0;
};

// The source cell's coverage asked of the source range map (0 off the map).
[[gnu::noinline]] double MapCellCoverage(const Resources& r, const GridLocale::Cell& cell) {
    if (cell.x < 0 || cell.y < 0) return 0;
    return r.context.sourceRangeMap->Coverage(static_cast<std::uint32_t>(cell.x), static_cast<std::uint32_t>(cell.y));
}

// The source cell's coverage by the source range map (0 off the map); `cells`, when given, the
// cells taken as covered without asking. Inline, with the map's question out of line: the fill
// asks it of every cell it meets, nearly all of them inner ones.
inline double SourceCoverage(const Resources& r, const SourceCells* cells, const GridLocale::Cell& cell) {
    if (cells != nullptr && cells->Inner(cell)) return 1;
    return MapCellCoverage(r, cell);
}

// The source projection's inverse of a source pixel position.
Spherical InvertSource(const Resources& r, double column, double row) {
    return r.sourceProjection->Inverse(Vector2(column, row) * r.context.sourcePixelToPlane);
}

// A pixel's footprint from the carried positions one source pixel up (d1) and one across (d2)
// from its exact source position, less its centre: elongated, and tiny (whose fill tests cell
// centres first); a NaN one makes it elongated and not tiny.
[[gnu::always_inline]] inline void Footprint(Vector2 d1, Vector2 d2, bool& elongated, bool& tiny) noexcept {
    if (IsNaN(d1) || IsNaN(d2)) {
        elongated = true;
        tiny = false;
        return;
    }
    const double x = d2.x * d2.x + d2.y * d2.y, y = d1.x * d1.x + d1.y * d1.y;
    const double f = std::abs(d1.x * d2.y - d1.y * d2.x);
    elongated = x + y - 2 * f > 0.5 * (x + y + 2 * f);
    tiny = std::abs(x * y * f) < 0.01;
}

// Footprint's flags from footprint points known only to lie within e1 and e2 of d1 and d2 (as
// the fill would compute them): true where every pair of points so placed gives the same flags,
// which are then set. The flags compare x + y with 6 f and x y f with 0.01; the lengths and the
// cross product are bounded by the triangle inequality, and a decision asks for a margin of 1e-9
// of the terms compared, far beyond the few ulps Footprint's arithmetic can move them.
// `wantElongated` false: only the wide mode reads the elongated flag, so elsewhere it is left
// false and only tiny has to be decided (a footprint near a square, whose points' errors leave
// x + y against 6 f open, is then decided all the same). Inline where a pixel begins, as the
// filter's constructor is: asked once for nearly every pixel, its call cost a fifth of its work.
[[gnu::always_inline]] inline bool FootprintWithin(Vector2 d1, double e1, Vector2 d2, double e2, bool wantElongated, bool& elongated,
                                                   bool& tiny) noexcept {
    if (IsNaN(d1) || IsNaN(d2)) {
        elongated = true;
        tiny = false;
        return true;
    }
    const double n1 = std::sqrt(d1.x * d1.x + d1.y * d1.y) * (1 + 1e-12), n2 = std::sqrt(d2.x * d2.x + d2.y * d2.y) * (1 + 1e-12);
    const double low1 = std::max(0.0, n1 * (1 - 2e-12) - e1), high1 = n1 + e1;
    const double low2 = std::max(0.0, n2 * (1 - 2e-12) - e2), high2 = n2 + e2;
    const double cross = std::abs(d1.x * d2.y - d1.y * d2.x), crossError = (n1 * e2 + n2 * e1 + e1 * e2) * (1 + 1e-12) + 1e-12 * n1 * n2;
    const double lowF = std::max(0.0, cross - crossError), highF = cross + crossError;
    const double lowSum = low1 * low1 + low2 * low2, highSum = high1 * high1 + high2 * high2;
    if (!wantElongated)
        elongated = false;
    else if (lowSum > 6 * highF * (1 + 1e-9) && lowSum > 1e-200)
        elongated = true;
    else if (highSum < 6 * lowF * (1 - 1e-9))
        elongated = false;
    else
        return false;
    const double lowProduct = low1 * low1 * low2 * low2 * lowF, highProduct = high1 * high1 * high2 * high2 * highF;
    if (highProduct < 0.01 * (1 - 1e-9))
        tiny = true;
    else if (lowProduct > 0.01 * (1 + 1e-9))
        tiny = false;
    else
        return false;
    return true;
}

class ReprojectHitFilter final : public GridLocale::HitFilter {
public:
    // `startImage`: the destination class-plane point whose round trip gave `exact` (NaN where
    // there is none; see SourceCarrier::BeginPixel), and `startTurned` the unit vector the round
    // trip began with (NaN where not given). Inline in the pixel loop: out of line, its
    // arguments and members went through memory for every pixel.
    [[gnu::always_inline]] ReprojectHitFilter(Resources& r, SourceCarrier& carrier, SampleList& samples, Vector2 fraction,
                                              Vector2 destination, Vector2 exact, Vector2 startImage, Vector3 startTurned = Vector3())
        : fR(r), fC(r.context), fCarrier(carrier), fSamples(samples), fFraction(fraction), fDestination(destination) {
        // The fill asks for both points again: s + (0, 1) is cell (sx, sy + 1) plus the
        // fraction, and s + (1, 0) cell (sx + 1, sy) plus it, to the bit. The start cell is s
        // less the fraction, exactly.
        // Cells of the start's neighbourhood that the carrier proves to miss the disc need no
        // distance: a fraction position's distance counts only below r2.
        fStart = {static_cast<std::int32_t>(exact.x - fraction.x), static_cast<std::int32_t>(exact.y - fraction.y)};
        fCarrier.BeginPixel(fStart, fraction, fDestination, r.radiusSquared, startImage, startTurned);
        // A start left out by the carrier whose distance squared, as the fill would compute it,
        // is surely below kSurelyWeighed of r2 (with 1/81 of it to spare for the roundings of the
        // square, the sum and the product with the inverse, each a few units in the last place)
        // hits whatever its exact value, and a sample of it alone is weighed 1 whatever its
        // weight: its distance is wanted only where the fill finds other samples (Settle).
        if (const std::optional<SourceCarrier::PredictedOffset> start = fCarrier.StartPoint()) {
            const double reach = std::sqrt(start->offset.x * start->offset.x + start->offset.y * start->offset.y) * (1 + 1e-12) + start->error;
            fStartSure = reach * reach < (kSurelyWeighed - 0.01) * r.radiusSquared;
        }
        // A footprint point proven outside the disc is left out unless the flags need it: its
        // prediction decides them nearly always.
        const std::optional<SourceCarrier::PredictedOffset> up = fCarrier.FootprintPoint(true), across = fCarrier.FootprintPoint(false);
        if (up || across) {
            const Vector2 d1 = up ? up->offset : fCarrier.Carry({exact.x, exact.y + 1}, SourceCarrier::Use::kRemember) - fDestination;
            const Vector2 d2 = across ? across->offset : fCarrier.Carry({exact.x + 1, exact.y}, SourceCarrier::Use::kRemember) - fDestination;
            if (FootprintWithin(d1, up ? up->error : 0, d2, across ? across->error : 0, r.mode == Filtering::kAntialiasedWide, fElongated,
                                fTiny))
                return;
        }
        const Vector2 d1 = fCarrier.Carry({exact.x, exact.y + 1}, SourceCarrier::Use::kRemember) - fDestination;
        const Vector2 d2 = fCarrier.Carry({exact.x + 1, exact.y}, SourceCarrier::Use::kRemember) - fDestination;
        Footprint(d1, d2, fElongated, fTiny);
    }

    // Inline for the cells most fills meet most often: an inner cell other than the start, of a
    // pixel whose footprint asks for its fraction position alone, which the carrier proves to miss
    // (Classify's answer for it, kMiss, without the rest of its tests); every other cell, and one
    // not proven to miss, takes the way out of line.
    GridLocale::HitResult Classify(const GridLocale::Cell& cell) override {
        if (fFractionAlone && fCells->Inner(cell) && cell != fStart) {
            if (fCarrier.Misses(cell, fFraction.x, fFraction.y, true)) return GridLocale::kMiss;
            return ClassifyFraction(cell);
        }
        return ClassifyCell(cell);
    }

    // Of the cells around `centre` whose bits are set in `cells` (bit 3 (dy + 1) + dx + 1: cell
    // centre + (dx, dy)), some that Classify would answer kMiss for inline, as their bits: where
    // the nine are inner cells, those the carrier proves to miss without a turned vector
    // (SourceCarrier::MissesAround), all at once. The start, which Classify takes the other way,
    // is never among them: the block's screening leaves it out.
    [[gnu::always_inline]] unsigned KnownMisses(const GridLocale::Cell& centre, unsigned cells) const noexcept {
        if (!fFractionAlone || !fCells->InnerBlock(centre)) return 0;
        return fCarrier.MissesAround(centre, fFraction, cells);
    }

    // Classify of any cell.
    [[gnu::noinline]] GridLocale::HitResult ClassifyCell(const GridLocale::Cell& cell) {
        if (SourceCoverage(cell) == 0) return GridLocale::kEdge;
        // Not tiny, the start's fraction position is its only one before a hit ends the cell's
        // tests (below r2, no offsets are tried): its sample, with its distance to come.
        if (fStartSure && !fTiny && cell.x == fStart.x && cell.y == fStart.y) {
            fSurePending = fSamples.size();
            fSamples.push_back({cell, 0, fFraction.x, fFraction.y});
            return GridLocale::kHit;
        }
        const double r2 = fR.radiusSquared;
        double best = kInfinity, d2 = 0;
        bool found = false;
        Vector2 offset(0, 0);
        // Cell centres and the fixed sub-pixel offsets come again at neighbouring pixels; cell plus
        // fraction positions only within this one.
        // A position the carrier proves to miss has a finite distance squared above r2: it
        // counts as found, and left out of best it changes nothing (best then stays above r2
        // until a position below r2 is found, as it would with it, and a centre above r2 is
        // never a sample's distance).
        if (fTiny && fCarrier.Misses(cell, 0, 0, false)) {
            found = true;
        } else if (fTiny && Distance2(cell, 0, 0, SourceCarrier::Use::kShared, d2)) {
            best = d2;
            found = true;
        }
        if (best > r2 || !fTiny) {
            if (fCarrier.Misses(cell, fFraction.x, fFraction.y, true)) {
                found = true;
            } else if (FractionDistance2(cell, d2)) {
                found = true;
                if (d2 < best) {
                    best = d2;
                    offset = fFraction;
                }
            }
            if (fR.mode == Filtering::kAntialiasedWide && fElongated && best > r2) {
                for (const auto& o : kOffsets) {
                    if (!Distance2(cell, o[0], o[1], SourceCarrier::Use::kShared, d2)) continue;
                    found = true;
                    if (d2 < r2 && d2 < best) {
                        best = d2;
                        offset = Vector2(o[0], o[1]);
                        break;
                    }
                }
            }
        }
        if (best < r2) {
            fSamples.push_back({cell, best, offset.x, offset.y});
            return GridLocale::kHit;
        }
        return found ? GridLocale::kMiss : GridLocale::kEdge;
    }

    // ClassifyCell of a cell of fFractionAlone's kind whose fraction position the carrier did not
    // prove to miss: that position's distance decides (an infinite one below no radius is a miss).
    [[gnu::noinline]] GridLocale::HitResult ClassifyFraction(const GridLocale::Cell& cell) {
        double d2 = 0;
        if (!FractionDistance2(cell, d2)) return GridLocale::kEdge;
        if (!(d2 < fR.radiusSquared)) return GridLocale::kMiss;
        fSamples.push_back({cell, d2, fFraction.x, fFraction.y});
        return GridLocale::kHit;
    }

    // Whether the fill from `start` is the start alone, which is then classified (adding its
    // sample when it hits): where the eight neighbours are inner cells proven outside the disc
    // and the footprint asks for no other position of theirs (not tiny, so no centre first; not
    // elongated in mode 2, so no offsets), each classifies as a miss whatever the start does, and
    // a miss leaves no edge to jump across.
    [[gnu::always_inline]] bool FillsAlone(const GridLocale::Cell& start) {
        if (!fFractionAlone || !fCells->InnerBlock(start) || !fCarrier.NeighboursMiss()) return false;
        // The start sure to hit, an inner cell: ClassifyCell's first answer for it, without the
        // call (most pixels of few samples end here).
        if (fStartSure && start == fStart) {
            fSurePending = fSamples.size();
            fSamples.push_back({start, 0, fFraction.x, fFraction.y});
            return true;
        }
        ClassifyCell(start);
        return true;
    }

    // The step from `from` to `through` continued as far again beyond `through` on the sphere.
    int Jump(const GridLocale::Cell& from, const GridLocale::Cell& through, GridLocale::Cell& out) override {
        const Spherical n = Beyond(Invert(through.x, through.y), Invert(from.x, from.y));
        if (!Spherical::IsValid(n)) return 2;
        const Vector2 s = fR.sourceProjection->Forward(n) * fC.sourcePlaneToPixel;
        if (IsNaN(s)) return 2;
        out = {static_cast<std::int32_t>(Math::RoundHalfEven(s.x)), static_cast<std::int32_t>(Math::RoundHalfEven(s.y))};
        return 0;
    }

    // Lets the filter take the inner cells' coverage as 1 without asking the range map.
    void UseCells(const SourceCells& cells) noexcept {
        fCells = &cells;
        fFractionAlone = !fTiny && !(fR.mode == Filtering::kAntialiasedWide && fElongated);
    }

    // Whether the fill found the start's sample alone, taken without its distance.
    bool StartAlone() const noexcept { return fSurePending == 0 && fSamples.size() == 1; }

    // After the fill: the start's sample, where it was taken without its distance squared and
    // other samples came, gets it as Classify would have computed it (a start alone keeps 0,
    // which like its own is below kSurelyWeighed of r2).
    // Inline where there is nothing to do, as for most pixels.
    [[gnu::always_inline]] void Settle() {
        if (fSurePending >= fSamples.size() || fSamples.size() == 1) return;
        SettleStart();
    }
    [[gnu::noinline]] void SettleStart() {
        double d2 = lum::kNaN;
        FractionDistance2(fStart, d2);
        fSamples[fSurePending].distance2 = d2;
    }

    double SourceCoverage(const GridLocale::Cell& cell) const { return Reprojection::SourceCoverage(fR, fCells, cell); }
    Spherical Invert(double column, double row) const { return InvertSource(fR, column, row); }

private:
    bool Distance2(const GridLocale::Cell& cell, double ox, double oy, SourceCarrier::Use use, double& d2) {
        const Vector2 d = fCarrier.Carry({cell.x + ox, cell.y + oy}, use) - fDestination;
        if (IsNaN(d)) return false;
        d2 = d.x * d.x + d.y * d.y;
        return true;
    }
    // Distance2 of the cell's fraction position (SourceCarrier::CarryFraction).
    bool FractionDistance2(const GridLocale::Cell& cell, double& d2) {
        const Vector2 d = fCarrier.CarryFraction(cell, fFraction) - fDestination;
        if (IsNaN(d)) return false;
        d2 = d.x * d.x + d.y * d.y;
        return true;
    }

    Resources& fR;
    const ContextImpl& fC;
    SourceCarrier& fCarrier;
    SampleList& fSamples;
    Vector2 fFraction;
    Vector2 fDestination;
    bool fElongated = false;  // decided in the wide mode only, the one mode that reads it
    bool fTiny = false;
    const SourceCells* fCells = nullptr;
    // With fCells: the footprint asks for a cell's fraction position alone (not tiny, so no
    // centre first; not elongated in the wide mode, so no offsets).
    bool fFractionAlone = false;
    GridLocale::Cell fStart{0, 0};
    bool fStartSure = false;
    std::size_t fSurePending = std::numeric_limits<std::size_t>::max();  // the start's sample, where taken so
};

// The cells one fill has visited. A destination pixel's footprint covers a few source cells
// around its start, so those live in a 64 x 64 bit window around the start whose rows are
// cleared as they are first touched; a cell beyond it (a jump across a pole or the
// antimeridian) goes to the general cell map over the resources' hash set, made when needed.
class NearCells {
public:
    explicit NearCells(GridLocale::OverflowSet& lent) : fLent(lent) {}

    // Empties the set for a fill from `origin`.
    void Reset(const GridLocale::Cell& origin) noexcept {
        fOrigin = origin;
        fRowsUsed = 0;
        fFar.reset();
    }

    // Whether the cell was present before; adds it either way.
    bool testAndInsert(const GridLocale::Cell& c) {
        const std::uint32_t u = static_cast<std::uint32_t>(c.x) - static_cast<std::uint32_t>(fOrigin.x) + kHalf;
        const std::uint32_t v = static_cast<std::uint32_t>(c.y) - static_cast<std::uint32_t>(fOrigin.y) + kHalf;
        if (u < kSide && v < kSide) {
            const std::uint64_t row = std::uint64_t{1} << v, bit = std::uint64_t{1} << u;
            if ((fRowsUsed & row) == 0) {
                fRowsUsed |= row;
                fRows[v] = 0;
            }
            const bool present = (fRows[v] & bit) != 0;
            fRows[v] |= bit;
            return present;
        }
        if (!fFar) fFar.emplace(fOrigin, fLent);
        return fFar->testAndInsert(c);
    }
    void insert(const GridLocale::Cell& c) { testAndInsert(c); }

    // Adds `left` and the two cells to its right, where all three lie in the window: bit d is
    // set where cell left.x + d was absent. -1, nothing added, where they do not.
    int claimThree(const GridLocale::Cell& left) noexcept {
        const std::uint32_t u = static_cast<std::uint32_t>(left.x) - static_cast<std::uint32_t>(fOrigin.x) + kHalf;
        const std::uint32_t v = static_cast<std::uint32_t>(left.y) - static_cast<std::uint32_t>(fOrigin.y) + kHalf;
        if (u > kSide - 3 || v >= kSide) return -1;
        const std::uint64_t row = std::uint64_t{1} << v;
        if ((fRowsUsed & row) == 0) {
            fRowsUsed |= row;
            fRows[v] = 0;
        }
        const auto present = static_cast<int>(fRows[v] >> u & 7u);
        fRows[v] |= std::uint64_t{7} << u;
        return ~present & 7;
    }

    // Adds `centre` and its eight neighbours, where all nine lie in the window: bit
    // 3 (dy + 1) + dx + 1 is set where cell centre + (dx, dy) was absent. -1, nothing added,
    // where they do not.
    int claimNine(const GridLocale::Cell& centre) noexcept {
        const std::uint32_t u = static_cast<std::uint32_t>(centre.x) - static_cast<std::uint32_t>(fOrigin.x) + (kHalf - 1);
        const std::uint32_t v = static_cast<std::uint32_t>(centre.y) - static_cast<std::uint32_t>(fOrigin.y) + (kHalf - 1);
        if (u > kSide - 3 || v > kSide - 3) return -1;
        const std::uint64_t rows = std::uint64_t{7} << v;
        for (std::uint64_t unused = rows & ~fRowsUsed; unused != 0; unused &= unused - 1) fRows[std::countr_zero(unused)] = 0;
        fRowsUsed |= rows;
        const auto present = static_cast<unsigned>(fRows[v] >> u & 7u) | static_cast<unsigned>(fRows[v + 1] >> u & 7u) << 3 |
                             static_cast<unsigned>(fRows[v + 2] >> u & 7u) << 6;
        const std::uint64_t three = std::uint64_t{7} << u;
        fRows[v] |= three;
        fRows[v + 1] |= three;
        fRows[v + 2] |= three;
        return static_cast<int>(~present & 0x1FFu);
    }

private:
    static constexpr std::uint32_t kSide = 64, kHalf = 32;
    GridLocale::OverflowSet& fLent;
    GridLocale::Cell fOrigin;
    std::uint64_t fRowsUsed = 0;
    std::uint64_t fRows[kSide];  // valid in used rows only
    std::optional<GridLocaleMap> fFar;
};

// The samples of a pixel as channel values in [0, 1]: 2 (grey, alpha) or 4 (red, green, blue,
// alpha) of them, from pixels of Count samples of Bits bits (Bits 0 for a format it cannot
// average: the first pixel to average throws). One per part: the kernel of the last sub-pixel
// offset is kept from pixel to pixel.
template <std::uint32_t Bits, std::uint32_t Count>
class Accumulator {
public:
    Accumulator(Resources& r, const SourceCells& cells)
        : fR(r), fCells(cells), fPixels32(r.context.pixels->Pixels32From(r.pixelsWide, r.pixelsHigh)) {}

    const double* Channels() const noexcept { return fChannels; }

    // False when no sample found a source pixel (the channels are then 0).
    //
    // Each sample adds w / W e value to a channel, W the sum of the weights. A pixel of a
    // single sample whose weight w is surely finite and above 0 adds w / w = 1 times e value:
    // its weight is not wanted. Otherwise the samples' weights are weighed side by side.
    bool Run(std::span<Sample> samples) {
        if constexpr (Bits != 8 && Bits != 16) {
            if (fR.bitsPerSample != 8 && fR.bitsPerSample != 16) throw Error(Error::kChannelBits);
            throw Error(Error::kChannelCount);
        }
        const bool alone = samples.size() == 1 && samples[0].distance2 * fR.inverseRadiusSquared < kSurelyWeighed;
        double total = 0, used = 0;
        if (!alone) {
            // The kernel that the first sample at an offset other than (0, 0) asks for below, when
            // it is not the last one, is weighed in the same pass as the samples: its weights are
            // the same bits either way, and one pass fills the pairs better than two.
            const std::size_t n = samples.size();
            fDistances.resize(n + 9);
            fWeights.resize(n + 9);
            for (std::size_t k = 0; k < n; ++k) fDistances[k] = samples[k].distance2;
            const Sample* shifted = nullptr;
            for (const Sample& s : samples)
                if (s.offsetX != 0 || s.offsetY != 0) {
                    shifted = &s;
                    break;
                }
            std::uint8_t places[9];
            std::size_t taps = 0;
            if (shifted != nullptr && (shifted->offsetX != fKernelX || shifted->offsetY != fKernelY))
                taps = KernelSquares(shifted->offsetX, shifted->offsetY, fR.inverseRadiusSquared, fDistances.data() + n, places);
            Weights(fDistances.data(), fWeights.data(), n + taps, fR.inverseRadiusSquared);
            // The total as the samples come, as each is weighed.
            for (std::size_t k = 0; k < n; ++k) {
                samples[k].weight = fWeights[k];
                total += fWeights[k];
            }
            if (taps != 0) {
                fKernelX = shifted->offsetX;
                fKernelY = shifted->offsetY;
                SetKernel(places, fWeights.data() + n, taps);
            }
        }
        std::fill(std::begin(fChannels), std::end(fChannels), 0.0);
        for (const Sample& s : samples) {
            double values[4] = {};
            double e = 1;
            if (s.offsetX == 0 && s.offsetY == 0) {
                if (!fCells.Inner(s.cell) && (!Inside(s.cell) || MapCoverage(s.cell) == 0)) continue;
                Add(s.cell, 1, values);
            } else {
                const double* kernel = Kernel(s.offsetX, s.offsetY);
                double sum = 0;
                if (fCells.InnerBlock(s.cell)) {
                    // Every neighbour covered and inside the image.
                    if constexpr (Bits == 8 && Count == 4) {
                        sum = AddBlockPacked(s.cell, values);
                    } else {
                        for (int dr = -1; dr <= 1; ++dr)
                            for (int dc = -1; dc <= 1; ++dc) {
                                const double v = kernel[3 * (dr + 1) + dc + 1];
                                if (v == 0) continue;
                                Add({s.cell.x + dc, s.cell.y + dr}, v, values);
                                sum += v;
                            }
                    }
                } else {
                    for (int dr = -1; dr <= 1; ++dr)
                        for (int dc = -1; dc <= 1; ++dc) {
                            const double v = kernel[3 * (dr + 1) + dc + 1];
                            if (v == 0) continue;
                            GridLocale::Cell cell{s.cell.x + dc, s.cell.y + dr};
                            if (MapCoverage(cell) == 0 && !AcrossTheEdge(s, cell)) continue;
                            if (!Inside(cell)) continue;
                            Add(cell, v, values);
                            sum += v;
                        }
                }
                if (sum == 0) {
                    // An offset on the kernel's rim (a position exactly between pixels, as at a
                    // pole or on a meridian between columns in mode 1) weighs every neighbour 0:
                    // the sample takes its own cell, the one the position rounded to.
                    if (!fCells.Inner(s.cell) && (!Inside(s.cell) || MapCoverage(s.cell) == 0)) continue;
                    Add(s.cell, 1, values);
                    sum = 1;
                }
                e = 1 / sum;
            }
            if (alone) {
                for (std::uint32_t k = 0; k < Count; ++k) fChannels[k] = e * values[k];
                return true;
            }
            used += s.weight;
            if constexpr (Count == 4) {
                // Two channels side by side, each lane as the scalar sum takes it.
                const __m128d share = _mm_set1_pd(s.weight / total * e);
                _mm_storeu_pd(fChannels, _mm_add_pd(_mm_loadu_pd(fChannels), _mm_mul_pd(share, _mm_loadu_pd(values))));
                _mm_storeu_pd(fChannels + 2, _mm_add_pd(_mm_loadu_pd(fChannels + 2), _mm_mul_pd(share, _mm_loadu_pd(values + 2))));
            } else {
                for (std::uint32_t k = 0; k < Count; ++k) fChannels[k] += s.weight / total * e * values[k];
            }
        }
        // A sample that found no pixel (its cell and its weighted neighbours all off the source's
        // map) leaves the mean to the others; counted in the total it would darken the pixel and
        // make an opaque source translucent.
        if (used == 0) return false;
        if (used != total)
            for (std::uint32_t k = 0; k < Count; ++k) fChannels[k] *= total / used;
        return true;
    }

    // Run for one sample alone (nearer than 0.9 radii) at a sub-pixel offset other than (0, 0)
    // in a cell whose block of nine is inner, from its kernel's weights w[m] of the neighbours
    // (cell.x + dx[slots[m] & 1], cell.y + dy[slots[m] >> 1]), m below n, in the order of Run's
    // kernel (rows first), every neighbour of a weight other than 0 among them: the same channels
    // (a weight of 0 adds nothing to sums that start at +0, whether or not it is skipped). False
    // where every weight is 0 (Run then takes the cell).
    bool RunSlots(const GridLocale::Cell& cell, const std::int8_t* dx, const std::int8_t* dy, const double* w, const std::uint8_t* slots,
                  std::size_t n) {
        if constexpr (Bits == 8 && Count == 4) {
            // Two channels side by side, each lane as Add takes it.
            const __m128i zero = _mm_setzero_si128();
            const __m128d scale = _mm_set1_pd(1.0 / 255);
            __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
            double sum = 0;
            for (std::size_t m = 0; m < n; ++m) {
                const auto raw = static_cast<std::uint32_t>(Pixel({cell.x + dx[slots[m] & 1], cell.y + dy[slots[m] >> 1]}));
                const __m128i bytes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(raw)), zero), zero);
                const __m128d weight = _mm_set1_pd(w[m]);
                low = _mm_add_pd(low, _mm_mul_pd(_mm_mul_pd(weight, _mm_cvtepi32_pd(bytes)), scale));
                high = _mm_add_pd(high, _mm_mul_pd(_mm_mul_pd(weight, _mm_cvtepi32_pd(_mm_shuffle_epi32(bytes, 0xee))), scale));
                sum += w[m];
            }
            if (sum == 0) return false;
            const __m128d e = _mm_set1_pd(1 / sum);
            _mm_storeu_pd(fChannels, _mm_mul_pd(e, low));
            _mm_storeu_pd(fChannels + 2, _mm_mul_pd(e, high));
            return true;
        } else {
            double values[4] = {};
            double sum = 0;
            for (std::size_t m = 0; m < n; ++m) {
                Add({cell.x + dx[slots[m] & 1], cell.y + dy[slots[m] >> 1]}, w[m], values);
                sum += w[m];
            }
            if (sum == 0) return false;
            const double e = 1 / sum;
            for (std::uint32_t k = 0; k < Count; ++k) fChannels[k] = e * values[k];
            return true;
        }
    }

private:
    // The 3 x 3 neighbours' weights around a sub-pixel offset, rows first. A pixel's samples
    // mostly share one offset (the fraction of its start), so the last one is kept, with its
    // weights other than 0 in their order (fTaps).
    const double* Kernel(double offsetX, double offsetY) {
        if (offsetX != fKernelX || offsetY != fKernelY) {
            fKernelX = offsetX;
            fKernelY = offsetY;
            KernelWeights(offsetX, offsetY, fR.inverseRadiusSquared, fKernel);
            KeepTaps();
        }
        return fKernel;
    }

    // fKernel and fTaps from the weights w[m] of the kernel's places[m], m below n, ascending (as
    // KernelSquares gives them; every other place weighs 0): the taps in KeepTaps' order, without
    // its pass over all nine.
    void SetKernel(const std::uint8_t* places, const double* w, std::size_t n) noexcept {
        std::fill(std::begin(fKernel), std::end(fKernel), 0.0);
        fTapCount = 0;
        for (std::size_t m = 0; m < n; ++m) {
            const std::uint32_t k = places[m];
            fKernel[k] = w[m];
            if (w[m] != 0) fTaps[fTapCount++] = Tap{static_cast<std::int8_t>(k % 3 - 1), static_cast<std::int8_t>(k / 3 - 1), w[m]};
        }
    }

    // fTaps from a new fKernel.
    void KeepTaps() noexcept {
        fTapCount = 0;
        for (int k = 0; k < 9; ++k)
            if (fKernel[k] != 0) fTaps[fTapCount++] = Tap{static_cast<std::int8_t>(k % 3 - 1), static_cast<std::int8_t>(k / 3 - 1), fKernel[k]};
    }

    bool Inside(const GridLocale::Cell& c) const noexcept {
        return c.x >= 0 && c.y >= 0 && static_cast<std::uint32_t>(c.x) < fR.pixelsWide &&
               static_cast<std::uint32_t>(c.y) < fR.pixelsHigh;
    }

    // The coverage at the cell's map-plane point (0 off the map).
    double MapCoverage(const GridLocale::Cell& c) const {
        if (c.x < 0 || c.y < 0) return 0;
        Vector2 point;
        if (!fR.context.sourceRangeMap->PixelToPoint(*fR.sourceRangeContext, static_cast<std::uint32_t>(c.x),
                                                     static_cast<std::uint32_t>(c.y), point))
            return 0;
        return fR.context.sourceRangeMap->Coverage(point);
    }

    // Replaces a neighbour off the map by the cell that continues the step across the edge.
    bool AcrossTheEdge(const Sample& s, GridLocale::Cell& neighbour) const {
        const double mirrorX = 2 * s.cell.x - neighbour.x, mirrorY = 2 * s.cell.y - neighbour.y;
        const Spherical n = Beyond(InvertSource(fR, s.cell.x + s.offsetX, s.cell.y + s.offsetY),
                                   InvertSource(fR, mirrorX + s.offsetX, mirrorY + s.offsetY));
        if (!Spherical::IsValid(n)) return false;
        const Vector2 p = fR.sourceProjection->Forward(n) * fR.context.sourcePlaneToPixel;
        if (IsNaN(p)) return false;
        const GridLocale::Cell cell{static_cast<std::int32_t>(Math::RoundHalfEven(p.x)),
                                    static_cast<std::int32_t>(Math::RoundHalfEven(p.y))};
        if (SourceCoverage(fR, &fCells, cell) == 0) return false;
        neighbour = cell;
        return true;
    }

    // The raw pixel of a cell inside the image.
    std::uint64_t Pixel(const GridLocale::Cell& c) const {
        const auto x = static_cast<std::uint32_t>(c.x), y = static_cast<std::uint32_t>(c.y);
        if (fPixels32 != nullptr) return fPixels32->GetPixel(x, y);
        std::uint64_t pixel = 0;
        fR.context.pixels->GetPixel(x, y, &pixel);
        return pixel;
    }

    // Add over the 3 x 3 block around an inner block's cell, rows first, of the last kernel's
    // weights other than 0 (fTaps), four 8-bit channels two side by side, each lane as Add takes
    // it, into `values` (all 0 before); the weights' sum.
    double AddBlockPacked(const GridLocale::Cell& cell, double* values) const {
        const __m128i zero = _mm_setzero_si128();
        const __m128d scale = _mm_set1_pd(1.0 / 255);
        __m128d low = _mm_setzero_pd(), high = _mm_setzero_pd();
        double sum = 0;
        for (int t = 0; t < fTapCount; ++t) {
            const Tap& tap = fTaps[t];
            const auto raw = static_cast<std::uint32_t>(Pixel({cell.x + tap.dx, cell.y + tap.dy}));
            const __m128i bytes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(raw)), zero), zero);
            const __m128d weight = _mm_set1_pd(tap.weight);
            low = _mm_add_pd(low, _mm_mul_pd(_mm_mul_pd(weight, _mm_cvtepi32_pd(bytes)), scale));
            high = _mm_add_pd(high, _mm_mul_pd(_mm_mul_pd(weight, _mm_cvtepi32_pd(_mm_shuffle_epi32(bytes, 0xee))), scale));
            sum += tap.weight;
        }
        _mm_storeu_pd(values, low);
        _mm_storeu_pd(values + 2, high);
        return sum;
    }

    void Add(const GridLocale::Cell& c, double weight, double* values) const {
        constexpr std::uint64_t mask = Bits == 8 ? 0xff : 0xffff;
        constexpr double scale = Bits == 8 ? 1.0 / 255 : 1.0 / 65535;
        const std::uint64_t pixel = Pixel(c);
        for (std::uint32_t k = 0; k < Count; ++k) values[k] += weight * static_cast<double>((pixel >> (Bits * k)) & mask) * scale;
    }

    Resources& fR;
    const SourceCells& fCells;
    const PixelMap<32>* fPixels32;  // the source pixels when they are 4 bytes, else null
    double fChannels[4] = {};
    std::vector<double> fDistances, fWeights;
    double fKernelX = 0, fKernelY = 0;  // (0, 0) never asks for a kernel
    double fKernel[9] = {};
    // A weight of the last kernel other than 0, at neighbour (cell.x + dx, cell.y + dy).
    struct Tap {
        std::int8_t dx, dy;
        double weight;
    };
    Tap fTaps[9] = {};
    int fTapCount = 0;
};

std::uint16_t Channel16(double value) noexcept {
    const double v = value * 65536;
    if (!(v > 0)) return 0;
    return v >= 65535 ? 65535 : static_cast<std::uint16_t>(v);
}

// Four channels' Channel16 high bytes, channel k in byte k, two channels side by side: max(v, 0)
// is 0 where v is not above 0 (NaN too), min(v, 65535) caps, and the conversion truncates as
// the cast does.
std::uint32_t PackedPixel(const double* channels) noexcept {
    const __m128d full = _mm_set1_pd(65536), most = _mm_set1_pd(65535), none = _mm_setzero_pd();
    const __m128i low = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(_mm_mul_pd(_mm_loadu_pd(channels), full), none), most));
    const __m128i high = _mm_cvttpd_epi32(_mm_min_pd(_mm_max_pd(_mm_mul_pd(_mm_loadu_pd(channels + 2), full), none), most));
    __m128i bytes = _mm_srli_epi32(_mm_unpacklo_epi64(low, high), 8);
    bytes = _mm_packs_epi32(bytes, bytes);
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(bytes, bytes)));
}

}  // namespace

void Weights(const double* d2, double* weights, std::size_t n, double inverseRadiusSquared) noexcept {
    // Stretch by stretch: the distances inside the radius are gathered and weighed two side by
    // side (WeighPair), each with Weight's arithmetic in its order.
    constexpr std::size_t kMost = 16;
    alignas(16) double x[kMost + 1], w[kMost + 1];
    std::size_t at[kMost + 1];
    for (std::size_t start = 0; start < n; start += kMost) {
        const std::size_t end = std::min(n, start + kMost);
        std::size_t inside = 0;
        for (std::size_t e = start; e < end; ++e) {
            const double v = std::max(0.0, d2[e] * inverseRadiusSquared);
            weights[e] = 0;
            x[inside] = v;
            at[inside] = e;
            inside += v < 1;
        }
        x[inside] = 0;  // an odd count's partner
        for (std::size_t m = 0; m < inside; m += 2) {
            if (WeighPair(_mm_load_pd(x + m), w + m)) [[unlikely]] {
                for (std::size_t e = m; e < std::min(inside, m + 2); ++e) w[e] = Weight(d2[at[e]], inverseRadiusSquared);
            }
        }
        for (std::size_t m = 0; m < inside; ++m) weights[at[m]] = w[m];
    }
}

void KernelWeights(double offsetX, double offsetY, double inverseRadiusSquared, double kernel[9]) noexcept {
    double d2[9], w[9];
    std::uint8_t places[9];
    const std::size_t n = KernelSquares(offsetX, offsetY, inverseRadiusSquared, d2, places);
    Weights(d2, w, n, inverseRadiusSquared);
    std::fill(kernel, kernel + 9, 0.0);
    for (std::size_t m = 0; m < n; ++m) kernel[places[m]] = w[m];
}

double Weight(double d2, double inverseRadiusSquared) noexcept {
    const double x = std::max(0.0, d2 * inverseRadiusSquared);
    if (!(x < 1)) return 0;
    const double rho = std::sqrt(x);
    const auto k = static_cast<std::size_t>(40 * rho);
    // The quadratic through the profile's points k, k + 1 and k + 2, as the general table
    // interpolation takes it (the line through the last two when rho falls on the last point,
    // 0 outside them), without its search: a weight is wanted nine times a destination pixel.
    const double* xs = kProfileX.data() + k;
    const double* ys = kProfile.data() + k;
    if (rho < xs[0] || rho > xs[2]) return 0;
    return rho < xs[2] ? Neville<3>(xs, ys, rho) : Neville<2>(xs + 1, ys + 1, rho);
}

void SetVisualizeContributions(bool on) noexcept { gVisualize.store(on, std::memory_order_relaxed); }
bool VisualizeContributions() noexcept { return gVisualize.load(std::memory_order_relaxed); }

void ContributionColor(std::uint32_t samples, std::uint16_t rgb[3]) noexcept {
    constexpr std::uint16_t F = 65535, H = 32767;
    static constexpr std::uint16_t kPalette[18][3] = {
        {H, 0, 0}, {F, 0, 0}, {F, H, H}, {0, H, 0}, {0, F, 0}, {H, F, H}, {0, 0, H}, {0, 0, F}, {H, H, F},
        {H, H, 0}, {F, F, 0}, {F, F, H}, {H, 0, H}, {F, 0, F}, {F, H, F}, {0, H, H}, {0, F, F}, {H, F, F}};
    if (samples >= 1 && samples <= 18) {
        for (int i = 0; i < 3; ++i) rgb[i] = kPalette[samples - 1][i];
        return;
    }
    const std::uint32_t grey = std::min<std::uint32_t>(samples >= 19 ? 500 * samples - 9500 : 0, 60000) + 3000;
    rgb[0] = rgb[1] = rgb[2] = static_cast<std::uint16_t>(grey);
}

namespace {

// A part's destination columns and rows axis by axis, where the destination range map keeps its
// cells' codes and its matrices keep the axes apart, so that an interior cell's point is had from
// what its column and its row give once for the part:
//   - kBoth: the destination inverts by axes and the source projects by axes with a source
//     matrix keeping the axes apart (a normal cylindric from a plate carrée): the cell's point is
//     (InverseLatitude of its row, InverseLongitude of its column), and a valid one's exact source
//     position is (ForwardX of the longitude, ForwardY of the latitude) through the source matrix;
//   - kTurned: the destination's class inverts by axes and a turn of the sphere follows (a
//     transverse or oblique aspect): the point is the turn of the sines and cosines of the class's
//     latitude of its row and longitude of its column (IFullProjection::InverseTurnAfterAxes).
// Each axis is carried through a matrix on its own: a matrix whose m[1].x is 0 gives (v * m).x as
// (v.x m[0].x + 0) + m[2].x for every finite v.y, up to the sign of a zero that nothing
// downstream tells apart (likewise y).
//
// In kBoth, where the source carrier is separable too, a column's exact source position also
// fixes the fill's cells and sub-pixel fraction along x for all its interior pixels: the start
// column and the carried x of the cells next to it, less the pixel centre's x, are kept with the
// column (likewise rows), so that a pixel's footprint and the distances of its start cell and
// eight neighbours are read, not carried.
class DestinationAxes {
public:
    enum Mode { kBoth, kTurned };

    struct Axis {
        std::int64_t cell = -1;     // grid column or row; -1 off the grid
        double source = lum::kNaN;  // kBoth: exact source column or row; NaN where the angle is not valid
        bool finite = false;        // kTurned: the plane coordinate is finite
        double plane = lum::kNaN;   // kTurned: the plane coordinate
        double sine = 0, cosine = 0;  // kTurned: of the class's angle
        // kBoth with a separable carrier, where the source position lies on the image: the
        // start cell's index, and for cells start - 1, start, start + 1 plus the fraction
        // (source less start) the carrier's ColumnLess (RowLess) of the pixel centre.
        bool near = false;
        std::int32_t start = 0;
        double fraction = 0;
        double less[3] = {};
        // With `near`: less[k] squared; its outer two again, side by side, and whether both
        // are at least the squared radius; the kernel's cells around the fraction.
        double lessSquared[3] = {};
        alignas(16) double outerSquared[2] = {};
        bool outerMiss = false;
        KernelAxis kernel;
    };

    // Whether a part of these resources is walked by axes, and how.
    static std::optional<Mode> Applies(const Resources& r, const DestinationGrid& grid, const GraphicsMatrix& toGrid) {
        if (!grid.HasCodes() || !AxisAligned(toGrid) || !AxisAligned(grid.GridToPlane())) return std::nullopt;
        if (grid.Inverse().InvertsValidByAxes() && r.sourceProjection->ForwardsByAxes() && AxisAligned(r.context.sourcePlaneToPixel))
            return kBoth;
        if (grid.Inverse().InverseTurnAfterAxes() != nullptr) return kTurned;
        return std::nullopt;
    }

    DestinationAxes(Mode mode, const Resources& r, const DestinationGrid& grid, const GraphicsMatrix& toGrid,
                    const PartGeometry& g, std::uint32_t nx, std::uint32_t ny, SourceCarrier& carrier)
        : fMode(mode), fTurn(grid.Inverse().InverseTurnAfterAxes()) {
        // A source whose forward is its class alone (a plate carrée's) is asked through the class:
        // the same bits without the full projection's route.
        if (const IFullProjection::ForwardSteps steps = r.sourceProjection->StepsOfForward(); steps.turn == nullptr && steps.test == nullptr)
            fSourceClass = steps.projectionClass;
        const IFullProjection& inverse = grid.Inverse();
        const IFullProjection& forward = *r.sourceProjection;
        const GraphicsMatrix& toPlane = grid.GridToPlane();
        const GraphicsMatrix& toSource = r.context.sourcePlaneToPixel;
        const std::int64_t gridWidth = r.context.destinationRangeMap->Width(), gridHeight = r.context.destinationRangeMap->Height();
        fColumns.resize(nx);
        for (std::uint32_t i = 0; i < nx; ++i) {
            Axis& a = fColumns[i];
            const std::int64_t cx = Math::RoundHalfEven((Vector2(g.xStart + i * g.xStep, 0) * toGrid).x);
            if (cx < 0 || cx >= gridWidth) continue;
            a.cell = cx;
            const double planeX = (Vector2(static_cast<double>(cx), 0) * toPlane).x;
            if (!std::isfinite(planeX)) continue;  // no point
            if (mode == kBoth) {
                const double longitude = inverse.InverseLongitude(planeX);
                if (Longitude::IsValid(longitude)) a.source = (Vector2(forward.ForwardX(Spherical(0, longitude, 0)), 0) * toSource).x;
                if (carrier.Separable())
                    Near(a, r.pixelsWide, g.xStart + i * g.xStep, r.radiusSquared, r.inverseRadiusSquared, [&](double c, double centre) { return carrier.ColumnLess(c, centre); });
            } else {
                a.finite = true;
                a.plane = planeX;
                lum::SinCos(inverse.ClassInverseLongitude(planeX), a.sine, a.cosine);
            }
        }
        fRows.resize(ny);
        for (std::uint32_t j = 0; j < ny; ++j) {
            Axis& a = fRows[j];
            const std::int64_t cy = Math::RoundHalfEven((Vector2(0, g.yStart + j * g.yStep) * toGrid).y);
            if (cy < 0 || cy >= gridHeight) continue;
            a.cell = cy;
            const double planeY = (Vector2(0, static_cast<double>(cy)) * toPlane).y;
            if (!std::isfinite(planeY)) continue;
            if (mode == kBoth) {
                const double latitude = inverse.InverseLatitude(planeY);
                if (Latitude::IsValid(latitude)) a.source = (Vector2(0, forward.ForwardY(latitude)) * toSource).y;
                if (carrier.Separable())
                    Near(a, r.pixelsHigh, g.yStart + j * g.yStep, r.radiusSquared, r.inverseRadiusSquared, [&](double c, double centre) { return carrier.RowLess(c, centre); });
            } else {
                a.finite = true;
                a.plane = planeY;
                lum::SinCos(inverse.ClassInverseLatitude(planeY), a.sine, a.cosine);
            }
        }
    }

    // Of a pixel whose column and row are `near`: whether the eight cells around its start cell
    // are at least the squared radius away (each distance squared the column's less squared
    // plus the row's). A sum is no less than either term, so an axis whose outer cells are that
    // far settles the test with the other's.
    static bool MissAround(const Axis& x, const Axis& y, double radiusSquared) noexcept {
        if (x.outerMiss && y.outerMiss) return true;
        const __m128d r2 = _mm_set1_pd(radiusSquared), across = _mm_load_pd(x.outerSquared);
        __m128d far = _mm_cmpge_pd(_mm_add_pd(_mm_set1_pd(y.lessSquared[0]), across), r2);
        far = _mm_and_pd(far, _mm_cmpge_pd(_mm_add_pd(_mm_set1_pd(y.lessSquared[1]), across), r2));
        far = _mm_and_pd(far, _mm_cmpge_pd(_mm_add_pd(_mm_set1_pd(y.lessSquared[2]), across), r2));
        far = _mm_and_pd(far, _mm_cmpge_pd(_mm_add_pd(_mm_set1_pd(x.lessSquared[1]), _mm_load_pd(y.outerSquared)), r2));
        return _mm_movemask_pd(far) == 3;
    }

    bool Both() const noexcept { return fMode == kBoth; }
    const Axis& Column(std::uint32_t i) const noexcept { return fColumns[i]; }
    const Axis& Row(std::uint32_t j) const noexcept { return fRows[j]; }

    // kTurned: the plane point of the cell of column i and row j, whose round trip InteriorSource
    // makes.
    Vector2 InteriorPlane(std::uint32_t i, std::uint32_t j) const noexcept { return Vector2(fColumns[i].plane, fRows[j].plane); }
    // kTurned: the unit vector that round trip begins with, before the turn.
    Vector3 InteriorTurned(std::uint32_t i, std::uint32_t j) const noexcept {
        const Axis &c = fColumns[i], &w = fRows[j];
        return UnitVectorOfSinCos(w.sine, w.cosine, c.sine, c.cosine);
    }

    // The exact source position of the interior cell of column i and row j: NaN where its point
    // is not valid (it rounds off the source image).
    Vector2 InteriorSource(const Resources& r, std::uint32_t i, std::uint32_t j) const {
        const Axis &c = fColumns[i], &w = fRows[j];
        if (fMode == kBoth) return Vector2(c.source, w.source);
        if (!c.finite || !w.finite) return Vector2(lum::kNaN, lum::kNaN);
        const Spherical point = fTurn->TurnSinCos(w.sine, w.cosine, c.sine, c.cosine);
        if (!Spherical::IsValid(point)) return Vector2(lum::kNaN, lum::kNaN);
        // A valid point's angles are finite and its height 0, as the class's shortcut asks.
        return (fSourceClass != nullptr ? fSourceClass->Forward(point) : r.sourceProjection->Forward(point)) * r.context.sourcePlaneToPixel;
    }

private:
    // The start, fraction and the three cells' distances of an axis whose source position is
    // on the image, as the loop over pixels takes them: the start as SourcePixelIndex, the cell
    // positions as a cell's coordinate plus the fraction.
    template <class Less>
    static void Near(Axis& a, std::uint32_t count, double centre, double radiusSquared, double inverseRadiusSquared, Less less) {
        if (std::isnan(a.source)) return;
        const std::int64_t start = SourcePixelIndex(a.source, count);
        if (start < 0 || start >= count) return;
        a.start = static_cast<std::int32_t>(start);
        a.fraction = a.source - static_cast<double>(start);
        for (std::int32_t k = 0; k < 3; ++k) {
            const std::optional<double> d = less(static_cast<double>(a.start + k - 1) + a.fraction, centre);
            if (!d) return;
            a.less[k] = *d;
            a.lessSquared[k] = *d * *d;
        }
        a.outerSquared[0] = a.lessSquared[0];
        a.outerSquared[1] = a.lessSquared[2];
        a.outerMiss = a.lessSquared[0] >= radiusSquared && a.lessSquared[2] >= radiusSquared;
        a.kernel = MakeKernelAxis(a.fraction, inverseRadiusSquared);
        a.near = true;
    }

    Mode fMode;
    const RotationTransform* fTurn;
    const IProjection* fSourceClass = nullptr;  // the source's Forward, where it is its class's alone
    std::vector<Axis> fColumns, fRows;
};

// The Hilbert order in which a square part of nx x ny pixels visits them (TileTraversal's), kept
// per worker thread for the last size asked (a job's parts mostly share one size), up to 4 MiB
// of it; null where the part is walked as it goes (row by row, which costs nothing to walk).
const std::vector<std::pair<std::uint16_t, std::uint16_t>>* VisitOrder(std::uint32_t nx, std::uint32_t ny) {
    thread_local std::uint32_t keptX = 0, keptY = 0;
    thread_local std::vector<std::pair<std::uint16_t, std::uint16_t>> kept;
    if (nx != ny || nx < 2 || !std::has_single_bit(nx) || nx > 1024) return nullptr;
    if (nx != keptX || ny != keptY) {
        kept.clear();
        TileTraversal order(nx, ny);
        std::uint32_t i = 0, j = 0;
        while (order.Next(i, j)) kept.emplace_back(static_cast<std::uint16_t>(i), static_cast<std::uint16_t>(j));
        keptX = nx;
        keptY = ny;
    }
    return &kept;
}

template <std::uint32_t Bits, std::uint32_t Count>
void PaintAntialiased(Resources& r, const PartGeometry& g) {
    const ContextImpl& c = r.context;
    const IRangeMap::Class& destination = *c.destinationRangeMap;
    const GraphicsMatrix toGrid = destination.GetMatrix(2, false);
    // Destination projection plane to the range map's plane, where the destination centres lie.
    const GraphicsMatrix toMap = destination.GetMatrix(0, false);
    const std::int64_t gridWidth = destination.Width(), gridHeight = destination.Height();
    const IColor::Ptr palette = Color::MakeRGB(0, 0, 0, 65535);
    const IColorConverter::Ptr paletteConverter = Color::MakeConverter(palette->GetColorSpace(), r.destinationColor->GetColorSpace());
    SampleList samples;
    const SourceCells cells(r);
    NearCells visited(r.visited);
    SourceCarrier carrier(r, toMap);
    Accumulator<Bits, Count> accumulator(r, cells);
    const auto nx = static_cast<std::uint32_t>(Math::RoundHalfEven(g.columns / g.xStep));
    const auto ny = static_cast<std::uint32_t>(Math::RoundHalfEven(g.rows / g.yStep));
    WrittenTiles written(c.destination->GetTiledImage(), g);
    const DestinationGrid grid(r);
    std::optional<DestinationAxes> axes;
    if (const auto mode = DestinationAxes::Applies(r, grid, toGrid)) axes.emplace(*mode, r, grid, toGrid, g, nx, ny, carrier);
    if (axes && !axes->Both()) carrier.UseStartImages(grid.Inverse());
    const double r2 = r.radiusSquared;
    // RGB with alpha averaged into a 32-bit RGB destination with alpha through the null
    // converter: an interior pixel is the high bytes of its channels, stored straight (a part
    // reaching outside the image leaves that to the image's own checks).
    const std::int64_t top = std::int64_t{g.bottomRow} - g.rows + 1;
    PixelMap<32>* packed = Count == 4 && g.firstColumn >= 0 && top >= 0 &&
                                   std::int64_t{g.firstColumn} + g.columns <= c.destination->GetWidth() &&
                                   std::int64_t{g.bottomRow} < c.destination->GetHeight()
                               ? PackedDestination(c.destination, *c.converter, *r.sourceColor, *r.destinationColor)
                               : nullptr;
    // Stores the accumulator's channels as pixel (column, row) of a pixel made of `count` samples.
    // The way through the converter, out of line from `store`, which most pixels leave before it.
    const auto convertAndStore = [&](std::uint32_t count, double coverage, std::int32_t column, std::int32_t row) {
        std::uint16_t* channels = r.sourceColor->GetColorBase().Channels();
        for (std::uint32_t k = 0; k < Count; ++k) channels[k] = Channel16(accumulator.Channels()[k]);
        if (VisualizeContributions()) {
            std::uint16_t* rgb = palette->GetColorBase().Channels();
            ContributionColor(count, rgb);
            paletteConverter->ConvertColorBase(palette->GetColorBase(), r.destinationColor->GetColorBase());
        } else {
            if (coverage < 1) r.sourceColor->Scale(coverage);
            c.converter->ConvertColorBase(r.sourceColor->GetColorBase(), r.destinationColor->GetColorBase());
        }
        c.destination->StorePixel(*r.destinationColor, column, row);
        written.Note(column, row);
    };
    const auto store = [&](std::uint32_t count, double coverage, std::int32_t column, std::int32_t row) {
        // The switch read in place: nearly every pixel asks, and the call was not made inline.
        if (packed != nullptr && coverage == 1 && !gVisualize.load(std::memory_order_relaxed)) {
            // A packed destination comes with four channels only.
            packed->StorePixel(PackedPixel(accumulator.Channels()), static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row));
            written.Note(column, row);
            return;
        }
        convertAndStore(count, coverage, column, row);
    };
    // Pixels of one sample alone at a sub-pixel offset (the common pixel of a normal cylindric
    // from a coarser source) wait in a batch, whose kernels are weighed together: a kernel's
    // square roots and divisions follow each other, and one pixel's alone would keep the
    // processor waiting on them. A pixel is averaged and stored as it would be at once.
    struct Pending {
        GridLocale::Cell cell;
        std::int32_t column, row;
        const DestinationAxes::Axis *x, *y;
    };
    constexpr std::size_t kBatch = 32;
    const bool batchAxes = (Bits == 8 || Bits == 16) && axes && axes->Both();
    std::array<Pending, kBatch> pending;
    std::size_t waiting = 0;
    // The batch's kernels: pixel b's slots and their weights are slots[m], weights[m] for m from
    // ends[b - 1] (0 for b = 0) below ends[b] (WeighSlots').
    alignas(16) std::array<double, 4 * kBatch + 2> weights;
    std::array<std::uint8_t, 4 * kBatch> slots;
    std::array<std::uint8_t, kBatch> ends;
    const auto flush = [&] {
        // The kernels of the pending pixels: the weights of the neighbours of a cell that its
        // column's and its row's kernel cells give (at most 2 x 2, rows first).
        std::array<const KernelAxis*, kBatch> columns, rows;
        for (std::size_t b = 0; b < waiting; ++b) columns[b] = &pending[b].x->kernel, rows[b] = &pending[b].y->kernel;
        WeighSlots(columns.data(), rows.data(), waiting, r.inverseRadiusSquared, weights.data(), slots.data(), ends.data());
        for (std::size_t b = 0; b < waiting; ++b) {
            const Pending& e = pending[b];
            const std::size_t first = b == 0 ? 0 : ends[b - 1];
            if (!accumulator.RunSlots(e.cell, e.x->kernel.cell, e.y->kernel.cell, weights.data() + first, slots.data() + first,
                                      ends[b] - first)) {
                Sample sample{e.cell, e.x->lessSquared[1] + e.y->lessSquared[1], e.x->fraction, e.y->fraction};
                if (!accumulator.Run({&sample, 1})) continue;
            }
            store(1, 1.0, e.column, e.row);
        }
        waiting = 0;
    };
    // Pixels of a turned destination whose fill ended with the start's sample alone, taken
    // without its distance (surely inside kSurelyWeighed of the disc, so weighed 1 whatever its
    // weight), wait in a batch of their own likewise: their kernels, at the pixel's own
    // fraction, are weighed together.
    struct Alone {
        GridLocale::Cell cell;
        std::int32_t column, row;
        KernelAxis x, y;
        double fractionX, fractionY;
    };
    std::array<Alone, kBatch> alone;
    std::size_t alones = 0;
    const auto flushAlone = [&] {
        std::array<const KernelAxis*, kBatch> columns, rows;
        for (std::size_t b = 0; b < alones; ++b) columns[b] = &alone[b].x, rows[b] = &alone[b].y;
        WeighSlots(columns.data(), rows.data(), alones, r.inverseRadiusSquared, weights.data(), slots.data(), ends.data());
        for (std::size_t b = 0; b < alones; ++b) {
            const Alone& e = alone[b];
            const std::size_t first = b == 0 ? 0 : ends[b - 1];
            if (!accumulator.RunSlots(e.cell, e.x.cell, e.y.cell, weights.data() + first, slots.data() + first, ends[b] - first)) {
                Sample sample{e.cell, 0, e.fractionX, e.fractionY};
                if (!accumulator.Run({&sample, 1})) continue;
            }
            store(1, 1.0, e.column, e.row);
        }
        alones = 0;
    };
    const auto* visits = VisitOrder(nx, ny);
    TileTraversal order(visits != nullptr ? 0 : nx, visits != nullptr ? 0 : ny);
    std::size_t visit = 0;
    std::uint64_t paced = 0;  // cancellation is asked every 64 pixels
    std::uint32_t i = 0, j = 0;
    while (visits != nullptr ? visit < visits->size() : order.Next(i, j)) {
        if (visits != nullptr) {
            i = (*visits)[visit].first;
            j = (*visits)[visit++].second;
        }
        const Vector2 p(g.xStart + i * g.xStep, g.yStart + j * g.yStep);
        const std::int32_t column = g.firstColumn + static_cast<std::int32_t>(i);
        const std::int32_t row = g.bottomRow - static_cast<std::int32_t>(j);
        if ((paced++ & 63) == 0) CheckCancelled();
        if (batchAxes) {
            // The common pixel of a normal cylindric from a coarser source: an interior cell whose
            // fill would end with its start's sample alone at a sub-pixel offset other than
            // (0, 0) waits in the batch. Any other pixel takes the way below.
            const DestinationAxes::Axis &ax = axes->Column(i), &ay = axes->Row(j);
            if (ax.near && ay.near && ax.kernel.cells - 1 < 2 && ay.kernel.cells - 1 < 2 && (ax.fraction != 0 || ay.fraction != 0) &&
                grid.Code(static_cast<std::uint32_t>(ax.cell), static_cast<std::uint32_t>(ay.cell)) == IRangeMap::kInterior) {
                const GridLocale::Cell start{ax.start, ay.start};
                const double d2 = ax.lessSquared[1] + ay.lessSquared[1];
                bool elongated, tiny;
                Footprint({ax.less[1], ay.less[2]}, {ax.less[2], ay.less[1]}, elongated, tiny);
                if (cells.InnerBlock(start) && !tiny && !(r.mode == Filtering::kAntialiasedWide && elongated) && d2 < r2 &&
                    d2 * r.inverseRadiusSquared < kSurelyWeighed && DestinationAxes::MissAround(ax, ay, r2)) {
                    pending[waiting++] = {start, column, row, &ax, &ay};
                    if (waiting == kBatch) flush();
                    continue;
                }
            }
        }
        std::int64_t cx, cy;
        if (axes) {
            cx = axes->Column(i).cell;
            cy = axes->Row(j).cell;
        } else {
            const Vector2 cell = p * toGrid;
            cx = Math::RoundHalfEven(cell.x);
            cy = Math::RoundHalfEven(cell.y);
        }
        if (cx < 0 || cx >= gridWidth || cy < 0 || cy >= gridHeight) continue;
        const auto gx = static_cast<std::uint32_t>(cx), gy = static_cast<std::uint32_t>(cy);
        double coverage;
        Vector2 s;
        const bool interior = axes && grid.Code(gx, gy) == IRangeMap::kInterior;
        if (interior) {
            coverage = 1;
            s = axes->InteriorSource(r, i, j);
        } else {
            Spherical point;
            if (!grid.CoverageAndPoint(gx, gy, true, coverage, point) || !Spherical::IsValid(point)) continue;
            s = r.sourceProjection->Forward(point) * c.sourcePlaneToPixel;
        }
        const std::int64_t sx = SourcePixelIndex(s.x, r.pixelsWide), sy = SourcePixelIndex(s.y, r.pixelsHigh);
        if (IsNaN(s) || sx < 0 || sx >= r.pixelsWide || sy < 0 || sy >= r.pixelsHigh) continue;

        const GridLocale::Cell start{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
        // The pixel's samples: the start's single one where the fill ends early, else the fill's.
        Sample single;
        std::span<Sample> found;
        if (interior && axes->Column(i).near && axes->Row(j).near && cells.InnerBlock(start)) {
            // The fill's distances by axes (the same start and fraction: both come from s). A
            // fill whose footprint asks no more than the fraction positions, whose start hits
            // and whose eight neighbours miss ends with the start's sample; one whose start
            // misses ends with none; any other runs the fill below.
            const DestinationAxes::Axis &ax = axes->Column(i), &ay = axes->Row(j);
            const double* ex = ax.less;
            const double* ey = ay.less;
            bool elongated, tiny;
            Footprint({ex[1], ey[2]}, {ex[2], ey[1]}, elongated, tiny);
            if (!tiny && !(r.mode == Filtering::kAntialiasedWide && elongated)) {
                const double d2 = ax.lessSquared[1] + ay.lessSquared[1];
                if (!(d2 < r2)) continue;
                if (DestinationAxes::MissAround(ax, ay, r2)) {
                    single = {start, d2, ax.fraction, ay.fraction};
                    found = {&single, 1};
                }
            }
        }
        if (found.empty()) {
            samples.clear();
            const bool turnedStart = interior && !axes->Both();
            const Vector2 startImage = turnedStart ? axes->InteriorPlane(i, j) : Vector2(lum::kNaN, lum::kNaN);
            ReprojectHitFilter filter(r, carrier, samples, Vector2(s.x - static_cast<double>(sx), s.y - static_cast<double>(sy)), p, s,
                                      startImage, turnedStart ? axes->InteriorTurned(i, j) : Vector3());
            filter.UseCells(cells);
            if (!filter.FillsAlone(start)) {
                visited.Reset(start);
                GridLocaleMap::FloodFillWith(start, filter, r.cellStack, visited);
            }
            filter.Settle();
            if (samples.empty()) continue;
            found = samples.Span();
            if constexpr (Bits == 8 || Bits == 16) {
                // Run's conditions for RunSlots: one sample, nearer than 0.9 radii, at an offset
                // other than (0, 0), its block of nine inner; and at most two kernel cells an axis.
                const Sample& e = samples[0];
                if (filter.StartAlone() && (e.offsetX != 0 || e.offsetY != 0) && cells.InnerBlock(e.cell) && coverage == 1) {
                    Alone& a = alone[alones];
                    a.x = MakeKernelAxis(e.offsetX, r.inverseRadiusSquared);
                    a.y = MakeKernelAxis(e.offsetY, r.inverseRadiusSquared);
                    if (a.x.cells - 1 < 2 && a.y.cells - 1 < 2) {
                        a.cell = e.cell;
                        a.column = column;
                        a.row = row;
                        a.fractionX = e.offsetX;
                        a.fractionY = e.offsetY;
                        if (++alones == kBatch) flushAlone();
                        continue;
                    }
                }
            }
        }

        if (!accumulator.Run(found)) continue;
        store(static_cast<std::uint32_t>(found.size()), coverage, column, row);
    }
    flush();
    flushAlone();
}

}  // namespace

void AntialiasedParts::run() {
    WithResources([&](Resources& r) {
        // The pixel formats the accessor delivers; any other throws at the first pixel averaged.
        if (r.bitsPerSample == 8 && r.samplesPerPixel == 4) return PaintAntialiased<8, 4>(r, fGeometry);
        if (r.bitsPerSample == 8 && r.samplesPerPixel == 2) return PaintAntialiased<8, 2>(r, fGeometry);
        if (r.bitsPerSample == 16 && r.samplesPerPixel == 4) return PaintAntialiased<16, 4>(r, fGeometry);
        if (r.bitsPerSample == 16 && r.samplesPerPixel == 2) return PaintAntialiased<16, 2>(r, fGeometry);
        PaintAntialiased<0, 0>(r, fGeometry);
    });
}

}  // namespace Reprojection
