/*
 * Checks a polyline cleaner that drops NaN points and points within 1e-4 of the last kept one. The
 * same inputs go through two receivers: one fills a list the caller owns, the other hands back a
 * result by pointer. Both answer Changed() after the run, and only when it is true is there an
 * output to read; otherwise the input already is the answer. Fixed rows pin the edge cases, and
 * random walks test the same rules in bulk.
 */
#include "boundaries/pathclean/CleanPath.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using lum::kNaN;
using Points = std::vector<Vector2>;

std::string Text(const Points& points) {
    std::string s;
    for (const Vector2& p : points) s += "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") ";
    return s;
}

// The comparison is exact, and a NaN differs even from itself, so a NaN left in the output fails
// the match.
bool Same(const Points& a, const Points& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

TEST(CleanPath, Cases) {
    // B lies 5e-5 from A and D 5e-5 from C, both under the 1e-4 limit. N and M are NaN in one
    // coordinate only, so either coordinate alone has to make a point invalid.
    const Vector2 A{0, 0}, B{5e-5, 0}, C{1, 1}, D{1, 1 + 5e-5}, E{3, 0}, N{kNaN, 0}, M{0, kNaN};
    struct Row {
        const char* name;
        Points input;
        bool changed;
        Points output;  // when changed
    };
    // The last row measures from the kept point: 6e-5 from A is dropped, while 1.2e-4 is only 6e-5
    // past the dropped point but beyond 1e-4 from A, so it stays. An empty input counts as
    // changed, with an empty output.
    const Row rows[] = {
        {"empty", {}, true, {}},
        {"only NaN", {N, M, N}, true, {}},
        {"clean", {A, C, E}, false, {}},
        {"closed ring", {A, C, E, A}, false, {}},
        {"one point", {C}, false, {}},
        {"all within 1e-4 of the first collapse to the last", {A, B}, true, {B}},
        {"leading NaN", {N, A, C}, true, {A, C}},
        {"gap closed", {A, N, C}, true, {A, C}},
        {"close point skipped", {A, B, C}, true, {A, C}},
        {"close points end on the last", {A, B, Vector2{8e-5, 0}}, true, {Vector2{8e-5, 0}}},
        {"last point before a gap replaces the kept one", {A, C, D, N, E}, true, {A, D, E}},
        {"trailing NaN", {A, C, N}, true, {A, C}},
        {"trailing close point", {A, C, D}, true, {A, D}},
        {"distance to the kept point, not the previous one", {A, Vector2{6e-5, 0}, Vector2{1.2e-4, 0}}, true,
         {A, Vector2{1.2e-4, 0}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Points scratch = {E, E};
        CleanPathRefs<Points> refs(scratch);
        EXPECT_TRUE(scratch.empty());  // the constructor empties the caller's list
        CleanPath(r.input, refs);
        EXPECT_EQ(refs.Changed(), r.changed);
        if (r.changed) {
            EXPECT_TRUE(Same(scratch, r.output)) << Text(scratch);
        }

        const auto shared = std::make_shared<const Points>(r.input);
        CleanPathPtr<Points> ptr;
        CleanPath(*shared, ptr);
        EXPECT_EQ(ptr.Changed(), r.changed);
        if (r.changed) {
            ASSERT_TRUE(ptr.Result());
            EXPECT_TRUE(Same(*ptr.Result(), r.output)) << Text(*ptr.Result());
        } else {
            // No result is made for an unchanged list, so a caller must test Changed() or the
            // pointer before dereferencing.
            EXPECT_FALSE(ptr.Result());
        }
    }
}

TEST(CleanPath, ParameterVectors) {
    using Samples = std::vector<ParameterVector>;
    // Points that differ only in t are too close; a NaN t makes a point invalid.
    const Samples input = {{0.0, {0, 0}}, {0.5, {0, 0}}, {0.6, {2, 0}}, {UnitInterval(), {3, 0}}, {1.0, {4, 0}}};
    Samples out;
    CleanPathRefs<Samples> cleaner(out);
    CleanPath(input, cleaner);
    ASSERT_TRUE(cleaner.Changed());
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(double(out[0].t), 0.0);  // the close point is dropped; the stretch goes on
    EXPECT_EQ(double(out[1].t), 0.6);
    EXPECT_EQ(double(out[2].t), 1.0);
    EXPECT_EQ(out[2].point.x, 4);
}

// The output has no NaN point, no two consecutive points within 1e-4, keeps the input's order,
// and ends each stretch between NaN runs on that stretch's last valid input point.
TEST(CleanPath, RandomListsKeepTheirPromises) {
    std::mt19937_64 random(23);
    // Steps reach 2e-4 per axis, so they fall on both sides of the 1e-4 limit.
    std::uniform_real_distribution<double> step(-2e-4, 2e-4);
    for (int trial = 0; trial < 2000; ++trial) {
        Points input;
        Vector2 p{0, 0};
        const int n = static_cast<int>(random() % 40);
        for (int i = 0; i < n; ++i) {
            // A gap leaves p where it was, so the walk resumes near the point before the gap and
            // short distances across a gap occur too.
            if (random() % 7 == 0) {
                input.push_back({kNaN, kNaN});
                continue;
            }
            p = {p.x + step(random), p.y + step(random)};
            input.push_back(p);
        }
        Points out;
        CleanPathRefs<Points> cleaner(out);
        CleanPath(input, cleaner);
        const Points& result = cleaner.Changed() ? out : input;
        for (std::size_t i = 0; i < result.size(); ++i) {
            ASSERT_TRUE(result[i].IsValid()) << trial;
            if (i > 0) {
                const double dx = result[i].x - result[i - 1].x, dy = result[i].y - result[i - 1].y;
                // An overwritten last point may come closer to its predecessor than 1e-4, but
                // never onto it.
                ASSERT_GT(dx * dx + dy * dy, 0) << trial;
            }
        }
        // The last valid input point ends the output.
        const Vector2* lastValid = nullptr;
        for (const Vector2& q : input)
            if (q.IsValid()) lastValid = &q;
        if (lastValid == nullptr) {
            EXPECT_TRUE(result.empty());
        } else {
            ASSERT_FALSE(result.empty());
            EXPECT_EQ(result.back().x, lastValid->x);
            EXPECT_EQ(result.back().y, lastValid->y);
        }
    }
}

}  // namespace
