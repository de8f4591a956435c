#include "projection/derivatives/DerivativesObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::uint64_t kAll = 0x1FF;

// A mapping given as a lambda; counts its evaluations.
class Mapping final : public DerivativesObject {
public:
    Mapping(std::function<Vector2(double, double)> f, double step, std::uint64_t request)
        : DerivativesObject(1e-14, step, request), fF(std::move(f)) {}
    Vector2 Evaluate(double x, double y) const override {
        ++evaluations;
        return fF(x, y);
    }
    mutable int evaluations = 0;

private:
    std::function<Vector2(double, double)> fF;
};

// A polynomial sum c_ij x^i y^j of total degree at most `degree` with its partial derivatives.
struct Polynomial {
    double c[11][11] = {};
    int degree;

    Polynomial(int d, unsigned seed) : degree(d) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> coefficient(-1, 1);
        for (int i = 0; i <= d; ++i)
            for (int j = 0; i + j <= d; ++j) c[i][j] = coefficient(random);
    }
    // d^(a+b) / dx^a dy^b at (x, y).
    double Partial(int a, int b, double x, double y) const {
        double sum = 0;
        for (int i = a; i <= degree; ++i)
            for (int j = b; i + j <= degree; ++j) {
                double f = c[i][j];
                for (int k = 0; k < a; ++k) f *= i - k;
                for (int k = 0; k < b; ++k) f *= j - k;
                sum += f * std::pow(x, i - a) * std::pow(y, j - b);
            }
        return sum;
    }
};

struct Want { DerivativesObject::Result result; int a, b; };
constexpr Want kWanted[] = {
    {DerivativesObject::kX, 1, 0}, {DerivativesObject::kY, 0, 1}, {DerivativesObject::kXY, 1, 1},
    {DerivativesObject::kXX, 2, 0}, {DerivativesObject::kYY, 0, 2}, {DerivativesObject::kXXX, 3, 0},
    {DerivativesObject::kXXY, 2, 1}, {DerivativesObject::kXYY, 1, 2}, {DerivativesObject::kYYY, 0, 3},
};

// The largest relative error of the nine results against the polynomials (x from p, y from q).
// Both components carry a strong linear part that changes along every stencil direction, so that
// no side of a stencil looks like a jump.
double WorstError(const Polynomial& p, const Polynomial& q, double step, std::uint64_t request, DerivativesObject::Result only,
                  bool onlyOne) {
    const double x0 = 0.3, y0 = -0.2;
    Mapping m([&](double x, double y) { return Vector2(p.Partial(0, 0, x, y) + 10 * x + 3 * y, q.Partial(0, 0, x, y) + 3 * x - 10 * y); },
              step, request);
    m.Compute(x0, y0);
    double worst = 0;
    for (const Want& w : kWanted) {
        if (onlyOne && w.result != only) continue;
        const Vector2 got = m.Get(w.result);
        double wx = p.Partial(w.a, w.b, x0, y0), wy = q.Partial(w.a, w.b, x0, y0);
        if (w.result == DerivativesObject::kX) wx += 10, wy += 3;
        if (w.result == DerivativesObject::kY) wx += 3, wy -= 10;
        worst = std::max({worst, std::fabs(got.x - wx) / std::max(1.0, std::fabs(wx)),
                          std::fabs(got.y - wy) / std::max(1.0, std::fabs(wy))});
    }
    return worst;
}

TEST(DerivativesObject, CentralStencilsOnPolynomials) {
    const double h = 0.1;  // wide, so that a degree too many shows far above the rounding
    for (unsigned seed = 1; seed <= 5; ++seed) {
        // Total degree 8: everything exact.
        EXPECT_LT(WorstError(Polynomial(8, seed), Polynomial(8, seed + 100), h, kAll, DerivativesObject::kX, false), 1e-9);
        // Degree 9: the second derivatives are still exact, the first and third are not.
        const Polynomial p9(9, seed), q9(9, seed + 100);
        EXPECT_LT(WorstError(p9, q9, h, kAll, DerivativesObject::kXX, true), 1e-9);
        EXPECT_LT(WorstError(p9, q9, h, kAll, DerivativesObject::kYY, true), 1e-9);
        EXPECT_LT(WorstError(p9, q9, h, kAll, DerivativesObject::kXY, true), 1e-9);
        EXPECT_GT(WorstError(p9, q9, h, kAll, DerivativesObject::kX, true), 1e-7);
        EXPECT_GT(WorstError(p9, q9, h, kAll, DerivativesObject::kXXX, true), 1e-7);
        // Degree 10 breaks the second derivatives too.
        EXPECT_GT(WorstError(Polynomial(10, seed), Polynomial(10, seed + 100), h, kAll, DerivativesObject::kXX, true), 1e-7);
    }
}

TEST(DerivativesObject, RequestsFillOnlyTheirResults) {
    Mapping m([](double x, double y) { return Vector2(x * y, x + y); }, 0.00025, 3);
    m.Compute(0.1, 0.2);
    EXPECT_NEAR(m.Get(DerivativesObject::kX).x, 0.2, 1e-12);
    EXPECT_NEAR(m.Get(DerivativesObject::kY).x, 0.1, 1e-12);
    EXPECT_EQ(m.evaluations, 18);
    for (auto r : {DerivativesObject::kXY, DerivativesObject::kXX, DerivativesObject::kYY, DerivativesObject::kXXX,
                   DerivativesObject::kXXY, DerivativesObject::kXYY, DerivativesObject::kYYY}) {
        EXPECT_TRUE(std::isnan(m.Get(r).x) && std::isnan(m.Get(r).y)) << r;
    }
    Mapping phiOnly([](double x, double) { return Vector2(x, 0); }, 0.00025, 1);
    phiOnly.Compute(0, 0);
    EXPECT_EQ(phiOnly.evaluations, 9);
    EXPECT_TRUE(std::isnan(phiOnly.Get(DerivativesObject::kY).x));
    Mapping all([](double x, double y) { return Vector2(x, y); }, 0.00390625, kAll);
    all.Compute(0, 0);
    EXPECT_EQ(all.evaluations, 36);
}

TEST(DerivativesObject, OneSidedWhereASideIsNaN) {
    const double h = 0.25;
    // NaN beyond +1.5 steps in x: a backward stencil, exact for degree 4 and no further.
    const auto quartic = [](double x) { return std::pow(x, 4) - 2 * std::pow(x, 3) + x; };
    Mapping backward([&](double x, double y) { return x > 0.3 + 1.5 * h ? Vector2() : Vector2(quartic(x), y); }, h, kAll);
    backward.Compute(0.3, 0);
    EXPECT_NEAR(backward.Get(DerivativesObject::kX).x, 4 * 0.027 - 6 * 0.09 + 1, 1e-12);
    EXPECT_TRUE(std::isnan(backward.Get(DerivativesObject::kXX).x));
    EXPECT_TRUE(std::isnan(backward.Get(DerivativesObject::kXXX).x));
    EXPECT_NEAR(backward.Get(DerivativesObject::kY).y, 1, 1e-12);  // the other argument is untouched
    EXPECT_LE(backward.evaluations, 56);
    // NaN below the point: a forward stencil; degree 5 is no longer exact.
    const auto quintic = [](double x) { return std::pow(x, 5); };
    Mapping forward([&](double x, double y) { return x < 0.3 - 0.5 * h ? Vector2() : Vector2(quintic(x), y); }, h, 1);
    forward.Compute(0.3, 0);
    EXPECT_GT(std::fabs(forward.Get(DerivativesObject::kX).x - 5 * std::pow(0.3, 4)), 1e-6);
    Mapping forward4([&](double x, double y) { return x < 0.3 - 0.5 * h ? Vector2() : Vector2(quartic(x), y); }, h, 1);
    forward4.Compute(0.3, 0);
    EXPECT_NEAR(forward4.Get(DerivativesObject::kX).x, 4 * 0.027 - 6 * 0.09 + 1, 1e-12);
}

TEST(DerivativesObject, JumpIsDetected) {
    // x^2 jumps by 10 between +1 and +2 steps: differentiated from the left side.
    const double h = 0.01;
    Mapping jump([&](double x, double) { return Vector2(x * x + (x > 0.5 + 1.5 * h ? 10 : 0), 0); }, h, 0x25);
    jump.Compute(0.5, 0);
    EXPECT_NEAR(jump.Get(DerivativesObject::kX).x, 1, 1e-10);
    EXPECT_TRUE(std::isnan(jump.Get(DerivativesObject::kXX).x));
    // A jump too small against the change on the other side is not one.
    Mapping step([&](double x, double) { return Vector2(x + (x > 0.5 + 1.5 * h ? 1e-4 : 0), 0); }, h, 1);
    step.Compute(0.5, 0);
    EXPECT_GT(std::fabs(step.Get(DerivativesObject::kX).x - 1), 1e-3);  // central across the step
}

TEST(DerivativesObject, FirstErrorBoundsTheErrorWhereTheMappingIsSmoothAndShowsWhereItIsNot) {
    // Smooth over the stencil: the estimate lies above the true error and far below the result.
    const double h = 0.01;
    Mapping smooth([](double x, double y) { return Vector2(std::exp(3 * x), std::sin(2 * y)); }, h, 3);
    smooth.Compute(0.2, 0.7);
    const double dx = smooth.Get(DerivativesObject::kX).x, dy = smooth.Get(DerivativesObject::kY).y;
    EXPECT_LE(std::fabs(dx - 3 * std::exp(0.6)), smooth.FirstError(DerivativesObject::kX) + 1e-14);
    EXPECT_LT(smooth.FirstError(DerivativesObject::kX), 1e-9 * std::fabs(dx));
    EXPECT_LT(smooth.FirstError(DerivativesObject::kY), 1e-9 * std::fabs(dy));
    // The slope doubling between two and three steps away (no jump to the detector): the
    // estimate is of the size of the error it makes.
    Mapping kink([](double x, double) { return Vector2(x + std::max(0.0, x - 0.025), 0); }, h, 1);
    kink.Compute(0, 0);
    const double kinkError = std::fabs(kink.Get(DerivativesObject::kX).x - 1);
    EXPECT_GT(kinkError, 1e-3);
    EXPECT_GT(kink.FirstError(DerivativesObject::kX), 0.1 * kinkError);
    // One-sided, not requested, or not a first derivative: no estimate.
    Mapping oneSided([](double x, double y) { return x > 0.02 ? Vector2() : Vector2(x, y); }, h, 0x1FF);
    oneSided.Compute(0, 0);
    EXPECT_TRUE(std::isnan(oneSided.FirstError(DerivativesObject::kX)));
    EXPECT_FALSE(std::isnan(oneSided.FirstError(DerivativesObject::kY)));
    EXPECT_TRUE(std::isnan(oneSided.FirstError(DerivativesObject::kXX)));
    EXPECT_TRUE(std::isnan(smooth.FirstError(DerivativesObject::kXY)));
    Mapping onlyX([](double x, double y) { return Vector2(x, y); }, h, 1);
    onlyX.Compute(0, 0);
    EXPECT_TRUE(std::isnan(onlyX.FirstError(DerivativesObject::kY)));
}

TEST(DerivativesObject, NaNCentreAndNaNSides) {
    const double h = 0.25;
    // NaN exactly at the point, defined around it: central first derivative, NaN second.
    Mapping hole([](double x, double y) { return (x == 0.5 && y == 0.25) ? Vector2() : Vector2(x * x * x, x * y); }, h, kAll);
    hole.Compute(0.5, 0.25);
    EXPECT_NEAR(hole.Get(DerivativesObject::kX).x, 0.75, 1e-12);
    EXPECT_TRUE(std::isnan(hole.Get(DerivativesObject::kXX).x));
    EXPECT_NEAR(hole.Get(DerivativesObject::kXXX).x, 6, 1e-9);
    EXPECT_NEAR(hole.Get(DerivativesObject::kXY).y, 1, 1e-12);  // the mixed ones never read the centre
    // NaN on both sides: NaN.
    Mapping both([](double x, double y) { return std::fabs(x - 0.5) > 0.3 ? Vector2() : Vector2(x, y); }, h, kAll);
    both.Compute(0.5, 0);
    EXPECT_TRUE(std::isnan(both.Get(DerivativesObject::kX).x));
    EXPECT_TRUE(std::isnan(both.Get(DerivativesObject::kXX).x));
}

TEST(DerivativesObject, MixedDerivativesNeedTwoCentralDiagonals) {
    // Undefined in the quadrant ahead of the point in both arguments: the axis stencils are
    // central, the (1, 1) diagonal is one-sided, the (-1, 1) diagonal central. The mixed results
    // would mix the two kinds of stencil; they are NaN instead.
    const double h = 0.25;
    Mapping corner([](double x, double y) { return (x > 0.6 && y > 0.6) ? Vector2() : Vector2(x * y, x * x * y); }, h, kAll);
    corner.Compute(0.5, 0.5);
    EXPECT_NEAR(corner.Get(DerivativesObject::kX).x, 0.5, 1e-12);
    EXPECT_NEAR(corner.Get(DerivativesObject::kY).y, 0.25, 1e-12);
    EXPECT_NEAR(corner.Get(DerivativesObject::kXX).y, 1, 1e-12);
    for (auto r : {DerivativesObject::kXY, DerivativesObject::kXXY, DerivativesObject::kXYY}) {
        EXPECT_TRUE(std::isnan(corner.Get(r).x) && std::isnan(corner.Get(r).y)) << r;
    }
}

}  // namespace
