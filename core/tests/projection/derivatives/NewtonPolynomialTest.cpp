/*
 * Checks differentiation through Newton's divided differences, where the derivative is taken at
 * the first abscissa and the other samples may come in any order. Small hand-computed cases fix
 * the slope, the table layout and the second derivative; random samples of a quintic then show
 * from which sample count the results become exact. The template forms take a sample count,
 * whereas the runtime form takes a degree, one less.
 */
#include "projection/derivatives/NewtonPolynomial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// 2 x^5 - x^4 + 3 x^2 - x + 4 and its derivatives.
double P(double x) { return ((((2 * x - 1) * x + 0) * x + 3) * x - 1) * x + 4; }
double P1(double x) { return 10 * std::pow(x, 4) - 4 * std::pow(x, 3) + 6 * x - 1; }
double P2(double x) { return 40 * std::pow(x, 3) - 12 * x * x + 6; }

TEST(NewtonPolynomial, TwoSamplesGiveTheSlope) {
    const double a[] = {1, 3}, b[] = {3, 1}, ya[] = {2, 8}, yb[] = {8, 2};
    EXPECT_EQ(NewtonPolynomial::FirstDerivative<2>(a, ya), 3);
    // Reversing the samples flips both differences: (2 - 8) / (1 - 3) is 3, as is (8 - 2) / (3 -
    // 1).
    EXPECT_EQ(NewtonPolynomial::FirstDerivative<2>(b, yb), 3);
    EXPECT_EQ(NewtonPolynomial::SecondDerivative<2>(a, ya), 0);
    EXPECT_EQ(NewtonPolynomial::FirstDerivative(1, a, ya), 3);
}

TEST(NewtonPolynomial, ParabolaExample) {
    // Samples of x^2. The first derivative at 0 is f[0, -1] + f[0, -1, 1] * (0 - (-1)) = -1 + 1 =
    // 0, and the second is 2 * f[0, -1, 1] = 2.
    const double x[] = {0, -1, 1}, y[] = {0, 1, 1};
    EXPECT_EQ(NewtonPolynomial::FirstDerivative<3>(x, y), 0);
    EXPECT_EQ(NewtonPolynomial::SecondDerivative<3>(x, y), 2);
    double table[3];
    NewtonPolynomial::Coefficients3(x, y, table);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], -1);  // f[0, -1]
    EXPECT_EQ(table[2], 1);   // f[0, -1, 1]
    EXPECT_EQ(NewtonPolynomial::SecondDerivativeFromTable<3>(x, table), 2);
}

template <int N>
void CheckExact(std::mt19937& random) {
    // Samples of the quintic at x0 and N - 1 other abscissae in shuffled order.
    double x[N], y[N];
    std::uniform_real_distribution<double> offset(-0.5, 0.5);
    x[0] = 0.3;
    for (int k = 1; k < N; ++k) x[k] = x[0] + offset(random);
    // The shuffle starts at x + 1 because x[0] must stay the point of differentiation. The
    // ordinates are computed afterwards, so they match the shuffled order.
    std::shuffle(x + 1, x + N, random);
    for (int k = 0; k < N; ++k) y[k] = P(x[k]);
    // N samples fix a polynomial of degree N - 1, so the quintic needs at least six.
    if constexpr (N >= 6) {
        EXPECT_NEAR(NewtonPolynomial::FirstDerivative<N>(x, y), P1(x[0]), 1e-9) << N;
        EXPECT_NEAR(NewtonPolynomial::SecondDerivative<N>(x, y), P2(x[0]), 1e-7) << N;
        double table[N];
        NewtonPolynomial::Coefficients<N>(x, y, table);
        EXPECT_NEAR(NewtonPolynomial::FirstDerivativeFromTable<N>(x, table), P1(x[0]), 1e-9) << N;
        EXPECT_NEAR(NewtonPolynomial::SecondDerivativeFromTable<N>(x, table), P2(x[0]), 1e-7) << N;
        EXPECT_NEAR(NewtonPolynomial::FirstDerivative(static_cast<std::uint8_t>(N - 1), x, y), P1(x[0]), 1e-9) << N;
    } else {
        // Too few samples for the quintic: not exact.
        EXPECT_GT(std::fabs(NewtonPolynomial::FirstDerivative<N>(x, y) - P1(x[0])), 1e-6) << N;
    }
}

TEST(NewtonPolynomial, ExactBelowTheSampleCount) {
    std::mt19937 random(4142);
    for (int i = 0; i < 50; ++i) {
        CheckExact<2>(random);
        CheckExact<3>(random);
        CheckExact<4>(random);
        CheckExact<5>(random);
        CheckExact<6>(random);
        CheckExact<7>(random);
    }
    // A cubic from four samples on either side of x0.
    const double x[] = {1, 1.5, 0.5, 2}, y[] = {1, 3.375, 0.125, 8};
    // The samples are of x^3, whose derivatives at 1 are 3 and 6.
    EXPECT_NEAR(NewtonPolynomial::FirstDerivative<4>(x, y), 3, 1e-14);
    EXPECT_NEAR(NewtonPolynomial::SecondDerivative<4>(x, y), 6, 1e-13);
}

TEST(NewtonPolynomial, DegreeDispatchAndEqualAbscissae) {
    const double x[] = {0, 1, 2, 3, 4, 5, 6, 7}, y[] = {1, 2, 5, 10, 17, 26, 37, 50};
    EXPECT_EQ(NewtonPolynomial::FirstDerivative(0, x, y), 0);
    for (std::uint8_t d = 2; d <= 6; ++d) EXPECT_NEAR(NewtonPolynomial::FirstDerivative(d, x, y), 0, 1e-12) << int(d);  // x^2 + 1 at 0
    // Eight samples are at hand, enough for degree 7, so the NaN comes from the degree limit of
    // the dispatch and not from a lack of data.
    EXPECT_TRUE(std::isnan(NewtonPolynomial::FirstDerivative(7, x, y)));
    EXPECT_TRUE(std::isnan(NewtonPolynomial::FirstDerivative(255, x, y)));
    // The first two abscissae coincide, so their divided difference is 1 / 0. Later steps can turn
    // that infinity into NaN, hence the test for a result that is merely not finite.
    const double same[] = {1, 1, 2}, ys[] = {1, 2, 3};
    EXPECT_FALSE(std::isfinite(NewtonPolynomial::FirstDerivative<3>(same, ys)));
}

}  // namespace
