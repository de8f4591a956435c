#include "map/vector/VectorClipper.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/full/RangeTest.h"
#include "imaging/pixelmap/PixelMap.h"
#include "projection/object/Projection.h"
#include "reprojection/rangemap/IRangeMap.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace Render {

namespace {
// Kind 0 of a range map's matrices: the projection plane to its map plane.
constexpr int kClipperPlaneToMapPlane = 0;

// Half to even, as the range map rounds positions to pixels, for magnitudes below 2^51 (beyond,
// the value is far off any grid); adding and taking away 2^52 is that rounding in the default
// rounding mode, without the branches of the general rounding: this runs for every point drawn.
double ClipperPixelIndex(double x) noexcept { return x >= 0 ? (x + 0x1p52) - 0x1p52 : (x - 0x1p52) + 0x1p52; }
}  // namespace

Clipper::Clipper(const IFullProjection& projection, const IRangeMap::Class& rangeMap, const GraphicsMatrix& matrix,
                 bool rangeTest)
    : fProjection(projection),
      fRangeMap(rangeMap),
      fMatrix(matrix),
      fInverseMatrix(!matrix),
      fToMapPlane(rangeMap.GetMatrix(kClipperPlaneToMapPlane, false)),
      fRangeTest(rangeTest),
      fGridWidth(rangeMap.Width()),
      fGridHeight(rangeMap.Height()),
      fCells(rangeMap.CellCodes()),
      fLastColumn(std::numeric_limits<double>::quiet_NaN()),
      fLastRow(std::numeric_limits<double>::quiet_NaN()) {
    // The cells are read unchecked below the grid's size, so they must cover the grid exactly.
    if (fCells != nullptr && (fCells->Width() != rangeMap.Width() || fCells->Height() != rangeMap.Height())) fCells = nullptr;
    const IFullProjection::ForwardSteps steps = rangeTest ? projection.StepsOfForwardChecked() : projection.StepsOfForward();
    fClass = dynamic_cast<const Projection*>(steps.projectionClass);
    fTurn = steps.turn;
    fUnit = steps.unit;
    fTest = steps.test;
    fClassAlone = fClass != nullptr && fTurn == nullptr && fTest == nullptr;
}

Vector2 Clipper::PlanePoint(const Spherical& point) const {
    if (fClass == nullptr) return fRangeTest ? fProjection.ForwardChecked(point, true) : fProjection.Forward(point);
    if (!(std::isfinite(point.latitude) && std::isfinite(point.longitude) && std::isfinite(point.height)) ||
        (fTest != nullptr && !fTest->Contains(point)))
        return Vector2::NaN();
    if (fTurn == nullptr) return fClass->Forward(point);
    if (fUnit) return fClass->ForwardUnitVector(fTurn->Turn(point));
    return fClass->Forward(fTurn->Apply(point));
}

inline bool Clipper::IsOnMap(const Vector2& plane, const Vector2& pixel) const {
    // The map's matrix is the range map's projection plane to pixel grid, so the pixel a point
    // falls in is its rounded pixel position.
    const double column = ClipperPixelIndex(pixel.x), row = ClipperPixelIndex(pixel.y);
    const bool inGrid = column >= 0 && row >= 0 && column < fGridWidth && row < fGridHeight;
    // The code read straight from the cells is what the range map's own pixel test reads (code
    // above exterior); a lookup costs less than the memo's hard-to-predict comparison would.
    if (fCells != nullptr && inGrid) [[likely]]
        return fCells->GetPixel(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row)) > IRangeMap::kExterior;
    return IsOnMapAsked(plane, column, row, inGrid);
}

// Out of line, so that the cells' lookup inlined where a pixel is made stays small.
bool Clipper::IsOnMapAsked(const Vector2& plane, double column, double row, bool inGrid) const {
    if (column == fLastColumn && row == fLastRow) return fLastOnMap;
    // Beyond the grid the range map answers with the code of the region around it.
    const bool onMap = inGrid ? fRangeMap.IsOnMap(static_cast<std::uint32_t>(column), static_cast<std::uint32_t>(row))
                              : fRangeMap.IsOnMap(plane * fToMapPlane);
    fLastColumn = column;
    fLastRow = row;
    fLastOnMap = onMap;
    return onMap;
}

inline Vector2 Clipper::MapPixel(const Vector2& plane) const {
    const Vector2 pixel = plane * fMatrix;
    if (std::isnan(pixel.x) || std::isnan(pixel.y)) return pixel;
    if (!IsOnMap(plane, pixel))
        return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    return pixel;
}

void Clipper::MapPixels(std::span<Vector2> planes) const {
    // MapPixel's steps with the matrix, the grid and the cells read once for the run: a store of
    // a pixel could, as far as the compiler knows, change them, so they would be read again per
    // point. The same arithmetic, so the same pixels.
    const GraphicsMatrix matrix = fMatrix;
    const double width = fGridWidth, height = fGridHeight;
    const PixelMap<2>* const cells = fCells;
    for (Vector2& point : planes) {
        const Vector2 plane = point;
        const Vector2 pixel = plane * matrix;
        if (std::isnan(pixel.x) || std::isnan(pixel.y)) {
            point = pixel;
            continue;
        }
        const double column = ClipperPixelIndex(pixel.x), row = ClipperPixelIndex(pixel.y);
        const bool inGrid = column >= 0 && row >= 0 && column < width && row < height;
        const bool onMap = cells != nullptr && inGrid ? cells->GetPixel(static_cast<std::uint32_t>(column),
                                                                        static_cast<std::uint32_t>(row)) > IRangeMap::kExterior
                                                      : IsOnMapAsked(plane, column, row, inGrid);
        point = onMap ? pixel : Vector2(std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN());
    }
}

Vector2 Clipper::Forward(const Spherical& point) const {
    // PlanePoint's own first case, taken here without its call and its other choices.
    if (fClassAlone && std::isfinite(point.latitude) && std::isfinite(point.longitude) && std::isfinite(point.height))
        return MapPixel(fClass->Forward(point));
    return MapPixel(PlanePoint(point));
}

void Clipper::Forward(std::span<const PackedSpherical> points, std::span<Vector2> pixels) const {
    if (!fClassAlone) {
        for (std::size_t i = 0; i < points.size(); ++i) pixels[i] = Forward(PackedSpherical::Unpack(points[i]));
        return;
    }
    // Every point's plane position first, then each one's pixel and on-map test in a loop of its
    // own: the test reads the range map's cells, which a coastline crossing a large map mostly
    // finds outside the processor's caches; apart from the projections between them, the reads
    // of many points are under way at once instead of one after another.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Spherical point = PackedSpherical::Unpack(points[i]);
        // Unpacking gives finite angles and height 0 but for the code words, whose NaN angles
        // PlanePoint turns away.
        pixels[i] = std::isnan(point.latitude) ? PlanePoint(point) : fClass->Forward(point);
    }
    MapPixels(pixels.first(points.size()));
}

void Clipper::Forward(std::span<const Spherical> points, std::span<Vector2> pixels) const {
    if (!fClassAlone) {
        for (std::size_t i = 0; i < points.size(); ++i) pixels[i] = Forward(points[i]);
        return;
    }
    // As for packed points: the plane positions first, the range map's reads after, so that the
    // reads of a run are under way together.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Spherical& point = points[i];
        pixels[i] = std::isfinite(point.latitude) && std::isfinite(point.longitude) && std::isfinite(point.height)
                        ? fClass->Forward(point)
                        : PlanePoint(point);
    }
    MapPixels(pixels.first(points.size()));
}

Spherical Clipper::Inverse(const Vector2& pixel) const { return fProjection.Inverse(pixel * fInverseMatrix); }

}  // namespace Render
