// The pieces of the blended outline: joining drawn pieces into rings, merging two rings with
// gaps, and the curve through a ring.

#include "evaluation/blend/BlendedOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using BlendedProjection::DrawnPiece;
using BlendedProjection::PlaneRing;

// The unit square's edges, scaled, as four pieces.
std::vector<DrawnPiece> SquarePieces(double size, double at = 0) {
    const double s = at + size;
    return {{{at, at}, {s, at}}, {{s, at}, {s, s}}, {{s, s}, {at, s}}, {{at, s}, {at, at}}};
}

TEST(BlendedOutline, PiecesJoinIntoClosedRingsAndABrokenRingIsDropped) {
    const auto rings = BlendedProjection::JoinPieces(SquarePieces(100));
    ASSERT_EQ(rings.size(), 1u);
    // Each corner once.
    EXPECT_EQ(rings[0].size(), 4u);

    // A gap of sqrt(1.5) drops the ring under construction; the next closed one is kept.
    std::vector<DrawnPiece> broken = SquarePieces(100);
    broken[2] = {{100, 100 + std::sqrt(1.5)}, {0, 100}};
    for (const DrawnPiece& piece : SquarePieces(10, 500)) broken.push_back(piece);
    const auto kept = BlendedProjection::JoinPieces(broken);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0][1].x, 510);
    // Just inside the tolerance the pieces still join.
    std::vector<DrawnPiece> close = SquarePieces(100);
    close[2] = {{100, 101.2}, {0, 100}};
    EXPECT_EQ(BlendedProjection::JoinPieces(close).size(), 1u);
}

TEST(BlendedOutline, AGapOfTheFirstRingIsFilledFromTheSecond) {
    // f = 1: points 1 apart are near. A runs along y = 0 with a gap between x = 3 and x = 8; B
    // runs along y = 0.1 through the gap.
    const PlaneRing a = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {8, 0}, {9, 0}};
    const PlaneRing b = {{4, 0.1}, {5, 0.1}, {6, 0.1}, {7, 0.1}};
    const auto merged = BlendedProjection::MergeOutlines({a}, {b}, 1);
    ASSERT_EQ(merged.size(), 1u);
    const PlaneRing expected = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0.1}, {5, 0.1}, {6, 0.1}, {7, 0.1}, {8, 0}, {9, 0}};
    ASSERT_EQ(merged[0].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(merged[0][i] == expected[i]) << i;

    // Once a NaN point is taken, the rest of A's ring is taken as it is: B fills nothing.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const PlaneRing withNaN = {{0, 0}, {nan, nan}, {8, 0}, {9, 0}};
    const auto rest = BlendedProjection::MergeOutlines({withNaN}, {b}, 1);
    ASSERT_EQ(rest[0].size(), 4u);
    EXPECT_TRUE(std::isnan(rest[0][1].x));
    EXPECT_TRUE(rest[0][2] == withNaN[2]);
}

TEST(BlendedOutline, TheCurvePassesThroughItsPointsAndEndsAtOne) {
    auto ring = std::make_shared<PlaneRing>(PlaneRing{{0, 0}, {0.1, 0}, {0.3, 0}, {0.7, 0.2}, {1.1, 0.5}, {1.3, 0.1}});
    const BlendedProjection::BlendedCurve curve(ring);
    ASSERT_EQ(curve.Parameters().back(), 1);
    for (std::size_t i = 0; i < ring->size(); ++i) {
        const Vector2 p = curve.Evaluate(UnitInterval(curve.Parameters()[i]));
        EXPECT_NEAR(p.x, (*ring)[i].x, 1e-12);
        EXPECT_NEAR(p.y, (*ring)[i].y, 1e-12);
    }
}

}  // namespace
