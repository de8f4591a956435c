/*
 * Checks the predicates that answer whether a point on the sphere lies in a region: a trapezoid
 * between two corners, a small circle, and a memoising wrapper around another predicate. It also
 * checks MakeInRegion, which picks a predicate from the kind of boundary. Points are written in
 * degrees and turned into radians before they reach Contains. The MakeInRegion tests pass a
 * rotation and a final argument: 0 leaves the boundary fixed to the graticule, 1 carries it with
 * the projection centre.
 */
#include "win/portable/RegionPredicates.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "projectionbase/ProjectionCenter.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace EarthGLCore;

Spherical RegionDegrees(double latitude, double longitude) {
    return Spherical(latitude * lum::kRadiansPerDegree, longitude * lum::kRadiansPerDegree, 0);
}

TEST(RegionPredicates, TrapezoidRunsEastwardFromCornerAAndKeepsItsEdges) {
    // From 170 east across the date line to -170 is a strip 20 degrees wide, so longitude 0 is
    // outside although it lies numerically between the corners.
    const InSphericalTrapezoid wrapping(RegionDegrees(40, 170), RegionDegrees(-10, -170));
    struct Case {
        double latitude, longitude;
        bool inside;
    } cases[] = {{0, 175, true},   {0, -175, true},  {0, 0, false},   {0, 170, true}, {0, -170, true},
                 {40, 180, true},  {-10, 175, true}, {40.001, 175, false}, {-10.001, 175, false},
                 {0, 169.9, false}, {0, -169.9, false}};
    for (const Case& c : cases)
        EXPECT_EQ(wrapping.Contains(RegionDegrees(c.latitude, c.longitude)), c.inside) << c.latitude << " " << c.longitude;
    // The longitude, 3.0 radians or about 171.9 degrees, is inside the strip, so the NaN latitude
    // alone must make the answer false.
    EXPECT_FALSE(wrapping.Contains(Spherical(std::nan(""), 3.0, 0)));

    // Corners on one meridian mean the full circle of longitudes, not an empty strip. Corner A is
    // also the southern one here, so the latitudes may come in either order.
    const InSphericalTrapezoid band(RegionDegrees(10, 30), RegionDegrees(20, 30));
    for (double longitude : {-180.0, -90.0, 0.0, 30.0, 179.0}) EXPECT_TRUE(band.Contains(RegionDegrees(15, longitude)));
    // Corner A west of B without wrapping: the short way.
    const InSphericalTrapezoid plain(RegionDegrees(10, -20), RegionDegrees(20, 20));
    EXPECT_TRUE(plain.Contains(RegionDegrees(15, 0)));
    EXPECT_FALSE(plain.Contains(RegionDegrees(15, 100)));
}

TEST(RegionPredicates, SmallCircleIsStrictAndQuantised) {
    const InSmallCircle cap(RegionDegrees(90, 0), 90);
    EXPECT_TRUE(cap.Contains(RegionDegrees(1, 37)));
    // The equator is exactly 90 degrees from the pole: a point on the circle itself counts as
    // outside.
    EXPECT_FALSE(cap.Contains(RegionDegrees(0, 37)));
    EXPECT_FALSE(cap.Contains(RegionDegrees(-1, 37)));
    // A circle of 10 degrees: inside and outside beyond one quantisation step (0.088 degrees).
    const InSmallCircle circle(RegionDegrees(30, 40), 10);
    EXPECT_TRUE(circle.Contains(RegionDegrees(30, 40)));
    EXPECT_TRUE(circle.Contains(RegionDegrees(39.8, 40)));
    EXPECT_FALSE(circle.Contains(RegionDegrees(40.2, 40)));
    EXPECT_FALSE(circle.Contains(RegionDegrees(-30, -140)));
    // The quantised vector is the ordinary unit vector to within the step.
    const auto v = InSmallCircle::QuantisedUnitVector(0.5, 1.0);
    // The tolerance is a little over one step, 0.088 degrees being about 0.0015 radians.
    EXPECT_NEAR(v.x, std::cos(0.5) * std::cos(1.0), 2e-3);
    EXPECT_NEAR(v.y, std::cos(0.5) * std::sin(1.0), 2e-3);
    // The z axis points south, hence the minus sign.
    EXPECT_NEAR(v.z, -std::sin(0.5), 2e-3);
    // NaN and huge angles land in the table, never beyond it.
    EXPECT_FALSE(std::isnan(InSmallCircle::QuantisedUnitVector(std::nan(""), 1e30).x));
}

class CountingRegion final : public IInRegion {
public:
    bool Contains(const Spherical& point) const override {
        ++asked;
        return point.longitude > 0.3;
    }
    // Mutable because Contains is const but has to count.
    mutable int asked = 0;
};

TEST(RegionPredicates, MemoCellsKeepTheFirstAnswer) {
    auto counting = std::make_shared<CountingRegion>();
    const InMemoizedRegion memo(counting);
    // 0.05 degrees apart in one cell, on either side of the wrapped predicate's edge.
    const double edge = 0.3 * lum::kDegreesPerRadian;
    // The edge is at about 17.19 degrees and a cell is 360 / 2048 = 0.176 degrees wide, so the two
    // points at 17.17 and 17.22 can share a cell.
    const Spherical first = RegionDegrees(10, edge - 0.02);
    const Spherical second = RegionDegrees(10, edge + 0.03);
    ASSERT_EQ(InMemoizedRegion::CellIndex(first), InMemoizedRegion::CellIndex(second));
    EXPECT_FALSE(memo.Contains(first));
    // Asked directly, the wrapped predicate would say true here; the memo repeats the answer
    // stored for the first point.
    EXPECT_FALSE(memo.Contains(second));
    EXPECT_EQ(counting->asked, 1);
    // Cells: +90 and -90 share row 512; negative latitudes wrap to the upper rows.
    EXPECT_EQ(InMemoizedRegion::CellIndex(RegionDegrees(90, 0)) / 2048, 512u);
    // An index is row * 2048 + column. 90 / 0.17578125 is 512, and -512 wraps modulo 1024 to 512
    // as well.
    EXPECT_EQ(InMemoizedRegion::CellIndex(RegionDegrees(-90, 0)) / 2048, 512u);
    EXPECT_EQ(InMemoizedRegion::CellIndex(RegionDegrees(-0.17578125, 0)) / 2048, 1023u);
    EXPECT_EQ(InMemoizedRegion::CellIndex(RegionDegrees(0, -0.17578125)) % 2048, 2047u);
    EXPECT_LT(InMemoizedRegion::CellIndex(Spherical(std::nan(""), std::nan(""), 0)), InMemoizedRegion::kCells);
}

TEST(RegionPredicates, MakeInRegionChoosesByTheKindOfBoundary) {
    const CoordinateRotation identity(ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0));
    EXPECT_FALSE(MakeInRegion(std::make_shared<NullUserPathSpec>(), identity, 0)->Contains(RegionDegrees(0, 0)));
    EXPECT_TRUE(MakeInRegion(std::make_shared<GlobalUserPathSpec>(), identity, 1)->Contains(RegionDegrees(-80, 170)));
    // Corners fixed to the graticule: north 30, south 10, west 20, east 40.
    const auto corners = MakeInRegion(std::make_shared<CornersUserPathSpec>(30, 10, 20, 40), identity, 0);
    EXPECT_TRUE(corners->Contains(RegionDegrees(20, 30)));
    EXPECT_FALSE(corners->Contains(RegionDegrees(20, 50)));
    // The same corners moving with the centre, through their path (identity: the same area).
    const auto moving = MakeInRegion(std::make_shared<CornersUserPathSpec>(30, 10, 20, 40), identity, 1);
    EXPECT_TRUE(moving->Contains(RegionDegrees(20, 30)));
    EXPECT_FALSE(moving->Contains(RegionDegrees(20, 50)));
}

TEST(RegionPredicates, ARelativeSmallCircleMovesWithTheRotation) {
    const auto spec = std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(0, 0, 0), 5);
    // The rotation between a centre at 30 N and the default centre carries (0, 0) to (30, 0).
    const CoordinateRotation rotation(ProjectionCenter(30 * lum::kRadiansPerDegree, 0, 0), ProjectionCenter(0, 0, 0));
    // The moved centre is 30 degrees from the old one, far more than the radius of 5, so neither
    // circle can contain the other's centre.
    const Spherical moved = rotation.Apply(RegionDegrees(0, 0));
    const auto fixed = MakeInRegion(spec, rotation, 0);
    const auto relative = MakeInRegion(spec, rotation, 1);
    EXPECT_TRUE(fixed->Contains(RegionDegrees(0, 0)));
    EXPECT_FALSE(fixed->Contains(moved));
    EXPECT_TRUE(relative->Contains(moved));
    EXPECT_FALSE(relative->Contains(RegionDegrees(0, 0)));
    // The sign is left open; what matters is that the point moved by 30 degrees.
    EXPECT_NEAR(std::fabs(moved.latitude) * lum::kDegreesPerRadian, 30, 1e-9);
}

TEST(RegionPredicates, AnXMLBoundaryIsAnsweredByItsPathAndBadTextThrows) {
    // Two half circles, through longitudes 90 and -90, close the parallel of 50 north. The inside
    // attribute names the pole, so the cap north of it is the region.
    const char* xml =
        "<boundary inside='90,0'><path>"
        "<segment start='50,0' middle='50,90' end='50,180' />"
        "<segment start='50,180' middle='50,-90' end='50,0' />"
        "</path></boundary>";
    const CoordinateRotation identity(ProjectionCenter(0, 0, 0), ProjectionCenter(0, 0, 0));
    const auto region = MakeInRegion(std::make_shared<XMLUserPathSpec>(UTF8String(xml)), identity, 0);
    EXPECT_TRUE(region->Contains(RegionDegrees(70, 10)));
    EXPECT_FALSE(region->Contains(RegionDegrees(30, 10)));
    // The unfinished text has to fail while the region is being made, before a point is asked
    // about.
    EXPECT_ANY_THROW(MakeInRegion(std::make_shared<XMLUserPathSpec>(UTF8String("<boundary")), identity, 0));
}

}  // namespace
