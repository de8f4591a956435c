/*
 * Answers range queries for a plate carree image by arithmetic on two rectangles in the map plane.
 * The constructor maps the exact rectangle through toMap, then widens it to whole-pixel edges that
 * set the grid's size and the matrices. The queries compare a pixel or point with one of these
 * rectangles. Coverage comes from the gap between them, and latitude and longitude come from a
 * reverse matrix plus the central longitude. No query touches its context, which holds a plate
 * carree projection for callers that ask for one.
 */
#include "reprojection/rangemap/PlateCarreeRangeMap.h"

#include "catalogue/aspects/AspectList.h"
#include "earth/Datum.h"
#include "evaluation/full/FullProjection.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "runtime/angles/Angle.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace IRangeMap {

namespace {

using lum::kPi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// v to the nearest multiple of 1/65536, so that a value a rounding error away from a whole
// number lands on it.
double RoundTo65536th(double v) noexcept { return Math::RoundHalfEvenToDouble(v * 65536) / 65536; }

// Rounding up through Floor: 2.3 becomes -Floor(-2.3) = 3.
double Ceiling(double v) noexcept { return -Math::Floor(-v); }

// A grid side from the difference of two pixel edges, truncated; NaN and negative give none.
std::uint32_t Side(double v) noexcept {
    // Written as a negated test so that NaN, which fails every comparison, also ends here and
    // never reaches the cast.
    if (!(v > 0)) return 0;
    // Casting a double beyond the type's range is undefined, so large values stop at the maximum.
    return v >= 4294967295.0 ? UINT32_MAX : static_cast<std::uint32_t>(v);
}

int SaturatedInt(std::int64_t v) noexcept { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : static_cast<int>(v); }

SharedProjection MakePlateCarree() {
    const auto descriptor = ProjectionManager::FindDescriptor(UTF8String("plate carr\u00e9e"));
    const auto factory = descriptor->GetAspectList()->At(0);
    const auto datum = std::make_shared<const Datum>(Datum::FromName(UTF8String("Sphere: GRS 1980 authalic")));
    const ProjectionCenter center(0, 0, 0);
    std::shared_ptr<const IProjection> projection(factory->Create(datum, center, center, factory->GetDefaultValues()));
    return FullProjection::Create(std::move(projection), datum);
}

}  // namespace

PlateCarreeRangeMap::PlateCarreeRangeMap(double north, double west, double south, double east,
                                         const GraphicsMatrix& toMap) {
    fMatrices[1] = toMap;
    fMatrices[4] = !toMap;
    // Bounds of 170 and -170 degrees become 170 and 190, a span of 20 degrees rather than -340.
    if (west > east) east += 2 * kPi;  // across the antimeridian
    // Puts the west bound at x = -pi whatever the span. West at 170 degrees gives a central
    // longitude of 350, normalized to -10.
    fCentralLongitude = Angle::NormalizedRadians(west + kPi);
    // From the span itself: a whole turn must end at +pi, where wrapping could give -pi.
    const double eastX = (east - west) - kPi;
    const Vector2 topLeft = Vector2(-kPi, north) * toMap, bottomRight = Vector2(eastX, south) * toMap;
    fX0 = topLeft.x;
    fY0 = topLeft.y;
    fX1 = bottomRight.x;
    fY1 = bottomRight.y;
    // The edges round outwards, so a partly covered pixel belongs to the grid. Rounding to 1/65536
    // first keeps noise from adding an empty column: -1800.0000001 gives -1800, where a bare Floor
    // would give -1801.
    fLeft = Math::Floor(RoundTo65536th(fX0));
    fTop = Ceiling(RoundTo65536th(fY0));
    fRight = Ceiling(RoundTo65536th(fX1));
    fBottom = Math::Floor(RoundTo65536th(fY1));
    fWidth = Side(fRight - fLeft);
    fHeight = Side(fTop - fBottom);

    // Pixels are the grid's cells, from its whole-pixel corner, also where the rectangle's edge
    // falls inside the first column or row.
    const GraphicsMatrix kind2(1, 0, 0, -1, -0.5 - fLeft, fTop - 0.5);
    // The half pixel puts integer coordinates on pixel centres: with fLeft = -1800, x = -1799.5 is
    // column 0.
    fMatrices[2] = kind2;
    // The inverse in closed form. The y offset is the same both ways, because row = t - y also
    // means y = t - row.
    fMatrices[5] = GraphicsMatrix(1, 0, 0, -1, fLeft + 0.5, fTop - 0.5);
    // toMap followed by kind 2, with the y outputs negated for rows that grow downwards. toMap
    // must have no translation, since none is added here.
    const GraphicsMatrix kind1(toMap[0].x, -toMap[0].y, toMap[1].x, -toMap[1].y, -0.5 - fLeft, fTop - 0.5);
    fMatrices[0] = kind1;
    fMatrices[3] = !kind1;
}

GraphicsMatrix PlateCarreeRangeMap::GetMatrix(int kind, bool reverse) const {
    if (kind < 0 || kind > 2) return GraphicsMatrix();
    // Kinds 0 and 1 are stored swapped: kind 0 reversed is slot 1 + 3 = 4, the inverse of toMap.
    const int slot = kind == 1 ? 0 : kind == 0 ? 1 : 2;
    return fMatrices[slot + (reverse ? 3 : 0)];
}

bool PlateCarreeRangeMap::PixelToPoint(Context&, std::uint32_t column, std::uint32_t row, Vector2& point) const {
    point = Vector2(LeftX() + column, TopY() - row);
    return column < fWidth && row < fHeight;
}

bool PlateCarreeRangeMap::PointToPixel(Context&, Vector2 point, int& column, int& row) const {
    // The grid test below uses these 64-bit values, so saturating the outputs cannot turn a far
    // point into one inside.
    const std::int64_t c = Math::RoundHalfEven(point.x - LeftX()), r = Math::RoundHalfEven(TopY() - point.y);
    column = SaturatedInt(c);
    row = SaturatedInt(r);
    return c >= 0 && c < fWidth && r >= 0 && r < fHeight;
}

Terior PlateCarreeRangeMap::Classify(std::uint32_t column, std::uint32_t row) const {
    if (column >= fWidth || row >= fHeight) return kExterior;
    // An outermost cell that is wholly covered is interior here, although TouchesExterior still
    // reports it.
    return Coverage(column, row) == 1.0 ? kInterior : kBoundary;
}

Terior PlateCarreeRangeMap::Classify(Vector2 point) const {
    // Compares with the exact rectangle, while IsOnMap uses the whole-pixel edges. With fX0 =
    // -1799.6 and fLeft = -1800, x = -1799.8 is exterior here but on the map there.
    return fX0 <= point.x && point.x <= fX1 && fY1 <= point.y && point.y <= fY0 ? kInterior : kExterior;
}

bool PlateCarreeRangeMap::PixelToSpherical(Context&, std::uint32_t column, std::uint32_t row, Spherical* out,
                                           bool) const {
    if (out) *out = Spherical(kNaN, kNaN, 0);
    if (column >= fWidth || row >= fHeight) return false;
    const Vector2 p = Vector2(column, row) * fMatrices[3];
    // Normalizing brings longitudes past the antimeridian back into range: x = -175 degrees with a
    // central longitude of -10 gives -185, which becomes 175.
    if (out) *out = Spherical(p.y, Angle::NormalizedRadians(p.x + fCentralLongitude), 0);
    return true;
}

bool PlateCarreeRangeMap::PointToSpherical(Context&, Vector2 point, Spherical* out) const {
    if (out) *out = Spherical(kNaN, kNaN, 0);
    if (!IsOnMap(point)) return false;
    const Vector2 p = point * fMatrices[4];
    if (out) *out = Spherical(p.y, Angle::NormalizedRadians(p.x + fCentralLongitude), 0);
    return true;
}

bool PlateCarreeRangeMap::IsOnMap(Vector2 point) const {
    return fLeft <= point.x && point.x <= fRight && fBottom <= point.y && point.y <= fTop;
}

bool PlateCarreeRangeMap::TouchesExterior(std::uint32_t column, std::uint32_t row) const {
    return column == 0 || column + 1 == fWidth || row == 0 || row + 1 == fHeight;
}

bool PlateCarreeRangeMap::TouchesExterior(Vector2 point) const {
    // Besides the outermost strip, one pixel wide, this accepts points beyond the grid. IsBoundary
    // adds the IsOnMap test to leave those out.
    return point.y <= fBottom + 1 || point.y >= fTop - 1 || point.x <= fLeft + 1 || point.x >= fRight - 1;
}

double PlateCarreeRangeMap::Coverage(std::uint32_t column, std::uint32_t row) const {
    if (column >= fWidth || row >= fHeight) return 0.0;
    if (column > 0 && column + 1 < fWidth && row > 0 && row + 1 < fHeight) return 1.0;
    double f = 1;
    // With fLeft = -1800 and fX0 = -1799.75 the first column is covered by -1799 + 1799.75 = 0.75.
    if (column == 0) f = (fLeft + 1) - fX0;
    else if (column + 1 == fWidth) f = fX1 - (fRight - 1);
    // Fractions multiply at a corner: 0.75 of the width and 0.5 of the height cover 0.375.
    if (row == 0) f *= fY0 - (fTop - 1);
    else if (row + 1 == fHeight) f *= (fBottom + 1) - fY1;
    // Rounding to 1/65536 can leave the rectangle slightly outside its pixel edge, which makes a
    // fraction such as 1.000001.
    return std::clamp(f, 0.0, 1.0);
}

double PlateCarreeRangeMap::Coverage(Vector2 point) const {
    const double x = point.x, y = point.y;
    if (fBottom + 1 <= y && y <= fTop - 1 && fLeft + 1 <= x && x <= fRight - 1) return 1.0;
    // Points on the grid's outer edge count as uncovered. Past this test, a point in an edge strip
    // gets the coverage of that strip's pixels, wherever in the strip it lies.
    if (y <= fBottom || y >= fTop || x <= fLeft || x >= fRight) return 0.0;
    double f = 1;
    if (fLeft <= x && x <= fLeft + 1) f = (fLeft + 1) - fX0;
    else if (fRight - 1 <= x && x <= fRight) f = fX1 - (fRight - 1);
    if (fBottom <= y && y <= fBottom + 1) f *= (fBottom + 1) - fY1;
    else if (fTop - 1 <= y && y <= fTop) f *= fY0 - (fTop - 1);
    return std::clamp(f, 0.0, 1.0);
}

void PlateCarreeRangeMap::GetInsets(int& top, int& left, int& bottom, int& right) const { top = left = bottom = right = 0; }

SharedContext PlateCarreeRangeMap::NewContext(const SharedProjection&) const { return std::make_shared<PCContext>(); }
SharedContext PlateCarreeRangeMap::NewContext() const { return std::make_shared<PCContext>(); }

PCContext::PCContext() : PCContext(MakePlateCarree()) {}

// The base class is initialised before the member, so both raw pointers are read before the move.
// They stay valid because fProjection owns the same object for the context's lifetime.
PCContext::PCContext(SharedProjection projection)
    : Context(projection.get(), projection.get()), fProjection(std::move(projection)) {}

}  // namespace IRangeMap
