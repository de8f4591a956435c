// The lenticular maps against independent references, and what their definitions promise over
// the whole globe: PROJ's aitoff, wintri (both standard parallels), hammer (W = 1/2, the
// Eckert-Greifendorff's 1/4, and W = 1 as laea), wag7 and the Briesemeister as PROJ's oblique
// Hammer (data/make_lenticular_tables.py); d3-geo-projection's Ginzburgs, Hammer of another W,
// Wagner VII, Aitoff and Winkel tripel (data/make_d3_tables.js); equal-area maps keeping areas
// (the determinant of a numeric Jacobian over cos phi) over a grid; round trips through the
// closed-form and the numeric inverses.

#include "LenticularTestSupport.h"


#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace LenticularReferenceTestFile {
namespace {

using namespace LenticularTest;

const char* kCurvature = "Parallel curvature 0 << W \u2264 1.0";

struct Reference {
    const char* table;
    const char* name;
    std::vector<Setting> settings;
    double tolerance = 1e-9;
    // Rows this near the centre (radians) are left out: the reference takes the angle from the
    // centre as acos of its cosine, which is 0 for every angle below about 1e-8.
    double centreSlack = 0;
};

void PrintTo(const Reference& r, std::ostream* out) { *out << r.table; }

class AgainstReference : public testing::TestWithParam<Reference> {};

TEST_P(AgainstReference, WithinTheToleranceEverywhere) {
    const Reference& r = GetParam();
    const auto map = Map(r.name, r.settings);
    const auto rows = LoadTable(LUM_TEST_DATA_DIR, r.table);
    ASSERT_GT(rows.size(), 1000u);
    double worst = 0;
    std::size_t worstRow = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (AngularError(rows[i].Point(), {0, 0, 0}) < r.centreSlack) continue;
        const Vector2 v = map->Forward(rows[i].Point());
        const double error = std::fmax(std::fabs(v.x - rows[i].values[0]), std::fabs(v.y - rows[i].values[1]));
        if (!(error <= worst)) worst = error, worstRow = i;
    }
    std::printf("%s: %zu points, largest difference %.3g at (%.17g, %.17g)\n", r.table, rows.size(), worst, rows[worstRow].latitude,
                rows[worstRow].longitude);
    EXPECT_LE(worst, r.tolerance) << "at (" << rows[worstRow].latitude << ", " << rows[worstRow].longitude << ")";
}

INSTANTIATE_TEST_SUITE_P(Lenticular, AgainstReference, testing::ValuesIn(std::vector<Reference>{
    {"aitoff.csv", "Aitoff", {}, 1e-9, 1e-6},
    {"wintri.csv", "Winkel tripel", {}, 1e-9, 1e-6},
    {"wintri40.csv", "Winkel tripel", {{"Usage", 1}}, 1e-9, 1e-6},
    {"hammer.csv", "Hammer", {}},
    {"hammer4.csv", "Eckert-Greifendorff", {}},
    {"hammer4.csv", "Hammer", {{kCurvature, 0.25}}},
    // W = 1 is the Lambert azimuthal equal-area map; next to the antipode both lose digits to
    // 1 + cos lambda cos phi.
    {"laea.csv", "Hammer", {{kCurvature, 1}}, 1e-7},
    // PROJ's wag7 carries its scales to six digits (2.66723, 1.24104); d3's agrees to 1e-9 below.
    {"wag7.csv", "Wagner VII", {}, 5e-6},
    {"ginzburg4.csv", "Ginzburg IV", {}},
    {"ginzburg6.csv", "Ginzburg BSE", {}},
    {"ginzburg9.csv", "Ginzburg 1966", {}},
    // d3 carries the published coefficients of Ginzburg V to more digits.
    {"ginzburg5.csv", "Ginzburg V", {}, 2e-4},
    {"hammer8.csv", "Hammer", {{kCurvature, 0.8}}},
    {"wagner7.csv", "Wagner VII", {}},
    {"aitoff_d3.csv", "Aitoff", {}},
    {"winkel3.csv", "Winkel tripel", {}},
}));

TEST(LenticularReference, BriesemeisterIsPROJsObliqueHammerRescaled) {
    const auto factory = FactoryOf("Briesemeister");
    const auto full = Full("Briesemeister", factory->GetDefaultCenter(), factory->GetDefaultValues()->Clone());
    const auto rows = LoadTable(LUM_TEST_DATA_DIR, "bries.csv");
    const double sx = std::sqrt(0.875), sy = std::sqrt(8.0 / 7);
    double worst = 0;
    std::size_t compared = 0;
    for (const ReferenceRow& row : rows) {
        const Vector2 v = full->Forward(row.Point());
        if (!std::isfinite(v.x)) continue;
        // The seam, the meridian 170 W through the antipode and both poles, is the lens's edge:
        // either side's image stands for a point on it.
        const bool seam = std::fabs(row.latitude) == 90 || std::fabs(row.longitude + 170) < 1e-6;
        const double dx = std::fabs(v.x - sx * row.values[0]), dy = std::fabs(v.y - sy * row.values[1]);
        const double error = std::fmax(seam ? std::fmin(dx, std::fabs(v.x + sx * row.values[0])) : dx, dy);
        worst = std::fmax(worst, error);
        ++compared;
    }
    std::printf("bries.csv: %zu of %zu points, largest difference %.3g\n", compared, rows.size(), worst);
    EXPECT_GT(compared, rows.size() - 20);
    EXPECT_LE(worst, 1e-9);
}

// The area scale of a map at (phi, lambda): |det J| / cos phi, J by five-point differences.
double AreaScale(const IProjection& map, double phi, double lambda, double h) {
    const MapPartials d = FivePointPartials(map, phi, lambda, h);
    return std::fabs(d.phi.x * d.lambda.y - d.phi.y * d.lambda.x) / std::cos(phi);
}

struct EqualArea {
    const char* name;
    std::vector<Setting> settings;
    double tolerance = 1e-9;
};

void PrintTo(const EqualArea& e, std::ostream* out) { *out << e.name; }

class KeepsAreas : public testing::TestWithParam<EqualArea> {};

TEST_P(KeepsAreas, OverTheGrid) {
    const EqualArea& e = GetParam();
    const auto map = Map(e.name, e.settings);
    // (The Wagner presets declare no property, whatever their variant.)
    if (std::string(e.name).rfind("Wagner", 0) != 0) {
        EXPECT_TRUE(map->IsEqualArea());
    }
    double worst = 0, wPhi = 0, wLambda = 0;
    for (int i = -17; i <= 17; ++i)
        for (int j = -35; j <= 35; ++j) {
            const double phi = i * 5 * kDegree, lambda = (j * 5 + 0.5) * kDegree;
            const double error = std::fabs(AreaScale(*map, phi, lambda, 2e-4) - 1);
            if (!(error <= worst)) worst = error, wPhi = phi, wLambda = lambda;
        }
    EXPECT_LE(worst, e.tolerance) << "at (" << wPhi / kDegree << ", " << wLambda / kDegree << ")";
}

const char* kAxis = "Undistorted axis";

INSTANTIATE_TEST_SUITE_P(Lenticular, KeepsAreas, testing::ValuesIn(std::vector<EqualArea>{
    {"Hammer", {}},
    // Next to the antipode 1 + cos lambda cos phi cancels.
    {"Hammer", {{kCurvature, 1}}, 1e-8},
    {"Hammer", {{kCurvature, 0.05}}},
    {"Eckert-Greifendorff", {}},
    {"Briesemeister", {}},
    {"Dietrich-Kitada", {}},
    // Made through the numeric inverse of its initial map: areas to that inverse's accuracy.
    {"Dietrich-Hammer homotopy", {}, 1e-5},
    {"Dietrich-Hammer homotopy", {{"Initial projection", 1}, {"Weight of terminal projection", 0.3}}, 1e-5},
    {"Gott equal-area elliptical", {}},
    {"Gott-Mugnolo equal-area elliptical", {}},
    {"hamusoidal", {{kAxis, 0}}},
    {"hamusoidal", {{kAxis, 1}}},
    {"hamusoidal", {{kAxis, 2}}},
    {"hamusoidal", {{kAxis, 3}}},
    {"hamusoidal", {{kAxis, 3}, {"Parallel curvature 0 \u2264 W < 1.0", 0.00005}}},
    {"kiss", {}},
    {"Wagner VII", {}},
    {"Wagner VII", {{"Variant", 1}}},
    {"Wagner VIII", {{"Variant", 3}}},
    {"Wagner VIII", {{"Variant", 5}}},
}));

// Round trips: the closed-form inverses to 1e-12 rad, the numeric ones to 1e-9, in latitude and
// in the parallel's length of longitude.
TEST(LenticularReference, RoundTripsThroughTheInverses) {
    struct Case {
        const char* name;
        std::vector<Setting> settings;
        double tolerance;
    };
    const std::vector<Case> cases = {
        {"Hammer", {}, 1e-12}, {"Hammer", {{kCurvature, 0.25}}, 1e-12}, {"Briesemeister", {}, 1e-12}, {"Aitoff", {}, 1e-12},
        {"Aitoff-Wagner", {}, 1e-9}, {"Winkel tripel", {}, 1e-9}, {"Ginzburg BSE", {}, 1e-9},
        {"Ginzburg IV", {}, 1e-9}, {"Ginzburg V", {}, 1e-9}, {"Ginzburg 1966", {}, 1e-9}, {"Dietrich-Kitada", {}, 1e-9},
        {"Gott equal-area elliptical", {}, 1e-9}, {"Gott-Mugnolo equal-area elliptical", {}, 1e-9}, {"hamusoidal", {}, 1e-9},
        {"kiss", {}, 1e-9}, {"generalized Wagner", {}, 1e-9}, {"Wagner VII", {}, 1e-9}, {"Wagner VIII", {}, 1e-9},
        {"tri-optimal", {}, 1e-9}, {"Eckert-Greifendorff", {}, 1e-9},
        // Vessik's: closed forms through their components' Newton loops, or the polished search.
        {"Vessik 1995", {}, 1e-9}, {"Vessik asymmetric", {}, 1e-9}, {"Vessik-Snyder flat-pole", {}, 1e-9},
        {"Vessik-Snyder pointed-pole", {}, 1e-9}, {"Vessik-sinusoidal", {}, 1e-9}, {"Vessik-Kavrayskiy V", {}, 1e-9},
        {"Vessik-Hammer", {}, 1e-9}, {"Vessik-Mollweide", {}, 1e-9}, {"Vessik-Mollweide", {{"Interrupt?", 1}}, 1e-9}};
    std::mt19937_64 random(73);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<Spherical> points;
    for (int i = 0; i < 400; ++i) points.push_back({std::asin(unit(random)) * 0.999, unit(random) * kPi * 0.999, 0});
    for (double phi : {0.0, 1e-9, -0.7, 1.5, -1.55})
        for (double lambda : {0.0, 1e-9, 3.1, -3.14, 2.0}) points.push_back({phi, lambda, 0});
    for (const Case& c : cases) {
        const auto map = Map(c.name, c.settings);
        double worst = 0;
        Spherical where{};
        for (const Spherical& p : points) {
            const Spherical back = map->Inverse(map->Forward(p));
            const double error = std::fmax(std::fabs(back.latitude - p.latitude), std::fabs(back.longitude - p.longitude) * std::cos(p.latitude));
            if (!(error <= worst)) worst = error, where = p;
        }
        EXPECT_LE(worst, c.tolerance) << c.name << " at (" << where.latitude << ", " << where.longitude << ")";
    }
    // W = 1 (the Lambert azimuthal map) resolves points next to its antipode, whose images
    // crowd onto the rim, only to the square root of the roundoff: away from it, 1e-12.
    const auto disc = Map("Hammer", {{kCurvature, 1}});
    for (const Spherical& p : points) {
        if (std::cos(p.latitude) * std::cos(p.longitude) < -0.9) continue;
        const Spherical back = disc->Inverse(disc->Forward(p));
        EXPECT_LE(AngularError(p, back), 1e-12) << p.latitude << " " << p.longitude;
    }
}

}  // namespace

}  // namespace LenticularReferenceTestFile
