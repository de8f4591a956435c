// The region map of a user boundary: its latitude-longitude grid, magnified about small regions,
// and its exact membership test.

#include "RangeMapTestSupport.h"

#include "reprojection/rangemap/SimpleRangeMap.h"

#include "boundaries/boundaryutils/UserPath.h"
#include "numerics/elliptic/Moduli.h"
#include "numerics/geodesy/Geodesics.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using namespace IRangeMap;
using RangeMapTest::Circle;

using lum::kPi;
constexpr double kDegree = lum::kRadiansPerDegree;

const SimpleRangeMap& AsSimple(const IRegionMap::Map& region) { return dynamic_cast<const SimpleRangeMap&>(region); }

// The pixels per degree of the map's grid.
double PixelsPerDegree(const IRegionMap::Map& region) { return AsSimple(region).GetMatrix(0, false)[0].x * kDegree; }

TEST(SimpleRangeMap, TheWholeGlobeIsAllInterior) {
    for (const auto& path : {std::shared_ptr<const UserPath>(UserPath::MakeWholeGlobe()), std::shared_ptr<const UserPath>()}) {
        const auto region = IRangeMap::RangeMap::MakeForUserPath(path);
        const PixelMap<2>& cells = *region->GetPixelMap();
        ASSERT_EQ(cells.Width(), 361u);
        ASSERT_EQ(cells.Height(), 181u);
        for (std::uint32_t row = 0; row < 181; ++row)
            for (std::uint32_t column = 0; column < 361; ++column) ASSERT_EQ(region->Value(column, row), kInterior);
        std::mt19937 engine(5);
        std::uniform_real_distribution<double> latitude(-kPi / 2, kPi / 2), longitude(-kPi, kPi);
        for (int k = 0; k < 1000; ++k) EXPECT_TRUE(region->Contains(Spherical(latitude(engine), longitude(engine), 0)));
        EXPECT_TRUE(region->Contains(Spherical(kPi / 2, kPi, 0)));
        // The grid keeps the frame of one cell a degree from (-180, 90): centres at half degrees,
        // the last column's at 180.5, which has no inverse.
        const Spherical first = region->PixelToSpherical(0, 0);
        EXPECT_NEAR(first.longitude, -179.5 * kDegree, 1e-12);
        EXPECT_NEAR(first.latitude, 89.5 * kDegree, 1e-12);
        EXPECT_TRUE(std::isnan(region->PixelToSpherical(360, 0).longitude));
        // A whole parallel lies inside.
        const IRegionMap::Spans spans = region->LongitudeSpansAtLatitude(0.3);
        ASSERT_EQ(spans.spans.size(), 1u);
        EXPECT_EQ(spans.spans[0].first, -kPi);
        EXPECT_EQ(spans.spans[0].second, kPi - 0x1p-50);
    }
}

TEST(SimpleRangeMap, ThePlateCarreePlane) {
    const auto region = IRangeMap::RangeMap::MakeForUserPath(UserPath::MakeWholeGlobe());
    const SimpleRangeMap& map = AsSimple(*region);
    EXPECT_EQ(map.Inverse(Vector2(kPi, 0), false).longitude, -kPi);
    EXPECT_TRUE(std::isnan(map.Inverse(Vector2(kPi + 0.001, 0), false).longitude));
    EXPECT_TRUE(std::isnan(map.Inverse(Vector2(0, kPi / 2 + 0.001), false).latitude));
    EXPECT_EQ(map.Inverse(Vector2(-kPi, -kPi / 2), false).latitude, -kPi / 2);
    EXPECT_EQ(map.Forward(Spherical(0.25, -1, 0), false), Vector2(-1, 0.25));
    EXPECT_FALSE(map.IsForwardDefined(Spherical(0, 4, 0), false));
    EXPECT_EQ(map.PixelWidth(), 1);
    EXPECT_EQ(map.PixelHeight(), -1);
}

TEST(SimpleRangeMap, SmallRegionsAreMagnified) {
    // A 5-degree circle: about 10 cells across at a degree a cell, magnified once by about 12,
    // after which its box is more than 45 cells high and stays.
    const auto five = IRangeMap::RangeMap::MakeForUserPath(Circle(0, 30, 5));
    EXPECT_NEAR(PixelsPerDegree(*five), 12.5, 0.5);
    std::uint32_t top = 181, bottom = 0;
    for (std::uint32_t row = 0; row < 181; ++row)
        for (std::uint32_t column = 0; column < 361; ++column)
            if (five->Value(column, row) == kBoundary) top = std::min(top, row), bottom = std::max(bottom, row);
    EXPECT_GT(bottom - top, 45u);
    // A large region stays at a degree a cell. A half-degree one spans under 5 x 5 cells: the
    // first pass starts again, 324 / 6 = 54 times magnified (its box is 3 x 3 cells), which
    // already fills the grid's height.
    EXPECT_EQ(PixelsPerDegree(*IRangeMap::RangeMap::MakeForUserPath(Circle(20, 30, 40))), 1.0);
    EXPECT_NEAR(PixelsPerDegree(*IRangeMap::RangeMap::MakeForUserPath(Circle(20, 30, 0.5))), 54, 1e-9);
}

TEST(SimpleRangeMap, ContainsIsExactOnBoundaryCells) {
    struct Row {
        double latitude, longitude, radius;  // degrees
    };
    // Near the equator, across the antimeridian, around a pole, small and large.
    const Row rows[] = {{0, 10, 5}, {-30, 175, 20}, {80, 0, 20}, {10, -100, 0.5}, {0, 0, 120}};
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.latitude) + ", " + std::to_string(r.longitude) + ", " + std::to_string(r.radius));
        const auto path = Circle(r.latitude, r.longitude, r.radius);
        const auto region = IRangeMap::RangeMap::MakeForUserPath(path);
        // Points spread around the circle's edge, and random points of the whole globe.
        std::mt19937 engine(17);
        std::uniform_real_distribution<double> unit(0, 1);
        int boundaryCells = 0, mismatches = 0;
        const Spherical centre(r.latitude * kDegree, r.longitude * kDegree, 0);
        for (int k = 0; k < 20000; ++k) {
            Spherical s;
            if (k % 2 == 0) {
                s = Spherical(std::asin(2 * unit(engine) - 1), kPi * (2 * unit(engine) - 1), 0);
            } else {
                const double radius = r.radius * kDegree * (1 + 0.02 * (unit(engine) - 0.5));
                s = Geodesics::Destination(centre, radius, 2 * kPi * unit(engine), Moduli());
            }
            boundaryCells += region->Classify(s) == kBoundary;
            mismatches += region->Contains(s) != path->Contains(s);
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(boundaryCells, 1000);
        // The interior cells the iterator visits lie inside.
        int visited = 0;
        for (auto it = region->Begin(); !(it == region->End()); ++it, ++visited) ASSERT_TRUE(path->Contains(*it));
        EXPECT_GT(visited, 100);
    }
}

TEST(SimpleRangeMap, AnEmptyRegionHasNoInterior) {
    try {
        IRangeMap::RangeMap::MakeForUserPath(UserPath::MakeNull());
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.Code(), Error::kCantFindInterior);
    }
}

}  // namespace
