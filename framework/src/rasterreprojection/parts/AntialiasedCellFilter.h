#pragma once
// The antialiased parts' cell filter: the flood fill over the source grid that finds a
// destination pixel's samples asks it of every source cell it meets whether the cell's centre,
// carried into the destination, falls inside the pixel's disc (a hit, whose sample is kept), or
// not (a miss), or whether the cell lies off the source's map (an edge, where the fill jumps to
// the far side of the globe). Here too the source's cells as the fill and the accumulator ask
// about them: their coverage, the step across the edge. The painter and the accumulator are
// tuned with all of it inline; the tests' plain reference shares the source's cells, the
// footprint and the search of the offsets.

#include "rasterreprojection/parts/ReprojectionParts.h"
#include "rasterreprojection/parts/SourceCarrier.h"

#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "numerics/gridmap/GridLocaleMap.h"
#include "runtime/angles/Angle.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>

namespace Reprojection::Antialiased {

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Sub-pixel positions tried for elongated footprints, in single precision as tabulated.
inline constexpr float kOffsets[][2] = {
    {0.15f, 0.15f}, {0.15f, -0.15f}, {-0.15f, -0.15f}, {-0.15f, 0.15f}, {0, 0.3f},      {0.3f, 0},      {0, -0.3f},
    {-0.3f, 0},     {0.3f, 0.3f},    {0.3f, -0.3f},    {-0.3f, -0.3f},  {-0.3f, 0.3f},  {0, 0.45f},     {0.45f, 0},
    {0, -0.45f},    {-0.45f, 0},     {0.45f, 0.45f},   {0.45f, -0.45f}, {-0.45f, -0.45f}, {-0.45f, 0.45f}};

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
inline constexpr double kSurelyWeighed = 0.81;

inline bool IsNaN(Vector2 p) noexcept { return std::isnan(p.x) || std::isnan(p.y); }

// The point on the far side of `centre` from `mirror`, as far from it on the sphere; invalid
// when either is.
inline Spherical Beyond(const Spherical& centre, const Spherical& mirror) {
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
[[gnu::noinline]] inline double MapCellCoverage(const Resources& r, const GridLocale::Cell& cell) {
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
inline Spherical InvertSource(const Resources& r, double column, double row) {
    return r.sourceProjection->Inverse(Vector2(column, row) * r.context.sourcePixelToPlane);
}

// The source cell nearest to where the source projection puts a point of the globe; false where
// the point is invalid or has no image.
inline bool SourceCellOf(const Resources& r, const Spherical& point, GridLocale::Cell& cell) {
    if (!Spherical::IsValid(point)) return false;
    const Vector2 p = r.sourceProjection->Forward(point) * r.context.sourcePlaneToPixel;
    if (IsNaN(p)) return false;
    cell = {static_cast<std::int32_t>(Math::RoundHalfEven(p.x)), static_cast<std::int32_t>(Math::RoundHalfEven(p.y))};
    return true;
}

// The step from `from` to `through` continued as far again beyond `through` on the sphere, as the
// fill asks at the source's edge (GridLocale::HitFilter::Jump): 0 with the cell it lands in, 2
// where there is none.
inline int JumpAcross(const Resources& r, const GridLocale::Cell& from, const GridLocale::Cell& through, GridLocale::Cell& out) {
    return SourceCellOf(r, Beyond(InvertSource(r, through.x, through.y), InvertSource(r, from.x, from.y)), out) ? 0 : 2;
}

// Whether the cell lies inside the source image.
inline bool InsideSource(const Resources& r, const GridLocale::Cell& c) noexcept {
    return c.x >= 0 && c.y >= 0 && static_cast<std::uint32_t>(c.x) < r.pixelsWide && static_cast<std::uint32_t>(c.y) < r.pixelsHigh;
}

// The coverage at the cell's map-plane point (0 off the map).
inline double PointCoverage(const Resources& r, const GridLocale::Cell& c) {
    if (c.x < 0 || c.y < 0) return 0;
    Vector2 point;
    if (!r.context.sourceRangeMap->PixelToPoint(*r.sourceRangeContext, static_cast<std::uint32_t>(c.x), static_cast<std::uint32_t>(c.y),
                                                point))
        return 0;
    return r.context.sourceRangeMap->Coverage(point);
}

// A kernel's neighbour off the source's map, of the sample at `cell` plus the offset, replaced by
// the cell that continues the step across the edge: the point as far beyond the sample's
// position on the sphere as the neighbour's mirror lies before it. False, the neighbour left as
// it is, where there is none or it is not covered (`cells` as SourceCoverage takes them).
inline bool AcrossTheEdge(const Resources& r, const SourceCells* cells, const GridLocale::Cell& cell, double offsetX, double offsetY,
                          GridLocale::Cell& neighbour) {
    const double mirrorX = 2 * cell.x - neighbour.x, mirrorY = 2 * cell.y - neighbour.y;
    GridLocale::Cell across;
    if (!SourceCellOf(r, Beyond(InvertSource(r, cell.x + offsetX, cell.y + offsetY), InvertSource(r, mirrorX + offsetX, mirrorY + offsetY)),
                      across) ||
        SourceCoverage(r, cells, across) == 0)
        return false;
    neighbour = across;
    return true;
}

// The wide mode's search of an elongated footprint's cell: the fixed sub-pixel offsets in turn,
// up to the first whose position lies inside the disc of squared radius r2 and nearer than
// `best`, which it then becomes, with `offset`. `distance2(ox, oy, d2)` gives a position's
// squared distance, false where the position has none. True where any position had one.
template <class Distance2>
bool SearchOffsets(Distance2 distance2, double r2, double& best, Vector2& offset) {
    bool found = false;
    double d2 = 0;
    for (const auto& o : kOffsets) {
        if (!distance2(o[0], o[1], d2)) continue;
        found = true;
        if (d2 < r2 && d2 < best) {
            best = d2;
            offset = Vector2(o[0], o[1]);
            break;
        }
    }
    return found;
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
        : fR(r), fCarrier(carrier), fSamples(samples), fFraction(fraction), fDestination(destination) {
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
                const auto distance2 = [&](double ox, double oy, double& d) {
                    return Distance2(cell, ox, oy, SourceCarrier::Use::kShared, d);
                };
                if (SearchOffsets(distance2, r2, best, offset)) found = true;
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
        return JumpAcross(fR, from, through, out);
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

    double SourceCoverage(const GridLocale::Cell& cell) const { return Antialiased::SourceCoverage(fR, fCells, cell); }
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

}  // namespace Reprojection::Antialiased
