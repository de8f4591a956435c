/*
 * Checks the complex functions in two ways: against a table of reference values, and against
 * identities and special cases whose results are known in closed form. For the table, each row is
 * read into a record, sent by its name to the matching function and compared within a tolerance
 * that depends on the function and the argument. The remaining tests need no file. They use exact
 * comparison where the result must match to the bit, as on the real axis, for signed infinities
 * and between threads, and a tolerance where rounding is expected.
 */
#include "numerics/complex/Complex.h"
#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using C = Complex::Value;
const double kInf = std::numeric_limits<double>::infinity();

// `params` is empty for functions of z alone and holds a, b and c for "2f1".
struct Row {
    std::string name;
    std::vector<double> params;
    C z, value;
};

// Cells are read from both ends: the name first, the real and imaginary parts of z and of the
// value as the last four, and whatever lies between as parameters. A "sin" row of 5 cells has
// none; a "2f1" row of 8 has cells 1 to 3.
std::vector<Row> LoadReference() {
    std::vector<Row> rows;
    for (const ReferenceTable::Cells& fields : ReferenceTable::Read(LUM_TEST_DATA_DIR "/reference.csv")) {
        Row r;
        r.name = fields[0];
        const std::size_t n = fields.size();
        for (std::size_t i = 1; i + 4 < n; ++i) r.params.push_back(std::stod(fields[i]));
        r.z = C(std::stod(fields[n - 4]), std::stod(fields[n - 3]));
        r.value = C(std::stod(fields[n - 2]), std::stod(fields[n - 1]));
        rows.push_back(r);
    }
    return rows;
}

C Evaluate(const Row& r) {
    if (r.name == "sin") return Complex::Sin(r.z);
    if (r.name == "cos") return Complex::Cos(r.z);
    if (r.name == "tan") return Complex::Tan(r.z);
    if (r.name == "exp") return Complex::Exp(r.z);
    if (r.name == "log") return Complex::Log(r.z);
    if (r.name == "sqrt") return Complex::Sqrt(r.z);
    if (r.name == "lnopom") return Complex::LnOnePlusOverOneMinus(r.z);
    if (r.name == "atan") return Complex::Atan(r.z);
    if (r.name == "2f1")
        return Complex::Hypergeometric2F1(r.params[0], r.params[1], r.params[2], r.z, C(1, 0) - r.z);
    // A misspelt name in the table fails the test but does not end it; the zero returned is then
    // compared like any other result.
    ADD_FAILURE() << "unknown function " << r.name;
    return {};
}

TEST(Complex, AgreesWithHighPrecisionReference) {
    const std::vector<Row> rows = LoadReference();
    ASSERT_GT(rows.size(), 100u);
    for (const Row& r : rows) {
        const C v = Evaluate(r);
        // Each component to within a few units of roundoff of the value's size; 2F1 is built of
        // sums of gamma-weighted series and gets 1e-13, except next to exp(±iπ/3), where the
        // twenty-term expansion about 2 converges like |z/(z - 2)|^20 (about 1e-6 there).
        const double scale = std::max(std::abs(r.value), 1e-300);
        // Measures the distance to 0.5 ± 0.866i, taking the sign from z so that one test serves
        // both points. For z = 0.5 + 0.85i it is about 0.016, so the wide tolerance applies.
        const bool nearP = std::abs(std::abs(r.z - C(0.5, std::copysign(0.8660254037844386, r.z.imag()))) ) < 0.32;
        const double tolerance = (r.name == "2f1" ? (nearP ? 2e-6 : 1e-13) : 4e-15) * scale;
        // The tolerance comes from the modulus of the whole value, so a component much smaller
        // than the other is held to an absolute error, not to its own relative one.
        EXPECT_NEAR(v.real(), r.value.real(), tolerance) << r.name << r.z;
        EXPECT_NEAR(v.imag(), r.value.imag(), tolerance) << r.name << r.z;
    }
}

// Exact equality with the real functions: a real argument must not pick up rounding from the
// complex formulas, nor a stray imaginary part.
TEST(Complex, RealAxisStaysReal) {
    for (double x : {-2.5, -0.3, 0.0, 0.7, 3.0}) {
        const C z(x, 0);
        EXPECT_EQ(Complex::Sin(z), C(lum::Sin(x), 0));
        EXPECT_EQ(Complex::Cos(z), C(lum::Cos(x), 0));
        EXPECT_EQ(Complex::Tan(z), C(lum::Tan(x), 0));
        EXPECT_EQ(Complex::Atan(z), C(lum::Atan(x).ToScalar(), 0));
        EXPECT_EQ(Complex::Exp(z), C(lum::Exp(x), 0));
        C s, c;
        EXPECT_EQ(Complex::SinCos(z, s, c), lum::Sin(x));
        EXPECT_EQ(s.imag(), 0.0);
        EXPECT_EQ(c.imag(), 0.0);
        // Negative numbers are left out because their logarithm has an imaginary part of size π,
        // which is checked after the loop without regard to its sign.
        if (x >= 0) {
            EXPECT_EQ(Complex::Log(z), C(lum::Ln(x), 0));
        }
    }
    EXPECT_EQ(Complex::Log(C(0, 0)), C(-kInf, 0));
    EXPECT_NEAR(std::fabs(Complex::Log(C(-2, 0)).imag()), lum::kPi, 1e-15);
}

// Each part of the numerator gives an infinity of its own sign, and a zero part stays 0, where
// plain 0/0 would give NaN.
TEST(Complex, DivisionByZeroGivesSignedInfinities) {
    EXPECT_EQ(Complex::Divide(C(-3, 2), C(0, 0)), C(-kInf, kInf));
    EXPECT_EQ(Complex::Divide(C(3, 0), C(0, 0)), C(kInf, 0));
    EXPECT_EQ(Complex::Divide(C(3, -1), C(0, 0)), C(kInf, -kInf));
    // The sign of a zero divisor counts: -0.0 gives minus infinity, +0.0 plus infinity.
    EXPECT_EQ(Complex::Reciprocal(C(-0.0, 5e-324 * 0)), C(-kInf, 0));
    EXPECT_EQ(Complex::Reciprocal(C(0, 0)), C(kInf, 0));
    // (1 + 2i)(3 + 4i)/25 = (-5 + 10i)/25 = -0.2 + 0.4i.
    const C q = Complex::Divide(C(1, 2), C(3, -4));
    EXPECT_NEAR(q.real(), -0.2, 1e-16);
    EXPECT_NEAR(q.imag(), 0.4, 1e-16);
    EXPECT_EQ(Complex::RealDivide(2, C(0, 1)), C(0, -2));
    EXPECT_EQ(Complex::DivideByReal(C(3, 6), 3), C(1, 2));
}

TEST(Complex, SmallHelpers) {
    const C n = Complex::Negate(C(0.0, -1.5));
    // -0.0 == 0.0 holds, so only signbit can tell that the zero was negated too.
    EXPECT_TRUE(std::signbit(n.real()));
    EXPECT_EQ(n.imag(), 1.5);
    EXPECT_EQ(Complex::Norm(C(3, 4)), 25);
    EXPECT_EQ(Complex::Square(C(1, 2)), C(-3, 4));
}

TEST(Complex, SqrtSignsAndZero) {
    EXPECT_EQ(Complex::Sqrt(C(0, 0)), C(0, 0));
    EXPECT_EQ(Complex::Sqrt(C(-4, 0)), C(0, 2));
    // The negative real axis is the branch cut: a negative zero puts the argument on its lower
    // side, and the root changes from 2i to -2i.
    EXPECT_EQ(Complex::Sqrt(C(-4, -0.0)).imag(), -2.0);
    EXPECT_GT(Complex::Sqrt(C(-1, 1e-300)).imag(), 0);
    EXPECT_LT(Complex::Sqrt(C(1, -1e-20)).imag(), 0);
    // Next to the positive axis the imaginary part keeps its relative precision.
    EXPECT_NEAR(Complex::Sqrt(C(1, 1e-10)).imag(), 5e-11, 1e-26);
}

TEST(Complex, AtanOnTheImaginaryAxisAndTheUnitCircle) {
    EXPECT_EQ(Complex::Atan(C(0, 0.5)).real(), 0.0);
    EXPECT_DOUBLE_EQ(Complex::Atan(C(0, 0.5)).imag(), std::atanh(0.5));
    const double r = 1 / std::sqrt(2.0);
    // On the unit circle the real part of the arctangent is π/4 with the sign of the real part of
    // z, so the next line, with -0.6, expects the negative value.
    EXPECT_NEAR(Complex::Atan(C(r, r)).real(), lum::kQuarterPi, 1e-15);
    EXPECT_NEAR(Complex::Atan(C(-0.6, 0.8)).real(), -lum::kQuarterPi, 1e-15);
}

TEST(Complex, LnOnePlusOverOneMinusAndAtanh) {
    const C z(0.01, -0.02);
    const C expected = std::log((C(1, 0) + z) / (C(1, 0) - z));
    EXPECT_NEAR(std::abs(Complex::LnOnePlusOverOneMinus(z) - expected), 0, 3e-16);
    EXPECT_EQ(Complex::Atanh(z), Complex::LnOnePlusOverOneMinus(z));
    EXPECT_TRUE(std::isnan(Complex::LnOnePlusOverOneMinus(C(std::nan(""), 0)).real()));
    EXPECT_EQ(Complex::LnOnePlusOverOneMinus(C(0, 0)), C(0, 0));
}

TEST(Hypergeometric, PolynomialCaseAndSeries) {
    // 2F1(-2, b; c; z) = 1 - 2bz/c + b(b+1)z²/(c(c+1)).
    const double b = 0.5, c = 1.5;
    const C z(7, -3);
    // With a = -2 the series ends after z², so it holds even for |z| > 1. Here it is 1 - (2/3)z +
    // 0.2z².
    const C expected = 1.0 - 2 * b * z / c + b * (b + 1) * z * z / (c * (c + 1));
    const C v = Complex::Hypergeometric2F1(-2, b, c, z, C(1, 0) - z);
    EXPECT_NEAR(std::abs(v - expected), 0, 1e-12 * std::abs(expected));
    // 2F1(1, 1; 2; z) = -ln(1 - z)/z.
    const C z2(0.3, 0.2);
    EXPECT_NEAR(std::abs(Complex::HypergeometricSeries(1, 1, 2, z2) + std::log(1.0 - z2) / z2), 0, 1e-15);
}

TEST(Hypergeometric, AtOneTheSecondTermVanishes) {
    // Gauss: 2F1(a, b; c; 1) = Γ(c)Γ(c-a-b)/(Γ(c-a)Γ(c-b)).
    const double a = 0.5, b = 0.25, c = 1.25;
    const double expected = std::tgamma(c) * std::tgamma(c - a - b) / (std::tgamma(c - a) * std::tgamma(c - b));
    // 1 - z is passed as an exact zero. Since c - a - b = 0.5 is positive, the term with that
    // power of 1 - z vanishes.
    const C v = Complex::Hypergeometric2F1(a, b, c, C(1, 0), C(0, 0));
    EXPECT_NEAR(v.real(), expected, 1e-14);
    EXPECT_EQ(v.imag(), 0.0);
}

TEST(Hypergeometric, EachThreadBuildsItsOwnCacheAndAgrees) {
    const C z(0.5, 0.85);
    const C here = Complex::Hypergeometric2F1(0.3, 0.7, 1.9, z, C(1, 0) - z);
    // The repeated call must give the same bits as the first, whatever that one left behind for
    // reuse.
    EXPECT_EQ(Complex::Hypergeometric2F1(0.3, 0.7, 1.9, z, C(1, 0) - z), here);
    C there;
    std::thread t([&] { there = Complex::Hypergeometric2F1(0.3, 0.7, 1.9, z, C(1, 0) - z); });
    // `there` may only be read after the join, which also makes the other thread's write visible
    // here.
    t.join();
    EXPECT_EQ(there, here);
}

}  // namespace
