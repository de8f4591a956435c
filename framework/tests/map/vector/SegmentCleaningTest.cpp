// Cleaning a database's segments: the tolerance estimate, endpoint snapping and joining.

#include "map/vector/SegmentCleaning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using VectorLayer::SegmentMap;
using VectorLayer::SegmentPoints;

struct LatLon {
    double lat, lon;  // radians
};

LatLon operator+(LatLon a, LatLon b) { return {a.lat + b.lat, a.lon + b.lon}; }

std::shared_ptr<SegmentPoints> CleaningSegment(const std::vector<LatLon>& points) {
    auto out = std::make_shared<SegmentPoints>();
    for (const LatLon& p : points) out->push_back(PackedSpherical::Pack(p.lat, p.lon));
    return out;
}

// Every test group has its tolerance set by the spacing of each segment's points 1 and 2: a step
// of 0.0004 rad of longitude gives tol = 0.0002 rad.
constexpr double kStep = 0.0004;
constexpr double kTol = kStep / 2;

// A four-point segment from `first` to `last` whose middle pair sits `away` from `first`.
std::shared_ptr<SegmentPoints> Spaced(LatLon first, LatLon away, LatLon last) {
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
        SegmentMap map;
        for (const auto& s : c.segments) map.emplace(Coverage("Coverage/Coast"), CleaningSegment(s));
        const double tol = VectorLayer::EstimateCleaningTolerance(map.begin(), map.end());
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
        SegmentMap map;
        // The far ends and the middles lie well away from each other and from P.
        map.emplace(Coverage("Coverage/Coast"), Spaced(x0, {-10 * kTol, 0}, P));
        map.emplace(Coverage("Coverage/Coast"), Spaced(q1, {20 * kTol, 60 * kTol}, x1));
        map.emplace(Coverage("coverage/COAST"), Spaced(q2, {20 * kTol, -60 * kTol}, x2));
        ASSERT_NEAR(VectorLayer::EstimateCleaningTolerance(map.begin(), map.end()), kTol, 1e-9);
        // The fixture's premise: P and both candidates share one cell.
        const auto cell = [](LatLon p) { return PackedSpherical::Quantize(PackedSpherical::Pack(p.lat, p.lon), 16 * kTol).Word(); };
        ASSERT_EQ(cell(q1), cell(P));
        ASSERT_EQ(cell(q2), cell(P));

        VectorLayer::CleanVectorSegments(map);
        const PackedSpherical p = PackedSpherical::Pack(P.lat, P.lon);
        std::vector<std::size_t> sizes;
        for (const auto& [coverage, segment] : map) sizes.push_back(segment->size());
        const std::string label = std::to_string(c.f1) + " then " + std::to_string(c.f2);
        if (c.snappedTo == 0) {
            EXPECT_EQ(sizes, (std::vector<std::size_t>{4, 4, 4})) << label;
            EXPECT_EQ(map.begin()->second->back(), p) << label;
            EXPECT_EQ(std::next(map.begin())->second->front(), PackedSpherical::Pack(q1.lat, q1.lon)) << label;
        } else {
            // The candidate took P's value and the two segments became one of 4 + 3 points.
            EXPECT_EQ(sizes, (std::vector<std::size_t>{7, 4})) << label;
            const SegmentPoints& joined = *map.begin()->second;
            EXPECT_EQ(joined[3], p) << label;
            const LatLon end = c.snappedTo == 1 ? x1 : x2;
            EXPECT_EQ(joined.back(), PackedSpherical::Pack(end.lat, end.lon)) << label;
        }
    }
}

TEST(SegmentCleaning, NearEndsOfOneCoverageSnapAndJoinButNotAcrossCoverages) {
    const LatLon a{0.5, -1}, b = a + LatLon{0.5 * kTol, 0};
    for (const bool sameCoverage : {true, false}) {
        SegmentMap map;
        map.emplace(Coverage("Coverage/River"), Spaced(a + LatLon{-50 * kTol, 0}, {-10 * kTol, 5 * kTol}, a));
        map.emplace(Coverage(sameCoverage ? "Coverage/River" : "Coverage/Road"), Spaced(b, {10 * kTol, 5 * kTol}, b + LatLon{50 * kTol, 0}));
        VectorLayer::CleanVectorSegments(map);
        EXPECT_EQ(map.size(), sameCoverage ? 1u : 2u);
    }
}

TEST(SegmentCleaning, ASegmentsOwnOtherEndIsNoCandidate) {
    // Ends half a tolerance apart, nothing else near: it stays open.
    const LatLon a{-0.3, 2};
    SegmentMap map;
    map.emplace(Coverage("Coverage/Lake"), CleaningSegment({a, a + LatLon{5 * kTol, 0}, a + LatLon{5 * kTol, kStep}, a + LatLon{0.5 * kTol, 0}}));
    const SegmentPoints before = *map.begin()->second;
    VectorLayer::CleanVectorSegments(map);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(*map.begin()->second, before);
}

TEST(SegmentCleaning, AnEndThatIsNoPointNorCodeSnapsToNothing) {
    // A word with every bit set (a latitude field and code bits together) is the cell index's
    // empty slot: the segment ending there is left as it is, its neighbour a tolerance away too.
    const LatLon a{0.4, -1};
    auto odd = CleaningSegment({a + LatLon{0, -5 * kStep}, a + LatLon{0, -4 * kStep}, a + LatLon{0, -3 * kStep},
                                a + LatLon{0, -2 * kStep}, a + LatLon{0, -kStep}, a});
    odd->back() = PackedSpherical(~std::uint64_t{0});
    SegmentMap map;
    map.emplace(Coverage("Coverage/Lake"), odd);
    map.emplace(Coverage("Coverage/Lake"), Spaced(a + LatLon{0.5 * kTol, 0}, LatLon{0, kStep}, a + LatLon{0, 9 * kStep}));
    const SegmentPoints oddBefore = *odd;
    VectorLayer::CleanVectorSegments(map);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(*odd, oddBefore);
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
        SegmentMap map;
        map.emplace(Coverage("Coverage/Border"), CleaningSegment(c.t));
        map.emplace(Coverage("Coverage/Border"), CleaningSegment(c.s));
        VectorLayer::CleanVectorSegments(map);
        ASSERT_EQ(map.size(), 1u) << c.what;
        EXPECT_EQ(*map.begin()->second, *CleaningSegment(c.joined)) << c.what;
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
        SegmentMap map;
        for (const auto& s : c.in) map.emplace(Coverage("Coverage/Coast"), CleaningSegment(s));
        VectorLayer::CleanVectorSegments(map);
        std::vector<std::size_t> sizes;
        std::vector<bool> closed;
        for (const auto& [coverage, segment] : map) {
            sizes.push_back(segment->size());
            closed.push_back(segment->front() == segment->back());
        }
        EXPECT_EQ(sizes, c.sizes) << c.what;
        EXPECT_EQ(closed, c.closed) << c.what;
    }
}

TEST(SegmentCleaning, ShortSegmentsJoinButNeverSnap) {
    // Two-point segments give no tolerance: ends a hair apart stay apart, equal ends join.
    const LatLon A{0.2, 0.2}, B{0.2, 0.3}, nearB = B + LatLon{1e-8, 0}, C{0.3, 0.3}, D{0.4, 0.3};
    SegmentMap map;
    map.emplace(Coverage("Coverage/Coast"), CleaningSegment({A, B}));
    map.emplace(Coverage("Coverage/Coast"), CleaningSegment({nearB, C}));
    map.emplace(Coverage("Coverage/Coast"), CleaningSegment({C, D}));
    VectorLayer::CleanVectorSegments(map);
    std::vector<std::size_t> sizes;
    for (const auto& [coverage, segment] : map) sizes.push_back(segment->size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 3}));
}

}  // namespace
