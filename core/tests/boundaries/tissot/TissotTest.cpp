/*
 * Splits 2x2 Jacobians into two semi-axes, two angles and two mirror flags, and checks that these
 * parts rebuild the matrix. Decompose first divides the longitude column by a metric factor, and
 * Recompose needs that same factor to restore it; the Indicatrix calls give the parts as matrices
 * U, S and V instead. Rebuilding is the main check, because a circle has no axis directions of its
 * own to compare. Special shapes come first: circles, mirrors, tiny and rank-deficient matrices. A
 * table of reference decompositions follows.
 */
#include "boundaries/tissot/Tissot.h"

#include "runtime/math/Elementary.h"

#include "ReferenceTable.h"
#include "RegisteredSelfTests.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using lum::kNaN;

// Root of the sum of squared entries. Multiplying a tolerance by it makes the bound relative, so
// tiny matrices are held to the same standard as large ones.
double Norm(const Matrix22& m) {
    return std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1] + m[1][0] * m[1][0] + m[1][1] * m[1][1]);
}

// U * S * V of the indicatrix.
Matrix22 Product(const Matrix22& J) {
    Matrix22 U, S, V;
    Tissot::Indicatrix(J, U, S, V);
    // V enters as it is returned, with no transpose.
    return U * S * V;
}

TEST(Tissot, RegisteredSelfTestPasses) { ExpectRegisteredSelfTestsPass({"TestTissotAndJacobian"}); }

TEST(Tissot, SelfTestJacobianHasTheStatedAxes) {
    // Dividing the first column by cos 0.7 leaves rows (1, -0.1933) and (0, 1). Their determinant
    // is 1, so the axes below multiply to 1, and their squares add up to 2.0374, the sum of the
    // squared entries.
    const Matrix22 J(lum::Cos(0.7), -0.3 * lum::Sin(0.7), 0, 1);
    double s1, s2, tU, tV;
    bool f0, f1;
    Tissot::Decompose(J, lum::Cos(0.7), s1, s2, tU, tV, f0, f1);
    EXPECT_NEAR(s1, 1.1012907390245328, 1e-15);
    EXPECT_NEAR(s2, 0.9080254328532256, 1e-15);
    EXPECT_FALSE(f0);
    EXPECT_FALSE(f1);
    EXPECT_LT(Norm(J - Tissot::Recompose(s1, s2, tU, tV, f0, f1, lum::Cos(0.7))), 1e-15);
    // The second names are the same operations.
    double t1, t2, t3, t4;
    bool g0, g1;
    Tissot::EllipsePoint(J, lum::Cos(0.7), t1, t2, t3, t4, g0, g1);
    EXPECT_EQ(t1, s1);
    EXPECT_EQ(t3, tU);
    const Matrix22 axes = Tissot::EllipseAxes(s1, s2, tU, tV, f0, f1, lum::Cos(0.7));
    EXPECT_TRUE(axes == Tissot::Recompose(s1, s2, tU, tV, f0, f1, lum::Cos(0.7)));
}

TEST(Tissot, RotationIsACircle) {
    const Matrix22 J(0.8, -0.6, 0.6, 0.8);
    const Tissot::Decomposition d = Tissot::DecomposeMatrix(J);
    EXPECT_NEAR(d.s1, 1, 1e-15);
    EXPECT_NEAR(d.s2, 1, 1e-15);
    // Every direction is an axis of a circle, so the split is a convention: tU is exactly 0 and tV
    // carries the whole turn, here -0.6435.
    EXPECT_EQ(d.tU, 0);
    EXPECT_NEAR(d.tV, -std::atan2(0.6, 0.8), 1e-15);
    EXPECT_FALSE(d.f0);
    EXPECT_FALSE(d.f1);
    EXPECT_LT(Norm(Product(J) - J), 1e-15);
}

TEST(Tissot, MirroredCircleRebuildsItself) {
    // det < 0: the circle's angle comes from the first row, and one flag records the mirror.
    for (const Matrix22& J : {Matrix22(0.8, 0.6, 0.6, -0.8), Matrix22(-0.8, 0.6, 0.6, 0.8), Matrix22(0, 2, 2, 0),
                              Matrix22(-3e-4, -4e-4, -4e-4, 3e-4)}) {
        const Tissot::Decomposition d = Tissot::DecomposeMatrix(J);
        // Exactly one flag may be set: two mirrors would cancel and rebuild a matrix with positive
        // determinant.
        EXPECT_NE(d.f0, d.f1);
        EXPECT_NEAR(d.s1, d.s2, 1e-15 * Norm(J));
        EXPECT_LT(Norm(Product(J) - J), 1e-14 * Norm(J)) << J[0][0] << ' ' << J[0][1];
        // With the identity as scaling matrix nothing is rescaled, so this must give J back just
        // as the product does.
        EXPECT_LT(Norm(Tissot::RecomposeScaled(d.s1, d.s2, d.tU, d.tV, d.f0, d.f1, Matrix22::Identity()) - J),
                  1e-14 * Norm(J));
    }
}

TEST(Tissot, ReflectingJacobianSetsExactlyOneFlag) {
    // The determinant is 1 - 6 = -5, so this map reverses orientation without being a circle.
    const Matrix22 J(1, 2, 3, 1);
    const Tissot::Decomposition d = Tissot::DecomposeMatrix(J);
    EXPECT_NE(d.f0, d.f1);
    EXPECT_GE(d.s1, d.s2);
    EXPECT_LT(Norm(Product(J) - J), 1e-14);
}

TEST(Tissot, SmallJacobiansAreNotTakenForCircles) {
    // Entries near 1e-3 make every entry of J J^T smaller than an absolute 1e-6; the test is
    // relative, so the axes are found and the Jacobian comes back.
    for (const Matrix22& J : {Matrix22(1e-3, 2e-3, 3e-3, 1e-3), Matrix22(2e-3, 0, 0, 1e-3), Matrix22(1e-5, -3e-5, 2e-5, 4e-6)}) {
        double s1, s2, tU, tV;
        bool f0, f1;
        Tissot::Decompose(J, 1, s1, s2, tU, tV, f0, f1);
        EXPECT_LT(Norm(Tissot::Recompose(s1, s2, tU, tV, f0, f1, 1) - J), 1e-12 * Norm(J)) << J[0][0];
        // Matrices taken for circles would come back with equal axes. For the diagonal one the gap
        // is 1e-3, well above the 2e-4 asked for.
        EXPECT_GT(s1 - s2, 0.1 * s1);
    }
}

TEST(Tissot, RankDeficientJacobianGivesAZeroMinorAxis) {
    for (const Matrix22& J : {Matrix22(0.1, 0.3, 0.2, 0.6), Matrix22(1, 0, 0, 0), Matrix22(0.7, 0.7, 0.7, 0.7),
                              Matrix22(1e-3, 3e-3, 1e-3, 3e-3), Matrix22(0.3, 0.1, 0.9, 0.3)}) {
        const Tissot::Decomposition d = Tissot::DecomposeMatrix(J);
        // This also fails on NaN, which a square root would give if rounding pushed a zero
        // slightly below zero.
        EXPECT_GE(d.s2, 0) << J[0][0] << ' ' << J[0][1];
        // Rounding of about 1e-16 in a squared axis becomes about 1e-8 in the axis itself, so zero
        // is only expected to that order.
        EXPECT_LT(d.s2, 1e-7 * d.s1);
    }
}

TEST(Tissot, NaNAndZeroScale) {
    const Tissot::Decomposition d = Tissot::DecomposeMatrix(Matrix22(kNaN, 0, 0, 1));
    EXPECT_TRUE(std::isnan(d.s1));
    EXPECT_TRUE(std::isnan(d.s2));
    double s1, s2, tU, tV;
    bool f0, f1;
    Tissot::Decompose(Matrix22(1, 0, 0, 1), 0, s1, s2, tU, tV, f0, f1);  // x = 0: D^-1 is not finite
    // Infinity and NaN both satisfy this; the test does not fix which one appears.
    EXPECT_FALSE(std::isfinite(s1));
}

TEST(Tissot, MetricFactorScalesTheLongitudeColumn) {
    // x = lambda cos(phi), y = phi: an equal-area pseudocylinder with unit scale along the parallel.
    const double phi = 1.1;
    const Matrix22 J(lum::Cos(phi), -0.4 * lum::Sin(phi), 0, 1);
    Matrix22 U, S, V;
    Tissot::IndicatrixScaled(J, lum::Cos(phi), U, S, V);
    EXPECT_NEAR(S[0][0] * S[1][1], 1, 1e-14);  // equal area
    const Matrix22 D(lum::Cos(phi), 0, 0, 1);
    // U * S * V equals J with its first column divided by cos(phi), so multiplying by D on the
    // right puts the factor back.
    EXPECT_LT(Norm(U * S * V * D - J), 1e-14);
}

// One reference case: the matrix, its larger and smaller singular values, and the direction (u0,
// u1) of the major axis.
struct Row {
    std::string kind;
    Matrix22 J;
    double s1, s2, u0, u1;
};

std::vector<Row> ReadReference() {
    std::vector<Row> rows;
    for (const ReferenceTable::Cells& cells : ReferenceTable::Read(LUM_TEST_DATA_DIR "/reference.csv", 1)) {
        // Cell 0 is the text label, so the numbers start at cell 1: four matrix entries by rows,
        // then s1, s2, u0 and u1. A row that is too short throws at at().
        const std::vector<double> v = ReferenceTable::Numbers(cells, 1);
        rows.push_back({cells.at(0), Matrix22(v.at(0), v.at(1), v.at(2), v.at(3)), v.at(4), v.at(5), v.at(6), v.at(7)});
    }
    return rows;
}

TEST(Tissot, AgreesWithNumpySingularValueDecomposition) {
    const std::vector<Row> rows = ReadReference();
    ASSERT_EQ(rows.size(), 1500u);
    double worstS1 = 0, worstS2 = 0, worstAngle = 0, worstRebuild = 0;
    for (const Row& r : rows) {
        double s1, s2, tU, tV;
        bool f0, f1;
        Tissot::Decompose(r.J, 1, s1, s2, tU, tV, f0, f1);
        const double normJ = Norm(r.J);
        // The worst values are gathered beside non-fatal checks, so a failing row does not stop
        // the loop and the report still covers the whole table.
        worstS1 = std::max(worstS1, std::fabs(s1 - r.s1) / r.s1);
        EXPECT_LE(std::fabs(s1 - r.s1), 1e-14 * r.s1) << r.kind << ' ' << r.J[0][0];
        // Relative precision of the minor axis fades as the ellipse flattens. At s2 = 0.01 s1 a
        // rounding of 1e-16 in s1 squared is already 1e-12 of s2 squared, so flatter rows are left
        // out.
        if (r.s2 >= 0.01 * r.s1) {
            worstS2 = std::max(worstS2, std::fabs(s2 - r.s2) / r.s2);
            EXPECT_LE(std::fabs(s2 - r.s2), 1e-12 * r.s2) << r.kind << ' ' << r.J[0][0];
        }
        // Near a circle the axis direction is poorly determined, so it is compared only where the
        // axes differ by at least a tenth.
        if (r.s2 <= 0.9 * r.s1) {
            // The cross product of two unit vectors is the sine of the angle between them. Its
            // absolute value ignores sense, since u and -u name the same axis: tU = 0 against (-1,
            // 0) gives 0.
            const double sine = std::fabs(std::cos(tU) * r.u1 - std::sin(tU) * r.u0);
            worstAngle = std::max(worstAngle, sine);
            EXPECT_LT(sine, 1e-12) << r.kind << ' ' << r.J[0][0];
        }
        // Rebuilding is checked for each row, including those whose minor axis or direction was
        // skipped above.
        const double rebuilt = Norm(Tissot::Recompose(s1, s2, tU, tV, f0, f1, 1) - r.J) / normJ;
        worstRebuild = std::max(worstRebuild, rebuilt);
        EXPECT_LE(rebuilt, 1e-10) << r.kind << ' ' << r.J[0][0];
    }
    RecordProperty("worst_s1_relative", std::to_string(worstS1));
    RecordProperty("worst_s2_relative", std::to_string(worstS2));
    RecordProperty("worst_axis_sine", std::to_string(worstAngle));
    RecordProperty("worst_rebuild_relative", std::to_string(worstRebuild));
    std::printf("worst s1 %.3g, s2 %.3g, axis sine %.3g, rebuild %.3g\n", worstS1, worstS2, worstAngle, worstRebuild);
}

}  // namespace
