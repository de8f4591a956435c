// The experimental maps' numerical pieces: the integrator's weight table on polynomials, the
// continuous map's windows and its error, and the Eisenlohr conifer's closed forms against the
// registered Eisenlohr map's own analyzer.

#include "projections/experimental/Conifer.h"
#include "projections/experimental/GridIntegration.h"

#include "projections/tests/cylindric/CylindricTestSupport.h"

#include "projection/analyzer/ProjectionAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace NumericsTestFile {
namespace {

using namespace Experimental;
using CylindricTest::Make;

TEST(ExperimentalIntegrator, EachRowIsExactOnThePolynomialsItsRuleIntegrates) {
    const double h = Grid::kStep;
    // The highest degree each row integrates exactly (the third-order extended row only lines).
    const int exactDegree[] = {0, 1, 3, 3, 5, 1, 3, 3, 3, 3, 3, 3, 3};
    for (int degree = 0; degree <= 5; ++degree) {
        const auto f = [degree](double x) { return std::pow(1.5 + x, degree) - 0.25 * x; };
        const auto F = [degree](double x) { return std::pow(1.5 + x, degree + 1) / (degree + 1) - 0.125 * x * x; };
        const double x0 = 0.2;
        std::vector<double> xs{x0}, scaled{h * f(x0)}, cumulative{-3.0};
        for (int n = 1; n <= 12; ++n) {
            const double xn = x0 + n * h;
            const double value = Integrator(xs, scaled, cumulative).Value(f(xn));
            const double exact = -3.0 + (F(xn) - F(x0));
            if (degree <= exactDegree[n]) EXPECT_NEAR(value, exact, 1e-15) << "row " << n << " degree " << degree;
            else EXPECT_GT(std::fabs(value - exact), 1e-15) << "row " << n << " degree " << degree;
            xs.push_back(xn);
            scaled.push_back(h * f(xn));
            cumulative.push_back(value);
        }
    }
    // The start of a running integral: 1 + h x / 2 whatever x.
    const Integrator start(0, 0, 1);
    for (double x : {0.0, 3.5, -2.0}) EXPECT_DOUBLE_EQ(start.Value(x), 1 + h * x / 2);
    EXPECT_EQ(start.NextAbscissa(), h);
}

TEST(ExperimentalIntegrator, ConstantSamplesGiveTheirSumExactly) {
    const double h = Grid::kStep, y = 0.7;
    const Integrator seven(std::vector<double>(7, 0.0), std::vector<double>(7, h * y), std::vector<double>{0.0});
    EXPECT_NEAR(seven.Value(y), 7 * h * y, 1e-17);
}

TEST(ExperimentalContinuousMap, WindowsOfFourPointsAndTheirError) {
    ContinuousMap cubic;
    const auto f = [](double x) { return 2 - x + 0.5 * x * x - 0.125 * x * x * x; };
    for (int i = 0; i <= 1024; ++i) cubic.Append(i / 100.0, f(i / 100.0));
    // A cubic comes back inside, below and above the table (the end windows extrapolate).
    for (double x : {-0.5, 0.0, 0.013, 3.3333, 7.77, 10.24, 11.0}) EXPECT_NEAR(cubic.Value(x), f(x), 1e-10 * (1 + std::fabs(f(x)))) << x;
    // A quartic shows which window serves: interior points use the two neighbours on each side.
    ContinuousMap quartic;
    const auto g = [](double x) { return x * x * x * x; };
    for (int i = 0; i <= 8; ++i) quartic.Append(i, g(i));
    const auto through = [&g](std::initializer_list<double> nodes, double x) {
        double sum = 0;
        for (double a : nodes) {
            double term = g(a);
            for (double b : nodes)
                if (b != a) term *= (x - b) / (a - b);
            sum += term;
        }
        return sum;
    };
    EXPECT_NEAR(quartic.Value(3.5), through({2, 3, 4, 5}, 3.5), 1e-12);
    EXPECT_NEAR(quartic.Value(-1), through({0, 1, 2, 3}, -1), 1e-12);
    EXPECT_NEAR(quartic.Value(0.5), through({0, 1, 2, 3}, 0.5), 1e-12);
    EXPECT_NEAR(quartic.Value(7.5), through({5, 6, 7, 8}, 7.5), 1e-12);
    EXPECT_NEAR(quartic.Value(9), through({5, 6, 7, 8}, 9), 1e-12);
    // Three points: the quadratic through them.
    ContinuousMap three;
    for (double x : {1.0, 2.0, 4.0}) three.Append(x, x * x);
    EXPECT_NEAR(three.Value(3), 9, 1e-14);
    // Equal abscissae in the window, or no table at all: the error.
    ContinuousMap repeated;
    for (double x : {0.0, 1.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0}) repeated.Append(x, x);
    EXPECT_THROW(repeated.Value(1.2), ContinuousMap::Error);
    EXPECT_NO_THROW(repeated.Value(5.5));
    try {
        ContinuousMap().Value(0);
        ADD_FAILURE();
    } catch (const ContinuousMap::Error& e) {
        EXPECT_STREQ(e.what(), "Incoherent table");
        EXPECT_EQ(e.Code(), 0);
    }
    EXPECT_STREQ(ContinuousMap::Error(3).what(), "ContinuousMap: unknown error");
}

TEST(ExperimentalConifer, EisenlohrClosedFormsAgreeWithTheMapsAnalyzer) {
    const auto eisenlohr = Make("Eisenlohr");
    auto analyzer = eisenlohr->GetAnalyzer();
    const Integrator integrator(0, 0, 1);
    const EisenlohrConifer conifer(integrator, *analyzer);
    // The Part's values.
    EXPECT_NEAR(conifer.ScaleAt(0), 1, 1e-15);
    EXPECT_EQ(conifer.ScaleAt(lum::kHalfPi), 3 + 2 * std::sqrt(2.0));
    EXPECT_NEAR(conifer.ScaleAt(1), 1.4925029, 1e-7);
    EXPECT_NEAR(conifer.ScaleAt(1.5707), 5.7151, 1e-4);
    EXPECT_NEAR(conifer.ConeFactorAt(1), -0.3430979, 1e-7);
    EXPECT_NEAR(conifer.ConeFactorAt(1.570796), -0.9994, 1e-4);
    EXPECT_EQ(conifer.ConeFactorAt(lum::kHalfPi), -1);
    EXPECT_NEAR(conifer.ConeFactorAt(0), 0, 1e-15);
    EXPECT_NEAR(conifer.LogScaleSlopePhi(0.3), 0.2162212, 1e-7);
    EXPECT_NEAR(conifer.LogScaleSlopePhi(1), 0.9223967, 1e-7);
    EXPECT_NEAR(conifer.LogScaleSlopePhi(1.5), 3.6244769, 1e-7);
    EXPECT_EQ(conifer.LogScaleSlopePhi(lum::kHalfPi), std::numeric_limits<double>::infinity());
    EXPECT_NEAR(conifer.LogScaleSlopeLambda(0), 0, 1e-15);
    EXPECT_NEAR(conifer.LogScaleSlopeLambda(1), 0.3025360, 1e-7);
    EXPECT_NEAR(conifer.LogScaleSlopeLambda(lum::kHalfPi), 0.5, 1e-12);
    // Against the registered map: its largest scale factor along the central meridian and the
    // equator, relative to the centre, and the slopes of their logarithms.
    const double centre = analyzer->TissotAB(Spherical(0, 0, 0)).a;
    const auto scale = [&](double phi, double lambda) { return analyzer->TissotAB(Spherical(phi, lambda, 0)).a / centre; };
    for (double s : {0.1, 0.4, 0.8, 1.2, 1.5}) {
        EXPECT_NEAR(conifer.ScaleAt(s), scale(s, 0), 1e-7 * scale(s, 0)) << s;
        const double d = 1e-5;
        EXPECT_NEAR(conifer.LogScaleSlopePhi(s), (std::log(conifer.ScaleAt(s + d)) - std::log(conifer.ScaleAt(s - d))) / (2 * d), 1e-7) << s;
        EXPECT_NEAR(conifer.LogScaleSlopePhi(s), (std::log(scale(s + d, 0)) - std::log(scale(s - d, 0))) / (2 * d), 1e-5) << s;
        EXPECT_NEAR(conifer.LogScaleSlopeLambda(s), (std::log(scale(0, s + d)) - std::log(scale(0, s - d))) / (2 * d), 1e-5) << s;
    }
    // Over the start of a running integral the value is M b / (2 + h x) - x.
    const double s = integrator.NextAbscissa();
    const double M = analyzer->TissotAB(Spherical(s, 0, 0)).a;
    for (double x : {0.0, 0.5, 2.0})
        EXPECT_NEAR(conifer.Evaluate(x), M * conifer.LogScaleSlopePhi(s) / (2 + Grid::kStep * x) - x, 1e-15) << x;
}

}  // namespace

}  // namespace NumericsTestFile
