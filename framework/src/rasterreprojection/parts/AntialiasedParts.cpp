// Antialiased parts: every destination pixel on the map is the weighted mean of the source
// pixels whose centres, carried into the destination, fall inside a small disc around its
// centre. The source pixels are found by a flood fill over the source grid from the pixel under
// the destination centre; where the fill meets the source image's edge it continues on the far
// side of the globe (over a pole, across the antimeridian) by reflecting the step on the sphere.

#include "rasterreprojection/parts/AntialiasedAccumulator.h"
#include "rasterreprojection/parts/AntialiasedCellFilter.h"
#include "rasterreprojection/parts/AntialiasedKernel.h"
#include "rasterreprojection/parts/ReprojectionParts.h"
#include "rasterreprojection/parts/SourceCarrier.h"

#include "tiles/image/TileTraversal.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "imaging/color/Color.h"
#include "numerics/geometry/UnitVector.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <array>
#include <atomic>
#include <bit>
#include <optional>
#include <span>
#include <tuple>
#include <utility>
#include <vector>

namespace Reprojection {

namespace {

std::atomic<bool> gVisualize{false};

}  // namespace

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

namespace Antialiased {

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

// Pixels of one sample alone at a sub-pixel offset wait in a batch whose kernels are weighed
// together: a kernel's square roots and divisions follow each other, and one pixel's alone would
// keep the processor waiting on them. A pixel is averaged and stored as it would be at once.
// An entry gives its source cell, its destination column and row, its column's and row's
// kernels (KernelX, KernelY) and the sample Run takes where RunSlots declines (Fallback).
template <class Entry>
class KernelBatch {
public:
    static constexpr std::size_t kSize = 32;

    // The next entry to fill; Add keeps it, and says whether the batch is now full.
    Entry& Next() noexcept { return fEntries[fCount]; }
    bool Add() noexcept { return ++fCount == kSize; }

    // Averages and stores every waiting pixel, and empties the batch.
    template <class Accumulator, class Store>
    void Flush(double inverseRadiusSquared, Accumulator& accumulator, const Store& store) {
        std::array<const KernelAxis*, kSize> columns, rows;
        for (std::size_t b = 0; b < fCount; ++b) columns[b] = &fEntries[b].KernelX(), rows[b] = &fEntries[b].KernelY();
        WeighSlots(columns.data(), rows.data(), fCount, inverseRadiusSquared, fWeights.data(), fSlots.data(), fEnds.data());
        for (std::size_t b = 0; b < fCount; ++b) {
            const Entry& e = fEntries[b];
            const std::size_t first = b == 0 ? 0 : fEnds[b - 1];
            if (!accumulator.RunSlots(e.cell, e.KernelX().cell, e.KernelY().cell, fWeights.data() + first, fSlots.data() + first,
                                      fEnds[b] - first)) {
                Sample sample = e.Fallback();
                if (!accumulator.Run({&sample, 1})) continue;
            }
            store(1, 1.0, e.column, e.row);
        }
        fCount = 0;
    }

private:
    std::array<Entry, kSize> fEntries;
    std::size_t fCount = 0;
    // Pixel b's slots and their weights are fSlots[m], fWeights[m] for m from fEnds[b - 1] (0 for
    // b = 0) below fEnds[b] (WeighSlots').
    alignas(16) std::array<double, 4 * kSize + 2> fWeights;
    std::array<std::uint8_t, 4 * kSize> fSlots;
    std::array<std::uint8_t, kSize> fEnds;
};

// The common pixel of a normal cylindric from a coarser source, waiting with its column's and
// row's axes: the kernels and distances are theirs.
struct AxesPixel {
    GridLocale::Cell cell;
    std::int32_t column, row;
    const DestinationAxes::Axis *x, *y;

    const KernelAxis& KernelX() const noexcept { return x->kernel; }
    const KernelAxis& KernelY() const noexcept { return y->kernel; }
    Sample Fallback() const noexcept { return {cell, x->lessSquared[1] + y->lessSquared[1], x->fraction, y->fraction}; }
};

// A pixel of a turned destination whose fill ended with the start's sample alone, taken without
// its distance (surely inside kSurelyWeighed of the disc, so weighed 1 whatever its weight): its
// kernels are made at the pixel's own fraction.
struct LonePixel {
    GridLocale::Cell cell;
    std::int32_t column, row;
    KernelAxis x, y;
    double fractionX, fractionY;

    const KernelAxis& KernelX() const noexcept { return x; }
    const KernelAxis& KernelY() const noexcept { return y; }
    Sample Fallback() const noexcept { return {cell, 0, fractionX, fractionY}; }
};

// Whether a fill whose distances the axes give (the same start and fraction as the fill's)
// would end with the start's sample alone: its footprint asks no more than the fraction
// positions, and its eight neighbours miss. `d2` is the start's distance squared.
[[gnu::always_inline]] inline bool EndsWithStart(const Resources& r, const DestinationAxes::Axis& ax, const DestinationAxes::Axis& ay, double& d2) noexcept {
    bool elongated, tiny;
    Footprint({ax.less[1], ay.less[2]}, {ax.less[2], ay.less[1]}, elongated, tiny);
    d2 = ax.lessSquared[1] + ay.lessSquared[1];
    return !tiny && !(r.mode == Filtering::kAntialiasedWide && elongated);
}

// Whether the pixel of an interior cell waits in the axes batch: its fill would end with its
// start's sample alone, nearer than kSurelyWeighed, at a sub-pixel offset other than (0, 0),
// its block of nine inner and at most two kernel cells an axis.
[[gnu::always_inline]] inline bool JoinsAxesBatch(const Resources& r, const SourceCells& cells, const DestinationGrid& grid, const DestinationAxes::Axis& ax,
                           const DestinationAxes::Axis& ay) noexcept {
    if (!(ax.near && ay.near && ax.kernel.cells - 1 < 2 && ay.kernel.cells - 1 < 2 && (ax.fraction != 0 || ay.fraction != 0) &&
          grid.Code(static_cast<std::uint32_t>(ax.cell), static_cast<std::uint32_t>(ay.cell)) == IRangeMap::kInterior))
        return false;
    double d2;
    return cells.InnerBlock({ax.start, ay.start}) && EndsWithStart(r, ax, ay, d2) && d2 < r.radiusSquared &&
           d2 * r.inverseRadiusSquared < kSurelyWeighed && DestinationAxes::MissAround(ax, ay, r.radiusSquared);
}

// The packed destination of a part wholly inside the image whose pixels are four channels, or
// null (PackedDestination's conditions aside).
template <std::uint32_t Count>
PixelMap<32>* PackedInside(const Resources& r, const PartGeometry& g) {
    const ContextImpl& c = r.context;
    const std::int64_t top = std::int64_t{g.bottomRow} - g.rows + 1;
    const bool inside = Count == 4 && g.firstColumn >= 0 && top >= 0 && std::int64_t{g.firstColumn} + g.columns <= c.destination->GetWidth() &&
                        std::int64_t{g.bottomRow} < c.destination->GetHeight();
    return inside ? PackedDestination(c.destination, *c.converter, *r.sourceColor, *r.destinationColor) : nullptr;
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
    PixelMap<32>* packed = PackedInside<Count>(r, g);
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
    constexpr bool kBatches = Bits == 8 || Bits == 16;  // RunSlots' formats
    const bool batchAxes = kBatches && axes && axes->Both();
    KernelBatch<AxesPixel> axesBatch;
    KernelBatch<LonePixel> loneBatch;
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
        if (batchAxes && JoinsAxesBatch(r, cells, grid, axes->Column(i), axes->Row(j))) {
            const DestinationAxes::Axis &ax = axes->Column(i), &ay = axes->Row(j);
            axesBatch.Next() = {{ax.start, ay.start}, column, row, &ax, &ay};
            if (axesBatch.Add()) axesBatch.Flush(r.inverseRadiusSquared, accumulator, store);
            continue;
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
            // The fill's distances by axes (the same start and fraction: both come from s): a
            // fill whose start misses ends with no sample.
            const DestinationAxes::Axis &ax = axes->Column(i), &ay = axes->Row(j);
            double d2;
            if (EndsWithStart(r, ax, ay, d2)) {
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
            if constexpr (kBatches) {
                // Run's conditions for RunSlots: one sample, nearer than 0.9 radii, at an offset
                // other than (0, 0), its block of nine inner; and at most two kernel cells an axis.
                const Sample& e = samples[0];
                if (filter.StartAlone() && (e.offsetX != 0 || e.offsetY != 0) && cells.InnerBlock(e.cell) && coverage == 1) {
                    LonePixel& a = loneBatch.Next();
                    a.x = MakeKernelAxis(e.offsetX, r.inverseRadiusSquared);
                    a.y = MakeKernelAxis(e.offsetY, r.inverseRadiusSquared);
                    if (a.x.cells - 1 < 2 && a.y.cells - 1 < 2) {
                        a.cell = e.cell;
                        a.column = column;
                        a.row = row;
                        a.fractionX = e.offsetX;
                        a.fractionY = e.offsetY;
                        if (loneBatch.Add()) loneBatch.Flush(r.inverseRadiusSquared, accumulator, store);
                        continue;
                    }
                }
            }
        }

        if (!accumulator.Run(found)) continue;
        store(static_cast<std::uint32_t>(found.size()), coverage, column, row);
    }
    axesBatch.Flush(r.inverseRadiusSquared, accumulator, store);
    loneBatch.Flush(r.inverseRadiusSquared, accumulator, store);
}

}  // namespace

}  // namespace Antialiased

void AntialiasedParts::run() {
    WithResources([&](Resources& r) {
        // The pixel formats the accessor delivers; any other throws at the first pixel averaged.
        using Antialiased::PaintAntialiased;
        if (r.bitsPerSample == 8 && r.samplesPerPixel == 4) return PaintAntialiased<8, 4>(r, fGeometry);
        if (r.bitsPerSample == 8 && r.samplesPerPixel == 2) return PaintAntialiased<8, 2>(r, fGeometry);
        if (r.bitsPerSample == 16 && r.samplesPerPixel == 4) return PaintAntialiased<16, 4>(r, fGeometry);
        if (r.bitsPerSample == 16 && r.samplesPerPixel == 2) return PaintAntialiased<16, 2>(r, fGeometry);
        PaintAntialiased<0, 0>(r, fGeometry);
    });
}

}  // namespace Reprojection
