#include "numerics/generalize/AreaHeap.h"
#include "numerics/generalize/Generalization.h"
#include "runtime/threads/thread_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using Generalization::DouglasPeucker;
using Generalization::EliminateByArea;
using Points = std::vector<Vector2>;
using Flags = std::vector<bool>;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(DouglasPeucker, SmallInputs) {
    Flags kept{true, true};
    DouglasPeucker(Points{}, kept, 1);
    EXPECT_TRUE(kept.empty());
    DouglasPeucker(Points{{3, 4}}, kept, 1);
    EXPECT_EQ(kept, Flags{true});
    DouglasPeucker(Points{{0, 0}, {1, 1}}, kept, 100);
    EXPECT_EQ(kept, (Flags{true, true}));
}

TEST(DouglasPeucker, ZeroToleranceDropsOnlyCollinearPoints) {
    const Points line{{0, 0}, {1, 0}, {2, 0}, {3, 1e-6}, {4, 0}, {4, 0}, {5, 0}};
    Flags kept;
    DouglasPeucker(line, kept, 0);
    // The repeated point lies on its chord at distance 0 and goes; the tiny bump stays.
    EXPECT_EQ(kept, (Flags{true, false, true, true, true, false, true}));
}

TEST(DouglasPeucker, KeepsWhatDeviatesMoreThanTheTolerance) {
    // A hump of height 2 and a wiggle of height 0.4 on a 10-unit line.
    const Points line{{0, 0}, {2, 0.4}, {4, 0}, {5, 2}, {6, 0}, {8, -0.3}, {10, 0}};
    Flags kept;
    DouglasPeucker(line, kept, 0.5);
    EXPECT_EQ(kept, (Flags{true, false, true, true, true, false, true}));
    DouglasPeucker(line, kept, 0.35);
    EXPECT_EQ(kept, (Flags{true, true, true, true, true, false, true}));
    DouglasPeucker(line, kept, 3);
    EXPECT_EQ(kept, (Flags{true, false, false, false, false, false, true}));
}

TEST(DouglasPeucker, DistanceIsToTheSegmentNotTheLine) {
    // The middle point lies on the chord's line but 3 units beyond its end R.
    Flags kept;
    DouglasPeucker(Points{{0, 0}, {7, 0}, {4, 0}}, kept, 2.9);
    EXPECT_EQ(kept, (Flags{true, true, true}));
    DouglasPeucker(Points{{0, 0}, {7, 0}, {4, 0}}, kept, 3);
    EXPECT_EQ(kept, (Flags{true, false, true}));
    // Behind the start P.
    DouglasPeucker(Points{{0, 0}, {-2, 0}, {4, 0}}, kept, 1.9);
    EXPECT_EQ(kept, (Flags{true, true, true}));
}

TEST(DouglasPeucker, FirstOfEqualMaximaSplits) {
    // (1,1) and (3,1) are both 1 from the chord (0,0)-(4,0).
    const Points line{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
    Flags kept;
    DouglasPeucker(line, kept, 0.5);
    EXPECT_EQ(kept, (Flags{true, true, true, true, true}));
    // Splitting at (1,1) leaves (2,0) and (3,1) both 0.632 from the chord (1,1)-(4,0); splitting at
    // (3,1) would have left (1,1) and (2,0) that far from (0,0)-(3,1), dropping (1,1) instead.
    DouglasPeucker(line, kept, 0.7);
    EXPECT_EQ(kept, (Flags{true, true, false, false, true}));
}

TEST(DouglasPeucker, ClosedRingSplitsAtTheFarthestPoint) {
    const Points ring{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}};
    Flags kept;
    DouglasPeucker(ring, kept, 0.1);
    EXPECT_EQ(kept, (Flags{true, true, true, true, true}));
}

TEST(DouglasPeucker, NaNToleranceKeepsTheInputAndEnds) {
    Flags kept;
    DouglasPeucker(Points{{0, 0}, {1, 0}, {2, 0}, {3, 5}}, kept, kNaN);
    EXPECT_EQ(kept, (Flags{true, true, true, true}));
}

TEST(DouglasPeucker, VeryLongLineNeedsNoRecursion) {
    // A zigzag whose every point is kept: the split stack grows with the length. Run on a program
    // thread, whose 256 KiB stack a recursive split of this depth would overflow.
    Points line;
    for (int i = 0; i < 20000; ++i) line.push_back({double(i), double(i % 2)});
    Flags kept;
    const auto thread = MakeFunctionalThread([&] { DouglasPeucker(line, kept, 0.1); });
    thread->Start();
    thread->Join();
    EXPECT_EQ(thread->GetState(), thread_base::kFinished);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), true), 20000);
}

// Douglas-Peucker as plainly as it can be put: recursive, each range scanned point by point for
// the first farthest by the distance the header describes.
void PlainDouglasPeucker(const Points& points, std::size_t b, std::size_t e, double tolerance2, Flags& kept) {
    const Vector2 P = points[b], R = points[e];
    const Vector2 u = P == R ? Vector2(0, 0) : (R - P) / (R - P).Length();
    double d = 0;
    std::size_t a = b + 1;
    for (std::size_t i = b + 1; i < e; ++i) {
        const Vector2 Q = points[i];
        double g;
        if (Dot(u, Q - P) < 0) {
            g = (Q - P).LengthSquared();  // behind P
        } else {
            const Vector2 w = Q - R;
            const double h = Dot(w, -u);
            g = h < 0 ? w.LengthSquared() : std::fabs(w.LengthSquared() - h * h);  // beyond R, or beside
        }
        if (g > d) d = g, a = i;
    }
    if (tolerance2 >= d) {
        kept[b] = kept[e] = true;
        return;
    }
    PlainDouglasPeucker(points, b, a, tolerance2, kept);
    PlainDouglasPeucker(points, a, e, tolerance2, kept);
}

TEST(DouglasPeucker, KeepsWhatThePlainSplittingKeeps) {
    // Lines of every length up to 70 (odd and even ranges, ranges shorter than a scan's step) and
    // long ones: ranges meeting equal distances (small integer grids: the first farthest must win
    // whatever order points are visited in), repeated points, closed rings, points behind and
    // beyond the chord, walks of small steps thinned at several steps (as projected coastlines
    // are), a line far from the origin (rounding), NaN points and an infinite one.
    enum Kind { kGrid, kRing, kWalk, kFarOffset, kWithNaN, kWithInfinity };
    struct Case {
        Kind kind;
        double step;  // of a walk
        double tolerance;
    };
    const Case cases[] = {{kGrid, 0, 0},      {kGrid, 0, 0.9},     {kGrid, 0, 1},        {kGrid, 0, 2.5},
                          {kRing, 0, 1},      {kRing, 0, 0},       {kWalk, 1, 0.5},      {kWalk, 1, 3},
                          {kWalk, 0.2, 1},    {kWalk, 0.05, 1},    {kFarOffset, 0, 1e-3}, {kWithNaN, 0, 1},
                          {kWithNaN, 0.2, 1}, {kWithInfinity, 0.2, 1}};
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 70; ++n) lengths.push_back(n);
    for (const std::size_t n : {100, 333, 1000, 4000}) lengths.push_back(n);
    std::uint64_t state = 17;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * 0x1p-53;
    };
    std::vector<std::size_t> indices;  // reused: each call replaces what the last one left
    for (const Case& c : cases) {
        for (const std::size_t n : lengths) {
            for (int repeat = 0; repeat < 8; ++repeat) {
                Points line(n);
                double heading = next() * 6.3, x = 0, y = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    if (c.step > 0) {
                        heading += (next() - 0.5) * 0.6;
                        x += c.step * std::cos(heading);
                        y += c.step * std::sin(heading);
                        line[i] = {x, y};
                    } else if (c.kind == kFarOffset) {
                        line[i] = {1e9 + next() * 0.01, -1e9 + next() * 0.01};
                    } else {
                        line[i] = {std::floor(next() * 4), std::floor(next() * 3)};
                    }
                }
                const auto somewhere = [&] { return 1 + static_cast<std::size_t>(next() * double(n - 2)); };
                if (c.kind == kRing && n >= 2) line.back() = line.front();
                if (c.kind == kWithNaN && n >= 3)
                    for (std::size_t k = 0; k <= n / 200; ++k) line[somewhere()] = {kNaN, 0};
                if (c.kind == kWithInfinity && n >= 3) line[somewhere()] = {HUGE_VAL, 1};
                Flags expected(n, false), kept;
                if (n > 0) PlainDouglasPeucker(line, 0, n - 1, c.tolerance * c.tolerance, expected);
                DouglasPeucker(line, kept, c.tolerance);
                ASSERT_EQ(kept, expected) << "kind " << c.kind << ", step " << c.step << ", " << n << " points, tolerance "
                                          << c.tolerance;
                // The indices are the flagged points, each once, in order.
                std::vector<std::size_t> flagged;
                Generalization::DouglasPeuckerIndices(line, indices, c.tolerance);
                for (std::size_t i = 0; i < n; ++i)
                    if (expected[i]) flagged.push_back(i);
                ASSERT_EQ(indices, flagged) << "kind " << c.kind << ", step " << c.step << ", " << n << " points, tolerance "
                                            << c.tolerance;
            }
        }
    }
}

TEST(SimpleArea, IsDistanceFromLineTimesHalfTheSpan) {
    const Generalization::SimpleArea area;
    // p0 = (0, 3) is 3 from the x axis through p1 = (1, 0) and p2 = (5, 0); |p0 - p2| = √34.
    EXPECT_DOUBLE_EQ(area.Evaluate({0, 3}, {1, 0}, {5, 0}), 3 * std::sqrt(34.0) / 2);
    EXPECT_TRUE(std::isnan(area.Evaluate({0, 3}, {1, 1}, {1, 1})));
    EXPECT_EQ(area.Evaluate({2, 0}, {1, 0}, {5, 0}), 0);
}

TEST(EliminateByArea, ShortLinesStayWhole) {
    Flags kept;
    EliminateByArea(Points{{0, 0}, {1, 0}}, kept, 1e9);
    EXPECT_EQ(kept, (Flags{true, true}));
    EliminateByArea(Points{}, kept, 1e9);
    EXPECT_TRUE(kept.empty());
}

TEST(EliminateByArea, RemovesLeastSignificantFirstAndKeepsEnds) {
    // Interior weights (previous point's distance from the line through the vertex and next,
    // times half the previous-to-next span) differ widely: the small wiggle goes first.
    const Points line{{0, 0}, {1, 0.01}, {2, 0}, {3, 3}, {4, 0}};
    Flags kept;
    EliminateByArea(line, kept, 0.2);
    EXPECT_EQ(kept, (Flags{true, false, true, true, true}));
    EliminateByArea(line, kept, 0);
    EXPECT_EQ(kept, (Flags{true, true, true, true, true}));
    EliminateByArea(line, kept, kNaN);
    EXPECT_EQ(kept, (Flags{true, true, true, true, true}));
}

TEST(EliminateByArea, OpenLineLosesItsEndsWithItsLastInteriorVertex) {
    Flags kept;
    EliminateByArea(Points{{0, 0}, {1, 1}, {2, 0}}, kept, 100);
    EXPECT_EQ(kept, (Flags{false, false, false}));
    EliminateByArea(Points{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}}, kept, 100);
    EXPECT_EQ(kept, (Flags{false, false, false, false, false}));
}

TEST(EliminateByArea, RingOfTwoVerticesIsDropped) {
    Flags kept;
    EliminateByArea(Points{{0, 0}, {1, 1}, {0, 0}}, kept, 0);
    EXPECT_EQ(kept, (Flags{false, false, false}));
}

TEST(EliminateByArea, RingVerticesIncludingTheFirstCanGo) {
    // A square with a nearly collinear extra vertex at the start: the start itself is the least
    // significant vertex, and the closing point follows it.
    const Points ring{{1, 0.001}, {2, 0}, {2, 2}, {0, 2}, {0, 0}, {1, 0.001}};
    Flags kept;
    EliminateByArea(ring, kept, 0.1);
    EXPECT_EQ(kept, (Flags{false, true, true, true, true, false}));
    // A high threshold takes the ring down to one self-linked vertex, whose weight is NaN.
    EliminateByArea(ring, kept, 1e6);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), true), 1);
    EXPECT_EQ(kept.front(), kept.back());
}

TEST(AreaHeap, EqualWeightsLeaveInQueueOrder) {
    // A regular zigzag: every interior vertex has the same weight; vertex 1 was queued first.
    const Points line{{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}};
    const Generalization::SimpleArea area;
    Generalization::AreaHeap heap(line, area);
    EXPECT_FALSE(heap.IsClosed());
    ASSERT_EQ(heap.VertexCount(), 6);
    EXPECT_DOUBLE_EQ(heap.LeastWeight(), std::sqrt(2.0));
    // Vertex 1 goes first and vertex 2 grows heavier; then 3 goes, which leaves 2 on the straight
    // line from 0 to 4 (weight 0). Had vertex 4 gone first, 3 would have grown heavier instead.
    heap.RemoveBelow(std::sqrt(2.0) * 1.0000001);
    for (int i : {1, 2, 3}) EXPECT_TRUE(heap.IsRemoved(i)) << i;
    for (int i : {0, 4, 5}) EXPECT_FALSE(heap.IsRemoved(i)) << i;
}

TEST(AreaHeap, RemovePointReweighsNeighbours) {
    const Points ring{{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}};
    const Generalization::SimpleArea area;
    Generalization::AreaHeap heap(ring, area);
    EXPECT_TRUE(heap.IsClosed());
    ASSERT_EQ(heap.VertexCount(), 4);
    heap.RemovePoint(2);
    EXPECT_TRUE(heap.IsRemoved(2));
    // Every corner of the square weighs 8√2. Without vertex 2, vertex 1 lies between (0,0) and
    // (0,4): (0,0) is 2√2 from the line (4,0)-(0,4), times half the span 4; vertex 3 weighs 8.
    EXPECT_FALSE(heap.IsRemoved(1));
    EXPECT_FALSE(heap.IsRemoved(3));
    EXPECT_DOUBLE_EQ(heap.LeastWeight(), 4 * std::sqrt(2.0));
    heap.RemoveBelow(heap.LeastWeight());  // strictly below only
    EXPECT_FALSE(heap.IsRemoved(1));
}

TEST(AreaHeap, NaNWeightsNeverBlockTheQueue) {
    // A repeated point gives vertex 1 a NaN weight; the small wiggle at vertex 3 still goes.
    const Points line{{0, 0}, {1, 1}, {1, 1}, {2, 1.001}, {3, 1}, {4, 0}};
    Flags kept;
    EliminateByArea(line, kept, 0.05);
    EXPECT_TRUE(kept[0] && kept[5]);
    EXPECT_FALSE(kept[3]);
}

}  // namespace
