// The factories of every range map, and the installation of region maps as the full
// projection's user-boundary range tests.

#include "boundaries/boundaryutils/UserPath.h"
#include "evaluation/full/RangeTest.h"
#include "reprojection/rangemap/FinitizedRangeMap.h"
#include "reprojection/rangemap/FreeRangeMap.h"
#include "reprojection/rangemap/PlateCarreeRangeMap.h"
#include "reprojection/rangemap/SimpleRangeMap.h"
#include "runtime/angles/Angle.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <limits>

namespace IRangeMap {

namespace {

using lum::kPi;
// The side of the survey map from which the free maps learn the range's box.
constexpr std::uint32_t kSurveySize = 402;

// One NaN field is enough for the whole rectangle to count as absent, so a partly filled crop is
// never used.
bool HasNaN(const Rect2& r) noexcept { return std::isnan(r.x0) || std::isnan(r.y0) || std::isnan(r.x1) || std::isnan(r.y1); }

// Ties go to the even neighbour: 25.5 becomes 26 and -49.5 becomes -50.
double RHE(double v) noexcept { return Math::RoundHalfEvenToDouble(v); }

}  // namespace

std::shared_ptr<Class> RangeMap::MakeForRangeState(SharedProjection base, SharedProjection bounded,
                                                   SharedUserPath userPath, std::uint32_t n, const Rect2& crop) {
    if (HasNaN(crop)) return std::make_shared<FinitizedRangeMap>(std::move(base), std::move(bounded), std::move(userPath), n);
    const double left = crop.x0, top = crop.y0, right = crop.x1, bottom = crop.y1;
    const double dx = right - left, dy = top - bottom;
    // The longer side of the crop gets n pixels: a crop 2 wide and 1 high with n = 100 gives g =
    // 50, a box 100 by 50. dy can be NaN although no crop value is, since two equal infinities
    // subtract to NaN; dx then sets the scale alone.
    const double g = n / (std::isnan(dy) ? dx : std::max(dx, dy));
    // The corners on pixel edges of the scaled plane; the box never shrinks below the rectangle.
    Vector2 p1, p2;
    // Both corners land on half-integers, so the box is a whole number of pixels wide. With g =
    // 50, left = -1 and dx = 2, p1.x = RHE(-49.5) - 0.5 = -50.5 and p2.x = RHE(50) - 0.5 = 49.5.
    p1.x = RHE(g * left + 0.5) - 0.5;
    p2.x = RHE(g * dx + p1.x + 0.5) - 0.5;
    // Rounding to nearest can lose part of a pixel: a scaled width of 33.3 comes out as 33 and is
    // widened to 34 here.
    if (g * dx > p2.x - p1.x) p2.x += 1;
    p1.y = RHE(g * top + 0.5) - 0.5;
    // Map-plane y falls towards the bottom edge, so the height is subtracted and a box that came
    // out short is extended by lowering p2.y.
    p2.y = RHE(p1.y - g * dy - 0.5) + 0.5;
    if (g * dy > p1.y - p2.y) p2.y -= 1;
    const GraphicsMatrix toMap(g, 0, 0, g, p1.x, p1.y);
    return std::make_shared<FreeRangeCropMap>(std::move(base), std::move(bounded), std::move(userPath), n, toMap, p1, p2);
}

namespace {

// The survey's range box under `scale`, checked against the diagonal limit.
void SurveyRange(const SharedProjection& base, const SharedProjection& bounded, const SharedUserPath& userPath,
                 const Matrix22& scale, Vector2& topLeft, Vector2& bottomRight) {
    // A coarse map of the whole range is built only to read off its bounding box, then dropped on
    // return. The corners are written before the diagonal check, so they hold the unsnapped box if
    // that check throws.
    const FinitizedRangeMap survey(base, bounded, userPath, kSurveySize);
    topLeft = survey.RangeTopLeft() * scale;
    bottomRight = survey.RangeBottomRight() * scale;
    CheckDiagonal(topLeft, bottomRight);
}

// Shared by the building and the measuring factory, so both derive their results by the same
// arithmetic.
void Report(const GraphicsMatrix& toMap, Vector2 planeCorner, std::uint32_t width, std::uint32_t height,
            const Measurements& more) {
    if (more.planeCorner) *more.planeCorner = planeCorner;
    if (more.width) *more.width = static_cast<std::int32_t>(width);
    if (more.height) *more.height = static_cast<std::int32_t>(height);
    if (more.pixelsPerDegree) {
        // Unequal axis scales are combined by their geometric mean: 4 and 9 give 6, hence 6 * pi /
        // 180, about 0.105 pixels per degree. The absolute values keep a mirrored axis from making
        // the result negative.
        const double sx = std::fabs(toMap.GetScaleX()), sy = std::fabs(toMap.GetScaleY());
        *more.pixelsPerDegree = (sx == sy ? sx : std::sqrt(sx * sy)) * kPi / 180;
    }
}

}  // namespace

std::shared_ptr<Class> RangeMap::MakeForProjection(SharedProjection base, SharedProjection bounded,
                                                   SharedUserPath userPath, const Matrix22& scale, Vector2& topLeft,
                                                   Vector2& bottomRight, const Measurements& more) {
    const GraphicsMatrix toMap = GraphicsMatrix::FromMatrix22(scale, {0, 0});
    // This must precede the moves below, which leave the three shared pointers empty.
    SurveyRange(base, bounded, userPath, scale, topLeft, bottomRight);
    auto map = std::make_shared<FreeRangeMap>(std::move(base), std::move(bounded), std::move(userPath), toMap, topLeft,
                                              bottomRight);
    Vector2 planeCorner;
    std::uint32_t width = 0, height = 0;
    // Replaces the survey's estimate in topLeft and bottomRight with the corners of the grid the
    // finished map uses.
    map->GetGrid(topLeft, bottomRight, planeCorner, width, height);
    Report(toMap, planeCorner, width, height, more);
    return map;
}

void RangeMap::MeasureForProjection(SharedProjection base, SharedProjection bounded, SharedUserPath userPath,
                                    const Matrix22& scale, Vector2& topLeft, Vector2& bottomRight,
                                    const Measurements& more) {
    // The grid alone: the map is decided by whoever makes it on the measured box.
    const GraphicsMatrix toMap = GraphicsMatrix::FromMatrix22(scale, {0, 0});
    // The same survey as in MakeForProjection, so MeasureGrid starts from an identical box; a
    // change to one factory's steps has to be made in the other too.
    SurveyRange(base, bounded, userPath, scale, topLeft, bottomRight);
    Vector2 planeCorner;
    std::uint32_t width = 0, height = 0;
    FreeRangeMap::MeasureGrid(std::move(base), std::move(bounded), std::move(userPath), toMap, topLeft, bottomRight,
                              planeCorner, width, height);
    Report(toMap, planeCorner, width, height, more);
}

std::shared_ptr<Class> RangeMap::MakeFreeRangeMapAtScale(SharedProjection base, SharedProjection bounded,
                                                         SharedUserPath userPath, const GraphicsMatrix& toMap) {
    return std::make_shared<FreeRangeMap>(std::move(base), std::move(bounded), std::move(userPath), toMap);
}

// The box comes from the caller, so this factory runs no survey of its own.
std::shared_ptr<Class> RangeMap::MakeFreeRangeMap(SharedProjection base, SharedProjection bounded,
                                                  SharedUserPath userPath, const GraphicsMatrix& toMap,
                                                  Vector2 topLeft, Vector2 bottomRight) {
    return std::make_shared<FreeRangeMap>(std::move(base), std::move(bounded), std::move(userPath), toMap, topLeft,
                                          bottomRight, false, 0, 0);
}

std::shared_ptr<IRegionMap::Map> RangeMap::MakeForUserPath(SharedUserPath userPath) {
    auto map = std::make_shared<SimpleRangeMap>(std::move(userPath));
    // The aliasing constructor points at the IRegionMap::Map base while sharing ownership of the
    // whole SimpleRangeMap, which therefore lives as long as the returned pointer.
    return std::shared_ptr<IRegionMap::Map>(map, static_cast<IRegionMap::Map*>(map.get()));
}

std::shared_ptr<Class> RangeMap::MakeForPlateCarree(double north, double west, double south, double east,
                                                    const GraphicsMatrix& toMap) {
    // The comparisons are negated so that a NaN north or south fails them too; west and east have
    // no range to meet and need explicit NaN tests.
    if (!(north > south) || !(north >= -kPi && north <= kPi) || !(south >= -kPi && south <= kPi) || std::isnan(west) ||
        std::isnan(east))
        throw Error(Error::kIncoherentBoundary);
    // Only equality is corrected after normalising; east may still be smaller than west when
    // passed on. Equal inputs also end up as a full turn, not as an empty span.
    west = Angle::NormalizedRadians(west);
    east = Angle::NormalizedRadians(east);
    // A span that normalises to nothing is the whole globe, whichever meridian its west edge is.
    if (east == west) east = west + 2 * kPi;
    return std::make_shared<PlateCarreeRangeMap>(north, west, south, east, toMap);
}

namespace {

// The full projection's user-boundary test of a user path: its region map.
class RegionRangeTest final : public RangeTest {
public:
    // Shares ownership of the region map, so the test stays usable for as long as it is held.
    explicit RegionRangeTest(std::shared_ptr<IRegionMap::Map> region) noexcept : fRegion(std::move(region)) {}
    bool Contains(const Spherical& point) const override { return fRegion->Contains(point); }

private:
    std::shared_ptr<IRegionMap::Map> fRegion;
};

// A path without segments needs no map: it is the whole globe or, with an invalid inside
// point, nothing.
class PathlessRangeTest final : public RangeTest {
public:
    explicit PathlessRangeTest(bool whole) noexcept : fWhole(whole) {}
    bool Contains(const Spherical&) const override { return fWhole; }
    // Lets a caller recognise the whole globe without testing points.
    bool ContainsEverything() const override { return fWhole; }

private:
    bool fWhole;
};

class RegionRangeTestFactory final : public RangeTestFactory {
public:
    std::shared_ptr<const RangeTest> MakeForUserPath(std::shared_ptr<const UserPath> path) const override {
        // Both answers are immutable, so one instance of each, created on the first call, serves
        // every pathless request.
        static const auto whole = std::make_shared<const PathlessRangeTest>(true);
        static const auto none = std::make_shared<const PathlessRangeTest>(false);
        // The null test has to come first, as the next line dereferences the path. A path with
        // segments gets a newly built region map on each call; nothing is cached here.
        if (!path) return whole;
        if (path->GetPaths().empty()) return Spherical::IsValid(path->GetInside()) ? whole : none;
        return std::make_shared<const RegionRangeTest>(RangeMap::MakeForUserPath(std::move(path)));
    }
};

// The comma expression exists for its side effect: the factory is installed during static
// initialisation. The leading :: is needed because IRangeMap::RangeMap would otherwise hide the
// global RangeMap.
[[maybe_unused]] const bool gInstalled =
    (::RangeMap::InstallRangeTestFactory(std::make_shared<const RegionRangeTestFactory>()), true);

}  // namespace

}  // namespace IRangeMap
