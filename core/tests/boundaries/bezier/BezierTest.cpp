#include "boundaries/bezier/Bezier.h"

#include "runtime/threads/Cancellation.h"
#include "runtime/threads/thread_base.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Bezier::Segment;

using lum::kNaN;

bool Same(Vector2 a, Vector2 b) { return a.x == b.x && a.y == b.y; }

// The squared distance from p to the segment, by sampling and a golden-section refinement around
// the best sample.
double Distance2ToSegment(const Segment& s, Vector2 p) {
    const auto d2 = [&](double t) { return (Bezier::DeCasteljau(s, t) - p).LengthSquared(); };
    constexpr int kSamples = 400;
    int best = 0;
    for (int i = 1; i <= kSamples; ++i)
        if (d2(double(i) / kSamples) < d2(double(best) / kSamples)) best = i;
    double lo = std::max(0.0, (best - 1.0) / kSamples), hi = std::min(1.0, (best + 1.0) / kSamples);
    for (int i = 0; i < 80; ++i) {
        const double a = lo + (hi - lo) * 0.381966, b = hi - (hi - lo) * 0.381966;
        if (d2(a) < d2(b)) hi = b;
        else lo = a;
    }
    return std::min(d2((lo + hi) / 2), d2(double(best) / kSamples));
}

double Distance2ToChain(const std::vector<Segment>& chain, Vector2 p) {
    double best = std::numeric_limits<double>::infinity();
    for (const Segment& s : chain) best = std::min(best, Distance2ToSegment(s, p));
    return best;
}

// Consecutive segments share their ends, and the chain runs from `first` to `last`.
void ExpectChain(const std::vector<Segment>& chain, Vector2 first, Vector2 last) {
    ASSERT_FALSE(chain.empty());
    EXPECT_TRUE(Same(chain.front().start, first));
    EXPECT_TRUE(Same(chain.back().end, last));
    for (std::size_t i = 1; i < chain.size(); ++i) EXPECT_TRUE(Same(chain[i - 1].end, chain[i].start)) << i;
}

TEST(Bezier, DeCasteljauInterpolatesThreeTimes) {
    const Vector2 p0(0, 0), p1(1, 2), p2(3, 2), p3(4, 0);
    EXPECT_TRUE(Same(Bezier::DeCasteljau(p0, p1, p2, p3, 0), p0));
    EXPECT_TRUE(Same(Bezier::DeCasteljau(p0, p1, p2, p3, 1), p3));
    const Vector2 half = Bezier::DeCasteljau(p0, p1, p2, p3, 0.5);
    EXPECT_DOUBLE_EQ(half.x, 2);
    EXPECT_DOUBLE_EQ(half.y, 1.5);
    for (double t : {0.1, 0.37, 0.9}) {
        const double s = 1 - t;
        const Vector2 bernstein = p0 * (s * s * s) + p1 * (3 * s * s * t) + p2 * (3 * s * t * t) + p3 * (t * t * t);
        const Vector2 v = Bezier::DeCasteljau(p0, p1, p2, p3, t);
        EXPECT_NEAR(v.x, bernstein.x, 1e-15);
        EXPECT_NEAR(v.y, bernstein.y, 1e-15);
    }
}

TEST(Bezier, TwoPointsGiveOneSegmentWithThirdHandles) {
    const Bezier::Fit fit = Bezier::FitPolyline({{1, 1}, {4, 5}}, 1e-4);
    EXPECT_EQ(fit.degeneracy, 0x1p-31);
    ASSERT_EQ(fit.segments.size(), 1u);
    const Segment& s = fit.segments[0];
    EXPECT_TRUE(Same(s.start, {1, 1}));
    EXPECT_TRUE(Same(s.end, {4, 5}));
    EXPECT_NEAR(s.control1.x, 1 + 0.6 * 5 / 3, 1e-15);
    EXPECT_NEAR(s.control1.y, 1 + 0.8 * 5 / 3, 1e-15);
    EXPECT_NEAR(s.control2.x, 4 - 0.6 * 5 / 3, 1e-15);
    EXPECT_NEAR(s.control2.y, 5 - 0.8 * 5 / 3, 1e-15);
}

TEST(Bezier, TooFewCleanPointsGiveNothing) {
    EXPECT_TRUE(Bezier::FitPolyline({}, 1).segments.empty());
    EXPECT_TRUE(Bezier::FitPolyline({{1, 1}}, 1).segments.empty());
    EXPECT_TRUE(Bezier::FitPolyline({{1, 1}, {1 + 5e-5, 1}, {kNaN, 0}}, 1).segments.empty());
    EXPECT_TRUE(Bezier::FitPolyline({{kNaN, kNaN}, {0, kNaN}}, 1).segments.empty());
}

TEST(Bezier, InvalidAndCrowdedPointsAreCleanedFirst) {
    // [A, NaN, B]: the gap closes; points within 1e-4 of the last kept one go, and the last of
    // them ends the stretch.
    const Bezier::Fit fit = Bezier::FitPolyline({{kNaN, 0}, {0, 0}, {kNaN, kNaN}, {3, 0}, {3 + 5e-5, 0}}, 1e-4);
    ASSERT_EQ(fit.segments.size(), 1u);
    EXPECT_TRUE(Same(fit.segments[0].start, {0, 0}));
    EXPECT_TRUE(Same(fit.segments[0].end, {3 + 5e-5, 0}));
}

TEST(Bezier, CollinearPointsGiveOneSegmentPerPair) {
    std::vector<Vector2> points;
    for (int i = 0; i < 9; ++i) points.push_back({double(i), 0});
    const Bezier::Fit fit = Bezier::FitPolyline(points, 0.01);
    ASSERT_EQ(fit.segments.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(Same(fit.segments[i].start, points[i]));
        EXPECT_TRUE(Same(fit.segments[i].end, points[i + 1]));
    }
}

TEST(Bezier, ClosedRingStartsAndEndsWithOppositeTangents) {
    const std::vector<Vector2> square{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    const Bezier::Fit fit = Bezier::FitPolyline(square, 1e-6);
    ExpectChain(fit.segments, {0, 0}, {0, 0});
    const Vector2 first = (fit.segments.front().control1 - Vector2(0, 0)).Unit();
    const Vector2 last = (fit.segments.back().control2 - Vector2(0, 0)).Unit();
    EXPECT_NEAR(first.x, std::sqrt(0.5), 1e-15);  // unit(P[1] - P[3])
    EXPECT_NEAR(first.y, -std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(last.x, -first.x, 1e-15);
    EXPECT_NEAR(last.y, -first.y, 1e-15);
}

TEST(Bezier, SpikeLeavesBothHalvesOut) {
    // The run must split at the tip of a spike that goes straight back: its neighbours coincide,
    // the tangent there is undefined and the parts beside the tip are left out.
    const std::vector<Vector2> points{{-1, 5}, {0, 0}, {1, 0}, {0, 0}};
    const Bezier::Fit fit = Bezier::FitPolyline(points, 0);
    for (const Segment& s : fit.segments) {
        EXPECT_FALSE(Same(s.start, {1, 0}));
        EXPECT_FALSE(Same(s.end, {1, 0}));
    }
}

// Points on a quarter circle, a sine wave and a rough coastline.
std::vector<std::vector<Vector2>> Fixtures() {
    std::vector<std::vector<Vector2>> all(3);
    for (int i = 0; i <= 40; ++i) all[0].push_back({10 * std::cos(i * 0.04), 10 * std::sin(i * 0.04)});
    for (int i = 0; i <= 120; ++i) all[1].push_back({i * 0.1, std::sin(i * 0.1)});
    double x = 0, y = 0;
    unsigned state = 12345;
    for (int i = 0; i < 150; ++i) {
        state = state * 1103515245u + 12345u;
        const double turn = ((state >> 8) % 1000) / 1000.0 - 0.5;
        x += std::cos(i * 0.05 + turn);
        y += std::sin(i * 0.05 + turn);
        all[2].push_back({x, y});
    }
    return all;
}

TEST(Bezier, EveryPointLiesWithinTheToleranceOfTheChain) {
    const auto fixtures = Fixtures();
    for (const double tolerance : {0.0, 1e-6, 1e-4, 0.01, 0.25}) {
        for (std::size_t k = 0; k < fixtures.size(); ++k) {
            const auto& points = fixtures[k];
            const Bezier::Fit fit = Bezier::FitPolyline(points, tolerance);
            ExpectChain(fit.segments, points.front(), points.back());
            for (const Vector2& p : points)
                EXPECT_LE(Distance2ToChain(fit.segments, p), std::max(tolerance, 1e-20) * (1 + 1e-6))
                    << "tolerance " << tolerance << " at " << p.x << ", " << p.y;
            // The smooth fixtures come out as a few curves.
            if (tolerance >= 1e-4 && k < 2) {
                EXPECT_LT(fit.segments.size(), points.size() / 4) << "fixture " << k << ", tolerance " << tolerance;
            }
        }
    }
}

TEST(Bezier, CurveSwingingOutsideTheBandIsSplit) {
    // Within any tolerance, the curve through the first four of these nearly level points dips
    // to y = -0.24, below their band (their heights -0.16 .. -0.12 doubled about the middle:
    // -0.18 .. -0.10). That run is split, and what is kept of it stays in the band.
    const std::vector<Vector2> points{{0.14, -0.12}, {0.77, -0.16}, {2.29, -0.15}, {2.84, -0.13}, {4.06, 0.06}};
    const Bezier::Fit fit = Bezier::FitPolyline(points, 1e30);
    ExpectChain(fit.segments, points.front(), points.back());
    for (const Segment& s : fit.segments) {
        EXPECT_FALSE(Same(s.start, points[0]) && Same(s.end, points[3]));
        if (s.end.x > 2.84) continue;
        for (int i = 0; i <= 100; ++i) {
            const double y = Bezier::DeCasteljau(s, i / 100.0).y;
            EXPECT_GE(y, -0.18);
            EXPECT_LE(y, -0.10);
        }
    }
}

TEST(Bezier, ZeroToleranceSplitsDownToRunsOfTwoOrThree) {
    const auto points = Fixtures()[1];
    const Bezier::Fit fit = Bezier::FitPolyline(points, 0);
    ExpectChain(fit.segments, points.front(), points.back());
    std::size_t at = 0;
    for (const Segment& s : fit.segments) {
        ASSERT_TRUE(Same(s.start, points[at]));
        if (at + 1 < points.size() && Same(s.end, points[at + 1])) at += 1;
        else if (at + 2 < points.size() && Same(s.end, points[at + 2])) at += 2;
        else FAIL() << "a segment spans more than three points at " << at;
    }
    EXPECT_EQ(at, points.size() - 1);
}

// x_i = i, y_i = (-1)^i 1.05^i: the largest error is always at the end of the run, so every split
// leaves a run one point shorter.
std::vector<Vector2> GrowingZigzag(int n) {
    std::vector<Vector2> points;
    double amplitude = 1;
    for (int i = 0; i < n; ++i) {
        points.push_back({double(i), (i % 2 == 0 ? 1 : -1) * amplitude});
        amplitude *= 1.05;
    }
    return points;
}

TEST(Bezier, DeepSplitsFitOnAWorkerStack) {
    const std::vector<Vector2> points = GrowingZigzag(5000);
    Bezier::Fit fit;
    auto thread = MakeFunctionalThread([&] { fit = Bezier::FitPolyline(points, 0); });
    thread->Start();
    thread->Join();
    ASSERT_EQ(thread->GetState(), thread_base::kFinished);
    ExpectChain(fit.segments, points.front(), points.back());
    // Every point is an end of a segment, or the middle of a three-point segment it passes.
    std::size_t at = 0;
    for (const Segment& s : fit.segments) {
        ASSERT_TRUE(Same(s.start, points[at]));
        if (Same(s.end, points[at + 1])) {
            at += 1;
        } else {
            ASSERT_TRUE(at + 2 < points.size() && Same(s.end, points[at + 2])) << at;
            const Vector2 m = points[at + 1];
            EXPECT_LE(std::sqrt(Distance2ToSegment(s, m)), 1e-9 * std::max(1.0, std::fabs(m.y))) << at;
            at += 2;
        }
    }
    EXPECT_EQ(at, points.size() - 1);
}

// A long winding line is split into long parts, fitted side by side on the pool: the segments
// must still run in point order from end to end, each within the tolerance of the points it
// spans, and come out the same on every fit.
TEST(Bezier, ALongLineFittedInPartsOnThePoolKeepsPointOrder) {
    std::vector<Vector2> points;
    std::uint32_t state = 7;
    double x = 0, y = 0;
    for (int i = 0; i < 60000; ++i) {
        state = state * 1103515245u + 12345u;
        const double turn = ((state >> 8) % 1000) / 1000.0 - 0.5;
        x += std::cos(i * 0.002 + turn * 0.3);
        y += std::sin(i * 0.002 + turn * 0.3);
        points.push_back({x, y});
    }
    constexpr double kTolerance = 0.01;
    const Bezier::Fit fit = Bezier::FitPolyline(points, kTolerance);
    ExpectChain(fit.segments, points.front(), points.back());
    std::size_t at = 0;
    for (const Segment& s : fit.segments) {
        ASSERT_TRUE(Same(s.start, points[at])) << at;
        const std::size_t end = at + 1 + std::size_t(std::find_if(points.begin() + std::ptrdiff_t(at) + 1, points.end(),
                                                                   [&](Vector2 p) { return Same(p, s.end); }) -
                                                      (points.begin() + std::ptrdiff_t(at) + 1));
        ASSERT_LT(end, points.size()) << "a segment ends off the points after " << at;
        for (std::size_t i = at + 1; i < end; i += 7)
            EXPECT_LE(Distance2ToSegment(s, points[i]), kTolerance * (1 + 1e-6)) << i;
        at = end;
    }
    EXPECT_EQ(at, points.size() - 1);
    EXPECT_GT(fit.segments.size(), 8u);  // split deep enough to have had long parts side by side
    const Bezier::Fit again = Bezier::FitPolyline(points, kTolerance);
    ASSERT_EQ(again.segments.size(), fit.segments.size());
    for (std::size_t i = 0; i < fit.segments.size(); ++i)
        EXPECT_TRUE(Same(again.segments[i].control1, fit.segments[i].control1) &&
                    Same(again.segments[i].control2, fit.segments[i].control2))
            << i;
}

TEST(Bezier, CancelledFitReturnsWithoutThrowingAndKeepsTheRequest) {
    CancelFlag flag = 1;
    ScopedCancelFlag scope(&flag);
    Bezier::Fit fit;
    EXPECT_NO_THROW(fit = Bezier::FitPolyline(Fixtures()[1], 0));
    EXPECT_EQ(flag.load(), 1);
    // The fit stopped at its first three-point run: what came before it is a chain from the start.
    ASSERT_LT(fit.segments.size(), Fixtures()[1].size() - 1);
    if (!fit.segments.empty()) {
        EXPECT_TRUE(Same(fit.segments.front().start, Fixtures()[1].front()));
    }
    flag = 0;
    const Bezier::Fit whole = Bezier::FitPolyline(Fixtures()[1], 0);
    EXPECT_EQ(flag.load(), 0);
    EXPECT_GT(whole.segments.size(), fit.segments.size());
}

}  // namespace
