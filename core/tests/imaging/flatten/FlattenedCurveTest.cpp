/*
 * Checks how a parametric curve is turned into runs of vertices, where a vertex pairs a parameter
 * t with a point in pixels. The input is a line or ellipse from the library, or a lambda wrapped
 * in a curve that counts its evaluations. The runs that come out are read directly or through the
 * point and parameter paths. One shared checker holds the properties expected whatever the curve,
 * and the tests add exact vertices, run limits and evaluation budgets. The cancelling test also
 * works on the flag behind CurrentCancelFlag, which has to be back at 0 for whatever runs next.
 */
#include "imaging/flatten/FlattenedCurve.h"

#include "numerics/curves/EllipseCurve.h"
#include "numerics/curves/LineCurve.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/Cancellation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// A test curve returns this to say that it is undefined at a parameter. One NaN coordinate is
// enough, as the row with only x undefined shows.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
using lum::kPi;

// A curve given by a function of t, counting its evaluations.
class FunctionCurve final : public IParametricCurve {
public:
    explicit FunctionCurve(std::function<Vector2(double)> f) : fF(std::move(f)) {}
    Vector2 Evaluate(UnitInterval t) const override {
        // Counted before the call, so evaluations that return NaN or set the cancel flag are
        // included.
        ++evaluations;
        return fF(t);
    }
    // Mutable because Evaluate is const. It is a plain integer, so one curve object must not be
    // evaluated from several threads at once.
    mutable std::uint64_t evaluations = 0;

private:
    std::function<Vector2(double)> fF;
};

// NaN gives false, since it does not equal itself. Callers pass twice a coordinate: 1.5 becomes 3
// and counts as on the half-pixel grid, 1.3 becomes 2.6 and does not.
bool IsWhole(double v) { return std::trunc(v) == v; }

std::vector<ParameterVector> Samples(const FlattenedCurve::Run& run) { return {run.begin(), run.end()}; }

// What every flattening promises: runs in increasing t, no undefined vertex, every inner vertex
// on the half-pixel grid, and consecutive vertices no farther apart than a pixel's diagonal.
void ExpectWellFormed(const FlattenedCurve& flat, const std::string& name) {
    SCOPED_TRACE(name);
    // Lies below the parameter range, so a first vertex at t = 0 passes the strict comparison. It
    // is not reset between runs, so a run must also begin after the end of the one before it.
    double previousT = -1;
    for (const FlattenedCurve::RunPtr& run : flat.GetRuns()) {
        const std::vector<ParameterVector> s = Samples(*run);
        for (std::size_t i = 0; i < s.size(); ++i) {
            ASSERT_TRUE(s[i].point.IsValid()) << "vertex " << i;
            ASSERT_GT(double(s[i].t), previousT) << "vertex " << i;
            previousT = s[i].t;
            // The first and last vertices are exempt because a curve may start or stop anywhere,
            // for instance at x = 0.2. One coordinate on the grid is enough: where a curve crosses
            // a vertical pixel edge, its y can be any number.
            if (i > 0 && i + 1 < s.size()) {
                ASSERT_TRUE(IsWhole(2 * s[i].point.x) || IsWhole(2 * s[i].point.y))
                    << "vertex " << i << " at " << s[i].point.x << ", " << s[i].point.y;
            }
            // Distances are taken within a run, so the gap between two runs may have any size.
            // That is what lets a jump pass this check once it has split the curve.
            if (i > 0) {
                const double dx = s[i].point.x - s[i - 1].point.x, dy = s[i].point.y - s[i - 1].point.y;
                ASSERT_LE(std::sqrt(dx * dx + dy * dy), std::sqrt(2.0) + 1e-9)
                    << "vertices " << i - 1 << " and " << i << " at t " << double(s[i].t);
            }
        }
    }
}

TEST(FlattenedCurve, HorizontalSegmentGetsAVertexAtEveryPixelEdge) {
    FlattenedCurve flat;
    // From x = 0.2 to 3.7 the line crosses the edges 0.5, 1.5, 2.5 and 3.5, which with the two
    // ends makes six vertices.
    flat.Flatten(*LineCurve::Create({0.2, 0.2}, {3.7, 0.2}));
    ASSERT_EQ(flat.GetRuns().size(), 1u);
    const std::vector<ParameterVector> s = Samples(*flat.GetRuns().front());
    // The ends are expected as they look after adding and subtracting 0.5, which loses their last
    // bits. The comparisons below are exact, so the expected values repeat that arithmetic instead
    // of using the literals. The line starts at (0.2, 0.2), so y also serves as the first x.
    const double y = (0.2 + 0.5) - 0.5;
    // Tests the arithmetic of the build, not the flattening. If the compiler reordered the sum or
    // kept extra precision, the exact comparisons below would lose their basis.
    EXPECT_EQ(y, 0.19999999999999996);
    const std::vector<double> xs = {y, 0.5, 1.5, 2.5, 3.5, (3.7 + 0.5) - 0.5};
    ASSERT_EQ(s.size(), xs.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i].point.x, xs[i]) << i;
        EXPECT_EQ(s[i].point.y, y) << i;
    }
    EXPECT_EQ(double(s.front().t), 0.0);
    EXPECT_EQ(double(s.back().t), 1.0);
    // The edge at 1.5 lies 1.3 pixels along a line of 3.5, so t is about 0.371.
    EXPECT_NEAR(double(s[2].t), 1.3 / 3.5, 1e-12);  // the crossing's parameter, interpolated
}

TEST(FlattenedCurve, SpacingAimsOnePixelAhead) {
    FlattenedCurve flat;
    // Refine is used instead of Flatten: the expected samples follow the spacing alone and have no
    // vertices added at pixel edges.
    flat.Refine(*LineCurve::Create({0, 0}, {10, 0}));
    ASSERT_EQ(flat.GetRuns().size(), 1u);
    const std::vector<ParameterVector> s = Samples(*flat.GetRuns().front());
    // One pixel is 0.1 of t on this line. The first two steps of 0.01 cover a tenth of a pixel
    // each, then the steps settle at one pixel, and the last is cut from 0.1 to 0.08 to end at 1.
    const std::vector<double> ts = {0, 0.01, 0.02, 0.12, 0.22, 0.32, 0.42, 0.52, 0.62, 0.72, 0.82, 0.92, 1};
    ASSERT_EQ(s.size(), ts.size());
    for (std::size_t i = 0; i < ts.size(); ++i) EXPECT_NEAR(double(s[i].t), ts[i], 1e-12) << i;

    // A half circle of radius 50: about one sample per pixel of arc, none farther than the
    // accepted sqrt(1.01) from the next.
    FlattenedCurve half;
    half.Refine(*EllipseCurve::Create({50, 0}, 50, 50, 0, 0, kPi));
    ASSERT_EQ(half.GetRuns().size(), 1u);
    const std::vector<ParameterVector> h = Samples(*half.GetRuns().front());
    // The arc is 50 times pi, about 157.1 pixels long. The upper bound leaves a few extra samples
    // for the short first steps.
    EXPECT_GE(h.size(), 157u);
    EXPECT_LE(h.size(), 165u);
    for (std::size_t i = 1; i < h.size(); ++i) {
        const double dx = h[i].point.x - h[i - 1].point.x, dy = h[i].point.y - h[i - 1].point.y;
        // This is the squared distance, so 1.01 allows gaps of about 1.005 pixels.
        EXPECT_LE(dx * dx + dy * dy, 1.01) << i;
        EXPECT_GT(double(h[i].t), double(h[i - 1].t)) << i;
    }
}

TEST(FlattenedCurve, UndefinedStretchesEndRuns) {
    struct Row {
        const char* name;
        std::function<Vector2(double)> f;
        std::vector<std::pair<double, double>> runs;  // parameter range of each run
    };
    // Both limits are included, so the first curve is still defined at exactly 0.3 and 0.6. The
    // second row takes its limits out again and is thus defined at 0.4 and 0.6.
    const auto between = [](double t, double lo, double hi) { return t >= lo && t <= hi; };
    const Row rows[] = {
        {"defined on [0.3, 0.6]",
         [&](double t) { return between(t, 0.3, 0.6) ? Vector2{100 * t, 3.3} : Vector2{kNaN, kNaN}; },
         {{0.3, 0.6}}},
        {"undefined on (0.4, 0.6)",
         [&](double t) { return between(t, 0.4, 0.6) && t != 0.4 && t != 0.6 ? Vector2{kNaN, 1} : Vector2{40 * t, 2 * t}; },
         {{0, 0.4}, {0.6, 1}}},
        {"x undefined only", [&](double t) { return Vector2{t < 0.5 ? 20 * t : kNaN, 7}; }, {{0, 0.5}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FlattenedCurve flat;
        FunctionCurve curve(r.f);
        flat.Flatten(curve);
        ExpectWellFormed(flat, r.name);
        const auto paths = flat.ToParameterPaths();
        // Fatal, because the loop below indexes the paths by the number of expected runs.
        ASSERT_EQ(paths->size(), r.runs.size());
        for (std::size_t i = 0; i < r.runs.size(); ++i) {
            const auto& path = *(*paths)[i];
            // The limit has to be found far more finely than the sampling step: at 100 pixels per
            // unit of t, 1e-7 is a hundred-thousandth of a pixel.
            EXPECT_NEAR(double(path.front().t), r.runs[i].first, 1e-7) << "run " << i;
            EXPECT_NEAR(double(path.back().t), r.runs[i].second, 1e-7) << "run " << i;
        }
    }
}

TEST(FlattenedCurve, JumpsStartANewRun) {
    // At t = 0.5 x leaps from just under 5 to 105 while the curve stays defined on both sides, so
    // the distance alone has to split it.
    FunctionCurve curve([](double t) { return Vector2{t < 0.5 ? 10 * t : 10 * t + 100, 0.25}; });
    FlattenedCurve flat;
    flat.Flatten(curve);
    ExpectWellFormed(flat, "jump");
    const auto paths = flat.ToPointPaths();
    ASSERT_EQ(paths->size(), 2u);
    // Together with the next loop this rules out vertices interpolated across the gap between 5
    // and 105.
    for (const Vector2& p : *(*paths)[0]) EXPECT_LE(p.x, 5);
    for (const Vector2& p : *(*paths)[1]) EXPECT_GE(p.x, 105);
    // The curve moves 10 pixels per unit of t, so the jump must be located to about 1e-10 in t.
    EXPECT_NEAR((*paths)[0]->back().x, 5, 1e-9);
    EXPECT_NEAR((*paths)[1]->front().x, 105, 1e-9);
}

TEST(FlattenedCurve, NowhereDefinedGivesNothing) {
    FunctionCurve curve([](double) { return Vector2{kNaN, kNaN}; });
    FlattenedCurve flat;
    flat.Flatten(curve);
    EXPECT_TRUE(flat.ToPointPaths()->empty());
    EXPECT_TRUE(flat.ToParameterPaths()->empty());
    // Steps of 0.01 need about a hundred evaluations. The limit would catch a costly search for a
    // defined point at every step.
    EXPECT_LT(curve.evaluations, 500u);  // crossed in steps of 0.01
}

TEST(FlattenedCurve, SnappingLandsOnEdgesAndCentres) {
    // 1e-17 becomes 0 and 0.49999999999999994 the edge 0.5.
    FlattenedCurve flat;
    // Adding and subtracting 0.5 explains both values. 1e-17 vanishes in the sum, leaving 0.5 -
    // 0.5 = 0. The other sum falls halfway between two doubles and rounds to 1, which leaves 0.5.
    flat.Flatten(*LineCurve::Create({1e-17, 0.49999999999999994}, {1e-17, 3}));
    const std::vector<ParameterVector> s = Samples(*flat.GetRuns().front());
    EXPECT_EQ(s.front().point.x, 0.0);
    EXPECT_EQ(s.front().point.y, 0.5);
    // Along x = 0 inner vertices stay only where 2y is a non-zero whole number.
    for (std::size_t i = 1; i + 1 < s.size(); ++i) EXPECT_TRUE(IsWhole(2 * s[i].point.y) && s[i].point.y != 0) << i;

    // Samples exactly on whole x (pixel centre columns: x(0.01) = 1, x(0.02) = 2) stay vertices.
    FlattenedCurve line;
    // A step of 0.01 is exactly one pixel here, so samples fall on 0, 1, 2 and the edge crossings
    // 0.5 and 1.5 come between them.
    line.Flatten(*LineCurve::Create({0, 0.3}, {100, 0.3}));
    std::vector<double> xs;
    for (const ParameterVector& v : *line.GetRuns().front()) xs.push_back(v.point.x);
    // Fatal, because the next checks read indexes 0 to 4.
    ASSERT_GE(xs.size(), 5u);
    EXPECT_EQ(xs[0], 0);
    EXPECT_EQ(xs[1], 0.5);
    EXPECT_EQ(xs[2], 1);
    EXPECT_EQ(xs[3], 1.5);
    EXPECT_EQ(xs[4], 2);
    for (std::size_t i = 1; i + 1 < xs.size(); ++i) EXPECT_TRUE(IsWhole(2 * xs[i])) << xs[i];
}

TEST(FlattenedCurve, NextPixelEdge) {
    struct Row {
        double a, b;
        bool met, equalsEnd;
        double edge;
    };
    // The edge expected is the next half-integer strictly beyond a in the direction of b: from 0.5
    // to 2.0 it is 1.5, since the start's own edge does not count. It is reported even when b
    // falls short of it, as 3.5 is for 2.5 to 2.6.
    const Row rows[] = {
        {0.5, 2.0, true, false, 1.5},  {0.2, 0.5, true, true, 0.5},   {1.0, 1.0, false, false, 0.5},
        {0.2, 0.4, false, false, 0.5}, {0.5, -1, true, false, -0.5},  {-0.2, -3, true, false, -0.5},
        {2.5, 2.6, false, false, 3.5}, {2.5, 3.5, true, true, 3.5},   {1.7, 1.2, true, false, 1.5},
    };
    for (const Row& r : rows) {
        const FlattenedCurve::PixelEdge e = FlattenedCurve::NextPixelEdge(r.a, r.b);
        EXPECT_EQ(e.met, r.met) << r.a << " to " << r.b;
        EXPECT_EQ(e.equalsEnd, r.equalsEnd) << r.a << " to " << r.b;
        // With a equal to b there is no direction, so the edge is left unchecked and the 0.5 in
        // that row is a filler.
        if (r.met || r.a != r.b) {
            EXPECT_EQ(e.edge, r.edge) << r.a << " to " << r.b;
        }
    }
    EXPECT_FALSE(FlattenedCurve::NextPixelEdge(kNaN, 3).met);
    EXPECT_FALSE(FlattenedCurve::NextPixelEdge(3, kNaN).met);
}

TEST(FlattenedCurve, CirclesAndThinEllipses) {
    struct Row {
        const char* name;
        std::shared_ptr<IParametricCurve> curve;
    };
    // The third ellipse is a thousandth of a pixel on its short half axis and is swept backwards,
    // so its way out and its way back nearly coincide. One run is still expected.
    const Row rows[] = {
        {"circle of radius 50", EllipseCurve::Create({100.3, 60.7}, 50, 50, 0, 0, 2 * kPi)},
        {"thin ellipse", EllipseCurve::Create({80.1, 40.2}, 70, 0.8, 0.3, 0, 2 * kPi)},
        {"thinner, turned", EllipseCurve::Create({10, 10}, 30, 1e-3, 1.1, 0.5, -2 * kPi)},
    };
    for (const Row& r : rows) {
        FlattenedCurve flat;
        flat.Flatten(*r.curve);
        ExpectWellFormed(flat, r.name);
        ASSERT_EQ(flat.GetRuns().size(), 1u) << r.name;
        // A loose floor: even the smallest shape here is about 120 pixels around.
        EXPECT_GT(flat.GetRuns().front()->size(), 20u) << r.name;
    }
}

// Curves that stand still, jump, or are undefined at single parameters all finish, and what
// they give is well formed. Random ellipses, lines and wiggles make up the rest of the sweep.
TEST(FlattenedCurve, HardCurvesFinish) {
    // Curves that stand still or move less than a pixel cannot satisfy a step chosen by distance,
    // so the steps must be bounded another way. The one undefined at 0.01 fails exactly at the
    // first step the spacing test expects, and the last of the many jumps falls on t = 1 itself.
    std::vector<std::pair<std::string, std::function<Vector2(double)>>> curves = {
        {"still", [](double) { return Vector2{3.2, 4.7}; }},
        {"still, then moving", [](double t) { return t < 0.4 ? Vector2{1, 1} : Vector2{1 + 30 * (t - 0.4), 1}; }},
        {"undefined at 0.01", [](double t) { return t == 0.01 ? Vector2{kNaN, kNaN} : Vector2{50 * t, 20 * t}; }},
        {"undefined at both ends", [](double t) { return t == 0 || t == 1 ? Vector2{kNaN, 0} : Vector2{9 * t, 0}; }},
        {"many jumps", [](double t) { return Vector2{std::floor(20 * t) * 7 + t, 3}; }},
        {"steep", [](double t) { return Vector2{std::tan((t - 0.5) * 3.1), t}; }},
        {"pole in the middle, cut at 1000 pixels", [](double t) {
             // At t = 0.5 the division gives infinity, which exceeds 1000 and so becomes undefined
             // like its surroundings, from about 0.499 to 0.501.
             const double x = 1 / (t - 0.5);
             return std::fabs(x) > 1000 ? Vector2{kNaN, kNaN} : Vector2{x, 2};
         }},
        {"still on both sides of a jump", [](double t) { return Vector2{t < 0.5 ? -50.0 : 50.0, 1}; }},
        {"spiral", [](double t) { return Vector2{40 * t * std::cos(60 * t), 40 * t * std::sin(60 * t)}; }},
        {"tiny", [](double t) { return Vector2{1e-9 * t, 0.5}; }},
        {"on an edge", [](double t) { return Vector2{0.5, 0.5 + 10 * t}; }},
        {"diagonal through corners", [](double t) { return Vector2{-0.5 + 12 * t, -0.5 + 12 * t}; }},
    };
    // The fixed seed makes a failure repeatable. The standard fixes the generator's sequence but
    // not the distribution's, so another standard library may produce other curves.
    std::mt19937_64 random(116);
    std::uniform_real_distribution<double> u(-1, 1);
    for (int i = 0; i < 150; ++i) {
        // Declarators are initialised in order, which keeps the sequence of draws fixed; as
        // arguments of one call their order would be unspecified. The long half axis stays at
        // least 1e-3, while the other may come close to 0.
        const double cx = 100 * u(random), cy = 100 * u(random), a = 60 * std::fabs(u(random)) + 1e-3,
                     b = 60 * std::fabs(u(random)), rot = 3 * u(random), sweep = 2 * kPi * u(random);
        const auto ellipse = EllipseCurve::Create({cx, cy}, a, b, rot, u(random), sweep);
        // The lambda shares ownership of the ellipse, which therefore outlives this pass of the
        // loop.
        curves.push_back({"ellipse " + std::to_string(i), [ellipse](double t) { return ellipse->Evaluate(t); }});
        const double x0 = 30 * u(random), y0 = 30 * u(random), x1 = 30 * u(random), y1 = 30 * u(random);
        curves.push_back({"line " + std::to_string(i),
                          [=](double t) { return Vector2{x0 + (x1 - x0) * t, y0 + (y1 - y0) * t}; }});
        const double f = 40 * u(random), g = 30 * u(random);
        // Undefined near the crests of the sine, so one curve breaks up repeatedly: f = 40 gives
        // seven gaps.
        curves.push_back({"wiggle " + std::to_string(i), [=](double t) {
                              return std::sin(f * t) > 0.9 ? Vector2{kNaN, kNaN}
                                                            : Vector2{g * t + std::sin(f * t), 5 * std::cos(f * t)};
                          }});
    }
    for (const auto& [name, f] : curves) {
        FunctionCurve curve(f);
        FlattenedCurve flat;
        flat.Flatten(curve);
        ExpectWellFormed(flat, name);
        // A fatal assertion leaves just the helper, so without this line the sweep would go on
        // through the remaining curves.
        if (HasFatalFailure()) return;
    }
}

TEST(FlattenedCurve, CancellingEndsTheWorkAndClearsTheFlag) {
    // The flag is set while the curve is being flattened, from inside its evaluation.
    int calls = 0;
    // The arc has radius 5000 and spans 7 radians, about 35000 pixels, so at one sample per pixel
    // the work is far from done at call 2000.
    FunctionCurve curve([&calls](double t) {
        if (++calls == 2000) CurrentCancelFlag()->store(1);
        return Vector2{5000 * std::cos(7 * t), 5000 * std::sin(7 * t)};
    });
    FlattenedCurve flat;
    EXPECT_THROW(flat.Flatten(curve), cancel_exception);
    // Whoever throws must also clear the flag, or the next piece of work would be cancelled at
    // once.
    EXPECT_EQ(CurrentCancelFlag()->load(), 0);
    // Leaves fewer than 100 evaluations between setting the flag and stopping, so the flag has to
    // be polled often.
    EXPECT_LT(curve.evaluations, 2100u);
}

}  // namespace
