/*
 * Builds closed chains of arcs on the sphere and checks how often the great-circle line between
 * two points crosses them. Paths come from Polygon, from MakeCircle or from single Append calls,
 * and a path has to be closed before CountCrossings accepts it. Most checks start from a point
 * whose side is known and read the parity of the count: even means the other point lies on the
 * same side, odd the opposite one. Lines through corners and tangent vertices get their own cases,
 * and a table of random polygons checks the whole against independent answers.
 */
#include "boundaries/smallcircle/SmallCirclesPath.h"

#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "runtime/math/Constants.h"

#include "SmallCircleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace SmallCirclesPathTestFile {
namespace {

using namespace SmallCircleTest;

using lum::kPi;
using lum::kHalfPi;
// Destination gets this so that its distances are radians of arc on the unit sphere, the unit of
// MakeCircle's radius. That is why 0.29 and 0.31 can be held against a radius of 0.3.
const Moduli kSphere(0, 1);

// A closed path of great-circle edges through the vertices, back to the first.
SmallCirclesPath Polygon(const std::vector<Spherical>& v) {
    SmallCirclesPath path;
    // The modulo joins the last vertex to the first: four vertices give edges 0-1, 1-2, 2-3 and
    // 3-0. Without that last edge the path stays open and CountCrossings throws.
    for (std::size_t i = 0; i < v.size(); ++i) path.Append(SmallCircle::GreatCircleSegment(v[i], v[(i + 1) % v.size()]));
    EXPECT_TRUE(path.IsClosed());
    return path;
}

TEST(SmallCirclesPath, NewPathIsClosedAndEmpty) {
    const SmallCirclesPath path;
    EXPECT_TRUE(path.IsClosed());
    EXPECT_TRUE(path.GetSegments().empty());
    // With no arcs the path still counts as closed, so the answer is 0 and not the error 2 of an
    // open path.
    EXPECT_EQ(path.CountCrossings(Deg(0, 0), Deg(10, 10)), 0);
}

TEST(SmallCirclesPath, CircleOfQuarterTurnIsTheEquator) {
    const auto equator = SmallCirclesPath::MakeCircle({kHalfPi, 0, 0}, kHalfPi);
    // A full circle is held as two arcs, so it has two vertices where a line can meet both arcs at
    // once.
    ASSERT_EQ(equator->GetSegments().size(), 2u);
    EXPECT_TRUE(equator->IsClosed());
    for (const SmallCircle& arc : equator->GetSegments()) {
        EXPECT_NEAR(arc.GetStart().latitude, 0, 1e-15);
        EXPECT_NEAR(arc.GetEnd().latitude, 0, 1e-15);
    }
    // From 30 N to 40 S the line must cross the equator once. The next two pairs each stay within
    // one hemisphere, which the shorter great-circle arc cannot leave.
    EXPECT_EQ(equator->CountCrossings(Deg(30, 10), Deg(-40, 100)), 1);
    EXPECT_EQ(equator->CountCrossings(Deg(30, 10), Deg(40, -100)), 0);
    EXPECT_EQ(equator->CountCrossings(Deg(-30, 10), Deg(-60, 170)), 0);
}

TEST(SmallCirclesPath, CircleInsideTestAboutAnyCentre) {
    const Spherical centre = Deg(-35, 140);
    const auto circle = SmallCirclesPath::MakeCircle(centre, 0.3);
    EXPECT_EQ(circle->CountCrossings(centre, Geodesics::Destination(centre, 0.29, 1.0, kSphere)) % 2, 0);
    EXPECT_EQ(circle->CountCrossings(centre, Geodesics::Destination(centre, 0.31, 1.0, kSphere)) % 2, 1);
    // Many great circles join a point to its antipode, but each of them leaves the cap exactly
    // once, so the parity is odd whichever one is taken.
    EXPECT_EQ(circle->CountCrossings(centre, Deg(35, -40)) % 2, 1);  // the antipode of the centre
    // A negative radius reaches the same circle going the other way.
    const auto negative = SmallCirclesPath::MakeCircle(centre, -0.3);
    EXPECT_EQ(negative->CountCrossings(centre, Geodesics::Destination(centre, 0.31, 2.0, kSphere)) % 2, 1);
}

TEST(SmallCirclesPath, AppendChecks) {
    SmallCirclesPath path;
    path.Append(SmallCircle::GreatCircleSegment(Deg(0, 170), Deg(0, 180)));
    EXPECT_FALSE(path.IsClosed());
    EXPECT_EQ(CodeOf<SmallCirclesPath::Error>([&] { path.CountCrossings(Deg(1, 1), Deg(2, 2)); }), 2);
    // The path ends at longitude 180 and this arc starts at 179, hence code 1. The size check
    // below shows that a refused arc leaves the path as it was.
    EXPECT_EQ(CodeOf<SmallCirclesPath::Error>([&] { path.Append(SmallCircle::GreatCircleSegment(Deg(0, 179), Deg(10, 175))); }), 1);
    EXPECT_EQ(path.GetSegments().size(), 1u);
    path.Append(SmallCircle::GreatCircleSegment(Deg(0, -180), Deg(10, 175)));  // one location, the other side
    EXPECT_FALSE(path.IsClosed());
    // Ending at the first arc's start, (0, 170), is what closes the path; no separate call is
    // needed.
    path.Append(SmallCircle::GreatCircleSegment(Deg(10, 175), Deg(0, 170)));
    EXPECT_TRUE(path.IsClosed());
    // Closed: even a contiguous segment is refused.
    EXPECT_EQ(CodeOf<SmallCirclesPath::Error>([&] { path.Append(SmallCircle::GreatCircleSegment(Deg(0, 170), Deg(0, 10))); }), 3);
    EXPECT_EQ(path.GetSegments().size(), 3u);
    EXPECT_EQ(TextOf([&] { path.Append(SmallCircle::GreatCircleSegment(Deg(0, 170), Deg(0, 10))); }),
              "SmallCirclePath::Error: trying to append to a closed path");
    EXPECT_STREQ(SmallCirclesPath::Error(0).what(), "SmallCirclePath::Error: segments change direction");
    EXPECT_STREQ(SmallCirclesPath::Error(1).what(), "SmallCirclePath::Error: segments are not contiguous");
    EXPECT_STREQ(SmallCirclesPath::Error(2).what(), "SmallCirclePath::Error: cannot close because the path is incomplete");
    // 4 lies beyond the codes 0 to 3 and falls through to the general text.
    EXPECT_STREQ(SmallCirclesPath::Error(4).what(), "SmallCirclePath::Error: unknown error");
}

TEST(SmallCirclesPath, LineThroughACornerCountsOnceOrNotAtAll) {
    // A diamond with a corner at (0, 0), the others north, east and south of it.
    const SmallCirclesPath diamond = Polygon({Deg(0, 0), Deg(10, 10), Deg(0, 20), Deg(-10, 10)});
    struct Case {
        const char* what;
        Spherical a, b;
        int parity;
    };
    // At (0, 0) the arms lead to (10, 10) and (-10, 10). A line along the equator has one on each
    // side and crosses; the meridian has both to its east and only touches. The last line enters
    // at (0, 0) and leaves at (0, 20), so its parity is even.
    const Case cases[] = {
        {"along the equator into the diamond: the arms lie on both sides", Deg(0, -10), Deg(0, 5), 1},
        {"from inside out through the corner", Deg(1, 8), Deg(-1, -8), 1},
        {"along the meridian past the corner: both arms on one side", Deg(-10, 0), Deg(10, 0), 0},
        {"through two corners", Deg(0, -10), Deg(0, 30), 0},
    };
    for (const Case& c : cases) {
        const int total = diamond.CountCrossings(c.a, c.b);
        EXPECT_EQ(total % 2, c.parity) << c.what;
        // Parity alone would accept a count of both arms at both corners, 4 for the last case, so
        // the total is bounded as well.
        EXPECT_LE(total, 2) << c.what;
    }
    // A single corner never counts twice.
    EXPECT_EQ(diamond.CountCrossings(Deg(0, -10), Deg(0, 5)), 1);
    EXPECT_EQ(diamond.CountCrossings(Deg(-10, 0), Deg(10, 0)), 0);
}

TEST(SmallCirclesPath, TangentAtASmoothVertexCountsByCurvature) {
    // The parallel 60 N as two arcs meeting at longitudes 0 and 180; the great circle tangent to
    // it at (60, 0) runs south of it on both sides and only touches it.
    const auto cap = SmallCirclesPath::MakeCircle({kHalfPi, 0, 0}, kHalfPi - Deg(60, 0).latitude);
    const Spherical vertex = cap->GetSegments()[0].GetStart();
    // Azimuths -pi/2 and pi/2 from the vertex lie on one great circle, so the line from west to
    // east runs exactly through the vertex. Both arms leave along that same tangent, so their
    // directions alone cannot tell a touch from a crossing.
    const Spherical west = Geodesics::Destination(vertex, 0.3, -kHalfPi, kSphere);
    const Spherical east = Geodesics::Destination(vertex, 0.3, kHalfPi, kSphere);
    EXPECT_EQ(cap->CountCrossings(west, east) % 2, 0);
    EXPECT_EQ(cap->CountCrossings(east, west) % 2, 0);
    // A line through the same vertex into the cap crosses once.
    const Spherical outside = Geodesics::Destination(vertex, 0.3, kPi - 0.4, kSphere);
    const Spherical inside = Geodesics::Destination(vertex, 0.2, -0.4, kSphere);
    EXPECT_EQ(cap->CountCrossings(outside, inside), 1);
    EXPECT_EQ(cap->CountCrossings(inside, outside), 1);
}

TEST(SmallCirclesPath, LineBetweenArms) {
    // p and q are the directions of the two arms and c that of the line, which counts both ways.
    // The sector meant is the one narrower than a half turn: between 3.0 and -3.0 it is the 0.28
    // rad around pi, so pi/2 lies outside.
    struct Case {
        double p, q, c;
        bool between;
    };
    const Case cases[] = {
        {0.0, kPi / 2, kPi / 4, true},          // inside the sector
        {0.0, kPi / 2, kPi / 4 + kPi, true},    // its opposite direction is the same line
        {0.0, kPi / 2, -kPi / 4, false},
        {kPi / 2, 0.0, kPi / 4, true},          // arm order does not matter
        {3.0, -3.0, kPi, true},                 // the sector across +-pi
        {3.0, -3.0, 0.0, true},                 // the same line, other way
        {3.0, -3.0, kPi / 2, false},
        {0.0, kPi / 2, 0.0, true},              // along an arm
        {0.0, kPi / 2, kPi / 2 + 1e-8, true},   // within the allowance
        {0.0, kPi / 2, kPi / 2 + 1e-6, false},
    };
    for (const Case& c : cases) EXPECT_EQ(SmallCirclesPath::LineBetweenArms(c.p, c.q, c.c), c.between) << c.p << ' ' << c.q << ' ' << c.c;
}

TEST(SmallCirclesPath, LongPathsCountCorrectly) {
    // A regular 150-gon of radius 0.5 rad: the tables grow with the path.
    const Spherical centre = Deg(20, -50);
    std::vector<Spherical> v;
    for (int i = 0; i < 150; ++i) v.push_back(Geodesics::Destination(centre, 0.5, 2 * kPi * i / 150, kSphere));
    const SmallCirclesPath path = Polygon(v);
    ASSERT_EQ(path.GetSegments().size(), 150u);
    for (int k = 0; k < 40; ++k) {
        // Forty steps of 0.157 go almost once round, from 0.1 to 6.22 rad.
        const double az = 0.1 + k * 0.157;
        EXPECT_EQ(path.CountCrossings(centre, Geodesics::Destination(centre, 0.45, az, kSphere)), 0) << k;
        EXPECT_EQ(path.CountCrossings(centre, Geodesics::Destination(centre, 0.55, az, kSphere)), 1) << k;
        // The two ends lie on opposite sides of the centre, 1.4 rad apart, so the line enters the
        // polygon once and leaves it once.
        EXPECT_EQ(path.CountCrossings(Geodesics::Destination(centre, 0.7, az, kSphere),
                                      Geodesics::Destination(centre, 0.7, az + kPi, kSphere)), 2)
            << k;
    }
}

TEST(SmallCirclesPath, EqualsComparesArcsAndFlag) {
    const SmallCirclesPath a = Polygon({Deg(0, 0), Deg(10, 10), Deg(0, 20)});
    const SmallCirclesPath b = Polygon({Deg(0, 0), Deg(10, 10), Deg(0, 20)});
    EXPECT_TRUE(a.Equals(b));
    EXPECT_TRUE(a.Clone()->Equals(a));
    // The same triangle from the same first vertex, but walked the other way: the arcs differ, so
    // the paths are unequal.
    const SmallCirclesPath reversed = Polygon({Deg(0, 0), Deg(0, 20), Deg(10, 10)});
    EXPECT_FALSE(a.Equals(reversed));
    SmallCirclesPath open;
    open.Append(a.GetSegments()[0]);
    EXPECT_FALSE(open.Equals(a));
}

TEST(SmallCirclesPath, ContainsAgreesWithAWindingNumber) {
    const auto cases = ReadPolygons(LUM_TEST_DATA_DIR "/polygons.csv");
    ASSERT_EQ(cases.size(), 40u);
    int points = 0, inside = 0;
    for (const auto& [id, c] : cases) {
        const SmallCirclesPath path = Polygon(c.vertices);
        for (const auto& [p, expected] : c.points) {
            // The centre is inside, so an even count puts p inside too, and the result is compared
            // directly with the table's flag.
            EXPECT_EQ(path.CountCrossings(c.centre, p) % 2 == 0, expected)
                << "polygon " << id << " of " << c.vertices.size() << " at " << p.latitude << ", " << p.longitude;
            ++points;
            inside += expected;
        }
    }
    EXPECT_EQ(points, 2400);
    // Enough points must be inside, or a count that always came out odd could agree with nearly
    // the whole table.
    EXPECT_GT(inside, 300);
}

}  // namespace

}  // namespace SmallCirclesPathTestFile
