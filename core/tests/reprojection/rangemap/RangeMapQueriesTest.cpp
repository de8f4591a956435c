// The frame and the queries every rasterised range map answers alike, on maps whose codes and
// stand-in projection the tests set (StubRangeMap.h).

#include "StubRangeMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace RangeMapQueriesTestFile {
namespace {

using namespace IRangeMap;
using RangeMapTest::StubContext;
using RangeMapTest::StubRangeMap;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

void ExpectMatrixNear(const GraphicsMatrix& a, const GraphicsMatrix& b, double tolerance = 1e-12) {
    for (int row = 0; row < 3; ++row) {
        EXPECT_NEAR(a[row].x, b[row].x, tolerance) << "row " << row;
        EXPECT_NEAR(a[row].y, b[row].y, tolerance) << "row " << row;
    }
}

TEST(RangeMapFrame, MatricesChainAndInvert) {
    StubRangeMap map(10, 6);
    const GraphicsMatrix toMap(2.5, 0.5, -0.25, 3, 7, -4);
    const Vector2 topLeft(-1.25, 2.5);
    map.SetFrame(toMap, topLeft);
    const Vector2 P = topLeft * toMap;
    // Kind 0 is the matrix given; kind 2 puts pixel (c, r) at the centre of the unit square whose
    // top-left corner is P + (c, -r); kind 1 is kind 0 followed by kind 2.
    ExpectMatrixNear(map.GetMatrix(0, false), toMap);
    EXPECT_NEAR((Vector2(P.x + 3.5, P.y - 2.5) * map.GetMatrix(2, false) - Vector2(3, 2)).Length(), 0, 1e-12);
    ExpectMatrixNear(map.GetMatrix(1, false), toMap * map.GetMatrix(2, false));
    for (int kind = 0; kind < 3; ++kind) ExpectMatrixNear(map.GetMatrix(kind, false) * map.GetMatrix(kind, true), GraphicsMatrix());
    // Map-plane centres of the corner pixels, one unit a pixel, y up.
    EXPECT_DOUBLE_EQ(map.LeftX(), P.x + 0.5);
    EXPECT_DOUBLE_EQ(map.TopY(), P.y - 0.5);
    EXPECT_DOUBLE_EQ(map.RightX(), P.x + 9.5);
    EXPECT_DOUBLE_EQ(map.BottomY(), P.y - 5.5);
    // Any other kind is the identity.
    for (int kind : {3, -1, 100}) EXPECT_TRUE(map.GetMatrix(kind, false).IsIdentity());
}

TEST(RangeMapQueries, DerivedTestsAndCoverageFollowTheCode) {
    StubRangeMap map(4, 1);
    map.SetCodes({"0123"});
    struct Row {
        std::uint32_t column;
        bool onMap, touchesExterior, boundary;
        double coverage;
    };
    // No coverage table: a boundary pixel of a map without one answers 0.5.
    const Row rows[] = {{0, false, false, false, 0.0}, {1, false, true, false, 0.0},
                        {2, true, false, false, 1.0},  {3, true, true, true, 0.5}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.column);
        EXPECT_EQ(map.IsOnMap(r.column, 0), r.onMap);
        EXPECT_EQ(map.TouchesExterior(r.column, 0), r.touchesExterior);
        EXPECT_EQ(map.IsBoundary(r.column, 0), r.boundary);
        EXPECT_EQ(map.Coverage(r.column, 0), r.coverage);
        const Vector2 centre = Vector2(r.column + 0.5, 0.5);  // the map-plane centre of the pixel
        EXPECT_EQ(map.Classify(centre), map.Classify(r.column, 0));
        EXPECT_EQ(map.IsOnMap(centre), r.onMap);
        EXPECT_EQ(map.Coverage(centre), r.coverage);
    }
}

TEST(RangeMapQueries, PixelsOutsideTheGridTakeTheCodeAroundIt) {
    struct Row {
        const char* name;
        std::vector<std::string> codes;
        Terior outside;
    };
    const Row rows[] = {
        {"exterior corner", {"12", "22"}, kExterior},
        {"boundary corner, exterior next", {"32", "21"}, kInterior},  // the corner is beyond the edge
        {"interior corner", {"23", "31"}, kInterior},
        {"boundary, then interior", {"31", "12"}, kExterior},
        {"unknown, then boundary, then exterior", {"000", "030", "001"}, kInterior},
        {"a single unknown pixel", {"0"}, kExterior},
        {"a diagonal without an end", {"03", "00", "00"}, kExterior},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        StubRangeMap map(std::uint32_t(r.codes[0].size()), std::uint32_t(r.codes.size()));
        map.SetCodes(r.codes);
        EXPECT_EQ(map.Classify(map.Width(), 0), r.outside);
        EXPECT_EQ(map.Classify(0, map.Height()), r.outside);
        EXPECT_EQ(map.Classify(~0u, ~0u), r.outside);  // -1, -1
        EXPECT_EQ(map.Classify(Vector2(-1e300, 0)), r.outside);
    }
}

TEST(RangeMapQueries, PointsRoundHalfToEvenAndNaNIsExterior) {
    StubRangeMap map(5, 1);
    map.SetCodes({"12321"});
    // Pixel c's centre is at x = c + 0.5; half a pixel left of it rounds to the even column.
    EXPECT_EQ(map.Classify(Vector2(3.0, 0.5)), kBoundary);  // column 2.5 -> 2
    EXPECT_EQ(map.Classify(Vector2(2.0, 0.5)), kBoundary);  // column 1.5 -> 2
    EXPECT_EQ(map.Classify(Vector2(1.0, 0.5)), kExterior);  // column 0.5 -> 0
    EXPECT_EQ(map.Classify(Vector2(kNaN, 0.5)), kExterior);
    EXPECT_EQ(map.Classify(Vector2(2.5, kNaN)), kExterior);
}

TEST(RangeMapQueries, PointsAndPixelsOnTheMap) {
    StubRangeMap map(3, 1);
    map.SetCodes({"123"});
    StubContext context;
    Vector2 point(-7, -7);
    EXPECT_FALSE(map.PixelToPoint(context, 0, 0, point));
    EXPECT_EQ(point, Vector2(-7, -7));  // untouched
    EXPECT_TRUE(map.PixelToPoint(context, 1, 0, point));
    EXPECT_EQ(point, Vector2(1.5, 0.5));

    // A boundary pixel answers the exact test of its point, and the pixel is written all the
    // same: here the stand-in's round trip misses by a whole unit, so the test fails.
    int column = -9, row = -9;
    map.offset = Vector2(1, 0);
    EXPECT_FALSE(map.PointToPixel(context, Vector2(2.4, 0.3), column, row));
    EXPECT_EQ(column, 2);
    EXPECT_EQ(row, 0);
    map.offset = Vector2(0, 0);
    EXPECT_TRUE(map.PointToPixel(context, Vector2(2.4, 0.3), column, row));
    EXPECT_TRUE(map.PixelToPoint(context, 2, 0, point));
    // Off the map nothing is written.
    column = row = -9;
    EXPECT_FALSE(map.PointToPixel(context, Vector2(0.5, 0.5), column, row));
    EXPECT_EQ(column, -9);
}

TEST(RangeMapQueries, SphericalPointsOfInteriorPixelsAreNotTested) {
    StubRangeMap map(3, 1);
    map.SetCodes({"123"});
    StubContext context;
    map.inverse = [](Vector2) { return Spherical(kNaN, kNaN, 0); };
    Spherical s(1, 1, 1);
    // Interior: true with whatever the inverse gives, NaN included.
    EXPECT_TRUE(map.PointToSpherical(context, Vector2(1.5, 0.5), &s));
    EXPECT_TRUE(std::isnan(s.latitude));
    EXPECT_TRUE(map.PointToSpherical(context, Vector2(1.5, 0.5), nullptr));
    // Exterior: false, and the output is NaN.
    s = Spherical(1, 1, 1);
    EXPECT_FALSE(map.PointToSpherical(context, Vector2(0.5, 0.5), &s));
    EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude));
    EXPECT_EQ(s.height, 0);
    // Boundary: the exact test; a NaN inverse fails it.
    EXPECT_FALSE(map.PointToSpherical(context, Vector2(2.5, 0.5), &s));
    EXPECT_FALSE(map.PixelToSpherical(context, 0, 0, &s, true));
}

TEST(RangeMapQueries, BoundaryPixelsSearchTheirAreaForAPointThatPasses) {
    StubRangeMap map(3, 1);
    map.SetCodes({"232"});
    StubContext context;
    // The pixel (1, 0) covers x from 1 to 2 of the plane; only x >= 1.83 has a valid inverse
    // (elsewhere the height is NaN, though the point maps back exactly).
    map.inverse = [](Vector2 q) { return Spherical(q.y, q.x, q.x >= 1.83 ? 0 : kNaN); };
    Spherical s;
    EXPECT_TRUE(map.PixelToSpherical(context, 1, 0, &s, true));
    // The centre (x 1.5) fails; the first nudge that passes is (+0.49, +0.49) (x 1.99); the
    // bisection towards the centre tries x 1.745 (fails), 1.8675 (passes), 1.80625 (fails) and
    // stops: the answer is the passing point nearest the centre, at pixel offset 0.3675.
    EXPECT_NEAR(s.longitude, 1.8675, 1e-12);
    EXPECT_NEAR(s.latitude, 1 - 0.3675 - 0.5, 1e-12);
    EXPECT_TRUE(Spherical::IsValid(s));
    // Without the range check the centre itself is taken, invalid as it is.
    EXPECT_TRUE(map.PixelToSpherical(context, 1, 0, &s, false));
    EXPECT_EQ(s.longitude, 1.5);
    EXPECT_TRUE(std::isnan(s.height));
    // Nothing passes: still true, with the last sample's inverse (the nudge (-0.49, 0)).
    map.inverse = [](Vector2 q) { return Spherical(q.y, q.x, kNaN); };
    EXPECT_TRUE(map.PixelToSpherical(context, 1, 0, &s, true));
    EXPECT_NEAR(s.longitude, 1.01, 1e-12);
    map.inverse = [](Vector2) { return Spherical(kNaN, kNaN, 0); };
    EXPECT_TRUE(map.PixelToSpherical(context, 1, 0, &s, true));
    EXPECT_TRUE(std::isnan(s.latitude));
    // Interior pixels answer the inverse of their centre.
    map.inverse = [](Vector2 q) { return Spherical(q.y, q.x, 0); };
    EXPECT_TRUE(map.PixelToSpherical(context, 0, 0, &s, true));
    EXPECT_EQ(s.longitude, 0.5);
}

}  // namespace

}  // namespace RangeMapQueriesTestFile
