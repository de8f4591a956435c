// The family's numerics against mpmath at 40 digits (data/make_polyhedral_mp.py): 2F1 for the
// family's parameter triples anywhere in |z| < 3, near exp(+-i pi/3) and within 1e-14 of z = 1;
// the five face maps inside their faces and next to their vertices; Adams' hexagon and Cox's
// triangle over the globe and next to their corners.

#include "numerics/complex/Complex.h"
#include "projections/polyhedral/Polyhedron.h"
#include "projections/polyhedral/PolyhedronConformal.h"
#include "ReferenceTable.h"

#include "../lenticular/LenticularTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace LenticularTest;

std::vector<std::vector<double>> Numbers(const char* table) {
    std::vector<std::vector<double>> rows;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(std::string(LUM_TEST_DATA_DIR) + "/" + table)) {
        std::vector<double> row;
        for (const std::string& c : cells) row.push_back(std::stod(c));
        rows.push_back(row);
    }
    return rows;
}

TEST(PolyhedralReference, HypergeometricWithinOneE13Relative) {
    const auto rows = Numbers("hyp2f1_mp.csv");
    ASSERT_EQ(rows.size(), 6000u);
    double worst = 0, worstNearOne = 0;
    for (const auto& r : rows) {
        const Complex::Value z(r[3], r[4]), w(r[5], r[6]), expected(r[7], r[8]);
        const Complex::Value f = Complex::Hypergeometric2F1(r[0], r[1], r[2], z, w);
        const double error = std::abs(f - expected) / std::abs(expected);
        (std::abs(w) < 0.45 ? worstNearOne : worst) = std::fmax(std::abs(w) < 0.45 ? worstNearOne : worst, error);
        ASSERT_LT(error, 1e-13) << r[0] << " " << r[1] << " " << r[2] << " z " << z << " w " << w;
    }
    std::printf("2F1 against mpmath: worst relative %.3g (%.3g within 0.45 of z = 1)\n", worst, worstNearOne);
}

TEST(PolyhedralReference, FaceMapsWithinOneE13OfTheVertexRadius) {
    const auto rows = Numbers("facemaps_mp.csv");
    ASSERT_EQ(rows.size(), 2860u);
    double worstInside = 0, worstNearVertex = 0;
    for (const auto& r : rows) {
        const auto solid = static_cast<Polyhedral::Solid>(r[0]);
        const Vector2 v = PolyhedronConformal::Face(solid, r[1], r[2]);
        const double error = std::hypot(v.x - r[3], v.y - r[4]) / PolyhedronConformal::VertexRadius(solid);
        const bool nearVertex = std::fabs(r[1] - Polyhedron::VertexLatitude(solid)) < 2e-3;
        double& worst = nearVertex ? worstNearVertex : worstInside;
        worst = std::fmax(worst, error);
        ASSERT_LT(error, nearVertex ? 1e-11 : 1e-13) << r[0] << " " << r[1] << " " << r[2];
    }
    std::printf("face maps against mpmath: worst %.3g of R inside, %.3g within 1e-3 rad of a vertex\n", worstInside, worstNearVertex);
}

// Next to the corners (Adams' equator at 90, -30 and -150 degrees, Cox's North Pole) the maps are
// singular: their images move as a fractional power of the distance, and so does a rounding of the
// input. Those rows are held to 1e-10, the others to 1e-13.
TEST(PolyhedralReference, AdamsAndCoxOverTheGlobe) {
    const auto rows = Numbers("adams_cox_mp.csv");
    ASSERT_EQ(rows.size(), 3150u);
    const std::shared_ptr<IProjection> maps[2] = {Map("Adams world in a hexagon"), Map("Cox world in a triangle")};
    double worst[2][2] = {{0, 0}, {0, 0}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& r = rows[i];
        const int which = static_cast<int>(r[0]);
        const bool corner = i >= 3000;
        const Vector2 v = maps[which]->Forward({r[1], r[2], 0});
        const double error = std::hypot(v.x - r[3], v.y - r[4]);
        worst[which][corner] = std::fmax(worst[which][corner], error);
        ASSERT_LT(error, corner ? 1e-10 : 1e-13) << which << " " << r[1] << " " << r[2];
    }
    std::printf("against mpmath: Adams hexagon worst %.3g (%.3g at its corners), Cox triangle worst %.3g (%.3g by its apex)\n",
                worst[0][0], worst[0][1], worst[1][0], worst[1][1]);
}

// Next to the South Pole, where the image moves as the square root of the distance from it, the
// forward once kept half its digits (the pole 2.2e-8 above the base, the points around it with
// it).
TEST(PolyhedralReference, CoxNextToTheSouthPole) {
    const auto rows = Numbers("cox_south_mp.csv");
    ASSERT_EQ(rows.size(), 111u);
    const auto map = Map("Cox world in a triangle");
    double worst = 0;
    for (const auto& r : rows) {
        const Vector2 v = map->Forward({r[0], r[1], 0});
        const double error = std::hypot(v.x - r[2], v.y - r[3]);
        worst = std::fmax(worst, error);
        EXPECT_LT(error, 1e-14) << r[0] << " " << r[1];
    }
    std::printf("Cox triangle next to the South Pole against mpmath: worst %.3g\n", worst);
}

}  // namespace
