#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

double RelativeError(double reference, double value) {
    if (reference == 0) return std::fabs(value);
    return std::fabs((value - reference) / reference);
}

TEST(Trigonometry, ExactAtSpecialAngles) {
    EXPECT_EQ(lum::Sin(lum::kHalfPi), 1.0);
    EXPECT_EQ(lum::Sin(-lum::kHalfPi), -1.0);
    EXPECT_EQ(lum::Cos(0.0), 1.0);
    EXPECT_EQ(lum::Cos(lum::kHalfPi), 0.0);
    EXPECT_EQ(lum::Sin(0.0), 0.0);
    EXPECT_NEAR(lum::Sin(3 * lum::kPi / 2 + 2 * lum::kPi * 10), -1.0, 1e-14);
}

TEST(Trigonometry, SinCosAgreeWithSinAndCosAndHaveNoShortcuts) {
    for (double x = -30; x <= 30; x += 0.0137) {
        double s, c;
        lum::SinCos(x, s, c);
        EXPECT_NEAR(s, lum::Sin(x), 1e-15) << x;
        EXPECT_NEAR(c, lum::Cos(x), 1e-15) << x;
    }
    double s, c;
    lum::SinCos(lum::kHalfPi, s, c);
    EXPECT_EQ(s, 1.0);
    EXPECT_TRUE(std::signbit(c) && c == 0) << c;
}

TEST(Trigonometry, RelativeErrorWithinHalfATurnAndAbsoluteErrorOverManyTurns) {
    // Relative error where the value is not near a zero other than 0 itself: near +-pi (sine) and
    // +-pi/2 (cosine) the fold with the double pi leaves an absolute error of about 1e-16.
    double worstRelative = 0, worstAbsolute = 0;
    for (int i = -200000; i <= 200000; ++i) {
        const double x = i * (lum::kHalfPi / 200000);
        if (x != 0) worstRelative = std::max(worstRelative, RelativeError(std::sin(x), lum::Sin(x)));
        if (std::fabs(x) < lum::kHalfPi - 1e-3)
            worstRelative = std::max(worstRelative, RelativeError(std::cos(x), lum::Cos(x)));
    }
    EXPECT_LT(worstRelative, 1e-12);
    for (double x = -200; x <= 200; x += 0.00731) {
        worstAbsolute = std::max(worstAbsolute, std::fabs(std::sin(x) - lum::Sin(x)));
        worstAbsolute = std::max(worstAbsolute, std::fabs(std::cos(x) - lum::Cos(x)));
    }
    EXPECT_LT(worstAbsolute, 1e-13);
}

TEST(Trigonometry, InfiniteAndNaNArgumentsGiveNaN) {
    for (double x : {kInf, -kInf, kNaN}) {
        EXPECT_TRUE(std::isnan(lum::Sin(x)));
        EXPECT_TRUE(std::isnan(lum::Cos(x)));
        EXPECT_TRUE(std::isnan(lum::Tan(x)));
    }
}

TEST(Tangent, PolesRangeAndCotangentSeries) {
    EXPECT_TRUE(std::isnan(lum::Tan(1001.0)));
    EXPECT_TRUE(std::isnan(lum::Tan(-1001.0)));
    EXPECT_EQ(lum::Tan(lum::kHalfPi), kInf);
    EXPECT_EQ(lum::Tan(-lum::kHalfPi), -kInf);
    // Down to 1e-3 from the pole; closer in, the distance measured from the double pi/2 carries its
    // 6e-17 offset from the true pole (relative error about 6e-17 / distance).
    for (double b : {0.049, 0.01, 1e-3}) {
        EXPECT_LT(RelativeError(std::tan(lum::kHalfPi - b), lum::Tan(lum::kHalfPi - b)), 1e-12) << b;
        EXPECT_LT(RelativeError(std::tan(-lum::kHalfPi + b), lum::Tan(-lum::kHalfPi + b)), 1e-12) << b;
    }
    // Reduced by whole periods
    EXPECT_NEAR(lum::Tan(0.5 + 3 * lum::kPi), std::tan(0.5), 1e-13);
}

TEST(InverseTrigonometry, Atan2Quadrants) {
    struct Row { double y, x, expected; };
    const Row rows[] = {
        {0, 0, 0}, {1, 0, lum::kHalfPi}, {-1, 0, -lum::kHalfPi}, {0, -1, lum::kPi}, {-0.0, -1, lum::kPi},
        {-1, -1, -3 * lum::kPi / 4}, {1, -1, 3 * lum::kPi / 4}, {1, 1, lum::kPi / 4}, {-1, 1, -lum::kPi / 4},
    };
    for (const Row& r : rows) EXPECT_NEAR(lum::Atan2(r.y, r.x).ToScalar(), r.expected, 1e-15) << r.y << "," << r.x;
    EXPECT_EQ(lum::Atan2(0, -1).ToScalar(), lum::kPi);
    EXPECT_TRUE(std::isnan(lum::Atan2(kInf, kInf).ToScalar()));
    EXPECT_TRUE(std::isnan(lum::Atan2(kNaN, 1).ToScalar()));
    EXPECT_TRUE(std::isnan(lum::Atan2(kNaN, 0).ToScalar()));
    double worst = 0;
    for (double y = -7; y <= 7; y += 0.0173)
        for (double x = -7; x <= 7; x += 0.219) worst = std::max(worst, RelativeError(std::atan2(y, x), lum::Atan2(y, x).ToScalar()));
    EXPECT_LT(worst, 1e-12);
}

// The unit vector's angle against the C library's, over angles that cross every entry of its
// table and the midpoints where the index turns, on both sides of 45 degrees; its exact values and
// what it leaves to Atan2.
TEST(InverseTrigonometry, Atan2UnitOfUnitVectors) {
    double worst = 0;
    for (int i = -200000; i <= 200000; ++i) {
        const double a = i * (lum::kHalfPi / 200000);
        const double y = std::sin(a), x = std::cos(a);
        worst = std::max(worst, RelativeError(std::atan2(y, x), lum::Atan2Unit(y, x).ToScalar()));
    }
    for (int k = 0; k <= 96; ++k) {
        // sines at and next to whole and half 64ths, the vector's cosine as a root
        for (const double y : {k / 128.0, std::nextafter(k / 128.0, 0.0), std::nextafter(k / 128.0, 1.0)}) {
            if (y > 1) continue;
            const double x = std::sqrt((1 - y) * (1 + y));
            worst = std::max({worst, RelativeError(std::atan2(y, x), lum::Atan2Unit(y, x).ToScalar()),
                              RelativeError(std::atan2(x, y), lum::Atan2Unit(x, y).ToScalar())});
        }
    }
    // A few units of roundoff: the vectors are unit ones only to their rounding, which the
    // function takes as exact.
    EXPECT_LT(worst, 6e-16);
    EXPECT_EQ(lum::Atan2Unit(1, 0).ToScalar(), lum::kHalfPi);
    EXPECT_EQ(lum::Atan2Unit(-1, 0).ToScalar(), -lum::kHalfPi);
    EXPECT_EQ(lum::Atan2Unit(0, 1).ToScalar(), 0.0);
    EXPECT_TRUE(std::isnan(lum::Atan2Unit(kNaN, 1).ToScalar()));
    EXPECT_TRUE(std::isnan(lum::Atan2Unit(0.6, kNaN).ToScalar()));
    // Off its contract it answers as Atan2: the left half-plane, and vectors off the circle by
    // more than 1e-14 (inside the table's range too).
    EXPECT_EQ(lum::Atan2Unit(0.6, -0.8).ToScalar(), lum::Atan2(0.6, -0.8).ToScalar());
    const std::pair<double, double> offCircle[] = {{3, 3}, {0.5, 0.5}, {0.3, 0.7}, {1e-3, 0.9}, {0.6, 0.8 + 1e-12}};
    for (const auto& [y, x] : offCircle)
        EXPECT_EQ(lum::Atan2Unit(y, x).ToScalar(), lum::Atan2(y, x).ToScalar()) << y << ", " << x;
}

TEST(InverseTrigonometry, DomainsAndExactValues) {
    EXPECT_TRUE(std::isnan(lum::Asin(1.0000001).ToScalar()));
    EXPECT_TRUE(std::isnan(lum::Acos(-1.5).ToScalar()));
    EXPECT_EQ(lum::Acos(0).ToScalar(), lum::kHalfPi);
    EXPECT_EQ(lum::Acos(-1).ToScalar(), lum::kPi);
    EXPECT_EQ(lum::Acos(1).ToScalar(), 0.0);
    EXPECT_EQ(lum::Asin(1).ToScalar(), lum::kHalfPi);
    EXPECT_EQ(lum::Atan(kInf).ToScalar(), lum::kHalfPi);
    EXPECT_FALSE(std::signbit(lum::Atan(-0.0).ToScalar()));
    EXPECT_TRUE(std::isnan(lum::AtanKernel(kNaN)));
    // Close to +-1 the angle is small (or close to pi) and must keep its digits.
    double worst = 0;
    for (int i = 1; i <= 100000; ++i) {
        const double x = 1 - i * 1e-9;
        worst = std::max({worst, RelativeError(std::acos(x), lum::Acos(x).ToScalar()), RelativeError(std::acos(-x), lum::Acos(-x).ToScalar()),
                          RelativeError(std::asin(x), lum::Asin(x).ToScalar())});
    }
    EXPECT_LT(worst, 1e-12);
}

TEST(ExponentialFamily, SeriesAgreeWithDirectFormsAtTheirSwitchPoints) {
    for (double x : {-1.0, -0.5, 1e-9, 0.3, 1.0}) EXPECT_LT(RelativeError(std::expm1(x), lum::Expm1(x)), 1e-15) << x;
    for (double x : {-0.0905, -1e-6, 0.0905, 0.09050773266525769}) EXPECT_LT(RelativeError(std::log1p(x), lum::Log1p(x)), 1e-15) << x;
    for (double x : {0.15, 0.16, -0.15, -0.16, 1e-5}) {
        const double reference = std::log1p(x) - std::log1p(-x);
        EXPECT_LT(RelativeError(reference, lum::LnOnePlusOverOneMinus(x)), 4e-16) << x;
    }
    EXPECT_TRUE(std::isnan(lum::LnOnePlusOverOneMinus(-1.5)));
    EXPECT_EQ(lum::Atanh(1), kInf);
    EXPECT_EQ(lum::Atanh(-1), -kInf);
    EXPECT_LT(RelativeError(std::atanh(0.3), lum::Atanh(0.3)), 1e-15);
}

TEST(HyperbolicFamily, SmallArgumentsAndOverflow) {
    for (double x : {1e-3, -1.9e-3, 2.1e-3, 0.7, -3.0}) {
        EXPECT_LT(RelativeError(std::sinh(x), lum::Sinh(x)), 1e-13) << x;
        EXPECT_LT(RelativeError(std::tanh(x), lum::Tanh(x)), 1e-13) << x;
        double s, c;
        lum::SinhCosh(x, s, c);
        EXPECT_EQ(s, lum::Sinh(x));
        EXPECT_EQ(c, lum::Cosh(x));
    }
    for (double x : {1e-12, -1e-8, 1e-5, 1.9e-3}) EXPECT_LT(RelativeError(std::tanh(x), lum::Tanh(x)), 1e-13) << x;
    EXPECT_EQ(lum::Tanh(800), 1.0);
    EXPECT_EQ(lum::Tanh(-800), -1.0);
    EXPECT_EQ(lum::Sinh(800), kInf);
    EXPECT_EQ(lum::Cosh(-800), kInf);
}

TEST(Powers, Pow10IsExactForWholeExponents) {
    EXPECT_EQ(lum::Pow10(3), 1000.0);
    EXPECT_EQ(lum::Pow10(-2), 1.0 / 100);
    EXPECT_EQ(lum::Pow10(22), 1e22);
    EXPECT_EQ(lum::Pow10(0), 1.0);
    for (int n = 0; n <= 22; ++n) EXPECT_EQ(lum::Pow10(n), std::pow(10.0, n)) << n;
    EXPECT_EQ(lum::Pow10(0.5), std::exp(0.5 * lum::kLn10));
    EXPECT_EQ(lum::Pow10(400), kInf);
    EXPECT_EQ(lum::Pow10(-400), 0.0);
    EXPECT_EQ(lum::Pow10(1e300), kInf);
}

TEST(HyperbolicFamily, AsinhIsOddAndKeepsItsDigitsForNegativeArguments) {
    for (double x : {0.5, 3.0, 100.0, 1e5, 1e10}) {
        EXPECT_LT(RelativeError(std::asinh(x), lum::Asinh(x)), 1e-14) << x;
        EXPECT_LT(RelativeError(std::asinh(-x), lum::Asinh(-x)), 1e-14) << -x;
    }
    EXPECT_TRUE(std::isnan(lum::Asinh(kNaN)));
}

TEST(Powers, Pow1pm1FollowsTheBinomialSeries) {
    EXPECT_TRUE(std::isnan(lum::Pow1pm1(-1.5, 2)));
    EXPECT_TRUE(std::isnan(lum::Pow1pm1(0.1, kNaN)));
    // The first term is 0 * infinity: the series must still end.
    EXPECT_TRUE(std::isnan(lum::Pow1pm1(0, kInf)));
    EXPECT_TRUE(std::isnan(lum::Pow1pm1(-0.0, -kInf)));
    for (double x : {-0.15, -1e-8, 0.01, 0.15})
        for (double y : {0.5, -0.5, 3.0, 2.7}) EXPECT_LT(RelativeError(std::expm1(y * std::log1p(x)), lum::Pow1pm1(x, y)), 1e-14) << x << " " << y;
    EXPECT_EQ(lum::Pow1pm1(0.1, 2), 0.1 * 2 + 0.1 * 0.1 * 2 * 1 / 2);  // the series ends by itself
}

TEST(Equations, QuadraticRows) {
    struct Row { double a, b, c, r1, r2; };
    const Row rows[] = {
        {1, 0, -4, 2, -2}, {1, 2, 1.000000000000001, -1, -1}, {1, -3, 2, 1, 2}, {2, -6, 4, 1, 2},
        {0, 2, -4, 2, 2}, {1, -1e8, 1, 1e-8, 1e8},
    };
    for (const Row& r : rows) {
        double r1, r2;
        lum::SolveQuadratic(r.a, r.b, r.c, r1, r2);
        EXPECT_NEAR(r1, r.r1, 1e-12 * std::fabs(r.r1)) << r.a << " " << r.b << " " << r.c;
        EXPECT_NEAR(r2, r.r2, 1e-12 * std::fabs(r.r2)) << r.a << " " << r.b << " " << r.c;
    }
    for (const Row& r : {Row{0, 0, 3, 0, 0}, Row{1, 0, 4, 0, 0}, Row{1, 2, 1.0000000000001, 0, 0}}) {
        double r1, r2;
        lum::SolveQuadratic(r.a, r.b, r.c, r1, r2);
        EXPECT_TRUE(std::isnan(r1) && std::isnan(r2)) << r.a << " " << r.b << " " << r.c;
    }
}

TEST(Equations, CubicRows) {
    double r[3];
    lum::SolveCubic(1, -6, 11, -6, r[0], r[1], r[2]);
    std::sort(r, r + 3);
    EXPECT_NEAR(r[0], 1, 1e-12);
    EXPECT_NEAR(r[1], 2, 1e-12);
    EXPECT_NEAR(r[2], 3, 1e-12);
    lum::SolveCubic(2, -12, 22, -12, r[0], r[1], r[2]);  // the same with a leading factor
    std::sort(r, r + 3);
    EXPECT_NEAR(r[0], 1, 1e-12);
    EXPECT_NEAR(r[2], 3, 1e-12);
    lum::SolveCubic(1, 0, 1, 1, r[0], r[1], r[2]);
    EXPECT_NEAR(r[0] * r[0] * r[0] + r[0] + 1, 0, 1e-14);
    EXPECT_TRUE(std::isnan(r[1]) && std::isnan(r[2]));
    // A triple root: (x - 2)^3
    lum::SolveCubic(1, -6, 12, -8, r[0], r[1], r[2]);
    EXPECT_EQ(r[0], 2);
    EXPECT_EQ(r[1], 2);
    EXPECT_EQ(r[2], 2);
    // A double root where R / Q^(3/2) rounds to just above 1: (x - a)^2 (x + 2a).
    const double a = 1017 * 0.0137, s = -2 * a;
    lum::SolveCubic(1, -(2 * a + s), a * a + 2 * a * s, -a * a * s, r[0], r[1], r[2]);
    std::sort(r, r + 3);
    EXPECT_NEAR(r[0], -2 * a, 1e-12 * a);
    EXPECT_NEAR(r[1], a, 1e-6 * a);  // a double root is only as good as the square root of rounding
    EXPECT_NEAR(r[2], a, 1e-6 * a);
}

TEST(Equations, LineAndUnitCircle) {
    double x1, y1, x2, y2;
    lum::IntersectLineUnitCircle(1, 0, -0.5, x1, y1, x2, y2);
    EXPECT_DOUBLE_EQ(x1, 0.5);
    EXPECT_DOUBLE_EQ(y1, std::sqrt(0.75));
    EXPECT_DOUBLE_EQ(x2, 0.5);
    EXPECT_DOUBLE_EQ(y2, -std::sqrt(0.75));
    lum::IntersectLineUnitCircle(0, 1, 0.5, x1, y1, x2, y2);
    EXPECT_DOUBLE_EQ(x1, std::sqrt(0.75));
    EXPECT_DOUBLE_EQ(y1, -0.5);
    EXPECT_DOUBLE_EQ(x2, -std::sqrt(0.75));
    EXPECT_DOUBLE_EQ(y2, -0.5);
    lum::IntersectLineUnitCircle(2, 0, 3, x1, y1, x2, y2);
    EXPECT_TRUE(std::isnan(x1) && std::isnan(y1) && std::isnan(x2) && std::isnan(y2));
    lum::IntersectLineUnitCircle(0, 0, 0, x1, y1, x2, y2);
    EXPECT_TRUE(std::isnan(x1) && std::isnan(y2));
    // General position: both points lie on the line and on the circle.
    lum::IntersectLineUnitCircle(1, 2, -0.7, x1, y1, x2, y2);
    EXPECT_NEAR(x1 + 2 * y1 - 0.7, 0, 1e-15);
    EXPECT_NEAR(x1 * x1 + y1 * y1, 1, 1e-15);
    EXPECT_NEAR(x2 + 2 * y2 - 0.7, 0, 1e-15);
    EXPECT_NEAR(x2 * x2 + y2 * y2, 1, 1e-15);
    // Through the centre, with a direction that is not of unit length.
    lum::IntersectLineUnitCircle(3, 4, 0, x1, y1, x2, y2);
    EXPECT_NEAR(x1 * x1 + y1 * y1, 1, 1e-15);
    EXPECT_NEAR(3 * x1 + 4 * y1, 0, 1e-15);
    EXPECT_DOUBLE_EQ(x2, -x1);
}

TEST(CloseEnough, Tolerance) {
    EXPECT_TRUE(CloseEnough(0, 1e-13));
    EXPECT_FALSE(CloseEnough(1, 1 + 2e-12));
    EXPECT_TRUE(CloseEnough(1, 1 + 5e-13));
    EXPECT_FALSE(CloseEnough(0, 2e-12));
}

TEST(Radians, DefaultIsNaNAndArithmetic) {
    EXPECT_TRUE(std::isnan(lum::Radians().ToScalar()));
    lum::Radians a = 1.5, b = 0.5;
    EXPECT_EQ((a + b).ToScalar(), 2.0);
    EXPECT_EQ((a - b).ToScalar(), 1.0);
    EXPECT_EQ((2.0 * a).ToScalar(), 3.0);
    EXPECT_EQ(a / b, 3.0);
    EXPECT_TRUE(a > b);
    EXPECT_FALSE(lum::Radians() > b);
    EXPECT_EQ((a += b).ToScalar(), 2.0);
    EXPECT_EQ(a.ToScalar(), 2.0);
}

}  // namespace

namespace {

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Trigonometry, Atan2PairIsAtan2TwiceBitForBit) {
    // Random angles at every scale and both signs, the entries of the kernel's table and the
    // midpoints between them where its index turns (quotients of whole and half 64ths, equal
    // magnitudes), and the values Atan2 takes aside (zeros of both signs,
    // infinities, NaN), in either lane beside anything in the other.
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::vector<double> values = {0.0, -0.0, 1.0, -1.0, 0.1, 0.30000000000000004, 0.7, 0.9999999999999999, 0.0078125, 0.015625,
                                  0.5, 0.9921875, 0.49999999999999994, 0.0078124999999999991, 1e-310, -1e-310,
                                  1e308, -1e308, kInf, -kInf, kNaN};
    for (int i = 0; i < 200; ++i) values.push_back(unit(random) * std::pow(10.0, static_cast<int>(unit(random) * 12)));
    std::uint64_t wrong = 0, compared = 0;
    const auto check = [&](double y0, double x0, double y1, double x1) {
        double r0, r1;
        lum::Atan2Pair(y0, x0, y1, x1, r0, r1);
        wrong += !SameBits(r0, lum::Atan2(y0, x0).ToScalar()) || !SameBits(r1, lum::Atan2(y1, x1).ToScalar());
        ++compared;
    };
    for (const double y : values)
        for (const double x : values) check(y, x, values[compared % values.size()], values[(compared * 7) % values.size()]);
    // Unit vectors' latitude and longitude pairs, the use it is made for.
    for (int i = 0; i < 2000000; ++i) {
        const double x = unit(random), y = unit(random), z = unit(random);
        check(z, std::sqrt(x * x + y * y), x, -y);
    }
    EXPECT_EQ(wrong, 0u) << "of " << compared;
}


TEST(Trigonometry, SinCosPairIsSinCosTwiceBitForBit) {
    // The kernels' switch points (+-pi/4, +-pi/2 where the fold starts, +-pi and the reduction)
    // with their neighbours a unit in the last place either side, zeros of both signs, tiny and
    // huge angles, infinities and NaN, each in either lane beside anything in the other, then
    // random angles over the range where both lanes stay on the fast path and beyond it.
    std::vector<double> values = {0.0, -0.0, 1e-310, -1e-310, 1e-20, 1.0, -1.0, 3.0, 7.0, -7.0, 1e6, kInf, -kInf, kNaN};
    for (const double edge : {lum::kQuarterPi, lum::kHalfPi, lum::kPi})
        for (const double v : {edge, -edge}) {
            values.push_back(v);
            values.push_back(std::nextafter(v, kInf));
            values.push_back(std::nextafter(v, -kInf));
        }
    std::uint64_t wrong = 0, compared = 0;
    const auto check = [&](double a0, double a1) {
        double s0, c0, s1, c1, t0, d0, t1, d1;
        lum::SinCosPair(a0, a1, s0, c0, s1, c1);
        lum::SinCos(a0, t0, d0);
        lum::SinCos(a1, t1, d1);
        wrong += !SameBits(s0, t0) || !SameBits(c0, d0) || !SameBits(s1, t1) || !SameBits(c1, d1);
        ++compared;
    };
    for (const double a : values)
        for (const double b : values) check(a, b);
    std::mt19937_64 random(117);
    std::uniform_real_distribution<double> turn(-lum::kPi, lum::kPi), wide(-20, 20);
    for (int i = 0; i < 2000000; ++i) check(turn(random), i % 8 == 0 ? wide(random) : turn(random));
    EXPECT_EQ(wrong, 0u) << "of " << compared;
}

}  // namespace
