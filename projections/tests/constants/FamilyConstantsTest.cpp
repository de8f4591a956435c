// The families' start-up constants against their defining rules, evaluated independently by
// data/make_constants.py (Python's math and cmath), and the elements that must be exact.

#include "projections/globular/GlobularConstants.h"
#include "projections/miscellaneous/GilbertConstants.h"
#include "projections/polyhedral/PolyhedralConstants.h"
#include "runtime/math/Constants.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

namespace {

// Every constant under the name the script gives it.
std::map<std::string, double> ProgramValues() {
    // The keys join this map to the reference table, so a new constant needs the same name in
    // both. A key used twice would overwrite the first value and leave the map one entry short.
    std::map<std::string, double> v;
    v["globular.ptolemyII"] = Globular::kPtolemyIIAngle;

    const Gilbert::Constants& g = Gilbert::GetConstants();
    v["gilbert.g1"] = g.g1;
    v["gilbert.g2"] = g.g2;
    v["gilbert.g3"] = g.g3;
    v["gilbert.g4"] = g.g4;
    v["gilbert.g5"] = g.g5;
    v["gilbert.g6"] = g.g6;

    const Polyhedral::Constants& p = Polyhedral::GetConstants();
    // The number becomes part of the key: -40 with degMinus40 is stored as "polyhedral.deg-40".
    const std::pair<int, double> angles[] = {{18, p.deg18}, {20, p.deg20},   {25, p.deg25},   {30, p.deg30},
                                             {36, p.deg36}, {45, p.deg45},   {60, p.deg60},   {65, p.deg65},
                                             {135, p.deg135}, {150, p.deg150}, {155, p.deg155}, {-40, p.degMinus40},
                                             {-170, p.degMinus170}};
    for (const auto& [degrees, value] : angles) v["polyhedral.deg" + std::to_string(degrees)] = value;
    v["polyhedral.sqrt2"] = p.sqrt2;
    v["polyhedral.sqrt3"] = p.sqrt3;
    v["polyhedral.sqrt5"] = p.sqrt5;
    v["polyhedral.halfSqrt2"] = p.halfSqrt2;
    v["polyhedral.goldenRatio"] = p.goldenRatio;
    // Solids are keyed by index, so the first one's k is "polyhedral.solid0.k" and reordering them
    // changes what each key means. The complex c takes two keys because a table row holds one
    // number.
    for (int n = 0; n < Polyhedral::kSolidCount; ++n) {
        const std::string prefix = "polyhedral.solid" + std::to_string(n) + ".";
        v[prefix + "k"] = p.solids[n].k;
        v[prefix + "m"] = p.solids[n].m;
        v[prefix + "c.re"] = p.solids[n].c.real();
        v[prefix + "c.im"] = p.solids[n].c.imag();
        v[prefix + "alpha"] = p.solids[n].alpha;
    }
    v["polyhedral.adamsHexagon.re"] = p.adamsHexagon.real();
    v["polyhedral.adamsHexagon.im"] = p.adamsHexagon.imag();
    // The letters a, b, c, d go along the rows: a and b are the first row, c and d the second.
    for (const auto& r : p.rotations) {
        const std::string prefix = "polyhedral.rot" + std::to_string(r.degrees) + ".";
        v[prefix + "a"] = r.matrix[0].x;
        v[prefix + "b"] = r.matrix[0].y;
        v[prefix + "c"] = r.matrix[1].x;
        v[prefix + "d"] = r.matrix[1].y;
    }
    return v;
}

TEST(FamilyConstants, MatchTheirRulesEvaluatedIndependently) {
    const std::vector<ReferenceTable::Cells> table = ReferenceTable::Read(LUM_TEST_DATA_DIR "/family_constants.txt");
    // Stops here with the file's name; otherwise an empty table would show up only as a count
    // mismatch at the end.
    ASSERT_FALSE(table.empty()) << "family_constants.txt";
    const auto program = ProgramValues();
    std::size_t compared = 0;
    double worst = 0;
    for (const ReferenceTable::Cells& cells : table) {
        // A row with too few cells makes at() throw, and a cell that is no number makes stod
        // throw, so a malformed table fails the test.
        const std::string& name = cells.at(0);
        const double expected = std::stod(cells.at(1));
        const auto it = program.find(name);
        // Has to be an assertion, because the iterator is dereferenced next.
        ASSERT_NE(it, program.end()) << name << " has no program value";
        const double actual = it->second;
        // Zero cannot be the divisor of a relative error, so an expected zero must be met exactly;
        // negative zero passes as well.
        if (expected == 0) {
            EXPECT_EQ(actual, 0.0) << name;
        } else {
            // The bound is about four and a half times the double epsilon of 2.2e-16, so a
            // constant just above 1 may be off by four representable steps. A NaN fails the
            // comparison but leaves the printed maximum unchanged.
            const double relative = std::abs(actual - expected) / std::abs(expected);
            worst = std::max(worst, relative);
            EXPECT_LE(relative, 1e-15) << name << ": " << actual << " against " << expected;
        }
        ++compared;
    }
    // Every row's name was found in the program, so with distinct names in the table equal counts
    // mean that no program constant lacks a row.
    EXPECT_EQ(compared, program.size()) << "the table and the program list different constants";
    std::printf("%zu constants compared, largest relative difference %.3g\n", compared, worst);
}

TEST(FamilyConstants, StatedValues) {
    // EXPECT_DOUBLE_EQ accepts a difference of up to four units in the last place.
    EXPECT_DOUBLE_EQ(Globular::kPtolemyIIAngle, 0.4159701383919819);
    const Gilbert::Constants& g = Gilbert::GetConstants();
    EXPECT_DOUBLE_EQ(g.g6, 1.5698422783417159);
    // The angle in degrees, checked to half a unit of its fourth decimal: it comes to about
    // 89.94534.
    EXPECT_NEAR(g.g6 * 180 / lum::kPi, 89.9453, 5e-5);

    const Polyhedral::Constants& p = Polyhedral::GetConstants();
    // Pins the layout as well as the values: the first row is (cos, sin) and the second (-sin,
    // cos), so a transposed matrix would fail on the sign of the sine.
    const Matrix22& rot18 = p.Rot(18);
    EXPECT_DOUBLE_EQ(rot18[0].x, 0.9510565162951535);
    EXPECT_DOUBLE_EQ(rot18[0].y, 0.3090169943749474);
    EXPECT_DOUBLE_EQ(rot18[1].x, -0.3090169943749474);
    EXPECT_DOUBLE_EQ(rot18[1].y, 0.9510565162951535);
    // |C|/(M·K) of the tetrahedron is √2 up to rounding.
    const auto& tetrahedron = p.solids[Polyhedral::kTetrahedron];
    EXPECT_NEAR(std::abs(tetrahedron.c) / (tetrahedron.m * tetrahedron.k), std::sqrt(2.0), 1e-15);
    // Octahedron and icosahedron share the tetrahedron's C.
    EXPECT_EQ(p.solids[Polyhedral::kOctahedron].c, tetrahedron.c);
    EXPECT_EQ(p.solids[Polyhedral::kIcosahedron].c, tetrahedron.c);
}

// Calling the library's sine and cosine on a rounded multiple of pi generally leaves a residue,
// such as about 6e-17 for the cosine of a right angle. The plain EXPECT_EQ checks here reject even
// that.
TEST(FamilyConstants, RightAnglesAndHalvesAreExact) {
    const Polyhedral::Constants& p = Polyhedral::GetConstants();
    const auto expectMatrix = [&](int degrees, double a, double b, double c, double d) {
        const Matrix22& m = p.Rot(degrees);
        EXPECT_EQ(m[0].x, a) << degrees;
        EXPECT_EQ(m[0].y, b) << degrees;
        EXPECT_EQ(m[1].x, c) << degrees;
        EXPECT_EQ(m[1].y, d) << degrees;
    };
    expectMatrix(90, 0, 1, -1, 0);
    expectMatrix(-90, 0, -1, 1, 0);
    expectMatrix(180, -1, 0, 0, -1);
    // The sines of 30 and 150 are both one half, so the sign of the angle alone decides the sign
    // of the element, and the lower left one is its opposite.
    for (int degrees : {30, 150, -30, -150}) {
        EXPECT_EQ(p.Rot(degrees)[0].y, degrees > 0 ? 0.5 : -0.5) << degrees;
        EXPECT_EQ(p.Rot(degrees)[1].x, degrees > 0 ? -0.5 : 0.5) << degrees;
    }
    // The cosine ignores the angle's sign but differs between 60 and 120, hence the choice by
    // magnitude: -60 gives 0.5 and -120 gives -0.5.
    for (int degrees : {60, 120, -60, -120}) {
        const double cosine = (degrees == 60 || degrees == -60) ? 0.5 : -0.5;
        EXPECT_EQ(p.Rot(degrees)[0].x, cosine) << degrees;
        EXPECT_EQ(p.Rot(degrees)[1].y, cosine) << degrees;
    }
    // The absolute value covers 135 and -135, whose cosine is negative. Halving a double is exact,
    // so the element must match the stored root to the last bit.
    for (int degrees : {45, -45, 135, -135})
        EXPECT_EQ(std::abs(p.Rot(degrees)[0].x), p.sqrt2 * 0.5) << degrees;
    // The mirror keeps the first axis and reverses the second.
    EXPECT_EQ(p.mirror[0].x, 1);
    EXPECT_EQ(p.mirror[1].y, -1);
    EXPECT_EQ(p.identity[1].y, 1);
}

}  // namespace
