// The construction steps of the rasterised range maps on small work maps (StubRangeMap.h: the
// identity frame, pixel (c, r) of an h-row grid centred on the plane point (c + 0.5, h - r - 0.5)).

#include "StubRangeMap.h"

#include "boundaries/boundaryutils/UserPath.h"
#include "numerics/curves/LineCurve.h"
#include "reprojection/rangemap/RangeCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace RangeMapStepsTestFile {
namespace {

using namespace IRangeMap;
using RangeMapTest::StubRangeMap;
using Rows = std::vector<std::string>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(RangeMapSteps, IntersectKeepsEqualWordsAndRebuildsTheRest) {
    StubRangeMap stub(16, 2);
    // Every pair of 2-bit codes: a's code by column, b's by groups of four.
    const auto a = stub.WorkMapOf({"0123012301230123", "7777777777777777"});
    const auto b = stub.WorkMapOf({"0000111122223333", "7777777777777777"});
    auto out = stub.NewWorkMap();
    // Exterior wins, both unknown stay unknown, both interior stay interior, all else is
    // boundary; b's interior and boundary pixels over a's unknown or exterior ones answer false.
    EXPECT_FALSE(stub.Intersect(*a, *b, *out));
    EXPECT_EQ(StubRangeMap::Rows(*out), Rows({"0133111131233133", "7777777777777777"}));

    // A map with itself: the same codes (code 7 too, in words kept whole) and true.
    EXPECT_TRUE(stub.Intersect(*a, *a, *out));
    EXPECT_EQ(StubRangeMap::Rows(*out), StubRangeMap::Rows(*a));

    // Everything b has on its map lies on a's: true.
    const auto inside = stub.WorkMapOf({"2222222222222222", "2222222222222222"});
    const auto part = stub.WorkMapOf({"0000233211111111", "0003222230000000"});
    EXPECT_TRUE(stub.Intersect(*inside, *part, *out));
    EXPECT_EQ(StubRangeMap::Rows(*out)[0], "3333233211111111");
}

TEST(RangeMapSteps, ThinningRemovesBoundaryPixelsThatSeparateNothing) {
    struct Row {
        const char* name;
        Rows before, after;
    };
    const Row rows[] = {
        // No interior neighbour and at most two boundary ones: exterior, pass after pass.
        {"a loose line", {"11111", "13331", "11111"}, {"11111", "11111", "11111"}},
        // Surrounded by interior and boundary pixels, away from the grid's edge: interior.
        {"an enclosed pair", {"22222", "22322", "22322", "22222"}, {"22222", "22222", "22222", "22222"}},
        // The same pixels on the grid's edge stay: beyond the edge counts as exterior.
        {"an edge column", {"32222", "32222", "32222"}, {"32222", "32222", "32222"}},
        // A boundary next to the unknown separates it from the interior.
        {"a wall", {"22300", "22300", "22300"}, {"22300", "22300", "22300"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        StubRangeMap stub(std::uint32_t(r.before[0].size()), std::uint32_t(r.before.size()));
        const auto map = stub.WorkMapOf(r.before);
        stub.ThinBoundary(*map, nullptr, false, true);
        EXPECT_EQ(StubRangeMap::Rows(*map), r.after);
    }
    // Code 7 is thinned only when the user path's pixels are included.
    StubRangeMap stub(5, 3);
    const auto map = stub.WorkMapOf({"11111", "17771", "11111"});
    stub.ThinBoundary(*map, nullptr, false, false);
    EXPECT_EQ(StubRangeMap::Rows(*map)[1], "17771");
    stub.ThinBoundary(*map, nullptr, false, true);
    EXPECT_EQ(StubRangeMap::Rows(*map)[1], "11111");
}

TEST(RangeMapSteps, ThinningDropsBoundaryPixelsWhoseCornersAllLieOutsideTheUserPath) {
    // A 5 x 5 grid a tenth of a radian a pixel: the centre pixel spans 0.2 to 0.3 of latitude and
    // longitude (the stand-in's inverse); a circle inside it misses its corners, a larger one
    // reaches them.
    for (const auto& [radius, dropped] : {std::pair{0.04, true}, std::pair{0.08, false}}) {
        auto path = std::make_shared<UserPath>(Spherical(0.25, 0.25, 0));
        path->AddPath(SmallCirclesPath::MakeCircle(Spherical(0.25, 0.25, 0), radius));
        StubRangeMap stub(5, 5, path);
        stub.SetFrame(GraphicsMatrix(10, 0, 0, 10, 0, 0), Vector2(0, 0.5));
        const auto map = stub.WorkMapOf({"33333", "33333", "33333", "33333", "33333"});
        stub.ThinBoundary(*map, path, true, true);
        EXPECT_EQ(map->GetPixel(2, 2) == kExterior, dropped) << radius;
    }
}

TEST(RangeMapSteps, ClassifyAndFillDecidesByTheRoundTripDistance) {
    struct Row {
        double offset;  // pixels the stand-in's round trip lands off
        bool decided;
        Terior code;
    };
    const Row rows[] = {{0.0, true, kInterior},  {0.5, true, kInterior},   {0.6, false, kUnknownTerior},
                        {1.0, false, kUnknownTerior}, {1.5, false, kUnknownTerior},
                        {std::sqrt(2.26), true, kExterior}, {kNaN, true, kExterior}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.offset);
        StubRangeMap stub(3, 3);
        stub.offset = Vector2(r.offset, 0);
        const auto map = stub.NewWorkMap();
        EXPECT_EQ(stub.ClassifyAndFill(*map, Rect2(), false, nullptr, 1, 1), r.decided);
        EXPECT_EQ(map->GetPixel(0, 2), r.code);  // the whole region
    }
    // A point the projection may not map, an invalid inverse, a point outside the user path:
    // exterior.
    StubRangeMap stub(3, 3);
    const auto map = stub.NewWorkMap();
    stub.forwardDefined = false;
    stub.ClassifyAndFill(*map, Rect2(), false, nullptr, 1, 1);
    EXPECT_EQ(map->GetPixel(1, 1), kExterior);
    stub.forwardDefined = true;
    stub.inverse = [](Vector2) { return Spherical(kNaN, kNaN, 0); };
    const auto invalid = stub.NewWorkMap();
    stub.ClassifyAndFill(*invalid, Rect2(), false, nullptr, 1, 1);
    EXPECT_EQ(invalid->GetPixel(1, 1), kExterior);
    // With a rectangle, containment of the pixel's centre (1.5, 1.5) decides, corners in any order.
    for (const auto& [rectangle, code] : {std::pair{Rect2(1, 1, 2, 2), kInterior}, std::pair{Rect2(2, 1, 1, 2), kInterior},
                                          std::pair{Rect2(1.5, 1.5, 3, 3), kInterior}, std::pair{Rect2(2, 2, 3, 3), kExterior}}) {
        const auto m = stub.NewWorkMap();
        EXPECT_TRUE(stub.ClassifyAndFill(*m, rectangle, false, nullptr, 1, 1));
        EXPECT_EQ(m->GetPixel(1, 1), code);
    }
}

TEST(RangeMapSteps, FillUnknownTestsEachRegionOnce) {
    StubRangeMap stub(8, 7);
    stub.SetFrame(GraphicsMatrix(10, 0, 0, 10, 0, 0), Vector2(0, 0.7));  // a tenth of a unit a pixel
    int calls = 0;
    // Valid inverses only inside the plane rectangle 0.1..0.7 x 0.1..0.6.
    stub.inverse = [&](Vector2 q) {
        ++calls;
        return q.x > 0.1 && q.x < 0.7 && q.y > 0.1 && q.y < 0.6 ? Spherical(q.y, q.x, 0) : Spherical(kNaN, kNaN, 0);
    };
    const auto map = stub.WorkMapOf({"00000000", "03333330", "03000030", "03033030", "03000030", "03333330", "00000000"});
    stub.FillUnknown(*map, nullptr, false, Rect2());
    EXPECT_EQ(StubRangeMap::Rows(*map), Rows({"11111111", "13333331", "13222231", "13233231", "13222231", "13333331", "11111111"}));
    EXPECT_EQ(calls, 2);  // the ring's inside (from the centre) and its outside

    // Unknown pixels without an unknown 3 x 3 neighbourhood are decided in the second pass.
    const auto slivers = stub.WorkMapOf({"11111111", "13333331", "13030301", "13333331", "11111111", "11111111", "11111111"});
    stub.FillUnknown(*slivers, nullptr, false, Rect2());
    EXPECT_EQ(StubRangeMap::Rows(*slivers)[2], "13232321");
}

TEST(RangeMapSteps, ClippedCurvesLoseThePointsBeyondTheirBox) {
    StubRangeMap stub(4, 3);
    // The free maps' box: the grid (pixel centres 0 to 3, 0 to 2) grown by half a pixel.
    ClippedRangeXYCurve curve(stub, Vector2(-1, 3), Vector2(4, -1));
    // Plane x = pixel x + 0.5: a line from pixel x -1.1 to 4.1 at row 1.
    curve.SetCurve(LineCurve::Create(Vector2(-0.6, 1.5), Vector2(4.6, 1.5)));
    auto at = [&](double pixelX) { return curve.Evaluate((pixelX + 1.1) / 5.2); };
    EXPECT_NEAR(at(4.0).x, 4.0, 1e-12);
    EXPECT_TRUE(std::isnan(at(4.05).x) && std::isnan(at(4.05).y));
    EXPECT_NEAR(at(-1.0).x, -1.0, 1e-12);
    EXPECT_TRUE(std::isnan(at(-1.05).y));
    EXPECT_NEAR(at(1.5).y, 1.0, 1e-12);
}

TEST(RangeMapSteps, AClippedUserPathCurveLosesThePointsBeyondItsBox) {
    StubRangeMap stub(4, 3);
    // Pixel x = longitude - 0.5 and pixel y = 2.5 - latitude: the equator from longitude -1.5 to
    // 1.5 runs along row 2.5 from pixel x -2 to 1.
    RangeCurve clipped(stub, Vector2(-1, 3), Vector2(4, -1)), plain(stub);
    const SmallCircle equator = SmallCircle::EastwardSegment(Spherical(0, -1.5, 0), Spherical(0, 1.5, 0));
    clipped.SetArc(equator);
    plain.SetArc(equator);
    for (const double t : {0.0, 0.3, 0.34, 0.5, 1.0}) {
        const Vector2 p = plain.Evaluate(t), q = clipped.Evaluate(t);
        EXPECT_NEAR(p.x, 3 * t - 2, 1e-12) << t;
        if (p.x < -1) EXPECT_TRUE(std::isnan(q.x) && std::isnan(q.y)) << t;
        else EXPECT_EQ(q, p) << t;
    }
}

TEST(RangeMapSteps, TheWholeGlobeTracesNothing) {
    StubRangeMap stub(6, 6);
    const auto map = stub.NewWorkMap();
    RangeCurve curve(stub);
    stub.TraceUserPath(map.get(), UserPath::MakeWholeGlobe(), curve, nullptr);
    stub.TraceUserPath(map.get(), nullptr, curve, nullptr);
    EXPECT_EQ(StubRangeMap::Rows(*map), Rows(6, "000000"));
    const auto boxes = stub.ComputeBoundaryBoxes(*map);
    EXPECT_TRUE(std::isinf(boxes.allTopLeft.x) && std::isinf(boxes.pathBottomRight.y));
}

TEST(RangeMapSteps, MidpointsMarkPixels) {
    auto polyline = std::make_shared<const IBoundingPixels::Polyline>(
        IBoundingPixels::Polyline{{0, 0}, {2, 0}, {3.2, 1}, {kNaN, kNaN}, {9, 9}});
    std::vector<Seed> seeds;
    StubRangeMap::CollectMidpoints({polyline}, seeds);
    ASSERT_EQ(seeds.size(), 4u);
    EXPECT_EQ(seeds[0], Seed(1, 0));
    EXPECT_EQ(seeds[1], Seed(3, 0));  // (2.6, 0.5): x rounds up, y half to even
    EXPECT_EQ(seeds[2], Seed(kNaNSeed, kNaNSeed));

    StubRangeMap stub(4, 2);
    const auto map = stub.WorkMapOf({"0120", "0000"});
    StubRangeMap::MarkPixels(*map, {{0, 0}, {1, 0}, {2, 0}, {kNaNSeed, kNaNSeed}, {4, 0}, {0, 2}}, kPathBoundary, false);
    EXPECT_EQ(StubRangeMap::Rows(*map)[0], "7170");  // not over exterior, nothing beyond the grid
    StubRangeMap::MarkPixels(*map, {{1, 0}}, kBoundary, true);
    EXPECT_EQ(StubRangeMap::Rows(*map)[0], "7370");
}

TEST(RangeMapSteps, BoundaryBoxesSpanTheBoundaryPixels) {
    StubRangeMap stub(5, 5);
    const auto map = stub.WorkMapOf({"00000", "03000", "00000", "00070", "00000"});
    const auto boxes = stub.ComputeBoundaryBoxes(*map);
    // Pixel (1, 1) is centred on (1.5, 3.5) and (3, 3) on (3.5, 1.5); each reaches 1.5 pixels out.
    EXPECT_EQ(boxes.allTopLeft, Vector2(0, 5));
    EXPECT_EQ(boxes.allBottomRight, Vector2(5, 0));
    EXPECT_EQ(boxes.pathTopLeft, Vector2(2, 3));
    EXPECT_EQ(boxes.pathBottomRight, Vector2(5, 0));
}

TEST(RangeMapSteps, WholeMapPassesAgreeWithPixelByPixel) {
    std::mt19937 engine(32);
    const std::uint8_t codes[] = {0, 1, 2, 3, 7};
    for (auto [w, h] : {std::pair<std::uint32_t, std::uint32_t>{300, 70}, {129, 130}, {17, 3}, {8, 1}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        StubRangeMap stub(w, h);
        const auto map = stub.NewWorkMap();
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                // Runs of one code, so that whole words of one code occur.
                const std::uint8_t code = (x % 16 < 9) ? codes[(y / 3) % 5] : codes[engine() % 5];
                map->SetPixel(code, x, y);
            }
        const auto teriors = StubRangeMap::ToTeriorMap(*map);
        const auto copy = stub.WorkMapOf(std::vector<std::string>(h, std::string(w, '5')));
        StubRangeMap::CopyCode(*map, *copy, kInterior);
        const auto reset = stub.NewWorkMap();
        StubRangeMap::CopyCode(*map, *reset, kBoundary);
        StubRangeMap::CopyCode(*map, *reset, kInterior);
        StubRangeMap::ResetInterior(*reset);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const auto v = map->GetPixel(x, y);
                ASSERT_EQ(teriors->GetPixel(x, y), v & 3u) << x << ", " << y;
                ASSERT_EQ(copy->GetPixel(x, y), v == kInterior ? 2u : 5u) << x << ", " << y;
                ASSERT_EQ(reset->GetPixel(x, y), v == kBoundary ? 3u : 0u) << x << ", " << y;
            }
    }
}

}  // namespace

}  // namespace RangeMapStepsTestFile
