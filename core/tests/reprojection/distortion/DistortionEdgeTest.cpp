// Distortion next to a map's edge, where the inverse's derivatives blow up (the poles' lines of a
// cylindric equal-area map, the rim of an azimuthal equal-area one), against the reference tool's
// factors at every pixel of whole maps (data/make_edge_factors.py): the partials map must not
// hand over polynomial partials whose error there is large.

#include "DistortionTestSupport.h"
#include "ReferenceTable.h"
#include "earth/Datum.h"
#include "projection/analyzer/ProjectionAnalyzer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace DistortionEdgeTestFile {
namespace {

using namespace DistortionTest;
using DistortionMap::PixelScales;

struct Worst {
    double point = 0, h = 0, k = 0, s = 0, omega = 0;  // omega in radians, absolute
    std::size_t pixels = 0, analyzer = 0;
};

Worst Compare(const Map& map, const std::string& table) {
    const auto rows = ReferenceTable::Read(std::string(LUM_TEST_DATA_DIR) + "/" + table, 1);
    const auto recorder = RecordPartials(map);
    IProjectionAnalyzer& analyzer = *map.projection->GetAnalyzer();
    Worst worst;
    for (const auto& cells : rows) {
        const auto v = ReferenceTable::Numbers(cells);
        const Record& r = recorder->At(static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1]));
        // Pixels the range map leaves off the map (their centres beyond the edge) have no scales.
        if (!(r.coverage > 0) || !Spherical::IsValid(r.point)) continue;
        worst.point = std::max({worst.point, std::fabs(r.point.latitude - v[2] * kDegree),
                                std::fabs(std::remainder(r.point.longitude - v[3] * kDegree, 2 * M_PI))});
        PixelScales scales(r.jacobian, r.inverse, r.point, analyzer, 1 / map.scale);
        worst.h = std::max(worst.h, RelativeError(std::sqrt(scales.H2()), v[4]));
        worst.k = std::max(worst.k, RelativeError(std::sqrt(scales.K2()), v[5]));
        worst.s = std::max(worst.s, RelativeError(scales.ArealInflation(), v[6]));
        const double omega = 2 * std::asin((scales.A() - scales.B()) / (scales.A() + scales.B()));
        worst.omega = std::max(worst.omega, std::fabs(omega - v[7] * kDegree));
        ++worst.pixels;
        worst.analyzer += !r.inverse;
    }
    std::printf("%s: %zu pixels (%zu by the analyzer), worst point %.3g rad, h %.3g, k %.3g, s %.3g, omega %.3g rad\n",
                table.c_str(), worst.pixels, worst.analyzer, worst.point, worst.h, worst.k, worst.s, worst.omega);
    return worst;
}

// The tool prints its factors to six digits.
constexpr double kTolerance = 2e-5;

TEST(DistortionEdges, FactorsAgreeWithTheReferenceToolUpToTheMapsEdges) {
    struct Case {
        const char* table;
        Map map;
        std::size_t pixels;  // at least this many compared
    };
    const Case cases[] = {
        {"edge_laea.csv", MakeMap(RangeMapTest::Catalogue("Lambert azimuthal equal-area", RangeMapTest::Sphere()), 11, 48, 48),
         1400},
        {"edge_laea_rim.csv",
         MakeMap(RangeMapTest::Catalogue("Lambert azimuthal equal-area", RangeMapTest::Sphere()), 128, 8, 80, Vector2(0, -1.75)),
         400},
        {"edge_cea.csv", MakeMap(ForDatum("cylindric equal-area", RangeMapTest::WGS84()), 134, 6, 312), 1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const Worst worst = Compare(c.map, c.table);
        EXPECT_GE(worst.pixels, c.pixels);
        EXPECT_LT(worst.point, 1e-9);
        EXPECT_LT(worst.h, kTolerance);
        EXPECT_LT(worst.k, kTolerance);
        EXPECT_LT(worst.s, kTolerance);
        EXPECT_LT(worst.omega, kTolerance);
    }
}

}  // namespace

}  // namespace DistortionEdgeTestFile
