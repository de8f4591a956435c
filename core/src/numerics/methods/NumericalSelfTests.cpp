// The registered self-test of the polynomial fit.

#include "numerics/methods/Elementary.h"
#include "numerics/methods/NumericalMethods.h"
#include "runtime/math/Constants.h"
#include "runtime/selftest/UnitTests.h"

#include <cmath>
#include <vector>

namespace {

double Square(double v) { return v * v; }

// Fits the quadratic through three samples and checks that it gives back each ordinate. The
// coefficients come highest power first, so coefficients[0] multiplies x*x and coefficients[2] is
// the constant term.
void PolynomialCoefficientsTest() {
    const std::vector<double> x{0, 0.5, 1};
    const std::vector<double> y{0, num::Asin(0.5), lum::kHalfPi};
    std::vector<double> coefficients;
    NumericalMethods::PolynomialCoefficients(x, y, coefficients);
    // The bound applies to the squared residual, so 1.0e-24 lets the fit miss by just under 1e-12.
    UNIT_TEST_CHECK(Square(x[0]*x[0]*coefficients[0]+x[0]*coefficients[1]+coefficients[2] - y[0]) < 1.0e-24);
    UNIT_TEST_CHECK(Square(x[1]*x[1]*coefficients[0]+x[1]*coefficients[1]+coefficients[2] - y[1]) < 1.0e-24);
    UNIT_TEST_CHECK(Square(x[2]*x[2]*coefficients[0]+x[2]*coefficients[1]+coefficients[2] - y[2]) < 1.0e-24);
}

const UnitTests::Register gPolynomialCoefficientsTest("PolynomialCoefficientsTest", PolynomialCoefficientsTest);

}  // namespace
