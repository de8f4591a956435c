#include "projection/derivatives/ScalarDerivativeObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace ScalarDerivativeObjectTestFile {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A function given as a lambda; records where it was evaluated.
class Function final : public ScalarDerivativeObject<double> {
public:
    Function(std::function<double(double)> f, double tolerance = 1e-14, double step = 0.0078125)
        : ScalarDerivativeObject<double>(tolerance, step), fF(std::move(f)) {}
    double Value(double x) const override {
        calls.push_back(x);
        return fF(x);
    }
    mutable std::vector<double> calls;

private:
    std::function<double(double)> fF;
};

TEST(ScalarDerivativeObject, LowDegreesAreExactAndStopEarly) {
    // Degree 2: the first refinement agrees exactly, so it stops there (4 evaluations).
    Function quadratic([](double x) { return 3 * x * x - 2 * x + 1; });
    EXPECT_EQ(quadratic.Derivative(0.5), 1);
    EXPECT_EQ(quadratic.calls.size(), 4u);
    // A cubic is exact from the first refinement on and stops after the second (6).
    Function cubic([](double x) { return x * x * x - x; });
    EXPECT_NEAR(cubic.Derivative(0.5), -0.25, 1e-15);
    EXPECT_EQ(cubic.calls.size(), 6u);
    // The central samples halve their half-width each time.
    EXPECT_EQ(cubic.calls[0], 0.5 + 0.0078125);
    EXPECT_EQ(cubic.calls[1], 0.5 - 0.0078125);
    EXPECT_EQ(cubic.calls[2], 0.5 + 0.00390625);
    EXPECT_EQ(cubic.calls[4], 0.5 + 0.001953125);
}

TEST(ScalarDerivativeObject, StoppingRules) {
    // A hard function with tolerance 0: all five refinements (12 evaluations), and the estimate
    // with the smallest error estimate.
    Function hard([](double x) { return std::exp(std::sin(10 * x)); }, 0, 0.1);
    const double want = 10 * std::cos(10 * 0.3) * std::exp(std::sin(10 * 0.3));
    EXPECT_NEAR(hard.Derivative(0.3), want, 1e-8 * std::fabs(want));
    EXPECT_EQ(hard.calls.size(), 12u);
    // A loose tolerance ends after the first refinement.
    Function loose([](double x) { return std::exp(x); }, 1e-3, 0.01);
    EXPECT_NEAR(loose.Derivative(0), 1, 1e-9);
    EXPECT_EQ(loose.calls.size(), 4u);
    // The analyzer's settings on a smooth function.
    Function sine([](double x) { return std::sin(x); });
    EXPECT_NEAR(sine.Derivative(0.7), std::cos(0.7), 1e-13);
    EXPECT_LE(sine.calls.size(), 12u);
}

TEST(ScalarDerivativeObject, OneSidedWhereOneSideIsUndefined) {
    // Defined only for x >= 0, asked at 0: nine samples to the right, 1e-4 apart.
    Function right([](double x) { return x < 0 ? kNaN : x * x * x + 2 * x; });
    EXPECT_NEAR(right.Derivative(0), 2, 1e-10);
    ASSERT_EQ(right.calls.size(), 2u + 9u);
    double offset = 0;
    for (int k = 0; k < 9; ++k, offset += 1e-4) EXPECT_EQ(right.calls[2 + k], 0 + offset);
    // Defined only for x <= 1: samples to the left.
    Function left([](double x) { return x > 1 ? kNaN : x * x; });
    EXPECT_NEAR(left.Derivative(1), 2, 1e-10);
    EXPECT_LT(left.calls.back(), 1);
    // The right sample is tested first: NaN on both sides at the step, but defined just left of
    // the point, gives the left-sided value ...
    Function narrowLeft([](double x) { return (x < -0.001 || x > 0) ? kNaN : 5 * x; });
    EXPECT_NEAR(narrowLeft.Derivative(0), 5, 1e-10);
    // ... and just right of it gives NaN, because the left side is tried.
    Function narrowRight([](double x) { return (x < 0 || x > 0.001) ? kNaN : 5 * x; });
    EXPECT_TRUE(std::isnan(narrowRight.Derivative(0)));
    // Undefined on both sides.
    Function nowhere([](double) { return kNaN; });
    EXPECT_TRUE(std::isnan(nowhere.Derivative(0.2)));
    // The one-sided form is exact for polynomials up to degree 8.
    Function octic([](double x) { return std::pow(x, 8) - 3 * std::pow(x, 5) + x; });
    EXPECT_NEAR(octic.OneSidedDerivative(0.5, 1e-4), 8 * std::pow(0.5, 7) - 15 * std::pow(0.5, 4) + 1, 1e-8);
    EXPECT_NEAR(octic.OneSidedDerivative(0.5, -1e-4), 8 * std::pow(0.5, 7) - 15 * std::pow(0.5, 4) + 1, 1e-8);
}

TEST(ScalarDerivativeObject, NaNWhenNoRefinementGivesAnEstimate) {
    // Defined at x +- step but not at the halved half-width: the first refinement's error is not
    // a number, which ends the loop with no estimate. The answer is NaN, not 0.
    Function ring([](double x) { return (std::fabs(x) > 0.001 && std::fabs(x) < 0.006) ? kNaN : x * x + x; });
    EXPECT_TRUE(std::isnan(ring.Derivative(0)));
    EXPECT_EQ(ring.calls.size(), 4u);
}

}  // namespace

}  // namespace ScalarDerivativeObjectTestFile
