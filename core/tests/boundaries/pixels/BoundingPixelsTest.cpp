/*
 * Checks how much of a unit pixel lies on the covered side of polylines crossing it. Pixels are
 * centred on whole coordinates, so pixel (0, 0) spans -0.5 to 0.5 both ways. Build gathers tagged
 * polylines in an accumulator and turns it into a coverage object, which Coverage then queries by
 * position. The tags decide which side is covered and which polyline wins a contested pixel, so
 * the order of adding matters.
 */
#include "boundaries/pixels/BoundingPixels.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using IBoundingPixels::Polyline;

using lum::kNaN;

// A zero low byte in flag covers the right of the travel, and 1 covers the left. A smaller
// priority number outranks a larger one.
struct Tagged {
    Polyline points;
    std::int32_t flag;
    std::uint32_t priority;
};

std::shared_ptr<IBoundingPixels::Class> Build(const std::vector<Tagged>& lines) {
    auto accumulator = IBoundingPixels::NewAccumulator();
    for (const Tagged& t : lines) {
        // One Add gives its whole range a single flag and priority, so lines with their own tags
        // go in one by one.
        const IBoundingPixels::PolylineList one{std::make_shared<const Polyline>(t.points)};
        accumulator->Add(one.begin(), one.end(), t.flag, t.priority);
    }
    auto result = IBoundingPixels::Create(accumulator);
    EXPECT_EQ(accumulator, nullptr);  // the caller's reference is released
    return result;
}

double Coverage(const IBoundingPixels::Class& c, double x, double y) { return c.Coverage({x, y}).Value(); }

TEST(BoundingPixels, RepeatedPointAddsNothing) {
    const auto c = Build({{{{0.3, 0.2}, {0.3, 0.2}, {0.3, 0.2}}, 0, 1}, {{}, 0, 1}, {{{5, 5}}, 0, 1}});
    EXPECT_EQ(Coverage(*c, 0, 0), 0);
    EXPECT_EQ(Coverage(*c, 5, 5), 0);
}

TEST(BoundingPixels, SegmentCases) {
    struct Case {
        const char* what;
        Vector2 a, b;
        std::int32_t flag;
        double expected;
    };
    // Heading toward -x, the right side is +y: a line at y = 0.2 leaves 0.5 - 0.2 = 0.3 covered.
    // Heading toward +x it is the part below, 0.2 + 0.5 = 0.7. The corner cut removes a triangle
    // with legs of 0.3, an area of 0.045.
    const Case cases[] = {
        {"one-pixel step toward -x, covered side right", {0.5, 0.2}, {-0.5, 0.2}, 0, 0.3},
        {"one-pixel step toward -x, covered side left", {0.5, 0.2}, {-0.5, 0.2}, 1, 0.7},
        {"only the low byte of the flag counts", {0.5, 0.2}, {-0.5, 0.2}, 0x100, 0.3},
        {"one-pixel step toward +x", {-0.5, 0.2}, {0.5, 0.2}, 0, 0.7},
        {"one-pixel step toward +y", {0.1, -0.5}, {0.1, 0.5}, 0, 0.4},
        {"one-pixel step toward -y", {0.1, 0.5}, {0.1, -0.5}, 0, 0.6},
        {"corner cut", {0.2, 0.5}, {0.5, 0.2}, 0, 1 - 0.3 * 0.3 / 2},
        {"corner cut reversed", {0.5, 0.2}, {0.2, 0.5}, 0, 0.3 * 0.3 / 2},
        {"corner cut, left side", {0.2, 0.5}, {0.5, 0.2}, 1, 0.3 * 0.3 / 2},
    };
    for (const Case& c : cases) {
        const auto pixels = Build({{{c.a, c.b}, c.flag, 1}});
        EXPECT_NEAR(Coverage(*pixels, 0, 0), c.expected, 1e-12) << c.what;
        EXPECT_NEAR(Coverage(*pixels, 0.49, -0.49), c.expected, 1e-12) << c.what;  // the whole pixel
    }
}

TEST(BoundingPixels, PriorityKeepsTheFirstWriterUnlessOutranked) {
    const Polyline step{{0.5, 0.2}, {-0.5, 0.2}};       // 0.3
    const Polyline other{{0.5, 0.4}, {-0.5, 0.4}};      // 0.1
    const Polyline third{{0.5, -0.3}, {-0.5, -0.3}};    // 0.8
    const auto c = Build({{step, 0, 5}, {other, 0, 6}, {third, 0, 5}, {other, 0, 9}});
    EXPECT_NEAR(Coverage(*c, 0, 0), 0.8, 1e-12);  // 6 and 9 ignored, the later 5 wins
    const auto d = Build({{step, 0, 5}, {other, 0, 3}});
    EXPECT_NEAR(Coverage(*d, 0, 0), 0.1, 1e-12);  // a lower priority replaces
    // Had the record dropped to 3 after the second line, the third with 4 would lose and 0.1 would
    // remain.
    const auto e = Build({{step, 0, 5}, {other, 0, 3}, {third, 0, 4}});
    EXPECT_NEAR(Coverage(*e, 0, 0), 0.8, 1e-12);  // the recorded priority stays 5
}

TEST(BoundingPixels, EntryAndExitPiecesJoinIntoAPolygon) {
    // The outline enters pixel (0, 0) through its left edge at y = 0.2, bends at (0.1, 0.1) and
    // leaves through its bottom edge at x = 0.3; the two pieces close along the bottom-left corner.
    const auto c = Build({{{{-0.5, 0.2}, {0.1, 0.1}, {0.3, -0.5}}, 0, 1}});
    // Triangle (-0.5, 0.2), (0.1, 0.1), (0.3, -0.5) closed by the corner (-0.5, -0.5).
    const double x[] = {-0.5, 0.1, 0.3, -0.5}, y[] = {0.2, 0.1, -0.5, -0.5};
    double area = 0;
    // Shoelace sum: (i + 3) % 4 is the previous vertex without a negative index. The terms add up
    // to -0.9, so the area is 0.45 and the other side 0.55.
    for (int i = 0; i < 4; ++i) area += x[i] * (y[(i + 1) % 4] - y[(i + 3) % 4]);
    area = std::fabs(area / 2);
    // The pieces close to the left of the travel, over the top-right of the pixel; with the
    // covered side on the right the coverage is the rest.
    EXPECT_NEAR(Coverage(*c, 0, 0), area, 1e-12);
    const auto left = Build({{{{-0.5, 0.2}, {0.1, 0.1}, {0.3, -0.5}}, 1, 1}});
    EXPECT_NEAR(Coverage(*left, 0, 0), 1 - area, 1e-12);
}

TEST(BoundingPixels, HalfGoesToTheEvenNeighbour) {
    // Both ends round to 2, so the whole segment belongs to the pixel spanning 1.5 to 2.5, while
    // 1.4 rounds to pixel 1, which stays empty.
    const auto c = Build({{{{1.5, 0.2}, {2.5, 0.2}}, 0, 1}});
    EXPECT_NEAR(Coverage(*c, 1.5, 0), 0.7, 1e-12);  // (1.5, 0) lies in pixel (2, 0)
    EXPECT_NEAR(Coverage(*c, 2.4, 0.3), 0.7, 1e-12);
    EXPECT_EQ(Coverage(*c, 1.4, 0), 0);
}

TEST(BoundingPixels, FarAndNaNCoordinatesTakeTheNaNKey) {
    const IBoundingPixels::PixelKey nanKey{0x80000000u, 0x80000000u};
    EXPECT_EQ(IBoundingPixels::KeyOf({kNaN, kNaN}), nanKey);
    // Beyond the 32-bit range a rounded coordinate must not wrap onto a real pixel.
    EXPECT_EQ(IBoundingPixels::KeyOf({4294967296.0 + 3, 1e300}), nanKey);
    EXPECT_EQ(IBoundingPixels::KeyOf({-1e20, std::numeric_limits<double>::infinity()}), nanKey);
    // The extremes of the 32-bit range still convert; -2147483648 itself has the same bits as one
    // half of the NaN key.
    EXPECT_EQ(IBoundingPixels::KeyOf({2147483647.0, -2147483648.0}), IBoundingPixels::PixelKey(0x7FFFFFFFu, 0x80000000u));
    const auto c = Build({{{{4294967296.0 + 0.5, 0.2}, {4294967296.0 - 0.5, 0.2}}, 0, 1}});
    EXPECT_EQ(Coverage(*c, 0, 0), 0);  // would be pixel (0, 0) after wrapping
}

TEST(BoundingPixels, AccumulatorKeepsSharedListsAndTagsInOrder) {
    auto accumulator = IBoundingPixels::NewAccumulator();
    const IBoundingPixels::PolylineList lists{std::make_shared<const Polyline>(Polyline{{0, 0}, {1, 1}}),
                                              std::make_shared<const Polyline>(Polyline{{2, 2}, {3, 3}})};
    accumulator->Add(lists.begin(), lists.end(), 1, 7);
    // Only the first list is added again. Its new tag must not disturb the earlier one, as a tag
    // belongs to the entry and not to the polyline.
    accumulator->Add(lists.begin(), lists.begin() + 1, 0, 2);
    ASSERT_EQ(accumulator->End() - accumulator->Begin(), 3);
    auto it = accumulator->Begin();
    // Comparing addresses shows that the accumulator holds the caller's polyline and no copy.
    EXPECT_EQ(it->get(), lists[0].get());
    EXPECT_EQ(accumulator->TagOf(it).priority, 7u);
    ++it;
    EXPECT_EQ(it->get(), lists[1].get());
    ++it;
    EXPECT_EQ(it->get(), lists[0].get());
    EXPECT_EQ(accumulator->TagOf(it).flag, 0);
    EXPECT_EQ(accumulator->TagOf(it).priority, 2u);
}

}  // namespace
