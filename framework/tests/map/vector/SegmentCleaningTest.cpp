// Cleaning a database's segments: the tolerance estimate, endpoint snapping and joining.

#include "map/vector/SegmentCleaning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using VectorLayer::SegmentSet;
using SegmentPoints = std::vector<PackedSpherical>;

struct LatLon {
    double lat, lon;  // radians
};

LatLon operator+(LatLon a, LatLon b) { return {a.lat + b.lat, a.lon + b.lon}; }

SegmentPoints CleaningSegment(const std::vector<LatLon>& points) {
    SegmentPoints out;
    for (const LatLon& p : points) out.push_back(PackedSpherical::Pack(p.lat, p.lon));
    return out;
}

// The segments as the layer hands them over: sorted by coverage, then cleaned.
void Clean(SegmentSet& set) {
    set.SortByCoverage();
    VectorLayer::CleanVectorSegments(set);
}

SegmentPoints PointsOf(const SegmentSet& set, std::size_t i) {
    const auto points = set.Points(i);
    return {points.begin(), points.end()};
}

std::vector<std::size_t> Sizes(const SegmentSet& set) {
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < set.Count(); ++i) sizes.push_back(set.Points(i).size());
    return sizes;
}

// Every test group has its tolerance set by the spacing of each segment's points 1 and 2: a step
// of 0.0004 rad of longitude gives tol = 0.0002 rad.
constexpr double kStep = 0.0004;
constexpr double kTol = kStep / 2;

// A four-point segment from `first` to `last` whose middle pair sits `away` from `first`.
SegmentPoints Spaced(LatLon first, LatLon away, LatLon last) {
    const LatLon middle = first + away;
    return CleaningSegment({first, middle, middle + LatLon{0, kStep}, last});
}

Path Coverage(const char* text) { return Path::Intern(UTF8String(text)); }

TEST(SegmentCleaning, ToleranceComesFromThePointSpacing) {
    struct Case {
        const char* what;
        std::vector<std::vector<LatLon>> segments;
        double tol;  // NaN: none
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"small spacing stands: (E + D) / 2c", {{{0, 0}, {0, 0.0001}, {0.0002, 0.0003}}, {{1, 1}, {1, 1.0001}, {1.0003, 1.0002}}},
         (0.0002 + 0.0003 + 0.0002 + 0.0001) / 4},
        {"the pair at n/3 and the next", {{{0, 0}, {0, 0.1}, {0, 0.1}, {0, 0.10004}, {0.5, 0.5}, {0.6, 0.6}}}, 0.00002},
        // tol = 0.101 / 4 > 10 m (m = 0.001, the smaller step): a tenth of it.
        {"coarse and uneven: a tenth", {{{0, 0}, {0, 0.1}, {0, 0.2}}, {{1, 1}, {1, 1.001}, {1, 1.002}}}, 0.002525},
        // tol = 0.02 / 4 <= 10 m (m = 0.009): the geometric mean.
        {"coarse and even: towards the smallest", {{{0, 0}, {0, 0.011}, {0, 0.022}}, {{1, 1}, {1, 1.009}, {1, 1.018}}},
         std::sqrt(0.009 * 0.005)},
        {"no segment of three points", {{{0, 0}, {0, 1}}, {{1, 1}, {2, 2}}}, nan},
    };
    for (const Case& c : cases) {
        SegmentSet map;
        for (const auto& s : c.segments) map.Add(Coverage("Coverage/Coast"), CleaningSegment(s));
        const double tol = VectorLayer::EstimateCleaningTolerance(map, 0, map.Count());
        if (std::isnan(c.tol))
            EXPECT_TRUE(std::isnan(tol)) << c.what;
        else
            EXPECT_NEAR(tol, c.tol, 1e-8 + c.tol * 1e-5) << c.what;
    }
}

// An endpoint P with two candidates at squared distances f1 tol² and then f2 tol² (found in that
// order: both in P's own cell, after it): whether P snaps, and to which.
TEST(SegmentCleaning, SnapsToACandidateThatWinsClearly) {
    struct Case {
        double f1, f2;
        int snappedTo;  // 0 none, 1 or 2
    };
    const Case cases[] = {{0.4, 0.3, 0}, {0.3, 0.4, 1}, {0.4, 0.03, 2}, {0.5, 2.0, 1}};
    const LatLon P{0.1, 0.2};
    for (const Case& c : cases) {
        const LatLon q1 = P + LatLon{0, std::sqrt(c.f1) * kTol}, q2 = P + LatLon{0, -std::sqrt(c.f2) * kTol};
        const LatLon x0 = P + LatLon{-40 * kTol, 0}, x1 = P + LatLon{40 * kTol, 30 * kTol}, x2 = P + LatLon{40 * kTol, -30 * kTol};
        SegmentSet map;
        // The far ends and the middles lie well away from each other and from P.
        map.Add(Coverage("Coverage/Coast"), Spaced(x0, {-10 * kTol, 0}, P));
        map.Add(Coverage("Coverage/Coast"), Spaced(q1, {20 * kTol, 60 * kTol}, x1));
        map.Add(Coverage("coverage/COAST"), Spaced(q2, {20 * kTol, -60 * kTol}, x2));
        ASSERT_NEAR(VectorLayer::EstimateCleaningTolerance(map, 0, map.Count()), kTol, 1e-9);
        // The fixture's premise: P and both candidates share one cell.
        const auto cell = [](LatLon p) { return PackedSpherical::Quantize(PackedSpherical::Pack(p.lat, p.lon), 16 * kTol).Word(); };
        ASSERT_EQ(cell(q1), cell(P));
        ASSERT_EQ(cell(q2), cell(P));

        Clean(map);
        const PackedSpherical p = PackedSpherical::Pack(P.lat, P.lon);
        const std::vector<std::size_t> sizes = Sizes(map);
        const std::string label = std::to_string(c.f1) + " then " + std::to_string(c.f2);
        if (c.snappedTo == 0) {
            EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 4, 4})) << label;
            EXPECT_EQ(map.Points(0).back(), p) << label;
            EXPECT_EQ(map.Points(1).front(), PackedSpherical::Pack(q1.lat, q1.lon)) << label;
        } else {
            // The candidate took P's value and the two segments became one of 4 + 3 points.
            EXPECT_EQ(sizes, (std::vector<std::size_t>{7, 4})) << label;
            const SegmentPoints joined = PointsOf(map, 0);
            EXPECT_EQ(joined[3], p) << label;
            const LatLon end = c.snappedTo == 1 ? x1 : x2;
            EXPECT_EQ(joined.back(), PackedSpherical::Pack(end.lat, end.lon)) << label;
        }
    }
}

TEST(SegmentCleaning, NearEndsOfOneCoverageSnapAndJoinButNotAcrossCoverages) {
    const LatLon a{0.5, -1}, b = a + LatLon{0.5 * kTol, 0};
    for (const bool sameCoverage : {true, false}) {
        SegmentSet map;
        map.Add(Coverage("Coverage/River"), Spaced(a + LatLon{-50 * kTol, 0}, {-10 * kTol, 5 * kTol}, a));
        map.Add(Coverage(sameCoverage ? "Coverage/River" : "Coverage/Road"), Spaced(b, {10 * kTol, 5 * kTol}, b + LatLon{50 * kTol, 0}));
        Clean(map);
        EXPECT_EQ(map.Count(), sameCoverage ? 1u : 2u);
    }
}

TEST(SegmentCleaning, ASegmentsOwnOtherEndIsNoCandidate) {
    // Ends half a tolerance apart, nothing else near: it stays open.
    const LatLon a{-0.3, 2};
    SegmentSet map;
    map.Add(Coverage("Coverage/Lake"), CleaningSegment({a, a + LatLon{5 * kTol, 0}, a + LatLon{5 * kTol, kStep}, a + LatLon{0.5 * kTol, 0}}));
    const SegmentPoints before = PointsOf(map, 0);
    Clean(map);
    ASSERT_EQ(map.Count(), 1u);
    EXPECT_EQ(PointsOf(map, 0), before);
}

TEST(SegmentCleaning, AnEndThatIsNoPointNorCodeSnapsToNothing) {
    // A word with every bit set (a latitude field and code bits together) is the cell index's
    // empty slot: the segment ending there is left as it is, its neighbour a tolerance away too.
    const LatLon a{0.4, -1};
    auto odd = CleaningSegment({a + LatLon{0, -5 * kStep}, a + LatLon{0, -4 * kStep}, a + LatLon{0, -3 * kStep},
                                a + LatLon{0, -2 * kStep}, a + LatLon{0, -kStep}, a});
    odd.back() = PackedSpherical(~std::uint64_t{0});
    SegmentSet map;
    map.Add(Coverage("Coverage/Lake"), odd);
    map.Add(Coverage("Coverage/Lake"), Spaced(a + LatLon{0.5 * kTol, 0}, LatLon{0, kStep}, a + LatLon{0, 9 * kStep}));
    Clean(map);
    ASSERT_EQ(map.Count(), 2u);
    EXPECT_EQ(PointsOf(map, 0), odd);
}

// Joins without snapping (segments of two points): S arrives after T and meets it at one end.
TEST(SegmentCleaning, JoinsFollowTheSharedEnd) {
    const LatLon A{0, 0}, B{0, 1}, C{0, 2};
    struct Case {
        const char* what;
        std::vector<LatLon> t, s;
        std::vector<LatLon> joined;
    };
    const Case cases[] = {
        {"S's first on T's last", {A, B}, {B, C}, {A, B, C}},
        {"S's first on T's first", {B, A}, {B, C}, {C, B, A}},
        {"S's last on T's last", {A, B}, {C, B}, {A, B, C}},
        {"S's last on T's first", {B, A}, {C, B}, {C, B, A}},
    };
    for (const Case& c : cases) {
        SegmentSet map;
        map.Add(Coverage("Coverage/Border"), CleaningSegment(c.t));
        map.Add(Coverage("Coverage/Border"), CleaningSegment(c.s));
        Clean(map);
        ASSERT_EQ(map.Count(), 1u) << c.what;
        EXPECT_EQ(PointsOf(map, 0), CleaningSegment(c.joined)) << c.what;
    }
}

TEST(SegmentCleaning, RingsCloseAndStayAlone) {
    const LatLon A{0, 0}, B{0, 1}, C{1, 1}, D{1, 0};
    struct Case {
        const char* what;
        std::vector<std::vector<LatLon>> in;
        std::vector<std::size_t> sizes;  // after cleaning, in map order
        std::vector<bool> closed;
    };
    const Case cases[] = {
        {"two segments meeting at both ends make one ring", {{A, B, C}, {C, D, A}}, {5}, {true}},
        {"three pieces of a ring make one", {{A, B}, {C, D}, {B, C}, {D, A}}, {5}, {true}},
        {"a closed ring is never joined", {{A, B, C, A}, {A, D}}, {4, 2}, {true, false}},
        // At a point where three segments meet the first two join; the third stays.
        {"three at one point", {{A, B}, {B, C}, {B, D}}, {3, 2}, {false, false}},
    };
    for (const Case& c : cases) {
        SegmentSet map;
        for (const auto& s : c.in) map.Add(Coverage("Coverage/Coast"), CleaningSegment(s));
        Clean(map);
        std::vector<bool> closed;
        for (std::size_t i = 0; i < map.Count(); ++i) closed.push_back(map.Points(i).front() == map.Points(i).back());
        EXPECT_EQ(Sizes(map), c.sizes) << c.what;
        EXPECT_EQ(closed, c.closed) << c.what;
    }
}

TEST(SegmentCleaning, ShortSegmentsJoinButNeverSnap) {
    // Two-point segments give no tolerance: ends a hair apart stay apart, equal ends join.
    const LatLon A{0.2, 0.2}, B{0.2, 0.3}, nearB = B + LatLon{1e-8, 0}, C{0.3, 0.3}, D{0.4, 0.3};
    SegmentSet map;
    map.Add(Coverage("Coverage/Coast"), CleaningSegment({A, B}));
    map.Add(Coverage("Coverage/Coast"), CleaningSegment({nearB, C}));
    map.Add(Coverage("Coverage/Coast"), CleaningSegment({C, D}));
    Clean(map);
    EXPECT_EQ(Sizes(map), (std::vector<std::size_t>{2, 3}));
}

// Pieces of one line arriving in any order and direction, with another coverage's segment read
// between them (so that the growing segment is not always the last in the buffer), join into the
// line; the other coverage sorts before it and stays as it was.
TEST(SegmentCleaning, PiecesOfALineJoinIntoItInAnyOrder) {
    std::vector<LatLon> line;
    for (int i = 0; i < 9; ++i) line.push_back({0.1 + 0.05 * i, 0.2 + 0.003 * i * i});
    const auto piece = [&](int from, int to) {
        std::vector<LatLon> out;
        for (int i = from; from <= to ? i <= to : i >= to; from <= to ? ++i : --i) out.push_back(line[static_cast<std::size_t>(i)]);
        return out;
    };
    // The other coverage's k-th segment, apart from every other.
    const auto other = [](std::size_t k) { return std::vector<LatLon>{{-0.5, 1 + 0.3 * k}, {-0.5, 1.1 + 0.3 * k}}; };
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> pieces;  // first and last point of each, in reading order
    };
    const Case cases[] = {
        {"in order", {{0, 2}, {2, 4}, {4, 6}, {6, 8}}},
        {"backwards", {{6, 8}, {4, 6}, {2, 4}, {0, 2}}},
        {"directions mixed", {{2, 0}, {2, 4}, {6, 4}, {6, 8}}},
        {"from the middle out", {{4, 2}, {4, 6}, {2, 0}, {8, 6}}},
    };
    for (const Case& c : cases) {
        SegmentSet map;
        for (std::size_t k = 0; k < c.pieces.size(); ++k) {
            map.Add(Coverage("Coverage/River"), CleaningSegment(piece(c.pieces[k].first, c.pieces[k].second)));
            map.Add(Coverage("Coverage/Coast"), CleaningSegment(other(k)));
        }
        Clean(map);
        ASSERT_EQ(map.Count(), 5u) << c.what;
        for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(PointsOf(map, k), CleaningSegment(other(k))) << c.what;
        const SegmentPoints joined = PointsOf(map, 4);
        const SegmentPoints forward = CleaningSegment(line), backward(forward.rbegin(), forward.rend());
        EXPECT_TRUE(joined == forward || joined == backward) << c.what;
    }
}

}  // namespace
