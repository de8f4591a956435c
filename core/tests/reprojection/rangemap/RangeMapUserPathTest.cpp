// Range maps bounded by a user boundary, and region maps as the full projection's user-boundary
// test.

#include "RangeMapTestSupport.h"

#include "evaluation/full/RangeTest.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace IRangeMap;
using namespace RangeMapTest;

TEST(RangeMapUserPath, UserBoundariesBoundMapsExactly) {
    // The brute force with the user boundary: pixels inside it and inside the image are the map.
    const auto path = Circle(20, 30, 40);
    for (bool oblique : {false, true}) {
        SCOPED_TRACE(oblique ? "oblique" : "normal");
        const auto base = Make(Subjects()[0], true, oblique);
        const auto bounded = base->CloneFull();
        bounded->SetUserBoundary(path);
        Vector2 topLeft, bottomRight;
        const auto map = IRangeMap::RangeMap::MakeForProjection(base, bounded, path, Matrix22(30, 0, 0, 30), topLeft, bottomRight);
        BruteForceOptions options;
        options.userPath = path;
        // The circle is some 40 pixels across: its chords cut off up to 1/4 R of a pixel.
        options.coverageTolerance = 1.0 / 32;
        const BruteForceReport report = BruteForce(*map, base, options);
        EXPECT_TRUE(report.GeometryClean() && report.PrecisionClean()) << report.Summary();
        EXPECT_GT(report.interior, 500u);
    }
}

TEST(RangeMapUserPath, FullProjectionsTestTheirUserBoundaryThroughRegionMaps) {
    const auto projection = Make(Subjects()[0], true, false);
    const auto path = Circle(-20, 100, 30);
    projection->SetUserBoundary(path);
    projection->SetRangeTest(true);
    std::mt19937 engine(3);
    std::uniform_real_distribution<double> latitude(-kDegree * 89, kDegree * 89), longitude(-kDegree * 179, kDegree * 179);
    int inside = 0;
    for (int k = 0; k < 5000; ++k) {
        const Spherical s(latitude(engine), longitude(engine), 0);
        const bool contained = path->Contains(s);
        inside += contained;
        EXPECT_EQ(projection->Forward(s).IsValid(), contained) << s;
        EXPECT_EQ(projection->IsForwardDefined(s), contained) << s;
    }
    EXPECT_GT(inside, 100);
    // A path without segments needs no map: the whole globe, or nothing when its inside point is
    // not a point.
    EXPECT_TRUE(RangeMap::MakeForUserPath(UserPath::MakeWholeGlobe())->Contains(Spherical(0.5, 3, 0)));
    EXPECT_FALSE(RangeMap::MakeForUserPath(UserPath::MakeNull())->Contains(Spherical(0.5, 3, 0)));
    EXPECT_TRUE(RangeMap::MakeForUserPath(nullptr)->Contains(Spherical(0.5, 3, 0)));
}

}  // namespace
