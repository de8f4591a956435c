// The conformal world maps against PROJ, from the committed tables of
// data/make_conformal_tables.py (the tests never run the tool), through the conventions that the
// script states. Every row goes through the map's own forward (the aspect object the catalogue
// makes) and must agree with the tool's picture within the row's tolerance: 1e-9 on the unit
// sphere where the tool computes in closed form (August, Lagrange, GS50), 1 mm on Clarke 1866.
// The tool's integrals of the first kind for the square maps (Adams, Peirce, Guyou) are a
// truncated series good to about 1e-7 (its north pole of Guyou lies at 1.85407, K is
// 1.8540746773): those are held to 2e-7 here and to 1e-12 against mpmath (data/*_mp.csv).

#include "../azimuthal/AzimuthalTestSupport.h"

#include "projections/conformalworld/Eisenlohr.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace ConformalReferenceTestFile {
namespace {

using namespace AzimuthalTest;

const double K = 1.8540746773013719;

// The points where a square map is singular (degrees): the preimages of the square's vertices,
// and the poles where they lie on a side (the whole turn about them spread over a half). Within
// 1e-6 rad of them the tool's series loses up to 1e-5; the mpmath tables check ours there.
std::vector<std::pair<double, double>> SingularPoints(const std::string& name) {
    if (name == "Adams hemisphere in a square") return {{90, 0}, {-90, 0}, {0, 90}, {0, -90}};
    if (name == "Adams world in a square I") return {{90, 0}, {-90, 0}, {0, 90}, {0, -90}, {0, 180}, {45, 180}, {-45, 180}};
    if (name == "Adams world in a square II") return {{90, 0}, {-90, 0}, {0, 180}, {0, -180}};
    if (name == "Peirce quincuncial") return {{0, 0}, {0, 90}, {0, 180}, {0, -90}, {-90, 0}};
    if (name == "Guyou") return {{90, 0}, {-90, 0}, {45, 0}, {-45, 0}, {45, 180}, {-45, 180}, {0, 180}};
    return {};
}

bool NearSingular(const std::string& name, const Spherical& point) {
    for (const auto& [lat, lon] : SingularPoints(name))
        if (DistanceFrom(lat * kDegree, lon * kDegree, point) < 1e-6) return true;
    return false;
}

struct Row {
    Spherical point;
    std::vector<double> values;  // the columns after latitude and longitude
};

// This folder's table (not LoadTable of the shared header, whose data folder is the one of the
// file that instantiated it first).
std::vector<Row> Load(const std::string& name) {
    std::vector<Row> rows;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(std::string(LUM_TEST_DATA_DIR) + "/" + name)) {
        const std::vector<double> v = ReferenceTable::Numbers(cells);
        rows.push_back({{v.at(0) * kDegree, v.at(1) * kDegree, 0}, std::vector<double>(v.begin() + 2, v.end())});
    }
    return rows;
}

struct Figures {
    int rows = 0;
    double worst = 0;
};

// `ours` of each row against the tool's picture turned into ours.
Figures Compare(const char* table, const std::function<Vector2(const Row&)>& ours, const std::function<Vector2(const Row&)>& want,
                double tolerance, const std::function<bool(const Row&)>& skip = nullptr) {
    Figures figures;
    for (const Row& row : Load(table)) {
        if (skip && skip(row)) continue;
        const Vector2 got = ours(row), expected = want(row);
        const double error = std::hypot(got.x - expected.x, got.y - expected.y);
        EXPECT_LE(error, tolerance) << table << " at " << row.point.latitude / kDegree << ", " << row.point.longitude / kDegree << ": "
                                    << got << " for " << expected;
        figures.worst = std::fmax(figures.worst, error != error ? 1.0 : error);
        ++figures.rows;
    }
    EXPECT_GT(figures.rows, 2500) << table;
    std::printf("%-16s %5d rows  worst %.2e\n", table, figures.rows, figures.worst);
    return figures;
}

std::function<Vector2(const Row&)> Through(const std::shared_ptr<IProjection>& map) {
    return [map](const Row& row) { return map->Forward(row.point); };
}

std::function<bool(const Row&)> AwayFromSingular(const std::string& name) {
    return [name](const Row& row) { return NearSingular(name, row.point); };
}

// The last two columns times a factor.
std::function<Vector2(const Row&)> Scaled(double factor) {
    return [factor](const Row& row) {
        const std::size_t n = row.values.size();
        return Vector2(row.values[n - 2] * factor, row.values[n - 1] * factor);
    };
}

TEST(ConformalReference, AdamsAgainstPROJ) {
    Compare("adams_hemi.csv", Through(Make("Adams hemisphere in a square")), Scaled(1), 2e-7,
            AwayFromSingular("Adams hemisphere in a square"));
    Compare("adams_ws1.csv", Through(Make("Adams world in a square I")), Scaled(2), 2e-7, AwayFromSingular("Adams world in a square I"));
    Compare("adams_ws2.csv", Through(Make("Adams world in a square II")), Scaled(2), 2e-7, AwayFromSingular("Adams world in a square II"));
}

TEST(ConformalReference, PeirceAndGuyouAgainstPROJ) {
    Compare("peirce_q.csv", Through(Make("Peirce quincuncial")),
            Scaled(1), 2e-7, [](const Row& row) {
                // The cuts between the southern corners: either side's image is right.
                return (row.point.latitude < 0 && std::fmod(std::fabs(row.point.longitude / kDegree), 90.0) == 0) ||
                       NearSingular("Peirce quincuncial", row.point);
            });
    Compare("guyou.csv", Through(Make("Guyou")),
            [](const Row& row) {
                const double shift = row.point.longitude >= 0 ? K : -K;
                return Vector2(row.values[1] + shift, row.values[2]);
            },
            2e-7, [](const Row& row) {
                // The tool puts the poles, and points within 1e-10 of them, at a rounded 1.85407
                // of its own, 5e-6 off K.
                return std::fabs(row.point.latitude) > kHalfPi - 1e-10 || NearSingular("Guyou", row.point);
            });
}

TEST(ConformalReference, AugustAndLagrangeAgainstPROJ) {
    Compare("august.csv", Through(Make("August epicycloidal")), Scaled(1), 1e-9);
    std::map<std::pair<double, double>, std::shared_ptr<IProjection>> made;
    Compare("lagrng.csv",
            [&made](const Row& row) {
                auto& map = made[{row.values[0], row.values[1]}];
                if (!map) map = Make("Lagrange", {{"Parallel shown straight", row.values[0]}, {"Circular longitude pair", row.values[1]}});
                return map->Forward(row.point);
            },
            [](const Row& row) { return Scaled(2 * row.values[1] / 180)(row); }, 1e-9,
            [](const Row& row) {
                // The tool forms 1 +- sin phi, in which sin phi rounds to +-1 within 1.5e-8 rad
                // of a pole: it draws such points on the pole, up to 2e-5 from their images
                // (which the inverse's round trip checks there).
                const double gap = kHalfPi - std::fabs(row.point.latitude);
                return gap > 0 && gap < 1.5e-8;
            });
}

TEST(ConformalReference, EisenlohrAndAugustAgainstD3) {
    // d3-geo-projection's raw maps on the unit sphere (data/make_d3_tables.mjs): ours as they are.
    Compare("eisenlohr_d3.csv", Through(Make("Eisenlohr")), Scaled(1), 1e-9);
    Compare("august_d3.csv", Through(Make("August epicycloidal")), Scaled(1), 1e-9);
}

TEST(ConformalReference, GS50AgainstPROJOnTheSphereAndClarke1866) {
    Compare("gs50.csv", Through(Make("GS50")), Scaled(1 / 6370997.0), 1e-9);
    // Clarke 1866 in metres: within a millimetre. The tool fixes the ellipsoid at a = 6378206.4,
    // e^2 = 0.00676866 (ours, from the axes, is 0.0067686580): its ellipsoid is given here.
    const double a = 6378206.4, b = a * std::sqrt(1 - 0.00676866);
    const auto clarke = Make("GS50", {}, 1,
                             std::make_shared<const Datum>(Datum::FromEllipsoid(
                                 Ellipsoid::FromAxes(UTF8String(), DistanceUnits::Meters(a), DistanceUnits::Meters(b), -1))));
    Compare("gs50_clrk66.csv", [clarke](const Row& row) { return clarke->Forward(row.point) * 6378206.4; }, Scaled(1), 1e-3);
}

}  // namespace

namespace {

using namespace AzimuthalTest;

// The square maps against their published formulas evaluated by mpmath at 40 digits
// (data/make_conformal_mp.py), at the very doubles handed to the maps: within 1e-12 on the unit
// sphere (the worst rows, 3e-13, lie next to a square's edge), and within 1e-7 next to a vertex (closer than 1e-6
// rad to its preimage), where the map goes as the square root (or the fourth root) of the
// distance. The poles themselves are left out: the pole as a double lies 6e-17 off pi/2, whose
// image is up to 4e-4 from the vertex (world II), while the maps give the pole the vertex itself
// (checked with the worked examples).
TEST(ConformalReference, SquareMapsAgainstMpmath) {
    struct Case {
        const char* table;
        const char* name;
        // Peirce: the cuts between the southern corners, where either side's image is right.
        bool cuts = false;
    };
    const Case cases[] = {
        {"adams_hemi_mp.csv", "Adams hemisphere in a square"}, {"adams_ws1_mp.csv", "Adams world in a square I"},
        {"adams_ws2_mp.csv", "Adams world in a square II"},    {"peirce_q_mp.csv", "Peirce quincuncial", true},
        {"guyou_mp.csv", "Guyou"},
    };
    for (const Case& c : cases) {
        const auto map = Make(c.name);
        double worst = 0, worstNear = 0;
        int rows = 0;
        for (const Row& row : Load(c.table)) {
            if (std::fabs(row.point.latitude) == kHalfPi) continue;
            if (c.cuts && row.point.latitude < 0 && std::fmod(std::fabs(row.point.longitude / kDegree), 90.0) == 0) continue;
            const bool near = NearSingular(c.name, row.point);
            const Vector2 got = map->Forward(row.point);
            const double error = std::hypot(got.x - row.values[0], got.y - row.values[1]);
            const double tolerance = near ? 1e-7 : 1e-12;
            EXPECT_LE(error, tolerance) << c.name << " at " << row.point.latitude / kDegree << ", " << row.point.longitude / kDegree
                                        << ": " << got << " for " << Vector2(row.values[0], row.values[1]);
            (near ? worstNear : worst) = std::fmax(near ? worstNear : worst, error != error ? 1.0 : error);
            ++rows;
        }
        EXPECT_GT(rows, 2100) << c.table;
        std::printf("%-18s %5d rows  worst %.2e (at a vertex %.2e)\n", c.table, rows, worst, worstNear);
    }
}

}  // namespace

namespace {

using namespace AzimuthalTest;

// Eisenlohr's isocols (the level lines of the areal scale) against their radius of curvature from
// mpmath's derivatives of the closed-form scale (data/make_eisenlohr_isocol_mp.py), hard points
// next to the centre, the poles and the outline included; and, away from those, against the
// generic analyzer, whose numeric third partials reach it by another route (the turn of the
// isocol's azimuth) to about 1e-6. The map's one isocol is the areal scale's.
TEST(ConformalReference, EisenlohrIsocolCurvatureAgainstMpmath) {
    const auto map = Make("Eisenlohr");
    const auto analyzer = map->GetAnalyzer();
    ASSERT_TRUE(dynamic_cast<EisenlohrAnalyzer*>(analyzer.get()));
    ProjectionAnalyzer generic(*map, 0);
    double worst = 0, worstGeneric = 0;
    int rows = 0, compared = 0;
    for (const Row& row : Load("eisenlohr_isocol_mp.csv")) {
        const Spherical& p = row.point;
        const double want = row.values.at(0);
        const double got = analyzer->IsocolCurvature(p);
        const double error = std::fabs(got - want) / want;
        // Within 0.01 degrees of a pole the distance to it, pi/2 - |phi|, carries the 6e-17 by
        // which the double pi/2 misses (3.5e-12 of it at 0.001 degrees).
        const double tolerance = std::fabs(p.latitude) > 89.99 * kDegree ? 1e-11 : 1e-12;
        EXPECT_LE(error, tolerance) << "at " << p.latitude / kDegree << ", " << p.longitude / kDegree << ": " << got << " for " << want;
        worst = std::fmax(worst, error != error ? 1.0 : error);
        EXPECT_EQ(analyzer->Isocol(p), analyzer->ArealIsocol(p));
        ++rows;
        if (std::fabs(p.latitude) > 85 * kDegree || std::fabs(p.longitude) > 175 * kDegree || std::hypot(p.latitude, p.longitude) < 5 * kDegree)
            continue;
        const double numeric = generic.IsocolCurvature(p);
        EXPECT_NEAR(numeric / want, 1, 2e-6) << "at " << p.latitude / kDegree << ", " << p.longitude / kDegree;
        worstGeneric = std::fmax(worstGeneric, std::fabs(numeric - want) / want);
        ++compared;
    }
    EXPECT_GT(rows, 2000);
    std::printf("eisenlohr isocols %5d rows  worst %.2e relative (generic analyzer %.2e over %d)\n", rows, worst, worstGeneric, compared);
    // Off the globe and at the centre, where the scale has no gradient: no isocol.
    EXPECT_TRUE(std::isnan(analyzer->IsocolCurvature(Spherical(0, 0, 0))));
    EXPECT_TRUE(std::isnan(analyzer->IsocolCurvature(Spherical(2, 0, 0))));
    EXPECT_TRUE(std::isnan(analyzer->IsocolCurvature(Spherical(lum::kNaN, 0, 0))));
    // The isocols close in on the poles (3.6e-5 at 0.001 degrees from them).
    for (const double lambda : {-kPi, 0.3, kPi}) {
        EXPECT_NEAR(analyzer->IsocolCurvature(Spherical(kHalfPi, lambda, 0)), 0, 1e-12) << lambda;
        EXPECT_NEAR(analyzer->IsocolCurvature(Spherical(-kHalfPi, lambda, 0)), 0, 1e-12) << lambda;
    }
}

}  // namespace

namespace {

using namespace AzimuthalTest;

// The conformal world in an ellipse against its published forward by mpmath at 50 digits
// (data/make_elliptic_conformal_mp.py) for four modular angles, the poles, the equator, the
// central meridian and the meridians +-180 and points within 1e-7 degrees of them included:
// within 1e-12 of the image's distance from the centre, or of 1 (the map is 8 wide at 5 degrees,
// where the differences that remain next to the meridians +-180 lose a few digits more). The poles themselves are left out: the pole as a double lies
// 6e-17 off pi/2, which the map, going as the square root of the distance there, spreads over
// 2.5e-8, while the map gives the pole the end of the minor axis (checked with the worked
// examples). Within 1e-6 degrees of a pole the runtime's cos phi, which drops those 6e-17, moves
// the image by up to 5e-12.
TEST(ConformalReference, EllipticConformalAgainstMpmath) {
    std::map<double, std::shared_ptr<IProjection>> made;
    double worst = 0;
    int rows = 0;
    for (const Row& row : Load("elliptic_conformal_mp.csv")) {
        if (std::fabs(row.point.latitude) == kHalfPi) continue;
        auto& map = made[row.values.at(0)];
        if (!map) map = Make("conformal world in an ellipse", {{"Modular angle 0° << ß << 90°", row.values[0]}});
        const Vector2 got = map->Forward(row.point), want(row.values.at(1), row.values.at(2));
        const double error = std::hypot(got.x - want.x, got.y - want.y) / std::fmax(1.0, std::hypot(want.x, want.y));
        const double tolerance = std::fabs(row.point.latitude) > (90 - 1e-6) * kDegree ? 1e-11 : 1e-12;
        EXPECT_LE(error, tolerance) << "angle " << row.values[0] << " at " << row.point.latitude / kDegree << ", "
                                << row.point.longitude / kDegree << ": " << got << " for " << want;
        worst = std::fmax(worst, error != error ? 1.0 : error);
        ++rows;
    }
    EXPECT_GT(rows, 2600);
    std::printf("elliptic_conformal_mp.csv %5d rows  worst %.2e\n", rows, worst);
}

}  // namespace

}  // namespace ConformalReferenceTestFile
