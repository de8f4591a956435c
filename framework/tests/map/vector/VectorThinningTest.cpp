// Thinning of pixel polylines (the collinear step, Douglas-Peucker against GEOS, Visvalingam-Whyatt
// against a brute force) and their stroking in bounded pieces.

#include "map/vector/VectorSegments.h"

#include "VectorTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>

namespace {

using Render::Polyline;

// The polyline and tolerance of one seed, exactly as the fixture script makes them.
std::pair<Polyline, double> ThinningRandomPolyline(std::uint64_t seed) {
    VectorTest::SplitMix64 g(seed);
    const std::uint64_t n = 2 + g.Next() % 149;
    double x = g.Unit() * 1000;
    double y = g.Unit() * 1000;
    Polyline points{{x, y}};
    for (std::uint64_t i = 1; i < n; ++i) {
        x += (g.Unit() - 0.5) * 40;
        y += (g.Unit() - 0.5) * 40;
        points.emplace_back(x, y);
    }
    const double tolerance = 0.25 + g.Unit() * 12;
    return {points, tolerance};
}

TEST(VectorThinning, CollinearStepDropsOnlyNearlyStraightInteriorPoints) {
    struct Case {
        const char* what;
        Polyline in;
        Polyline out;
    };
    const Case cases[] = {
        {"three collinear points keep the outer two", {{0, 0}, {1, 1}, {3, 3}}, {{0, 0}, {3, 3}}},
        {"a repeated end point goes", {{0, 0}, {5, 2}, {5, 2}}, {{0, 0}, {5, 2}}},
        // Cross product 0.0009 is below 0.001; 0.0011 is not.
        {"just below the threshold", {{0, 0}, {1, 0}, {2, 0.0009}}, {{0, 0}, {2, 0.0009}}},
        {"just above the threshold", {{0, 0}, {1, 0}, {2, 0.0011}}, {{0, 0}, {1, 0}, {2, 0.0011}}},
        // The point under test is compared with the last one kept, not its input neighbour.
        {"compared with the last kept point", {{0, 0}, {1, 0}, {2, 0}, {3, 1}}, {{0, 0}, {2, 0}, {3, 1}}},
        {"two points stay", {{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Render::GeneralizePath(c.in, 0, 1), c.out) << c.what;
}

TEST(VectorThinning, CollinearStepMatchesThePlainLoopOnLongLines) {
    // Walks whose steps carry their middle (straight within rounding, as an arc's flat middles
    // are, so kept and dropped points alternate), nudged middles on either side of the bound,
    // runs of straight points, repeated points and a NaN point: each compared with the step as
    // plainly as it can be put, the cross product against the last point kept.
    const auto plain = [](const Polyline& in) {
        if (in.size() < 3) return in;
        Polyline out{in.front()};
        for (std::size_t i = 1; i + 1 < in.size(); ++i) {
            const Vector2 P = out.back(), C = in[i], N = in[i + 1];
            if (!(std::fabs((C.x - P.x) * (N.y - C.y) - (C.y - P.y) * (N.x - C.x)) < 0.001)) out.push_back(C);
        }
        out.push_back(in.back());
        return out;
    };
    // Compared bit for bit: a NaN point is not equal to itself.
    const auto bits = [](const Polyline& line) {
        std::vector<std::uint64_t> out;
        for (const Vector2& p : line) out.insert(out.end(), {std::bit_cast<std::uint64_t>(p.x), std::bit_cast<std::uint64_t>(p.y)});
        return out;
    };
    VectorTest::SplitMix64 g(71);
    for (int line = 0; line < 200; ++line) {
        Polyline points{{g.Unit() * 500, g.Unit() * 500}};
        const std::size_t steps = 1 + g.Next() % 700;
        for (std::size_t k = 0; k < steps; ++k) {
            const Vector2 from = points.back();
            const Vector2 to(from.x + (g.Unit() - 0.5) * 6, from.y + (g.Unit() - 0.5) * 6);
            const double kind = g.Unit();
            if (kind < 0.5) {
                points.push_back((from + to) * 0.5);
            } else if (kind < 0.6) {
                points.emplace_back((from.x + to.x) / 2 + (g.Unit() - 0.5) * 0.001, (from.y + to.y) / 2);
            } else if (kind < 0.7) {
                for (int s = 1; s < 4; ++s) points.push_back(from + (to - from) * (s / 4.0));
            } else if (kind < 0.75) {
                points.push_back(from);
            }
            points.push_back(to);
        }
        if (line % 10 == 0 && points.size() > 4) points[points.size() / 2] = {std::numeric_limits<double>::quiet_NaN(), 1};
        if (line % 3 == 0) points.push_back(points.front());
        ASSERT_EQ(bits(Render::GeneralizePath(points, 0, 1)), bits(plain(points))) << "line " << line;
    }
}

TEST(VectorThinning, DouglasPeuckerKeepsWhatGeosKeeps) {
    std::ifstream in(std::string(LUM_TEST_DATA_DIR) + "/douglas-peucker.txt");
    ASSERT_TRUE(in) << "douglas-peucker.txt";
    std::string line;
    int compared = 0, mismatches = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::uint64_t seed = 0;
        std::string mask;
        fields >> seed >> mask;
        const auto [points, tolerance] = ThinningRandomPolyline(seed);
        Polyline expected;
        // The mask's hex digits from the lowest bit up.
        for (std::size_t i = 0; i < points.size(); ++i) {
            const std::size_t digit = i / 4;
            if (digit >= mask.size()) break;
            const int value = std::stoi(std::string(1, mask[mask.size() - 1 - digit]), nullptr, 16);
            if (value >> (i % 4) & 1) expected.push_back(points[i]);
        }
        const Polyline got = Render::GeneralizePath(points, 1, tolerance);
        ++compared;
        if (got != expected) {
            ++mismatches;
            ADD_FAILURE() << "seed " << seed << ": " << got.size() << " points kept, GEOS keeps " << expected.size();
        }
    }
    EXPECT_EQ(compared, 1000);
    EXPECT_EQ(mismatches, 0);
}

// The weight the layer thins by: the distance of the previous point from the line through the
// point and the next, times half the distance from the previous to the next.
double BruteWeight(Vector2 previous, Vector2 point, Vector2 next) {
    const Vector2 along = next - point, off = previous - point;
    return std::fabs(along.x * off.y - along.y * off.x) / along.Length() * (previous - next).Length() / 2;
}

// Visvalingam-Whyatt by rescanning every live vertex for the least weight after each removal;
// of equal weights the one (re)weighted first goes first: interior points in order, then a
// ring's first and last, and after a removal its previous neighbour before its next. An open
// line that loses its last interior point loses its ends with it.
Polyline BruteVisvalingam(const Polyline& points, double level) {
    const std::size_t n = points.size();
    if (n < 3) return points;
    const bool closed = points.front() == points.back();
    const std::size_t m = closed ? n - 1 : n;
    const std::size_t none = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> previous(m), next(m), stamp(m);
    std::vector<bool> live(m, true);
    std::size_t clock = 0;
    for (std::size_t i = 0; i < m; ++i) {
        previous[i] = i == 0 ? (closed ? m - 1 : none) : i - 1;
        next[i] = i + 1 == m ? (closed ? 0 : none) : i + 1;
        if (i > 0 && i + 1 < m) stamp[i] = clock++;
    }
    stamp[0] = clock++;
    stamp[m - 1] = clock++;
    for (;;) {
        std::size_t least = none;
        double weight = 0;
        for (std::size_t i = 0; i < m; ++i) {
            if (!live[i] || previous[i] == none || next[i] == none) continue;
            const double w = BruteWeight(points[previous[i]], points[i], points[next[i]]);
            if (std::isnan(w)) continue;
            if (least == none || w < weight || (w == weight && stamp[i] < stamp[least])) least = i, weight = w;
        }
        if (least == none || !(weight < level * level)) break;
        const std::size_t p = previous[least], q = next[least];
        live[least] = false;
        previous[least] = next[least] = none;
        next[p] = q;
        previous[q] = p;
        stamp[p] = clock++;
        stamp[q] = clock++;
        if (!closed && previous[p] == none && next[q] == none) live[p] = live[q] = false;
    }
    Polyline out;
    for (std::size_t i = 0; i < m; ++i)
        if (live[i]) out.push_back(points[i]);
    if (closed && !out.empty()) out.push_back(out.front());
    return out;
}

TEST(VectorThinning, VisvalingamWhyattMatchesABruteForce) {
    int compared = 0;
    for (std::uint64_t seed = 5001; seed <= 6000; ++seed) {
        auto [points, tolerance] = ThinningRandomPolyline(seed);
        // Every fifth line is a ring.
        if (seed % 5 == 0 && points.size() >= 3) points.push_back(points.front());
        const Polyline collinearFree = Render::GeneralizePath(points, 0, 0);
        const Polyline expected = BruteVisvalingam(collinearFree, tolerance);
        EXPECT_EQ(Render::GeneralizePath(points, 2, tolerance), expected) << "seed " << seed;
        ++compared;
    }
    EXPECT_EQ(compared, 1000);
}

TEST(VectorThinning, ThinnedRingsStayClosed) {
    // A square ring whose start sits mid-edge, so that thinning drops the start.
    const Polyline ring{{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}};
    for (const int kind : {1, 2}) {
        const Polyline out = Render::GeneralizePath(ring, kind, 0.5);
        ASSERT_GE(out.size(), 2u) << "kind " << kind;
        EXPECT_EQ(out.front(), out.back()) << "kind " << kind;
    }
    // Douglas-Peucker keeps a ring's first point, the collinear step does not.
    EXPECT_EQ(Render::GeneralizePath(ring, 0, 0), (Polyline{{5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {5, 0}}));
    const Polyline vw = Render::GeneralizePath(ring, 2, 0.5);
    EXPECT_EQ(vw.size(), 5u) << "the four corners and the closing point";
}

TEST(VectorPolylines, LongPolylinesAreStrokedInBoundedPieces) {
    struct Case {
        std::size_t points;
        std::vector<std::size_t> segments;
    };
    const Case cases[] = {
        {1, {}},
        {2, {1}},
        {31999, {31998}},
        {32000, {31000, 999}},
        {62001, {31000, 31000}},
        {63000, {31000, 31000, 999}},
    };
    for (const Case& c : cases) {
        Polyline line;
        for (std::size_t i = 0; i < c.points; ++i) line.emplace_back(static_cast<double>(i), static_cast<double>(i % 2));
        auto lines = std::make_shared<std::vector<std::shared_ptr<const Polyline>>>();
        lines->push_back(std::make_shared<const Polyline>(line));
        VectorTest::PathPort port;
        const GraphicsMatrix matrix(0.5, 0, 0, -0.5, 3, 4);
        Render::DrawPolylines(port, lines, matrix);
        std::vector<std::size_t> segments;
        for (const auto& path : port.paths) segments.push_back(path.points.size() - 1);
        EXPECT_EQ(segments, c.segments) << c.points << " points";
        // Each piece starts where the last one ended, every point through the matrix.
        std::size_t at = 0;
        for (const auto& path : port.paths) {
            EXPECT_EQ(path.points.front(), line[at] * matrix) << c.points << " points";
            at += path.points.size() - 1;
            EXPECT_EQ(path.points.back(), line[at] * matrix) << c.points << " points";
        }
    }
}

}  // namespace
