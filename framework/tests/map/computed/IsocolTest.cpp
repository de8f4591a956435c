// Isocol tracing: every traced point keeps the asked distortion within the tracer's tolerance
// (closed forms on cylindric maps of the sphere, the analyzer, which agrees with PROJ's factors,
// on van der Grinten I and Mollweide), a value the map never takes draws nothing, and the
// collector's rules.

#include "map/computed/Isocols.h"

#include "evaluation/full/IFullProjection.h"
#include "framework/tests/support/map/MapTestSupport.h"
#include "graphics/logging/LoggingGraphicsPort.h"
#include "map/computed/MetricLineDrawing.h"
#include "projection/analyzer/ProjectionAnalyzer.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>
#include <limits>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;
using lum::kRadiansPerDegree;
using Render::CellKey;
using Render::IsocolSample;

// The globe point of a pixel-grid point.
Spherical GlobeOf(const Descriptor& map, Vector2 raster) {
    const Vector2 plane = raster * map.fRangeMap->GetMatrix(1, true);
    return map.fFullProjection->Inverse(plane);
}

// Miller's scales: h = sec(0.8 phi), k = sec(phi).
double MillerH(double phi) { return 1 / std::cos(0.8 * phi); }
double MillerK(double phi) { return 1 / std::cos(phi); }
// The angular deformation of Miller's map and of h = cos, k = sec (cylindric equal-area).
double MillerOmega(double phi) {
    const double h = MillerH(phi), k = MillerK(phi);
    return 2 * std::asin(std::fabs(k - h) / (k + h));
}
double CylindricEqualAreaOmega(double phi) {
    const double c = std::cos(phi);
    return 2 * std::asin((1 / c - c) / (1 / c + c));
}

}  // namespace

TEST(Isocols, EveryTracedPointKeepsTheAskedDeformation) {
    const double value = 10 * kRadiansPerDegree;
    // The tracer accepts a squared deviation up to 1e-4 of the value.
    const double tolerance = std::sqrt(1e-4 * value);
    struct Case {
        const char* projection;
        std::function<double(const Spherical&, const Descriptor&)> omega;
    };
    const Case cases[] = {
        {"Miller cylindric", [](const Spherical& p, const Descriptor&) { return MillerOmega(p.latitude); }},
        {"Lambert equal-area cylindric",
         [](const Spherical& p, const Descriptor&) { return CylindricEqualAreaOmega(p.latitude); }},
        {"van der Grinten I",
         [](const Spherical& p, const Descriptor& map) {
             return map.fFullProjection->GetAnalyzer()->AngularDeformation(p);
         }},
        // Equal-area with oblique meridians: its analyzer agrees with PROJ's factors (the
        // pseudocylindric family's reference sweep).
        {"Mollweide",
         [](const Spherical& p, const Descriptor& map) {
             return map.fFullProjection->GetAnalyzer()->AngularDeformation(p);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projection);
        const Descriptor map = MapTest::Built(c.projection, 2, 1, MapTest::DefaultSphere());
        Render::IsocolTracer tracer(map);
        const auto lines = tracer.TraceLines(Render::kAngularIsocol, value);
        ASSERT_FALSE(lines.empty());
        std::size_t points = 0;
        double worst = 0;
        for (const auto& line : lines) {
            for (const Vector2& raster : *line) {
                const Spherical p = GlobeOf(map, raster);
                ASSERT_TRUE(Spherical::IsValid(p));
                const double error = std::fabs(c.omega(p, map) - value);
                worst = std::max(worst, error);
                EXPECT_LT(error, tolerance) << raster.x << " " << raster.y;
                ++points;
            }
        }
        // About a pixel a step: the lines cross the map.
        EXPECT_GT(points, map.fRangeMap->Width() / 2);
        std::printf("%s: %zu lines, %zu points, worst |omega - 10 deg| %.3g rad\n", c.projection, lines.size(), points, worst);
        // Drawn, the same lines are stroked.
        StringLogGraphicsPort port;
        Render::MetricLinePathDrawer drawer(port, map);
        Render::MetricLineDrawer(drawer, *map.fLineStyles, port).AngularDeformationIsocol(10);
        EXPECT_NE(port.GetLog().s.find("stroke()"), std::string::npos);
    }
}

TEST(Isocols, ArealAndScaleIsocolsFollowTheirMeasures) {
    const Descriptor map = MapTest::Built("Miller cylindric", 2, 1, MapTest::DefaultSphere());
    Render::IsocolTracer tracer(map);
    // Areal scale h k = 1.5.
    const auto areal = tracer.TraceLines(Render::kArealIsocol, 1.5);
    ASSERT_FALSE(areal.empty());
    for (const auto& line : areal) {
        for (const Vector2& raster : *line) {
            const double phi = GlobeOf(map, raster).latitude;
            EXPECT_NEAR(MillerH(phi) * MillerK(phi), 1.5, std::sqrt(1e-4 * 1.5));
        }
    }
    // The grid is computed once and kept: cells every 10 pixels from 5.
    const std::size_t cells = tracer.GetSampleGrid().size();
    EXPECT_GT(cells, 0u);
    for (const auto& [key, sample] : tracer.GetSampleGrid()) {
        EXPECT_EQ(key.column % 10, 5);
        EXPECT_EQ(key.row % 10, 5);
    }
    EXPECT_FALSE(tracer.TraceLines(Render::kScaleIsocol, 1.2).empty());
    EXPECT_EQ(tracer.GetSampleGrid().size(), cells);
}

TEST(Isocols, AValueTheMapNeverTakesDrawsNothing) {
    struct Case {
        const char* projection;
        int kind;
        double value;
    };
    const Case cases[] = {
        {"Mercator", Render::kAngularIsocol, 10 * kRadiansPerDegree},  // conformal: omega is 0 everywhere
        {"Lambert equal-area cylindric", Render::kArealIsocol, 2},     // equal-area: the areal scale is 1
        {"Marinus", Render::kAngularIsocol, std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projection);
        const Descriptor map = MapTest::Built(c.projection, 1, 1, MapTest::DefaultSphere());
        map.fFullProjection->SetRangeTest(false);
        StringLogGraphicsPort port;
        Render::MetricLinePathDrawer drawer(port, map);
        EXPECT_FALSE(drawer.TraceIsocols(c.kind, c.value));
        EXPECT_TRUE(port.GetLog().empty());
        EXPECT_FALSE(map.fFullProjection->GetRangeTest());
    }
}

TEST(Isocols, SeedsAreSamplesNoNeighbourInsideTheRasterBeats) {
    // Areal measure a b against 0: the deviation is (a b)^2.
    const auto sample = [](double deviationRoot) { return IsocolSample{{0, 0, 0}, deviationRoot, 1}; };
    const CellKey centre{15, 15};
    struct Case {
        const char* name;
        std::vector<std::pair<CellKey, double>> neighbours;
        std::int64_t columns;
        bool seed;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"alone", {}, 100, true},
        {"a smaller neighbour", {{{25, 15}, 0.5}}, 100, false},
        {"a smaller diagonal neighbour", {{{5, 5}, 0.5}}, 100, false},
        {"a tie", {{{25, 25}, 1}, {{15, 5}, 2}}, 100, true},
        {"a NaN neighbour", {{{25, 15}, nan}}, 100, true},
        {"a smaller cell 20 pixels away", {{{35, 15}, 0.5}}, 100, true},
        // On the raster's border only the neighbours inside it count.
        {"a smaller neighbour outside the raster", {{{25, 15}, 0.5}}, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Render::IsocolTracer::SampleGrid grid;
        grid[centre] = sample(1);
        for (const auto& [key, root] : c.neighbours) grid[key] = sample(root);
        EXPECT_EQ(Render::IsIsocolSeed(grid, centre, Render::kArealIsocol, 0, c.columns, 100), c.seed);
    }
    Render::IsocolTracer::SampleGrid grid;
    grid[centre] = sample(nan);
    EXPECT_FALSE(Render::IsIsocolSeed(grid, centre, Render::kArealIsocol, 0, 100, 100));
}

TEST(Isocols, TheCollectorStopsTracesAtTracedPoints) {
    Render::PointCollectorImpl collector(100, 50);
    collector.Add({}, {10.2, 20.4});
    struct Case {
        Vector2 point;
        bool visited;
    };
    const Case cases[] = {
        {{10.2, 20.4}, true},  {{10.7, 20.9}, true},  {{9.7, 19.9}, true},   {{10.8, 20.4}, false},
        {{10.2, 19.8}, false}, {{std::nan(""), 20.4}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(collector.Visited(c.point), c.visited) << c.point.x << " " << c.point.y;
    // Outside the grid nothing is stored.
    collector.Add({}, {150, 20});
    EXPECT_FALSE(collector.Visited({150, 20}));

    // A trace from a contour point; the same start again with the same collector meets its own
    // line at once and gives nothing; with only its first step known it keeps a two-point line.
    const Descriptor map = MapTest::Built("Marinus", 2, 1, MapTest::DefaultSphere());
    IFullProjection& projection = *map.fFullProjection;
    const double value = 10 * kRadiansPerDegree;
    const Render::IsocolContext context{projection, *projection.GetAnalyzer(), Render::kAngularIsocol, value,
                                        map.fRangeMap->GetMatrix(1, false)};
    // A point on the contour: the first of a traced line.
    Render::IsocolTracer tracer(map);
    const auto lines = tracer.TraceLines(Render::kAngularIsocol, value);
    ASSERT_FALSE(lines.empty());
    const Spherical start = GlobeOf(map, lines[0]->at(lines[0]->size() / 2));
    Render::PointCollectorImpl traced(map.fRangeMap->Width(), map.fRangeMap->Height());
    double step = Render::InitialStep(projection, start, value) / 10, azimuth = std::nan("");
    std::vector<Vector2> line;
    ASSERT_TRUE(Render::TraceIsocol(context, start, step, azimuth, traced, line));
    ASSERT_GE(line.size(), 3u);
    EXPECT_FALSE(std::isnan(azimuth));
    double again = step, back = azimuth + lum::kPi;
    std::vector<Vector2> repeat;
    EXPECT_FALSE(Render::TraceIsocol(context, start, again, back, traced, repeat));

    Render::PointCollectorImpl onlyFirst(map.fRangeMap->Width(), map.fRangeMap->Height());
    onlyFirst.Add({}, line[1]);
    double third = step, forward = azimuth + lum::kPi;
    std::vector<Vector2> two;
    EXPECT_TRUE(Render::TraceIsocol(context, start, third, forward, onlyFirst, two));
    EXPECT_EQ(two.size(), 2u);
}
