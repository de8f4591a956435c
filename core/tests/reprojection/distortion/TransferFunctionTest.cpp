// Transfer functions, the gradation mapper and the scalar distortion: values at their defining
// points and limits, and the bounds their makers refuse.

#include "ReferenceTable.h"
#include "reprojection/distortion/DistortionMap.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace TransferFunctionTestFile {
namespace {

using namespace DistortionMap;
using lum::kPi;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// cel(kc, p, A, B) by Simpson's rule, straight from its integral.
double CelByQuadrature(double kc, double p, double a, double b) {
    const int n = 20000;
    const double h = kPi / 2 / n;
    double sum = 0;
    for (int i = 0; i <= n; ++i) {
        const double t = i * h, c2 = std::cos(t) * std::cos(t), s2 = std::sin(t) * std::sin(t);
        const double f = (a * c2 + b * s2) / ((c2 + p * s2) * std::sqrt(c2 + kc * kc * s2));
        sum += f * (i == 0 || i == n ? 1 : i % 2 == 1 ? 4 : 2);
    }
    return sum * h / 3;
}

TEST(ScalarDistortion, KnownValuesScalingAndTheQuadratureOfItsIntegral) {
    EXPECT_DOUBLE_EQ(ScalarDistortion(1, 1), 1);
    EXPECT_DOUBLE_EQ(ScalarDistortion(3.5, 3.5), 3.5);
    EXPECT_NEAR(ScalarDistortion(2, 1), 1.70202, 5e-6);
    EXPECT_NEAR(ScalarDistortion(1, 0.5), 0.85101, 5e-6);
    EXPECT_DOUBLE_EQ(ScalarDistortion(1, 0.5) * 2, ScalarDistortion(2, 1));
    // Order and signs of the semi-axes do not matter.
    EXPECT_DOUBLE_EQ(ScalarDistortion(-1, 2), ScalarDistortion(2, 1));
    EXPECT_EQ(ScalarDistortion(1, 0), kInf);
    EXPECT_EQ(ScalarDistortion(0, 7), kInf);
    EXPECT_TRUE(std::isnan(ScalarDistortion(0, 0)));
    EXPECT_TRUE(std::isnan(ScalarDistortion(kNaN, 1)));
    for (const double ratio : {1.001, 1.5, 3.0, 10.0, 100.0}) {
        const double reference = 2 / kPi * CelByQuadrature(1 / ratio, ratio * ratio, ratio * ratio, 1);
        EXPECT_NEAR(ScalarDistortion(ratio, 1), reference, 1e-9 * reference) << "ratio " << ratio;
    }
}

TEST(ScalarDistortion, AgreesWithTheDefiningIntegralOverTwoThousandPairs) {
    // data/make_scalar_distortion.py: mpmath's quadrature at 40 digits, ratios 1 .. 1e8 and a
    // hair above 1, magnitudes 1e-6 .. 1e6, both orders and signs.
    std::string path = LUM_TEST_DATA_DIR;
    path += "/scalar_distortion.csv";
    const auto rows = ReferenceTable::Read(path, 1);
    ASSERT_EQ(rows.size(), 2000u);
    double worst = 0;
    std::string where;
    for (const auto& cells : rows) {
        const auto v = ReferenceTable::Numbers(cells);
        const double error = std::fabs(ScalarDistortion(v[0], v[1]) - v[2]) / v[2];
        if (!(error <= worst)) {
            worst = error;
            where = cells[0] + ", " + cells[1];
        }
    }
    EXPECT_LT(worst, 1e-13) << where;
}

std::int32_t ErrorCode(void (*make)()) {
    try {
        make();
    } catch (const Error& e) {
        return e.Code();
    }
    return -1;
}

TEST(TransferFunctions, MakersRefuseBadBounds) {
    EXPECT_EQ(ErrorCode([] { MakeLinearAngular(0.5, 0.5); }), Error::kBadParameter);
    EXPECT_EQ(ErrorCode([] { MakeLinearAngular(4, 5); }), Error::kBadParameter);  // both clamped to pi
    EXPECT_EQ(ErrorCode([] { MakeLinearAngular(0.5, kNaN); }), Error::kBadParameter);  // hi becomes lo
    // The upper bound below the lower: lo takes it and hi is no larger.
    EXPECT_EQ(ErrorCode([] { MakeLinearAngular(1, 0.5); }), Error::kBadParameter);
    EXPECT_EQ(ErrorCode([] { MakeLogarithmic(0, 0, 10); }), Error::kBadParameter);
    EXPECT_EQ(ErrorCode([] { MakeLogarithmic(0, 2, 1); }), Error::kBadParameter);
    EXPECT_EQ(ErrorCode([] { MakeLogarithmic(0, 1, kNaN); }), Error::kBadParameter);
    EXPECT_EQ(ErrorCode([] { MakeLogarithmic(2, -1, 5); }), Error::kBadParameter);
    EXPECT_EQ(ErrorCode([] { MakeLogarithmic(0, 0, kInf); }), Error::kBadParameter);
    EXPECT_EQ(ErrorCode([] { MakeLogarithmic(1, -2, kInf); }), Error::kBadParameter);
    EXPECT_EQ(ErrorCode([] { MakeLogarithmic(1, kNaN, kInf); }), Error::kBadParameter);
    EXPECT_EQ(ErrorCode([] { MakeLogarithmic(0, 3, 3); }), -1);  // lo = hi is allowed
    EXPECT_EQ(std::string(Error(1).what()), "DistortionMap::Error: Bad parameter for distortion transfer function");
    EXPECT_EQ(std::string(Error(0).what()), "DistortionMap::Error: Cannot allocate; map is probably too large");
    EXPECT_EQ(std::string(Error(9).what()), "DistortionMap::Error: unknown error");
}

// The semi-axes with angular deformation omega and areal inflation 1.
void AxesOfOmega(double omega, double& a, double& b) {
    const double t = std::sin(omega / 2);
    const double ratio = (1 + t) / (1 - t);
    a = std::sqrt(ratio);
    b = 1 / a;
}

TEST(TransferFunctions, ValuesAtTheirDefiningPoints) {
    struct Case {
        const char* name;
        SharedExpression f;
        bool axes;  // evaluate on (a, b), else on (s, r)
        double u, v;
        double expected;
        std::int32_t kind;
    };
    double a45, b45, aPi2, bPi2;
    AxesOfOmega(kPi / 4, a45, b45);
    AxesOfOmega(kPi / 2, aPi2, bPi2);
    const double l10 = std::log(10.0);
    const Case cases[] = {
        // Linear angular from 0 to pi (the upper bound 4 is clamped): omega / pi.
        {"angular 0..4 at omega pi/4", MakeLinearAngular(0, 4), true, a45, b45, 0.25, 1},
        {"angular, axes swapped and negative", MakeLinearAngular(0, 4), true, -b45, a45, 0.25, 1},
        {"angular at omega pi (b = 0)", MakeLinearAngular(0, 4), true, 1, 0, 1, 1},
        {"angular from pi/4 to pi/2", MakeLinearAngular(kPi / 4, kPi / 2), true, aPi2, bPi2, 1, 1},
        {"angular below lo", MakeLinearAngular(kPi / 2, kPi), true, a45, b45, 0, 1},
        {"angular, a + b = 0", MakeLinearAngular(0, 1), true, 0, 0, kNaN, 1},
        // Linear areal over sqrt|ab| from 1 to 3 (bounds in either order), folded below lo.
        {"areal inside", MakeLinearAreal(3, 1), true, 2, 2, 0.5, 0},
        {"areal folded below lo", MakeLinearAreal(1, -3), true, 0.5, 0.5, 0.25, 0},
        {"areal above hi", MakeLinearAreal(1, 3), true, 4, 4, 1, 0},
        {"areal NaN counts as hi", MakeLinearAreal(1, 3), true, kNaN, 1, 1, 0},
        {"areal on (s, r)", MakeLinearAreal(1, 3), false, 4, 9, 0.5, 0},
        {"areal, both bounds NaN: 0", MakeLinearAreal(kNaN, kNaN), true, 0, 0, kNaN, 0},
        // Linear scalar over S(a, b) from 1 to 2.
        {"scalar at S = 1", MakeLinearScalar(1, 2), true, 1, 1, 0, 2},
        {"scalar at S(2, 1)", MakeLinearScalar(1, 2), true, 2, 1, ScalarDistortion(2, 1) - 1, 2},
        {"scalar NaN counts as hi", MakeLinearScalar(1, 2), true, 0, 0, 1, 2},
        // Finite logarithmic, lo = 1, hi = 10: |ln u| / ln 10.
        {"log areal at 1", MakeLogarithmic(0, 1, 10), false, 1, 7, 0, 0},
        {"log areal at sqrt 10", MakeLogarithmic(0, 1, 10), false, std::sqrt(10.0), 1, 0.5, 0},
        {"log areal at 1/sqrt 10", MakeLogarithmic(0, 1, 10), false, 1 / std::sqrt(10.0), 1, 0.5, 0},
        {"log areal at hi", MakeLogarithmic(0, 1, 10), false, 10, 1, 1, 0},
        {"log areal beyond hi", MakeLogarithmic(0, 1, 10), false, 1e6, 1, 1, 0},
        {"log areal at 0", MakeLogarithmic(0, 1, 10), false, 0, 1, 1, 0},
        {"log areal at +inf", MakeLogarithmic(0, 1, 10), false, kInf, 1, 1, 0},
        {"log areal relative to lo", MakeLogarithmic(0, 2, 20), false, 2 * std::sqrt(10.0), 1, 0.5, 0},
        {"log areal on the axes", MakeLogarithmic(0, 1, 10), true, std::sqrt(10.0), 1, 0.5, 0},
        {"log angular on the ratio", MakeLogarithmic(1, 1, 10), false, 5, std::sqrt(10.0), 0.5, 1},
        {"log scalar folds both", MakeLogarithmic(2, 1, 10), false, 0.5, 2, std::log(3.0) / l10, 2},
        {"log scalar at 1, 1", MakeLogarithmic(2, 1, 10), false, 1, 1, 0, 2},
        {"log NaN", MakeLogarithmic(0, 1, 10), false, kNaN, 1, kNaN, 0},
        // Infinite logarithmic: 1 - 1/(|ln u|/2 + 1).
        {"inf log at 1", MakeLogarithmic(0, 1, kInf), false, 1, 1, 0, 0},
        {"inf log at e^2", MakeLogarithmic(0, 1, kInf), false, std::exp(2.0), 1, 0.5, 0},
        {"inf log at e^-2", MakeLogarithmic(0, 1, kInf), false, std::exp(-2.0), 1, 0.5, 0},
        {"inf log at +inf", MakeLogarithmic(0, 1, kInf), false, kInf, 1, 1, 0},
        {"inf log at 0", MakeLogarithmic(0, 1, kInf), false, 0, 1, 1, 0},
        {"inf log at 1e300", MakeLogarithmic(0, 1, kInf), false, 1e300, 1, 1 - 1 / (std::log(1e300) / 2 + 1), 0},
        {"inf log angular", MakeLogarithmic(1, 1, kInf), false, 9, std::exp(2.0), 0.5, 1},
        {"inf log, other modes fold as the scalar", MakeLogarithmic(7, 1, kInf), false, 0.5, 2,
         1 - 1 / (std::log(3.0) / 2 + 1), 7},
    };
    for (const Case& c : cases) {
        const double value = c.axes ? c.f->EvaluateAxes(c.u, c.v) : c.f->EvaluateArealRatio(c.u, c.v);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(value)) << c.name << ": " << value;
        else
            EXPECT_NEAR(value, c.expected, 1e-7) << c.name;
        EXPECT_EQ(c.f->Kind(), c.kind) << c.name;
    }
}

// A transfer function of a fixed value, remembering the axes it was asked at.
class Fixed final : public IExpression {
public:
    explicit Fixed(double value) : fValue(value) {}
    double EvaluateAxes(double a, double b) const override {
        lastA = a;
        lastB = b;
        return fValue;
    }
    double EvaluateArealRatio(double, double) const override { return kNaN; }
    std::int32_t Kind() const override { return 1; }
    mutable double lastA = 0, lastB = 0;

private:
    double fValue;
};

TEST(GradationMapper, LevelsRampsAndLimits) {
    // Four gradations at 100 pixels a unit: smoothing width 0.1 / 4 / sqrt(100) = 0.0025 where
    // a b = 1, half that where a b = 4.
    const double alpha = 100 * lum::kRadiansPerDegree;
    struct Case {
        double v, a, b, expected;
    };
    const Case cases[] = {
        {0.1, 1, 1, 0},        {0.3, 1, 1, 0.25},     {0.6, 1, 1, 0.5},  {0.8, 1, 1, 0.75},
        {1, 1, 1, 1},          {0.2501, 1, 1, 0.25},  // just above a band's lower edge
        {0.499, 1, 1, 0.4},    // 0.001 below the upper edge: 0.25 + 0.25 (1 - 0.001/0.0025)
        {0.499, 2, 2, 0.3},    // the width halves: 0.25 + 0.25 (1 - 0.001/0.00125)
        {0.4974, 1, 1, 0.25},  // just outside the ramp
        {kNaN, 1, 1, kNaN},    {0.3, 0, 1, kNaN},     {0.3, kNaN, 1, kNaN},
    };
    for (const Case& c : cases) {
        const auto mapper = MakeGradationMapper(std::make_shared<Fixed>(c.v), 4.0, alpha);
        const double value = mapper->EvaluateAxes(c.a, c.b);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(value)) << c.v;
        else
            EXPECT_NEAR(value, c.expected, 1e-12) << "v " << c.v << " a " << c.a;
        EXPECT_EQ(mapper->Kind(), 1);
    }
    // On (s, r) the mapper hands the transfer function the semi-axes sqrt(s r) and sqrt(s / r).
    const auto fixed = std::make_shared<Fixed>(0.6);
    EXPECT_DOUBLE_EQ(MakeGradationMapper(fixed, 4.0, alpha)->EvaluateArealRatio(8, 2), 0.5);
    EXPECT_DOUBLE_EQ(fixed->lastA, 4);
    EXPECT_DOUBLE_EQ(fixed->lastB, 2);
}

TEST(GradationMapper, MakerTakesTheCountAndTheMatrixScale) {
    const GraphicsMatrix uniform(100, 0, 0, 100, 5, 7);
    // 0 and 1 gradations mean 2: 0.3 falls to 0, 0.6 to 0.5.
    for (const std::uint32_t count : {0u, 1u, 2u}) {
        EXPECT_EQ(MakeGradationMapper(std::make_shared<Fixed>(0.3), count, uniform)->EvaluateAxes(1, 1), 0) << count;
        EXPECT_EQ(MakeGradationMapper(std::make_shared<Fixed>(0.6), count, uniform)->EvaluateAxes(1, 1), 0.5) << count;
    }
    // The scale factor of the matrix sets the smoothing width: 0.1 / 4 / sqrt(100) for the
    // uniform scale, 0.1 / 4 / sqrt(sqrt(100 x 400)) for unequal ones.
    const double v = 0.5 - 0.001;
    EXPECT_NEAR(MakeGradationMapper(std::make_shared<Fixed>(v), 4u, uniform)->EvaluateAxes(1, 1), 0.4, 1e-12);
    const double w = 0.1 / 4 / std::sqrt(200.0);
    EXPECT_NEAR(MakeGradationMapper(std::make_shared<Fixed>(v), 4u, GraphicsMatrix(100, 0, 0, 400, 0, 0))->EvaluateAxes(1, 1),
                0.25 + 0.25 * (1 - 0.001 / w), 1e-12);
}

}  // namespace

}  // namespace TransferFunctionTestFile
