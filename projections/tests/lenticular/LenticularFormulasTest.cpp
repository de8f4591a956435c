// The lenticular maps' worked examples, to the digits their definitions give, and what their
// formulas promise beyond the examples: symmetry, the series that replace the closed forms near
// the axes agreeing with them, the Hammer's inverse and its limits, the composites made of their
// components, and no image for points off the globe or not finite.

#include "LenticularTestSupport.h"

#include "projections/lenticular/Aitoff.h"
#include "projections/lenticular/Dietrich.h"
#include "projections/lenticular/GeneralizedWagner.h"
#include "projections/lenticular/Hammer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace LenticularTest;
using lum::kQuarterPi;

constexpr double kThird = lum::kPi / 3;
constexpr double kRoot2 = 1.4142135623730951;

struct Example {
    const char* name;
    std::vector<Setting> settings;
    double phi, lambda;
    double x, y;
    // The digits the example gives: an absolute tolerance.
    double tolerance = 2e-15;
};

void PrintTo(const Example& e, std::ostream* out) { *out << e.name << " (" << e.phi << ", " << e.lambda << ")"; }

class Examples : public testing::TestWithParam<Example> {};

TEST_P(Examples, MapAsTheirDefinitionsGive) {
    const Example& e = GetParam();
    const Vector2 v = Map(e.name, e.settings)->Forward({e.phi, e.lambda, 0});
    const double scale = std::fmax(1.0, std::fmax(std::fabs(e.x), std::fabs(e.y)));
    EXPECT_NEAR(v.x, e.x, e.tolerance * scale);
    EXPECT_NEAR(v.y, e.y, e.tolerance * scale);
}

constexpr double k10 = 2e-10;  // examples given to ten digits
const char* kUsage = "Usage";
const char* kAxis = "Undistorted axis";
const char* kW = "Parallel curvature 0 \u2264 W < 1.0";

INSTANTIATE_TEST_SUITE_P(Lenticular, Examples, testing::ValuesIn(std::vector<Example>{
    {"Aitoff", {}, 0, 0, 0, 0},
    {"Aitoff", {}, 0, kPi, kPi, 0},
    {"Aitoff", {}, 0, kHalfPi, kHalfPi, 0},
    {"Aitoff", {}, kHalfPi, 2, 0, kHalfPi},
    {"Aitoff", {}, -kHalfPi, -3, 0, -kHalfPi},
    {"Aitoff", {}, kQuarterPi, kQuarterPi, 0.6139431255689, 0.8021553504088, k10},
    {"Aitoff-Wagner", {}, 0, 2, 2, 0, 1e-15},
    {"Aitoff-Wagner", {}, 0, kPi, kPi, 0, 1e-15},
    {"Aitoff-Wagner", {}, kHalfPi, 0, 0, 1.5707910908, k10},
    {"Aitoff-Wagner", {}, kHalfPi, kPi, 1.3044346802, 1.6708713905, k10},
    {"Aitoff-Wagner", {}, kQuarterPi, kQuarterPi, 0.6846114687, 0.7909967927, k10},
    {"Aitoff-Wagner", {}, -kThird, -2, -1.5208969826, -1.0916112884, k10},
    {"Ginzburg BSE", {}, 0, kPi, 2.6179938779914944, 0},
    {"Ginzburg IV", {}, 0, -kPi, -2.8284, 0},
    {"Ginzburg BSE", {}, kHalfPi, 0, 0, 1.7452066331, k10},
    {"Ginzburg BSE", {}, kHalfPi, kPi, 0.8630829791, 1.9053771433, k10},
    {"Ginzburg IV", {}, kHalfPi, kPi, 0.5145580894, 1.6633842108, k10},
    {"Ginzburg V", {}, kHalfPi, kPi, 0.9863897026, 1.6208829010, k10},
    {"Ginzburg 1966", {}, kHalfPi, kPi, 1.2199882924, 1.9033129519, k10},
    {"Ginzburg 1966", {}, kHalfPi, 0, 0, kHalfPi, 1e-15},
    {"Ginzburg BSE", {}, kQuarterPi, kHalfPi, 1.1149964985, 0.8637888432, k10},
    {"Ginzburg IV", {}, kQuarterPi, kHalfPi, 1.0342116201, 0.8917912696, k10},
    {"Ginzburg V", {}, kQuarterPi, kHalfPi, 1.0695031404, 0.8486473875, k10},
    {"Ginzburg 1966", {}, kQuarterPi, kHalfPi, 1.1263306068, 0.8422547923, k10},
    {"Ginzburg BSE", {}, -kPi / 6, -kThird, -0.8168554441, -0.5488073824, k10},
    {"Ginzburg V", {}, -kPi / 6, -kThird, -0.7932453841, -0.5490768483, k10},
    // The series branch, and next to it on both sides.
    {"Ginzburg BSE", {}, 0.0005, 2, 1.6666665699, 0.00057078297, k10},
    {"Ginzburg IV", {}, 0.0005, 2, 1.8006151067, 0.00065401425, k10},
    {"Ginzburg V", {}, 0.0005, 2, 1.6448980420, 0.00061009760, k10},
    {"Ginzburg 1966", {}, 0.0005, 2, 1.6880608697, 0.00057353688, k10},
    {"Ginzburg BSE", {}, 0.001, 2, 1.6666662797, 0.0011415660, k10},
    {"Ginzburg IV", {}, 0.001, 2, 1.8006143342, 0.0013080284, k10},
    {"Ginzburg V", {}, 0.001, 2, 1.6448976646, 0.0012201951, k10},
    {"Ginzburg 1966", {}, 0.001, 2, 1.6880605137, 0.0011470737, k10},
    {"Dietrich-Kitada", {}, kHalfPi, 0, 0, 1.41421356237309, 1e-14},
    {"Dietrich-Kitada", {}, 0, kHalfPi, kRoot2, 0, 1e-15},
    {"Dietrich-Kitada", {}, 0, kPi, 2.3378054082, 0, k10},
    {"Dietrich-Kitada", {}, 0, 0.001, 0.0010606600, 0, k10},
    {"Dietrich-Kitada", {}, kQuarterPi, kQuarterPi, 0.5675989576, 0.8249692469, k10},
    {"Dietrich-Kitada", {}, -kThird, -2, -0.8362287756, -1.3188638819, k10},
    {"Dietrich-Kitada", {}, 1.2, 3, 0.7709394014, 1.5724196159, k10},
    {"Dietrich-Kitada", {}, 0.5, 0.001, 0.0009438961, 0.4692252625, k10},
    {"Dietrich-Kitada", {}, kHalfPi, kPi, 0, 1.4142135623730951, 2e-8},
    {"Dietrich-Kitada", {}, kHalfPi, 1, 0, 1.4142135623730951, 2e-8},
    {"Gott equal-area elliptical", {}, 0, 0, 0, 0},
    {"Gott equal-area elliptical", {}, kHalfPi, 1.3, 0, kHalfPi, 1e-15},
    {"Gott equal-area elliptical", {}, 0, kHalfPi, 1.5076219360, 0, k10},
    {"Gott equal-area elliptical", {}, kQuarterPi, kQuarterPi, 0.5453949427, 0.8058009027, k10},
    {"Gott equal-area elliptical", {}, -kThird, -2, -0.8579930814, -1.1942521547, k10},
    {"Gott equal-area elliptical", {}, 0.3, 3, 2.2491049792, 0.6312091118, k10},
    {"Gott equal-area elliptical", {}, 0, -kPi, -2.5464790894703255, 0, 1e-15},
    {"Gott-Mugnolo equal-area elliptical", {}, kHalfPi, 0, 0, 1.8411492357, k10},
    {"Gott-Mugnolo equal-area elliptical", {}, kQuarterPi, kQuarterPi, 0.4653095773, 0.9444889136, k10},
    {"Hammer", {}, 0, kPi, 2.8284271247461903, 0},
    {"Hammer", {}, kHalfPi, 2.5, 0, 1.4142135623730951},
    {"Hammer", {}, kQuarterPi, kQuarterPi, 0.5952456845550285, 0.7777259664420862},
    {"Hammer", {}, 0.5, -2, -1.7202827316838782, 0.5584237344611058},
    {"Hammer", {{"Parallel curvature 0 << W \u2264 1.0", 1}}, 1, 2, 0.7891572146500797, 1.3516364456828005},
    // Next to the antipode 1 + cos(W lambda) cos phi cancels, here to two digits.
    {"Hammer", {{"Parallel curvature 0 << W \u2264 1.0", 1}}, 0, 3, 1.9949899732081045, 0, 1e-14},
    {"Eckert-Greifendorff", {}, 0, kPi, 3.0614674589207183, 0},
    {"Eckert-Greifendorff", {}, kQuarterPi, kQuarterPi, 0.5996537609524908, 0.7684309436207155},
    {"Eckert-Greifendorff", {}, -kHalfPi, 1, 0, -1.4142135623730951},
    {"Briesemeister", {}, 0, kPi, 2.6457513110645907, 0},
    {"Briesemeister", {}, kHalfPi, 0, 0, 1.511857892036909},
    {"Briesemeister", {}, kQuarterPi, kQuarterPi, 0.5568013531401584, 0.8314240306354099},
    {"hamusoidal", {{kAxis, 0}}, 0, kPi, kPi, 0, 1e-15},
    {"hamusoidal", {{kAxis, 1}}, 0, kPi, 2.8284271247461903, 0, 1e-15},
    {"hamusoidal", {{kAxis, 2}}, 0, kPi, kPi, 0, 1e-15},
    {"hamusoidal", {{kAxis, 3}}, 0, kPi, kPi, 0, 1e-15},
    {"hamusoidal", {{kAxis, 0}}, kHalfPi, 0, 0, 1.4142135623730951, 1e-15},
    {"hamusoidal", {{kAxis, 1}}, kHalfPi, 0, 0, kHalfPi, 1e-15},
    {"hamusoidal", {{kAxis, 0}}, kQuarterPi, kQuarterPi, 0.5974648070676, 0.7690664489656, 2e-13},
    {"hamusoidal", {{kAxis, 1}}, kQuarterPi, kQuarterPi, 0.5483972293569, 0.7987942419552, 2e-13},
    {"hamusoidal", {{kAxis, 2}}, kQuarterPi, kQuarterPi, 0.5515264264359, 0.7894042290794, 2e-13},
    {"hamusoidal", {{kAxis, 3}}, kQuarterPi, kQuarterPi, 0.5501298909464, 0.7912514737534, 2e-13},
    {"hamusoidal", {{kAxis, 2}}, 0.5, -2, -1.720861176387, 0.5096398216521, 2e-12},
    {"hamusoidal", {{kAxis, 3}}, 0.5, -2, -1.702835830396, 0.5154335904379, 2e-12},
    // W = 0: the series; with the vertical step the sinusoidal map.
    {"hamusoidal", {{kAxis, 1}, {kW, 0}}, 0.5, 2, 1.7551651237807, 0.5, 2e-13},
    {"hamusoidal", {{kAxis, 2}, {kW, 0}}, 0.5, 2, 1.7551651237807, 0.5, 2e-13},
    {"hamusoidal", {{kAxis, 0}, {kW, 0}}, 0.5, 2, 1.8114796388738, 0.4948079185090, 2e-13},
    {"kiss", {}, 0, kPi, kPi, 0, 1e-15},
    {"kiss", {}, 1e-9, kPi, kPi, 0, 1e-8},
    {"kiss", {}, kHalfPi, 0, 0, 1.4142135623730951, 1e-15},
    {"kiss", {}, -kHalfPi, 0, 0, -1.4142135623730951, 1e-15},
    {"kiss", {}, kQuarterPi, kQuarterPi, 0.5901926349154, 0.7767560058757, 2e-13},
    {"kiss", {}, -kQuarterPi, kQuarterPi, 0.5948669058645, -0.7717641052244, 2e-13},
    {"tri-optimal", {}, 0, kPi, 3.064730447727065, 0},
    {"tri-optimal", {}, kHalfPi, 0, 0, 1.4944042392844146},
    {"tri-optimal", {}, kHalfPi, kPi, 0.00035195074237442616, 1.6774869485367685},
    {"tri-optimal", {}, kQuarterPi, kQuarterPi, 0.687829816861395, 0.8525596211802722},
    {"tri-optimal", {}, 0.5, -2, -1.8560380875, 0.6607678875, 1e-15},
    {"tri-optimal", {}, -1, 3, 2.018757, -1.536403325, 1e-15},
    {"generalized Wagner", {}, 0, kPi, 2.8114810946592557, 0},
    {"generalized Wagner", {}, kHalfPi, 0, 0, 1.4057405473296276},
    {"generalized Wagner", {}, kHalfPi, kPi, 1.322213420562077, 1.5234277633547333},
    {"generalized Wagner", {}, kQuarterPi, kQuarterPi, 0.6226843644278448, 0.8185062834244422},
    {"generalized Wagner", {}, kThird, -2, -1.3430819625679826, 1.1017448935363487},
    {"generalized Wagner", {}, 1e-5, 2, 1.8398034085825596, 1.1292083095977017e-05},
    {"generalized Wagner", {}, 0.5, 1e-5, 8.791156954071267e-06, 0.5270719272503134},
    {"Wagner VII", {}, 0, kPi, 2.6672334514633222, 0},
    {"Wagner VII", {}, kHalfPi, 0, 0, 1.3336167257316636},
    {"Winkel tripel", {}, 0, kPi, 2.5707963267948966, 0},
    {"Winkel tripel", {}, kHalfPi, 0, 0, kHalfPi},
    {"Winkel tripel", {}, kHalfPi, kPi, 1.0, kHalfPi},
    {"Winkel tripel", {}, kQuarterPi, kQuarterPi, 0.5569715627844684, 0.793776756903134},
    {"Winkel tripel", {}, kThird, -2, -1.2034949321322679, 1.1070155516891074},
    {"Winkel tripel", {{kUsage, 1}}, 0, kPi, 2.774096124207829, 0},
    {"Winkel tripel", {{kUsage, 1}}, kHalfPi, kPi, 1.2032997974129327, kHalfPi},
    {"Winkel tripel", {{kUsage, 1}}, kQuarterPi, kQuarterPi, 0.6077965121377016, 0.793776756903134},
}));

TEST(LenticularFormulas, TheSignBitOfTheLongitudeGivesTheSideOfX) {
    for (const char* name : {"Aitoff", "Winkel tripel", "Aitoff-Wagner"}) {
        const Vector2 v = Map(name)->Forward({0.3, -0.0, 0});
        EXPECT_EQ(v.x, 0) << name;
        EXPECT_TRUE(std::signbit(v.x)) << name;
    }
    // Next to the centre the maps keep their scale (acos(cos alpha) would give 0 below 1e-8).
    EXPECT_NEAR(Map("Aitoff-Wagner")->Forward({1e-10, 0, 0}).y, 1.28571 * 7 / 9 * 1e-10, 1e-25);
    EXPECT_NEAR(Map("Aitoff")->Forward({0, 2e-10, 0}).x, 2e-10, 1e-25);
}

TEST(LenticularFormulas, MapsAreSymmetricAboutBothAxes) {
    for (const char* name : {"Aitoff", "Aitoff-Wagner", "Winkel tripel", "Hammer", "Briesemeister", "Ginzburg BSE", "Ginzburg IV", "Ginzburg V",
                             "Ginzburg 1966", "Dietrich-Kitada", "Gott equal-area elliptical", "Gott-Mugnolo equal-area elliptical",
                             "hamusoidal", "generalized Wagner", "Wagner VIII", "tri-optimal", "Eckert-Greifendorff"}) {
        const auto map = Map(name);
        for (const auto& [phi, lambda] : {std::pair{0.7, 2.9}, {1.4, 0.2}, {0.05, 3.1}, {1.5707, 3.14159}}) {
            const Vector2 a = map->Forward({phi, lambda, 0});
            const Vector2 b = map->Forward({-phi, -lambda, 0});
            const Vector2 c = map->Forward({phi, -lambda, 0});
            EXPECT_NEAR(b.x, -a.x, 1e-14) << name;
            EXPECT_NEAR(b.y, -a.y, 1e-14) << name;
            EXPECT_NEAR(c.x, -a.x, 1e-14) << name;
            EXPECT_NEAR(c.y, a.y, 1e-14) << name;
        }
    }
}

TEST(LenticularFormulas, PointsOffTheGlobeOrNotFiniteHaveNoImage) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (const char* name : {"Aitoff", "Aitoff-Wagner", "Winkel tripel", "Hammer", "Briesemeister", "Eckert-Greifendorff", "Ginzburg BSE",
                             "Ginzburg 1966", "Dietrich-Kitada", "Dietrich-Hammer homotopy", "Gott equal-area elliptical",
                             "Gott-Mugnolo equal-area elliptical", "hamusoidal", "kiss", "generalized Wagner", "Wagner VII", "Wagner VIII",
                             "tri-optimal"}) {
        const auto map = Map(name);
        for (const Spherical& p : {Spherical{nan, 0, 0}, Spherical{0, nan, 0}, Spherical{inf, 0, 0}, Spherical{0, -inf, 0}}) {
            const Vector2 v = map->Forward(p);
            EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y)) << name;
        }
        EXPECT_FALSE(map->IsForwardDefined({1.6, 0, 0})) << name;
        EXPECT_FALSE(map->IsForwardDefined({0, 3.2, 0})) << name;
        EXPECT_FALSE(map->IsForwardDefined({0, 0, nan})) << name;
        EXPECT_TRUE(map->IsForwardDefined({-kHalfPi, -kPi, 0})) << name;
        EXPECT_TRUE(map->IsInverseDefined({0, 0})) << name;
    }
    // The maps that test their domain in their formulas give no image beyond it.
    for (const char* name : {"hamusoidal", "generalized Wagner", "Dietrich-Hammer homotopy"}) {
        const Vector2 v = Map(name)->Forward({1.6, 0, 0});
        EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y)) << name;
    }
}

TEST(LenticularFormulas, SeriesAgreeWithTheClosedFormsWhereTheyMeet) {
    // Ginzburg: across D^4 = 1e-13 the two branches agree.
    for (const char* name : {"Ginzburg BSE", "Ginzburg IV", "Ginzburg V", "Ginzburg 1966"}) {
        const auto map = Map(name);
        double last = 0;
        for (double phi = 0.0003; phi < 0.0015; phi += 1e-6) {
            const Vector2 v = map->Forward({phi, 2.5, 0});
            const Vector2 w = map->Forward({phi + 1e-6, 2.5, 0});
            // The parallels' spacing changes smoothly: no jump between the branches.
            const double step = w.y - v.y;
            if (last != 0) {
                EXPECT_NEAR(step, last, 1e-11) << name << " " << phi;
            }
            last = step;
        }
    }
    // Dietrich-Kitada on both sides of the series limit: x / lambda nearly equal.
    const auto dk = Map("Dietrich-Kitada");
    EXPECT_NEAR(dk->Forward({0.2, 0.0039, 0}).x / 0.0039, dk->Forward({0.2, 0.0040, 0}).x / 0.0040, 1e-6);
    EXPECT_NEAR(dk->Forward({0.2, 0.0039, 0}).x / 0.0039, 1.04183, 1e-5);
    // The hamusoidal's series and closed form across W = 0.0001.
    const auto below = Map("hamusoidal", {{kAxis, 0}, {kW, 0.0000999999}});
    const auto at = Map("hamusoidal", {{kAxis, 0}, {kW, 0.0001}});
    for (const auto& [phi, lambda] : {std::pair{0.5, 2.0}, {1.2, -3.0}, {-0.3, 0.7}}) {
        const Vector2 a = below->Forward({phi, lambda, 0}), b = at->Forward({phi, lambda, 0});
        EXPECT_NEAR(a.x, b.x, 1e-9);
        EXPECT_NEAR(a.y, b.y, 1e-9);
    }
    // The generalized Wagner's series against its closed form just outside them.
    const auto wagner = Map("generalized Wagner");
    const Vector2 inY = wagner->Forward({0.99e-4 / 1.5, 2, 0}), outY = wagner->Forward({1.01e-4 / 1.5, 2, 0});
    EXPECT_NEAR(inY.y / 0.99, outY.y / 1.01, 1e-11);
}

TEST(LenticularFormulas, HammerInverseTakesItsWholeEllipseAndNothingBeyond) {
    const auto hammer = Map("Hammer");
    const Spherical edge = hammer->Inverse({4, 0});
    EXPECT_EQ(edge.latitude, 0);
    EXPECT_NEAR(edge.longitude, 2 * kPi, 1e-15);
    // (0, 2) is on the ellipse too: the antipode's other image.
    EXPECT_EQ(hammer->Inverse({0, 2}).latitude, 0);
    EXPECT_NEAR(hammer->Inverse({0, 2}).longitude, 2 * kPi, 1e-15);
    for (const Vector2& off : {Vector2(4.0000001, 0), Vector2(0, 2.0000001), Vector2(lum::kNaN, 0)})
        EXPECT_TRUE(std::isnan(hammer->Inverse(off).latitude));
    // Beyond the map but inside the ellipse: a longitude past pi, which no map point has.
    EXPECT_GT(std::fabs(hammer->Inverse({3.5, 0}).longitude), kPi);
    // The poles invert to their latitude.
    EXPECT_NEAR(hammer->Inverse({0, kRoot2}).latitude, kHalfPi, 1e-15);
}

TEST(LenticularFormulas, AitoffInverseIsExactOnItsEllipseAndRefusesWhatLiesBeyond) {
    const auto aitoff = Map("Aitoff");
    struct Case {
        Vector2 plane;
        double latitude, longitude;
    };
    // The seam's ends of the equator, the poles and the centre come back exactly.
    for (const Case& c : {Case{{kPi, 0}, 0, kPi}, Case{{-kPi, 0}, 0, -kPi}, Case{{0, kHalfPi}, kHalfPi, 0}, Case{{0, -kHalfPi}, -kHalfPi, 0},
                          Case{{0, 0}, 0, 0}}) {
        const Spherical p = aitoff->Inverse(c.plane);
        EXPECT_EQ(p.latitude, c.latitude) << c.plane.x << ", " << c.plane.y;
        EXPECT_EQ(p.longitude, c.longitude) << c.plane.x << ", " << c.plane.y;
    }
    EXPECT_TRUE(std::signbit(aitoff->Inverse({-0.0, 0}).longitude));
    // Next to the centre the inverse keeps its digits.
    EXPECT_NEAR(aitoff->Inverse({2e-10, 0}).longitude, 2e-10, 1e-25);
    EXPECT_NEAR(aitoff->Inverse({0, 1e-10}).latitude, 1e-10, 1e-25);
    // Outside the ellipse but within alpha = pi: a longitude past pi, which no map point has;
    // beyond alpha = pi, and for NaN, no point.
    EXPECT_GT(std::fabs(aitoff->Inverse({3.2, 0.1}).longitude), kPi);
    for (const Vector2& off : {Vector2(2 * kPi + 1e-9, 0), Vector2(0, kPi + 1e-9), Vector2(lum::kNaN, 0)})
        EXPECT_TRUE(std::isnan(aitoff->Inverse(off).latitude));
}

TEST(LenticularFormulas, HammerOfCurvatureZeroIsItsLimit) {
    // The filter admits W = 0: the limits of x and of the inverse's longitude, not NaN.
    const auto flat = Map("Hammer", {{"Parallel curvature 0 << W \u2264 1.0", 0}});
    const auto near = Map("Hammer", {{"Parallel curvature 0 << W \u2264 1.0", 1e-9}});
    for (const auto& [phi, lambda] : {std::pair{0.5, 2.0}, {-1.2, -3.0}, {0.0, kPi}}) {
        const Vector2 a = flat->Forward({phi, lambda, 0}), b = near->Forward({phi, lambda, 0});
        EXPECT_NEAR(a.x, b.x, 1e-12);
        EXPECT_NEAR(a.y, b.y, 1e-15);
        const Spherical back = flat->Inverse(a);
        EXPECT_NEAR(back.latitude, phi, 1e-14);
        EXPECT_NEAR(back.longitude, lambda, 1e-13);
    }
}

TEST(LenticularFormulas, HammerOfCurvatureOneIsBoundedByTheCircleOfRadiusTwo) {
    const auto disc = Map("Hammer", {{"Parallel curvature 0 << W \u2264 1.0", 1}});
    const auto outline = disc->GetBoundary();
    ASSERT_EQ(outline->size(), 1u);
    for (double t : {0.0, 0.25, 0.6}) {
        const auto pieces = PiecesOf(*outline->at(0));
        ASSERT_EQ(pieces.size(), 1u);
        const Vector2 p = pieces[0]->Evaluate(t);
        EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-15);
    }
}

TEST(LenticularFormulas, HomotopyEndsAreItsComponentsAndItsCentreKeepsArea) {
    const auto hammer = Map("Hammer", {{"Parallel curvature 0 << W \u2264 1.0", 0.8}});
    const auto dietrich = Map("Dietrich-Kitada");
    const Spherical p{0.6, -2.2, 0};
    for (std::uint16_t initial : {0, 1}) {
        const auto start = Map("Dietrich-Hammer homotopy", {{"Initial projection", double(initial)}, {"Weight of terminal projection", 0}});
        const auto end = Map("Dietrich-Hammer homotopy", {{"Initial projection", double(initial)}, {"Weight of terminal projection", 1}});
        EXPECT_EQ(start->Forward(p), (initial == 0 ? dietrich : hammer)->Forward(p));
        EXPECT_EQ(end->Forward(p), (initial == 0 ? hammer : dietrich)->Forward(p));
        const auto middle = Map("Dietrich-Hammer homotopy", {{"Initial projection", double(initial)}});
        const Vector2 centre = middle->Forward({0, 0, 0});
        // Up to the numeric inverse of the initial map.
        EXPECT_NEAR(centre.x, 0, 1e-8);
        EXPECT_NEAR(centre.y, 0, 1e-8);
    }
    // W = 1/2 between the Dietrich-Kitada and the Hammer (of W = 1/2, whose Jacobian at the
    // centre is the identity): the scale along the equator lies between theirs, the product 1.
    const auto half = Map("Dietrich-Hammer homotopy", {{"Parallel curvature 0 << W \u2264 1.0", 0.5}});
    const MapPartials d = FivePointPartials(*half, 0, 0, 1e-3);
    EXPECT_GT(d.lambda.x, 1.0);
    EXPECT_LT(d.lambda.x, 3 / (2 * kRoot2));
    EXPECT_NEAR(d.lambda.x * d.phi.y - d.phi.x * d.lambda.y, 1, 1e-7);
}

// The homotopy inverts through its components' inverses: for either order and weights at, between
// and beyond the ends, points of the globe come back, and plane points beyond the rim are refused
// even where a component's own inverse answers a longitude beyond pi (the Hammer's, off its map).
TEST(LenticularFormulas, HomotopyInverseUndoesTheForwardAndRefusesPointsBeyondTheRim) {
    const Spherical points[] = {{0, 0, 0}, {0.6, -2.2, 0}, {-1.2, 3.1, 0}, {1.5707, 0.4, 0}, {0.1, -kPi, 0}, {-0.9, 1e-9, 0}};
    for (std::uint16_t initial : {0, 1}) {
        for (double weight : {0.0, 0.3, 0.5, 1.0, 1.2}) {
            // Beyond the ends the Hammer first is the order whose images the chain cannot reach.
            if (weight > 1 && initial == 0) continue;
            SCOPED_TRACE(::testing::Message() << "initial " << initial << " weight " << weight);
            const auto map = Map("Dietrich-Hammer homotopy", {{"Initial projection", double(initial)}, {"Weight of terminal projection", weight}});
            for (const Spherical& p : points) {
                const Vector2 v = map->Forward(p);
                if (weight > 1 && !v.IsValid()) continue;  // beyond the ends not every point has an image
                const Spherical back = map->Inverse(v);
                ASSERT_TRUE(Spherical::IsValid(back)) << p.latitude << " " << p.longitude;
                const Vector2 w = map->Forward(back);
                EXPECT_NEAR(w.x, v.x, 1e-12);
                EXPECT_NEAR(w.y, v.y, 1e-12);
            }
            // Beyond the equator's ends and the poles, 1 % outwards (beyond the ends the generic
            // search serves, whose refusals the catalogue's sweep covers).
            if (weight > 1) continue;
            for (const Spherical& rim : {Spherical{0, kPi, 0}, Spherical{0, -kPi, 0}, Spherical{kHalfPi, 0, 0}, Spherical{-kHalfPi, 2, 0}}) {
                const Vector2 v = map->Forward(rim) * 1.01;
                const Spherical s = map->Inverse(v);
                EXPECT_TRUE(std::isnan(s.latitude) && std::isnan(s.longitude)) << v << " -> " << s.latitude << " " << s.longitude;
            }
        }
    }
}

TEST(LenticularFormulas, KissLipsMeetAlongTheEquator) {
    const auto kiss = Map("kiss");
    for (double lambda : {0.3, 1.7, -3.0}) {
        const Vector2 north = kiss->Forward({1e-12, lambda, 0}), south = kiss->Forward({-1e-12, lambda, 0});
        EXPECT_NEAR(north.x, lambda, 1e-11);
        EXPECT_NEAR(north.x, south.x, 1e-11);
    }
}

}  // namespace
