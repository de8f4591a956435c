/*
 * Checks the wrapping of angles, the bounds of UnitInterval and the line, circle, ellipse and
 * Bezier curves against values worked out by hand. Evaluate maps a parameter from 0 to 1 to a
 * point; XValuesAtY and YValuesAtX go the other way, listing the other coordinate wherever the
 * curve meets a horizontal or vertical line. These queries fill a vector owned by the caller, and
 * most tests pass the same one again and again, so each expectation also requires the previous
 * answer to be gone. Values are compared without regard to order.
 */
#include "numerics/curves/AngleAround.h"
#include "numerics/curves/BezierCurve.h"
#include "numerics/curves/CircleCurve.h"
#include "numerics/curves/EllipseCurve.h"
#include "numerics/curves/LineCurve.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using lum::kPi;

std::vector<double> Sorted(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// A size mismatch ends this helper at once, which keeps the loop from reading past the shorter
// vector; the calling test still runs on. Sorting both sides leaves the order of crossings open,
// but a value reported twice fails on the size.
void ExpectValues(const std::vector<double>& actual, std::vector<double> expected, double tolerance = 1e-12) {
    ASSERT_EQ(actual.size(), expected.size());
    const std::vector<double> a = Sorted(actual);
    expected = Sorted(expected);
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], expected[i], tolerance) << "value " << i;
}

void ExpectPoint(Vector2 actual, Vector2 expected, double tolerance = 1e-12) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(UnitInterval, ArithmeticIsChecked) {
    try {
        (void)(UnitInterval(0.3) - 0.5);
        // Reached only if the subtraction did not throw: 0.3 - 0.5 = -0.2 falls below 0 and must
        // give code 0, while 0.7 + 0.5 = 1.2 below exceeds 1 and must give code 1.
        ADD_FAILURE();
    } catch (const UnitInterval::RangeError& e) {
        EXPECT_EQ(e.GetCode(), 0);
        EXPECT_EQ(std::string(e.what()), "RangeError: rangeUnderflow");
    }
    try {
        (void)(UnitInterval(0.7) + 0.5);
        ADD_FAILURE();
    } catch (const UnitInterval::RangeError& e) {
        EXPECT_EQ(e.GetCode(), 1);
    }
    EXPECT_EQ(static_cast<double>(UnitInterval(0.25) + 0.5), 0.75);
}

TEST(NormalizeAround, WrapsIntoTheTurnAroundTheReference) {
    struct Row { double angle, reference, expected; };
    // The range is half open, from reference - π up to but not including reference + π: π around 0
    // becomes -π, and 2π around π becomes 0. Around 10 the range is about 6.86 to 13.14, so 0.5
    // needs two turns and ends at 13.07.
    const Row rows[] = {
        {3 * kPi, 0, -kPi}, {kPi, 0, -kPi}, {-kPi, 0, -kPi}, {0.5, 10, 0.5 + 4 * kPi},
        {1, 0, 1}, {-7, 0, -7 + 2 * kPi}, {2 * kPi, kPi, 0}, {0, kPi, 0},
    };
    for (const Row& r : rows) {
        double a = r.angle;
        EXPECT_NEAR(Angle::NormalizeAround(a, r.reference), r.expected, 1e-15) << r.angle << " " << r.reference;
        // Holds only if the call above wrote its result back into a: in the first row a started as
        // 3π, yet must now equal the returned -π exactly.
        EXPECT_EQ(a, Angle::NormalizeAround(a, r.reference));
    }
    double untouched = 0.1;  // already in range: not rounded by a round trip through a turn
    EXPECT_EQ(Angle::NormalizeAround(untouched, 0.2), 0.1);
    double nan = NAN;
    EXPECT_TRUE(std::isnan(Angle::NormalizeAround(nan, 0)));
}

TEST(LineCurve, EvaluatesAndCrosses) {
    const auto line = LineCurve::Create({0, 0}, {2, 4});
    ExpectPoint(line->Evaluate(0.5), {1, 2}, 0);
    ExpectPoint(line->Evaluate(0), {0, 0}, 0);
    ExpectPoint(line->Evaluate(1), {2, 4}, 0);
    // Starts with a stale value, so the query has to replace the contents and not append to them.
    std::vector<double> v = {99};
    line->XValuesAtY(2, v);
    ExpectValues(v, {1});
    // Here t = 5/4, past the end of the segment; t = 1 in the next query still counts.
    line->XValuesAtY(5, v);
    EXPECT_TRUE(v.empty());
    line->YValuesAtX(2, v);
    ExpectValues(v, {4});
    line->XValuesAtY(0, v);  // the start itself
    ExpectValues(v, {0});

    const auto horizontal = LineCurve::Create({0, 1}, {3, 1});
    horizontal->XValuesAtY(1, v);  // parallel: 0/0
    EXPECT_TRUE(v.empty());
    // Parallel again, but off the line: 1/0 this time, which must give no crossing either.
    horizontal->XValuesAtY(2, v);
    EXPECT_TRUE(v.empty());
}

TEST(CircleCurve, FullCircle) {
    // The first argument is the start point, not the centre: from (1, 0) at angle 0 with radius 1,
    // the centre falls on the origin.
    const auto circle = CircleCurve::Create({1, 0}, 1, 0, 2 * kPi);
    ExpectPoint(circle->Evaluate(0), {1, 0}, 0);
    ExpectPoint(circle->Evaluate(0.25), {0, 1}, 1e-15);
    ExpectPoint(circle->Evaluate(0.5), {-1, 0}, 1e-15);
    ExpectPoint(circle->Evaluate(1), {1, 0}, 1e-15);
    std::vector<double> v;
    circle->YValuesAtX(0, v);
    ExpectValues(v, {1, -1});
    circle->XValuesAtY(0.5, v);
    ExpectValues(v, {std::sqrt(0.75), -std::sqrt(0.75)});
    circle->XValuesAtY(1.5, v);
    EXPECT_TRUE(v.empty());
    // A NaN coordinate gives an empty list, not a list holding NaN.
    circle->XValuesAtY(NAN, v);
    EXPECT_TRUE(v.empty());
}

TEST(CircleCurve, CentreAndStartAngle) {
    const auto shifted = CircleCurve::Create({3, 5}, 2, kPi / 2, kPi);
    const auto& c = static_cast<const CircleCurve&>(*shifted);
    // The centre is the start point minus the radius vector: (3, 5) - 2(cos π/2, sin π/2) = (3,
    // 3). Half a turn on, the arc ends at (3, 1).
    ExpectPoint(c.Center(), {3, 3}, 1e-15);
    ExpectPoint(shifted->Evaluate(1), {3, 1}, 1e-15);

    // A start angle of 3 pi/2 is stored as -pi/2 and traces the same points.
    const auto a = CircleCurve::Create({0, -1}, 1, 3 * kPi / 2, kPi);
    const auto b = CircleCurve::Create({0, -1}, 1, -kPi / 2, kPi);
    EXPECT_NEAR(static_cast<const CircleCurve&>(*a).StartAngle(), -kPi / 2, 1e-15);
    for (double t : {0.0, 0.3, 0.5, 1.0}) ExpectPoint(a->Evaluate(t), b->Evaluate(t), 1e-15);
    ExpectPoint(static_cast<const CircleCurve&>(*a).Center(), {0, 0}, 1e-15);
}

TEST(CircleCurve, SweepLimits) {
    EXPECT_NO_THROW(CircleCurve::Create({1, 0}, 1, 0, 2 * kPi));
    EXPECT_NO_THROW(CircleCurve::Create({1, 0}, 1, 0, -2 * kPi));
    // A whole turn in either direction is the largest sweep accepted; 1e-9 more is refused, for
    // circles and ellipses alike.
    for (double sweep : {2 * kPi + 1e-9, -2 * kPi - 1e-9}) {
        try {
            CircleCurve::Create({1, 0}, 1, 0, sweep);
            ADD_FAILURE() << sweep;
        } catch (const IParametricCurve::ParametricCurveError& e) {
            EXPECT_EQ(e.Code(), 0u);
            EXPECT_EQ(std::string(e.what()), "ParametricCurveError: ConstructionParameterOutOfRange");
        }
        EXPECT_THROW(EllipseCurve::Create({1, 0}, 2, 1, 0, 0, sweep), IParametricCurve::ParametricCurveError);
    }
    // Code 3 has no message of its own and gets the fallback text.
    EXPECT_EQ(std::string(IParametricCurve::ParametricCurveError(3).what()), "ParametricCurveError: unknown error");
}

TEST(CircleCurve, ArcReportsOnlyItsOwnCrossings) {
    const auto quarter = CircleCurve::Create({1, 0}, 1, 0, kPi / 2);
    std::vector<double> v;
    quarter->YValuesAtX(0, v);  // the end point, t = 1
    ExpectValues(v, {1});
    // The full circle has x = 0.5 at +60° and -60°; only +60° lies within the sweep from 0° to
    // 90°.
    quarter->YValuesAtX(0.5, v);
    ExpectValues(v, {std::sqrt(0.75)});
    quarter->XValuesAtY(-0.5, v);
    EXPECT_TRUE(v.empty());
    quarter->XValuesAtY(0, v);  // the start point, t = 0
    ExpectValues(v, {1});
}

// Arcs whose ends meet the asked line, where rounding alone could push t past 1.
TEST(CircleCurve, CrossingsAtTheEndsNeverThrow) {
    std::vector<double> v;
    for (double start = -3; start <= 3; start += 0.37) {
        for (double sweep : {0.1, 1.0, kPi / 3, 2.5, kPi, 2 * kPi}) {
            const auto arc = CircleCurve::Create({0.3, -0.7}, 1.7, start, sweep);
            // Asking for the coordinates of the evaluated end puts the crossing at t = 1 give or
            // take rounding. Only the absence of an exception is required; the values found are
            // not compared.
            const Vector2 end = arc->Evaluate(1);
            EXPECT_NO_THROW(arc->YValuesAtX(end.x, v)) << start << " " << sweep;
            EXPECT_NO_THROW(arc->XValuesAtY(end.y, v)) << start << " " << sweep;
            const auto ellipse = EllipseCurve::Create({0.3, -0.7}, 1.7, 0.6, 0.4, start, sweep);
            const Vector2 eend = ellipse->Evaluate(1);
            EXPECT_NO_THROW(ellipse->YValuesAtX(eend.x, v)) << start << " " << sweep;
            EXPECT_NO_THROW(ellipse->XValuesAtY(eend.y, v)) << start << " " << sweep;
        }
    }
}

TEST(CircleCurve, ClockwiseArcReportsItsCrossings) {
    // From (1, 0) clockwise through (0, -1) to (-1, 0).
    const auto arc = CircleCurve::Create({1, 0}, 1, 0, -kPi);
    ExpectPoint(arc->Evaluate(0.5), {0, -1}, 1e-15);
    std::vector<double> v;
    arc->YValuesAtX(0.5, v);
    ExpectValues(v, {-std::sqrt(0.75)});
    // Both crossings, at -30° and -150°, lie on the half turn traced. For x = 0.5 above, -60° does
    // but +60° does not.
    arc->XValuesAtY(-0.5, v);
    ExpectValues(v, {std::sqrt(0.75), -std::sqrt(0.75)});
    arc->XValuesAtY(0.5, v);
    EXPECT_TRUE(v.empty());
}

TEST(EllipseCurve, FullEllipse) {
    const auto ellipse = EllipseCurve::Create({2, 0}, 2, 1, 0, 0, 2 * kPi);
    ExpectPoint(static_cast<const EllipseCurve&>(*ellipse).Center(), {0, 0}, 0);
    ExpectPoint(ellipse->Evaluate(0.25), {0, 1}, 1e-15);
    std::vector<double> v;
    // (2, 0) is both the start and the end of the full turn, yet must be reported once.
    ellipse->XValuesAtY(0, v);
    ExpectValues(v, {2, -2});
    ellipse->YValuesAtX(0, v);
    ExpectValues(v, {1, -1});
    ellipse->XValuesAtY(0.5, v);
    ExpectValues(v, {std::sqrt(3.0), -std::sqrt(3.0)});
    ellipse->YValuesAtX(2.5, v);
    EXPECT_TRUE(v.empty());
}

// Crossings of rotated ellipses and arcs, checked against the curve itself: every reported
// value must lie on the curve and on the asked line, and each side must be found.
TEST(EllipseCurve, RotatedCrossingsLieOnTheCurve) {
    const auto ellipse = EllipseCurve::Create({1, 1}, 3, 1.5, 0.6, 0.4, 2 * kPi);
    const Vector2 c = static_cast<const EllipseCurve&>(*ellipse).Center();
    // Dense samples to find the expected crossings by sign changes.
    const auto expectedAtY = [&](double y) {
        std::vector<double> xs;
        const int n = 20000;
        Vector2 prev = ellipse->Evaluate(0);
        for (int i = 1; i <= n; ++i) {
            const Vector2 p = ellipse->Evaluate(static_cast<double>(i) / n);
            // Interpolates on the chord between neighbouring samples. The strict comparison skips
            // a sample lying exactly on y. Chords stray from the curve by up to about
            // 3(2π/20000)²/8 = 4e-8, hence the tolerance of 1e-6 below.
            if ((prev.y - y) * (p.y - y) < 0) xs.push_back(prev.x + (p.x - prev.x) * (y - prev.y) / (p.y - prev.y));
            prev = p;
        }
        return xs;
    };
    std::vector<double> v;
    // The ellipse reaches √(9 sin² 0.6 + 2.25 cos² 0.6) = 2.10 above and below its centre, so
    // these offsets cross it twice and the offset 5 misses.
    for (double dy : {-1.2, -0.5, 0.0, 0.3, 1.1}) {
        ellipse->XValuesAtY(c.y + dy, v);
        ExpectValues(v, expectedAtY(c.y + dy), 1e-6);
    }
    ellipse->XValuesAtY(c.y + 5, v);
    EXPECT_TRUE(v.empty());
}

TEST(EllipseCurve, ArcAndRotation) {
    // Semi-axes 2 and 1 turned by a quarter: the long axis is vertical.
    const auto turned = EllipseCurve::Create({0, 2}, 2, 1, kPi / 2, 0, kPi);
    ExpectPoint(static_cast<const EllipseCurve&>(*turned).Center(), {0, 0}, 1e-15);
    ExpectPoint(turned->Evaluate(0.5), {-1, 0}, 1e-15);
    ExpectPoint(turned->Evaluate(1), {0, -2}, 1e-15);
    std::vector<double> v;
    turned->XValuesAtY(0, v);  // only the left half is traced
    ExpectValues(v, {-1});
    // With x = -sin θ and y = 2 cos θ, x = -0.5 is met at θ = 30° and 150°, both within the half
    // turn.
    turned->YValuesAtX(-0.5, v);
    ExpectValues(v, {2 * std::sqrt(0.75), -2 * std::sqrt(0.75)});
    turned->YValuesAtX(0.5, v);
    EXPECT_TRUE(v.empty());
}

TEST(BezierCurve, EvaluatesThePowerForm) {
    // x = t, y = t³ - t: crosses y = 0 at t = 0 and t = 1 (and -1, outside).
    const BezierCurve cubic({0, 0}, {1, -1}, {0, 0}, {0, 1});
    ExpectPoint(cubic.Evaluate(0.5), {0.5, -0.375}, 0);
    std::vector<double> v;
    cubic.XValuesAtY(0, v);
    ExpectValues(v, {0, 1});
    cubic.YValuesAtX(0.5, v);
    ExpectValues(v, {-0.375});
    cubic.XValuesAtY(-0.375, v);  // t = 0.5 and t = (sqrt(13) - 1)/... one more root inside
    for (double x : v) {
        EXPECT_NEAR(x * x * x - x, -0.375, 1e-12);
        EXPECT_TRUE(x >= 0 && x <= 1);
    }
    // t³ - t + 0.375 = (t - 0.5)(t² + 0.5t - 0.75), whose roots are 0.5, (√13 - 1)/4 = 0.651 and
    // -1.151; the last lies outside the curve.
    EXPECT_EQ(v.size(), 2u);
}

TEST(BezierCurve, LowerDegreeCoordinatesStillCross) {
    // A straight segment from (1, 2) to (5, 4): both coordinates linear in t.
    const BezierCurve straight({1, 2}, {4, 2}, {0, 0}, {0, 0});
    std::vector<double> v;
    straight.XValuesAtY(3, v);
    ExpectValues(v, {3});
    straight.YValuesAtX(2, v);
    ExpectValues(v, {2.5});
    // A parabola y = 4t(1 - t): y = 0.75 at t = 0.25 and 0.75.
    const BezierCurve parabola({0, 0}, {1, 4}, {0, -4}, {0, 0});
    parabola.XValuesAtY(0.75, v);
    ExpectValues(v, {0.25, 0.75});
    // Constant y: no crossings reported.
    const BezierCurve flat({0, 1}, {1, 0}, {0, 0}, {0, 0});
    // Each t solves y = 1 here, so there is no single crossing to name, as with the horizontal
    // line.
    flat.XValuesAtY(1, v);
    EXPECT_TRUE(v.empty());
}

}  // namespace
