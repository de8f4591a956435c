/*
 * Exercises root finding, minimisation, quadrature, interpolation, splines and polynomial fitting
 * on functions whose answers are known in closed form. Integrands and equations are passed through
 * Fn, which wraps a lambda and logs the abscissae, so tests can also check where and how often a
 * method evaluates. Further cases pin down the behaviour at the limits: NaN results, false returns
 * with or without a written output, and numbered exceptions. The last test sets a cancellation
 * flag before and during a computation and expects an exception.
 */
#include "numerics/methods/NumericalError.h"
#include "numerics/methods/NumericalMethods.h"
#include "numerics/methods/Spline.h"
#include "runtime/math/Constants.h"
#include "runtime/selftest/UnitTests.h"
#include "runtime/threads/Cancellation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Serves in three roles: the result of a failing function, a middle point for FindRoot that
// carries no information, and the end slope that asks for a natural spline.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A ScalarFunction over a lambda that also records where it was evaluated.
class Fn final : public ScalarFunction {
public:
    explicit Fn(std::function<double(double)> f) : fF(std::move(f)) {}
    double Evaluate(double x) const override {
        fCalls.push_back(x);
        return fF(x);
    }
    // Mutable because Evaluate is const in the interface but still has to append to the log. The
    // log is never cleared, so a count covers all calls made on the same object.
    mutable std::vector<double> fCalls;

private:
    std::function<double(double)> fF;
};

TEST(FindRoot, BracketedRootsAgreeWithKnownValues) {
    struct Case {
        std::function<double(double)> f;
        double a, b, c, root;
    } cases[] = {
        {[](double x) { return std::cos(x) - x; }, 0, 0.5, 1, 0.7390851332151607},
        {[](double x) { return x * x * x - 2 * x - 5; }, 2, 2.1, 3, 2.0945514815423265},
        {[](double x) { return std::exp(x) - 10; }, 0, kNaN, 5, std::log(10.0)},
        {[](double x) { return std::atan(x - 1e-3); }, -1, 0, 1, 1e-3},
    };
    for (const Case& c : cases) {
        Fn f(c.f);
        // The third case passes NaN as the middle point and must still find ln 10 from the two
        // ends alone.
        const double r = NumericalMethods::FindRoot(c.a, c.b, c.c, 1e-15, f);
        EXPECT_NEAR(r, c.root, 1e-14) << c.root;
        // No evaluation may leave [a, c], because a caller's function need not be defined outside
        // the bracket.
        for (double x : f.fCalls) {
            EXPECT_GE(x, c.a);
            EXPECT_LE(x, c.c);
        }
    }
}

TEST(FindRoot, EndsWithZeroOrTinyValueAreReturnedExactly) {
    Fn square([](double x) { return x * x; });
    EXPECT_EQ(NumericalMethods::FindRoot(0, 0.5, 1, 1e-10, square), 0.0);
    Fn nearZeroAtC([](double x) { return (x - 2) * 1e-12 + 1e-13; });  // same sign at both ends
    // The last two arguments are the function values at a and c, supplied by the caller. The
    // result must be the end c itself, without any refinement, hence the exact comparison.
    EXPECT_EQ(NumericalMethods::FindRoot(2.5, 2.7, 3, 1e-10, nearZeroAtC, 1.0, 1e-13), 3.0);
}

TEST(FindRoot, ScanFindsRootsInsideWhenTheEndsAgreeInSign) {
    // Roots at 0.3 and 0.7; b = 0.45, the scan goes left first and finds 0.3.
    Fn parabola([](double x) { return (x - 0.3) * (x - 0.7); });
    // The values are 0.21 at both ends and 0.15 * -0.25 = -0.0375 at b, so each half holds one
    // sign change and the order of the search decides which root is returned.
    EXPECT_NEAR(NumericalMethods::FindRoot(0, 0.45, 1, 1e-14, parabola), 0.3, 1e-13);
}

TEST(FindRoot, WithoutRootReturnsTheMinimumOfTheMagnitude) {
    Fn vee([](double x) { return std::fabs(x - 0.3) + 1; });
    // The function is at least 1 everywhere, so no root exists. The position is only checked to
    // 1e-6, far looser than the requested 1e-12.
    EXPECT_NEAR(NumericalMethods::FindRoot(0, 0.5, 1, 1e-12, vee), 0.3, 1e-6);
}

TEST(FindRoot, DegenerateInputGivesNaN) {
    Fn line([](double x) { return x - 5; });
    // The ends are given in descending order, which FindRoot rejects with NaN, while Minimize
    // below accepts either order.
    EXPECT_TRUE(std::isnan(NumericalMethods::FindRoot(1, 0.5, 0, 1e-12, line)));
    Fn nan([](double) { return kNaN; });
    EXPECT_TRUE(std::isnan(NumericalMethods::FindRoot(0, 0.5, 1, 1e-12, nan)));
}

TEST(FindRoot, UnchangedValueEndsWithTheMidpoint) {
    // A step function: the first interpolation lands where f equals f(a).
    Fn step([](double x) { return x < 0.5 ? -1.0 : 1.0; });
    // The function is never zero, only its sign changes at 0.5. The result must close in on that
    // jump rather than stop at an end of the interval.
    const double r = NumericalMethods::FindRoot(0, 0.25, 1, 1e-15, step);
    EXPECT_NEAR(r, 0.5, 1e-12);
}

TEST(FindRoot, RootsNextToTheSmallestNumbersKeepTheirSigns) {
    // Values near 1e-300 on both sides of the root: their product underflows to zero, so only a
    // comparison of signs keeps the bracket (the root came back as an end of it).
    for (double root : {1e-300, -3e-290, 2.5e-307}) {
        Fn line([root](double x) { return x - root; });
        for (const double width : {1e-280, 1e-150, 1.0}) {
            // The requested tolerance is 0 and the check is relative to the root. An absolute
            // margin such as 1e-15 would accept 0 as the answer for a root of 1e-300.
            const double r = NumericalMethods::FindRoot(-width, 0, width, 0, line);
            EXPECT_NEAR(r, root, std::fabs(root) * 1e-12) << root << " in " << width;
        }
    }
    // Ends whose values underflow together: only a root inside is an answer.
    Fn tiny([](double x) { return (x - 0.25) * 1e-200; });
    // The product of the two end values would be about -1.9e-401, below the range of a double, so
    // a test of the product's sign would miss the bracket.
    EXPECT_NEAR(NumericalMethods::FindRoot(0, 0.5, 1, 1e-15, tiny, -0.25e-200, 0.75e-200), 0.25, 1e-15);
}

TEST(Minimize, FindsTheMinimumWhicheverWayTheEndsAreGiven) {
    Fn parabola([](double x) { return (x - 2) * (x - 2); });
    auto [x1, f1] = NumericalMethods::Minimize(0, 1, 5, 1e-10, parabola);
    // Swapping the ends must give bit-identical results, which is why x and f are compared with
    // EXPECT_EQ below.
    auto [x2, f2] = NumericalMethods::Minimize(5, 1, 0, 1e-10, parabola);
    EXPECT_NEAR(x1, 2, 1e-8);
    // Near the minimum the value grows with the square of the offset: an x that is off by 1e-8
    // gives only 1e-16, so this bound can be much tighter than the one on x.
    EXPECT_NEAR(f1, 0, 1e-15);
    EXPECT_EQ(x1, x2);
    EXPECT_EQ(f1, f2);
    Fn cosine([](double x) { return std::cos(x); });
    EXPECT_NEAR(NumericalMethods::Minimize(2, 3, 4, 1e-10, cosine).first, lum::kPi, 1e-8);
    Fn nan([](double) { return kNaN; });
    // With nothing comparable to go by, the middle point comes back unchanged, together with its
    // NaN value.
    auto [xn, fn] = NumericalMethods::Minimize(0, 0.5, 1, 1e-10, nan);
    EXPECT_EQ(xn, 0.5);
    EXPECT_TRUE(std::isnan(fn));
}

TEST(Integrate, AgreesWithClosedForms) {
    struct Case {
        std::function<double(double)> f;
        double a, b, value;
    } cases[] = {
        {[](double x) { return std::sin(x); }, 0, lum::kPi, 2},
        {[](double x) { return std::exp(-x * x); }, 0, 1, 0.7468241328124271},
        {[](double x) { return 1 / (1 + x * x); }, 0, 1, lum::kQuarterPi},
        {[](double x) { return std::sqrt(1 - 0.5 * std::sin(x) * std::sin(x)); }, 0, lum::kHalfPi,
         1.3506438810476755},  // E(k^2 = 1/2)
        {[](double x) { return x * x; }, 2, -1, -3},
    };
    // The last case has its limits reversed and must keep the sign: x^2 from 2 to -1 gives (-1 -
    // 8) / 3 = -3.
    for (const Case& c : cases) {
        Fn f(c.f);
        EXPECT_NEAR(NumericalMethods::Integrate(c.a, c.b, 1e-12, f), c.value, 1e-11);
    }
}

TEST(Integrate, EmptyRangeEvaluatesNothingAndNaNPropagates) {
    Fn f([](double x) { return x; });
    EXPECT_EQ(NumericalMethods::Integrate(1, 1, 1e-10, f), 0.0);
    // Equal limits return before the function is called at all, so the integrand need not be
    // defined at that point.
    EXPECT_TRUE(f.fCalls.empty());
    Fn nan([](double) { return kNaN; });
    EXPECT_TRUE(std::isnan(NumericalMethods::Integrate(0, 1, 1e-10, nan)));
}

TEST(Integrate, FirstExtrapolationComesAfterSeventeenEvaluations) {
    Fn cubic([](double x) { return x * x * x; });  // exact at once: stops at the first check
    EXPECT_NEAR(NumericalMethods::Integrate(0, 1, 1e-10, cubic), 0.25, 1e-15);
    // Seventeen points are the two ends plus 1, 2, 4 and 8 midpoints of successive halvings. A
    // change to the first check for convergence shows up here as a different count.
    EXPECT_EQ(cubic.fCalls.size(), 17u);
}

TEST(Interpolate, NevilleOnPolynomialsAndItsLimits) {
    const double xs[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    double ys[12];
    for (int i = 0; i < 12; ++i) ys[i] = xs[i] * xs[i] * xs[i] - 2 * xs[i];
    double y = 0, dy = -1;
    // Four points determine a cubic, so the interpolated value is exact up to rounding: 15.625 - 5
    // = 10.625.
    ASSERT_TRUE(NumericalMethods::Interpolate(xs, ys, 4, 2.5, y, &dy));
    EXPECT_NEAR(y, 2.5 * 2.5 * 2.5 - 5, 1e-12);
    // Only the first ten points are used: an outlier at 11 changes nothing.
    double ys2[12];
    std::memcpy(ys2, ys, sizeof ys);
    ys2[11] = 1e6;
    double y10 = 0, y12 = 0;
    NumericalMethods::Interpolate(xs, ys, 10, 4.3, y10);
    NumericalMethods::Interpolate(xs, ys2, 12, 4.3, y12);
    // Exact equality is intended: the call with 12 points must do the same arithmetic on the same
    // ten points as the call with 10.
    EXPECT_EQ(y10, y12);
    // One point: its ordinate, dy = 0.
    ASSERT_TRUE(NumericalMethods::Interpolate(xs + 3, ys + 3, 1, 7.0, y, &dy));
    EXPECT_EQ(y, ys[3]);
    EXPECT_EQ(dy, 0.0);
    // Equal abscissae: false, y still written.
    const double bad[] = {1, 1, 2};
    // Preset to NaN so that a written value can be told from an untouched one. With no points at
    // all, the second call must instead leave its preset 42 alone.
    y = kNaN;
    EXPECT_FALSE(NumericalMethods::Interpolate(bad, ys, 3, 1.5, y));
    EXPECT_FALSE(std::isnan(y));
    y = 42;
    EXPECT_FALSE(NumericalMethods::Interpolate(xs, ys, 0, 1.5, y));
    EXPECT_EQ(y, 42);
}

TEST(Interpolate, ComplexAbscissae) {
    using C = std::complex<double>;
    const C xs[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    C ys[4];
    auto f = [](C z) { return z * z * z - C(2, 1) * z + C(0, 3); };
    // The polynomial has degree three, so these four distinct complex points reproduce it exactly,
    // at any z and not just on the nodes.
    for (int i = 0; i < 4; ++i) ys[i] = f(xs[i]);
    C y;
    ASSERT_TRUE(NumericalMethods::InterpolateComplex(xs, ys, 4, C(0.3, 0.6), y));
    EXPECT_NEAR(std::abs(y - f(C(0.3, 0.6))), 0, 1e-13);
    const C same[] = {{1, 1}, {1, 1}};
    EXPECT_FALSE(NumericalMethods::InterpolateComplex(same, ys, 2, C(0, 0), y));
}

TEST(InterpolateTable, WindowsAndEnds) {
    double xs[10], ys[10];
    for (int i = 0; i < 10; ++i) xs[i] = i, ys[i] = std::sin(i * 0.3);
    double y = 0, dy = 0;
    std::uint64_t lo = 99, hi = 99;
    // The abscissa is the last node. The reported bracket is still lo and lo + 1, so hi equals the
    // table size here and must not be used as an index without a check.
    ASSERT_TRUE(NumericalMethods::InterpolateTable(xs, ys, 10, 4, 9.0, y, &dy, &lo, &hi));
    EXPECT_EQ(lo, 9u);
    EXPECT_EQ(hi, 10u);
    EXPECT_NEAR(y, std::sin(2.7), 1e-14);
    ASSERT_TRUE(NumericalMethods::InterpolateTable(xs, ys, 10, 4, 3.5, y, &dy, &lo, &hi));
    EXPECT_EQ(lo, 3u);
    EXPECT_EQ(hi, 4u);
    EXPECT_NEAR(y, std::sin(1.05), 1e-4);
    // Near the upper end only `order` points are used: the points 6..9 are a cubic.
    double cubicY[10];
    // The first six ordinates are far off the cubic, so a window that reached below index 6 would
    // visibly spoil the value at 8.5, which is 614.125.
    for (int i = 0; i < 10; ++i) cubicY[i] = (i < 6) ? 1e3 : std::pow(xs[i], 3);
    ASSERT_TRUE(NumericalMethods::InterpolateTable(xs, cubicY, 10, 4, 8.5, y));
    EXPECT_NEAR(y, std::pow(8.5, 3), 1e-9);
    y = 7;
    // The nodes run from 0 to 9 and there is no extrapolation: an abscissa outside, or an empty
    // table, returns false and leaves y as it was.
    EXPECT_FALSE(NumericalMethods::InterpolateTable(xs, ys, 10, 4, -0.1, y));
    EXPECT_FALSE(NumericalMethods::InterpolateTable(xs, ys, 10, 4, 9.1, y));
    EXPECT_FALSE(NumericalMethods::InterpolateTable(xs, ys, 0, 4, 0, y));
    EXPECT_EQ(y, 7);
}

TEST(InterpolateTable, TwoDimensionsReproduceAQuarticSurface) {
    const double xs[] = {0, 1, 2, 3, 4}, ys[] = {-2, -1, 0, 1, 2};
    auto f = [](double x, double y) { return x * x * y - 3 * x * y * y * y + y * y * y * y + 2; };
    double values[25];
    // The values are stored with the x index outermost, at 5 * i + j. The surface has degree at
    // most four in each variable, so five nodes per axis reproduce it exactly.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) values[5 * i + j] = f(xs[i], ys[j]);
    double z = 0;
    ASSERT_TRUE(NumericalMethods::InterpolateTable2D(xs, ys, values, 1.7, -0.4, z));
    EXPECT_NEAR(z, f(1.7, -0.4), 1e-12);
    EXPECT_FALSE(NumericalMethods::InterpolateTable2D(xs, ys, values, 1.7, 2.5, z));
}

TEST(Spline, NaturalAndClampedEnds) {
    std::vector<Vector2> pts;
    for (int i = 0; i <= 20; ++i) pts.emplace_back(i * 0.1, std::sin(i * 0.1));
    const Spline natural(pts, kNaN, kNaN);
    EXPECT_NEAR(natural.Evaluate(1.05), std::sin(1.05), 1e-5);
    EXPECT_EQ(natural.Evaluate(0.3), std::sin(0.3));
    // Finite end slopes clamp the spline. They are the derivatives of the sine at the first and
    // last node, and the one-sided differences below must recover them.
    const Spline clamped(pts, std::cos(0.0), std::cos(2.0));
    const double h = 1e-6;
    EXPECT_NEAR((clamped.Evaluate(h) - clamped.Evaluate(0)) / h, 1.0, 1e-5);
    EXPECT_NEAR((clamped.Evaluate(2.0) - clamped.Evaluate(2.0 - h)) / h, std::cos(2.0), 1e-5);
    // A natural spline through a line is that line, also beyond the nodes.
    const Spline line({{0, 1}, {1, 3}, {3, 7}}, kNaN, kNaN);
    // The nodes lie on y = 2x + 1, so x = 5, beyond the last node at 3, must give 11.
    EXPECT_NEAR(line.Evaluate(5), 11, 1e-12);
    // A single point, like the descending abscissae on the next line, does not define a spline.
    // The constructor accepts both without throwing, and the evaluation reports them as NaN.
    EXPECT_TRUE(std::isnan(Spline({{0, 1}}, kNaN, kNaN).Evaluate(0)));
    EXPECT_TRUE(std::isnan(Spline({{1, 1}, {0, 2}}, kNaN, kNaN).Evaluate(0.5)));
}

TEST(PolynomialCoefficients, FitsAndErrors) {
    std::vector<double> c;
    NumericalMethods::PolynomialCoefficients({0, 1}, {1, 3}, c);
    ASSERT_EQ(c.size(), 2u);
    // Coefficients come with the highest power first: the line through (0, 1) and (1, 3) is 2x +
    // 1, stored as {2, 1}.
    EXPECT_DOUBLE_EQ(c[0], 2);
    EXPECT_DOUBLE_EQ(c[1], 1);
    NumericalMethods::PolynomialCoefficients({0, -1, 2, 3}, {-1, -4, 8 - 4 + 2 - 1, 27 - 9 + 3 - 1}, c);
    const double expected[] = {1, -1, 1, -1};  // x^3 - x^2 + x - 1; the row of x = 0 has no pivot in column 0
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(c[i], expected[i], 1e-13);
    auto code = [](std::vector<double> xs, std::vector<double> ys) {
        std::vector<double> out;
        try {
            NumericalMethods::PolynomialCoefficients(xs, ys, out);
        } catch (const NumericalError& e) {
            return e.Code();
        }
        return -1;
    };
    // The codes distinguish a repeated abscissa (3), lists of different lengths (1) and empty
    // input (2). The lambda returns -1 if nothing is thrown, which matches none of them.
    EXPECT_EQ(code({0, 0}, {1, 2}), 3);
    EXPECT_EQ(code({0, 1}, {1, 2, 3}), 1);
    EXPECT_EQ(code({}, {}), 2);
    EXPECT_STREQ(NumericalError(3).what(), "NumericalError: array is ill-formed");
}

TEST(PolynomialCoefficients, RegisteredSelfTestPasses) {
    for (const auto& e : UnitTests::List())
        if (std::strcmp(e.name, "PolynomialCoefficientsTest") == 0) {
            EXPECT_NO_THROW(e.function());
            return;
        }
    // Reached only when no registered entry has that name, since a match returns from inside the
    // loop. Without this the test would pass silently if the registration were lost.
    FAIL() << "PolynomialCoefficientsTest is not registered";
}

TEST(Cancellation, EveryMethodThrowsWhenTheFlagIsSet) {
    CancelFlag flag = 0;
    // Makes the local flag the one that the numerical methods poll while this object lives.
    ScopedCancelFlag scope(&flag);
    Fn f([](double x) { return std::cos(x) - x; });
    auto run = [&](const std::function<void()>& op) {
        // Has to be set again for every operation, because the throw resets it to 0.
        flag = 1;
        EXPECT_THROW(op(), cancel_exception);
        EXPECT_EQ(flag, 0);  // ThrowCancelled clears it
    };
    run([&] { NumericalMethods::FindRoot(0, 0.5, 1, 1e-12, f); });
    run([&] { NumericalMethods::Minimize(0, 1, 5, 1e-10, f); });
    run([&] { NumericalMethods::Integrate(0, 1, 1e-12, f); });
    // Set while the integrand runs: the refinement loop notices.
    int calls = 0;
    Fn late([&](double x) {
        // The fortieth evaluation falls well after the first seventeen. The fast oscillation and
        // the tolerance of 1e-15 keep the integration going long enough to reach it.
        if (++calls == 40) flag = 1;
        return std::exp(x) * std::sin(30 * x);
    });
    flag = 0;
    EXPECT_THROW(NumericalMethods::Integrate(0, 1, 1e-15, late), cancel_exception);
}

}  // namespace
