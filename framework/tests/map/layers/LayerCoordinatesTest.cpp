// The layer spaces, the anchor, the scaled curve and the chunked stroking of fitted chains.

#include "map/layers/LayerCoordinates.h"

#include "framework/tests/support/map/MapTestSupport.h"
#include "graphics/port/NullGraphicsPort.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;

// Records the paths a port receives: the number of curve segments of each stroked path, and every
// point handed on.
class PathCountingPort final : public NullGraphicsPort {
public:
    void move_to(double x, double y) override {
        ++moves;
        points.emplace_back(x, y);
    }
    void curve_to(double x1, double y1, double x2, double y2, double x3, double y3) override {
        ++current;
        points.emplace_back(x1, y1);
        points.emplace_back(x2, y2);
        points.emplace_back(x3, y3);
    }
    void stroke() override {
        strokes.push_back(current);
        current = 0;
    }
    int moves = 0;
    std::size_t current = 0;
    std::vector<std::size_t> strokes;
    std::vector<Vector2> points;
};

std::vector<Bezier::Segment> StraightChain(std::size_t count) {
    std::vector<Bezier::Segment> chain;
    for (std::size_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(i);
        chain.push_back({{x, 0}, {x + 0.25, 1}, {x + 0.75, 1}, {x + 1, 0}});
    }
    return chain;
}

TEST(LayerStroking, LongChainsAreStrokedInBoundedRuns) {
    struct Case {
        std::size_t segments;
        std::vector<std::size_t> strokes;
    };
    const Case cases[] = {
        {0, {}},
        {1, {1}},
        {7999, {7999}},
        {8000, {7900, 100}},
        {15899, {7900, 7999}},
        {15900, {7900, 7900, 100}},
    };
    for (const Case& c : cases) {
        PathCountingPort port;
        Render::StrokeBezierChain(port, StraightChain(c.segments), GraphicsMatrix());
        EXPECT_EQ(port.strokes, c.strokes) << c.segments << " segments";
        EXPECT_EQ(port.moves, static_cast<int>(c.strokes.size())) << c.segments << " segments";
    }
}

TEST(LayerStroking, EachRunStartsWhereThePreviousEnded) {
    PathCountingPort port;
    const GraphicsMatrix matrix(2, 0, 0, -2, 10, 20);
    Render::StrokeBezierChain(port, StraightChain(8000), matrix);
    // The second run's move_to is the 7900th segment's end, carried through the matrix.
    const std::size_t secondMove = 1 + 3 * 7900;
    ASSERT_GT(port.points.size(), secondMove);
    EXPECT_EQ(port.points[secondMove], Vector2(7900, 0) * matrix);
    EXPECT_EQ(port.points[secondMove - 1], port.points[secondMove]);
    EXPECT_EQ(port.points.front(), Vector2(10, 20));
}

TEST(LayerStroking, FittedPolylineStaysWithinTheToleranceOfItsPoints) {
    // A circle of radius 200 pixels sampled every degree: the fitted chain, sampled every 0.1 pixel
    // or closer, must pass within the tolerance of every source point, with far fewer segments.
    std::vector<Vector2> points;
    for (int i = 0; i <= 360; ++i) {
        const double a = i * lum::kRadiansPerDegree;
        points.emplace_back(300 + 200 * std::cos(a), 300 + 200 * std::sin(a));
    }
    const double tolerance = 0.25;
    PathCountingPort port;
    Render::DrawFittedPolyline(port, points, GraphicsMatrix(), tolerance);
    ASSERT_EQ(port.strokes.size(), 1u);
    EXPECT_LT(port.strokes[0], 60u);
    std::vector<Vector2> dense;
    for (std::size_t s = 0; s + 3 < port.points.size(); s += 3)
        for (int k = 0; k <= 4000; ++k)
            dense.push_back(Bezier::DeCasteljau(port.points[s], port.points[s + 1], port.points[s + 2],
                                                port.points[s + 3], k / 4000.0));
    for (const Vector2& p : points) {
        double nearest = INFINITY;
        for (const Vector2& q : dense) nearest = std::min(nearest, (p - q).Length());
        EXPECT_LE(nearest, tolerance) << p.x << ", " << p.y;
    }
}

TEST(LayerStroking, PiecesAreDrawnInOrderAndParametersDropped) {
    auto pieces = std::make_shared<std::vector<std::shared_ptr<const std::vector<ParameterVector>>>>();
    auto line = [](double y) {
        auto piece = std::make_shared<std::vector<ParameterVector>>();
        for (int i = 0; i <= 10; ++i) piece->push_back({UnitInterval(i / 10.0), Vector2(10.0 * i, y)});
        return piece;
    };
    pieces->push_back(line(0));
    pieces->push_back(nullptr);
    pieces->push_back(line(50));
    PathCountingPort port;
    Render::DrawParameterisedPieces(port, pieces, GraphicsMatrix(), 0.25);
    ASSERT_EQ(port.strokes.size(), 2u);
    EXPECT_EQ(port.points.front(), Vector2(0, 0));
    EXPECT_EQ(port.points.back(), Vector2(100, 50));
}

TEST(LayerCoordinates, AnchorIsTheImageUnderTheDisplayMatrix) {
    // The anchor's corners are the outer pixel edges of the image, carried into layer points by
    // the same matrix that carries every drawn pixel point: the drawing lands on its pixels.
    for (const double resolution : {1.0, 2.0, 4.1666}) {
        const Descriptor map = MapTest::Built("Mercator", 2, resolution);
        const IRangeMap::Class& range = *map.fRangeMap;
        const GraphicsMatrix display = Render::DisplayMatrix(range, resolution);
        const auto [first, second] = Render::LayerAnchor(range, resolution);
        const Vector2 topLeft = Vector2(-0.5, -0.5) * display;
        const Vector2 bottomRight = Vector2(range.Width() - 0.5, range.Height() - 0.5) * display;
        EXPECT_NEAR(first.x, topLeft.x, 1e-9) << resolution;
        EXPECT_NEAR(first.y, topLeft.y, 1e-9) << resolution;
        EXPECT_NEAR(second.x, bottomRight.x, 1e-9) << resolution;
        EXPECT_NEAR(second.y, bottomRight.y, 1e-9) << resolution;
        // Layer points are y up and one point wide per `resolution` pixels.
        EXPECT_GT(first.y, second.y);
        EXPECT_NEAR(second.x - first.x, range.Width() / resolution, 1e-9);
    }
}

// The straight plane segment from a to b.
class PlaneSegment final : public IParametricCurve {
public:
    PlaneSegment(Vector2 a, Vector2 b) : fA(a), fB(b) {}
    Vector2 Evaluate(UnitInterval t) const override {
        const double s = t;
        if (std::isnan(s)) return {NAN, NAN};
        return fA + (fB - fA) * s;
    }

private:
    Vector2 fA, fB;
};

TEST(LayerCoordinates, ScalerCutsTheCurveWhereItLeavesTheMap) {
    // An orthographic hemisphere is the unit disc of the plane: a chord through it and beyond is
    // pixels inside and (NaN, NaN) outside; a point the projection cannot map stays as it is.
    const Descriptor map = MapTest::Built("orthographic", 100);
    const Render::Scaler scaler(std::make_shared<PlaneSegment>(Vector2(-2, 0.1), Vector2(2, 0.1)), map.fMatrix,
                                map.fRangeMap);
    int inside = 0, outside = 0;
    for (int i = 0; i <= 400; ++i) {
        const double t = i / 400.0;
        const double x = -2 + 4 * t;
        const Vector2 q = scaler.Evaluate(UnitInterval(t));
        if (std::fabs(x) < 0.98) {
            ++inside;
            const Vector2 expected = Vector2(x, 0.1) * map.fMatrix;
            EXPECT_NEAR(q.x, expected.x, 1e-9) << x;
            EXPECT_NEAR(q.y, expected.y, 1e-9) << x;
        } else if (std::fabs(x) > 1.02) {
            ++outside;
            EXPECT_TRUE(std::isnan(q.x) && std::isnan(q.y)) << x;
        }
    }
    EXPECT_GT(inside, 150);
    EXPECT_GT(outside, 150);
    const Render::Scaler undefined(std::make_shared<PlaneSegment>(Vector2(NAN, 0), Vector2(NAN, 1)), map.fMatrix,
                                   map.fRangeMap);
    EXPECT_TRUE(std::isnan(undefined.Evaluate(UnitInterval(0.5)).x));
}

}  // namespace
