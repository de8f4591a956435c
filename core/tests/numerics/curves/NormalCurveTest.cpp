#include "numerics/curves/NormalCurve.h"

#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>

namespace NormalCurveTestFile {
namespace {

using Samples = std::vector<NormalCurve::Sample>;

void ExpectPoint(Vector2 actual, Vector2 expected, double tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

bool IsNaNPoint(Vector2 p) { return std::isnan(p.x) && std::isnan(p.y); }

TEST(NormalCurve, TwoSamplesOffsetAlongTheChord) {
    const NormalCurve curve({{0, {0, 0}}, {1, {10, 0}}}, 1);
    ASSERT_EQ(curve.Samples().size(), 2u);
    ExpectPoint(curve.Samples()[0].second, {0, 1}, 0);
    ExpectPoint(curve.Samples()[1].second, {10, 1}, 0);
    // Evaluated points lie at the distance once, not twice.
    ExpectPoint(curve.Evaluate(0.5), {5, 1}, 1e-15);
    ExpectPoint(curve.Evaluate(0), {0, 1}, 0);
    ExpectPoint(curve.Evaluate(1), {10, 1}, 1e-15);
}

TEST(NormalCurve, StraightLineToTheRight) {
    Samples samples;
    for (double t : {0.0, 0.25, 0.5, 0.75, 1.0}) samples.push_back({t, {10 * t, 0}});
    const NormalCurve curve(samples, -1);
    ASSERT_EQ(curve.Samples().size(), 5u);
    for (const auto& [t, p] : curve.Samples()) ExpectPoint(p, {10 * t, -1}, 1e-14);
    for (double t : {0.0, 0.1, 0.25, 0.4, 0.6, 0.75, 0.9, 1.0}) ExpectPoint(curve.Evaluate(t), {10 * t, -1}, 1e-13);
}

// A circle of radius 5 traced counter-clockwise, offset by 1 to the left (towards the centre).
TEST(NormalCurve, CircleOffsetInwards) {
    using lum::kTwoPi;
    Samples samples;
    const int n = 400;
    for (int i = 0; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        samples.push_back({t, {5 * std::cos(kTwoPi * t), 5 * std::sin(kTwoPi * t)}});
    }
    const NormalCurve curve(samples, 1);
    for (const auto& [t, p] : curve.Samples()) EXPECT_NEAR(std::hypot(p.x, p.y), 4, 1e-4) << t;
    // Between samples (and at them) the evaluated curve stays on radius 4: one offset only.
    for (int i = 0; i <= 997; ++i) {
        const double t = i / 997.0;
        const Vector2 p = curve.Evaluate(t);
        EXPECT_NEAR(std::hypot(p.x, p.y), 4, 1e-4) << t;
        EXPECT_NEAR(std::atan2(p.y, p.x), std::atan2(std::sin(kTwoPi * t), std::cos(kTwoPi * t)), 1e-4) << t;
    }
}

TEST(NormalCurve, OutsideTheSampledRangeIsNaN) {
    const NormalCurve curve({{0.2, {0, 0}}, {0.5, {1, 1}}, {0.8, {2, 0}}}, 0.5);
    EXPECT_TRUE(IsNaNPoint(curve.Evaluate(0.1)));
    EXPECT_TRUE(IsNaNPoint(curve.Evaluate(0.9)));
    EXPECT_TRUE(IsNaNPoint(curve.Evaluate(UnitInterval())));
    EXPECT_FALSE(IsNaNPoint(curve.Evaluate(0.2)));
    EXPECT_FALSE(IsNaNPoint(curve.Evaluate(0.8)));
}

// The tangent from the quadratic through neighbours: on a parabola it is exact.
TEST(NormalCurve, ParabolaTangentsAreExact) {
    // Base curve (t, t²) sampled unevenly; tangent (1, 2t), left normal (−2t, 1)/sqrt(1 + 4t²).
    Samples samples;
    for (double t : {0.0, 0.1, 0.35, 0.5, 0.8, 1.0}) samples.push_back({t, {t, t * t}});
    const double d = 0.3;
    const NormalCurve curve(samples, d);
    for (const auto& [t, p] : curve.Samples()) {
        const double g = 1 / std::sqrt(1 + 4 * t * t);
        ExpectPoint(p, {t - d * 2 * t * g, t * t + d * g}, 1e-14);
    }
}

TEST(NormalCurve, DegenerateInputs) {
    const NormalCurve empty(Samples{}, 1);
    EXPECT_TRUE(empty.Samples().empty());
    EXPECT_TRUE(IsNaNPoint(empty.Evaluate(0.5)));

    const NormalCurve single({{0.5, {3, 4}}}, 1);
    ExpectPoint(single.Evaluate(0.5), {3, 4}, 0);
    EXPECT_TRUE(IsNaNPoint(single.Evaluate(0.6)));

    // Coincident parameters give NaN, not an exception.
    const NormalCurve coincident({{0.5, {0, 0}}, {0.5, {1, 0}}}, 1);
    EXPECT_NO_THROW(coincident.Evaluate(0.5));
}

}  // namespace

}  // namespace NormalCurveTestFile
