/*
 * Checks the plane and space vectors, the rectangle and the circle through three points. Most
 * comparisons are exact, because the inputs are small numbers whose results a double can hold. A
 * rectangle is given by two opposite corners in any order, and the operations that change it must
 * keep which corner is the higher one on each axis. NaN stands for an unset coordinate, and the
 * cases show where it is rejected or skipped.
 */
#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Vector2.h"
#include "numerics/geometry/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Vector2TestFile {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Vector2, DefaultIsNaNAndNeverEqual) {
    const Vector2 v;
    EXPECT_FALSE(v.IsValid());
    EXPECT_FALSE(v == v);
    EXPECT_TRUE(v != v);
    EXPECT_TRUE(Vector2(1, 2) == Vector2(1, 2));
    EXPECT_EQ(Vector2(3, 4)[0], 3);
    // An index other than 0 is not refused here: 7 gives y.
    EXPECT_EQ(Vector2(3, 4)[7], 4);
}

TEST(Vector2, Arithmetic) {
    const Vector2 a(3, 4);
    EXPECT_EQ(a.Length(), 5);
    EXPECT_EQ(a.LengthSquared(), 25);
    EXPECT_EQ(Dot(a, Vector2(2, -1)), 2);
    // Unit multiplies by the reciprocal of the length. The expected value is formed in the same
    // way, because 3 * (1 / 5.0) and 3 / 5.0 can differ in the last bit.
    EXPECT_EQ(a.Unit(), Vector2(3 * (1 / 5.0), 4 * (1 / 5.0)));
    EXPECT_EQ(a / 4, Vector2(0.75, 1));
    EXPECT_EQ(-a + 2 * a - a * 1, Vector2(0, 0));
    EXPECT_TRUE(CloseEnough(Vector2(1, 1), Vector2(1 + 0.9e-9, 1 - 0.9e-9)));
    EXPECT_FALSE(CloseEnough(Vector2(1, 1), Vector2(1 + 2e-9, 1)));
}

TEST(Vector3, ValidityLengthAndCompoundOperators) {
    Vector3 v(1, 2, 2);
    EXPECT_EQ(v.Length(), 3);
    EXPECT_TRUE(v.IsValid());
    EXPECT_FALSE(Vector3(1, kNaN, 0).IsValid());
    EXPECT_EQ(&(v += Vector3(1, 1, 1)), &v);
    EXPECT_EQ(v, Vector3(2, 3, 3));
    EXPECT_EQ(&(v -= Vector3(2, 3, 3)), &v);
    EXPECT_EQ(v, Vector3(0, 0, 0));
}

TEST(Between, EitherOrderInclusive) {
    EXPECT_TRUE(Between(1, 1, 2));
    EXPECT_TRUE(Between(2, 1.5, 1));
    EXPECT_FALSE(Between(2, 2.5, 1));
    EXPECT_FALSE(Between(0, kNaN, 1));
}

TEST(Rect2, IncludePointKeepsOrientation) {
    Rect2 r(10, 10, 0, 0);
    r.IncludePoint(Vector2(12, -1));
    EXPECT_EQ(r, Rect2(12, 10, 0, -1));
    // Each axis is handled separately: the NaN x is skipped, while y = 20 still raises y0, the
    // higher side of this reversed rectangle.
    r.IncludePoint(Vector2(kNaN, 20));
    EXPECT_EQ(r, Rect2(12, 20, 0, -1));
    Rect2 s(0, 0, 1, 1);
    // The argument is reversed in x and covers 3 to 5, so x1 grows to 5; its y range of -2 to 4
    // moves both y sides.
    s.IncludeRect(Rect2(5, -2, 3, 4));
    EXPECT_EQ(s, Rect2(0, -2, 5, 4));
}

TEST(Rect2, IntersectsInAnyOrientation) {
    struct Case { Rect2 a, b; bool want; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 15, 15}, true},
        {{10, 10, 0, 0}, {15, 15, 5, 5}, true},
        {{0, 0, 10, 10}, {10, 10, 20, 20}, true},   // touching corners
        {{0, 0, 10, 10}, {11, 0, 20, 10}, false},
        {{0, 0, 10, 10}, {2, 2, 3, 3}, true},       // inside
        {{2, 2, 3, 3}, {10, 10, 0, 0}, true},       // around
        {{0, 0, 10, 10}, {2, 11, 3, 12}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.a.Intersects(c.b), c.want);
}

TEST(Rect2, IntersectClipsAndKeepsOrientation) {
    Rect2 r(0, 0, 10, 10);
    // The argument covers x from 5 to 15 although its corners are swapped. The result takes the
    // orientation of r, not of the argument.
    r.Intersect(Rect2(15, 5, 5, 20));
    EXPECT_EQ(r, Rect2(5, 5, 10, 10));
    Rect2 reversed(10, 10, 0, 0);
    reversed.Intersect(Rect2(5, 5, 15, 20));
    EXPECT_EQ(reversed, Rect2(10, 10, 5, 5));
    Rect2 apart(0, 0, 10, 10);
    apart.Intersect(Rect2(20, 20, 30, 30));
    EXPECT_EQ(apart, Rect2(10, 10, 10, 10));  // collapses to a point
    Rect2 apartReversed(10, 10, 0, 0);
    apartReversed.Intersect(Rect2(20, 20, 30, 30));
    EXPECT_EQ(apartReversed.x0, apartReversed.x1);
    // For a reversed rectangle the edge it collapses to is left open, as long as the width is 0
    // and the position stays inside the original.
    EXPECT_GE(apartReversed.x0, 0);
    EXPECT_LE(apartReversed.x0, 10);
}

TEST(CircleThroughPoints, CentreAndSquaredRadius) {
    Vector2 centre;
    double r2;
    EXPECT_TRUE(CircleThroughPoints({0, 0}, {2, 0}, {0, 2}, centre, r2));
    EXPECT_EQ(centre, Vector2(1, 1));
    // The first two sides meet at a right angle, so the centre is the midpoint of the third, (1,
    // 1), and the squared radius is 1 + 1 = 2.
    EXPECT_EQ(r2, 2);
    EXPECT_TRUE(CircleThroughPoints({4, 1}, {1, 4}, {-2, 1}, centre, r2));
    EXPECT_TRUE(CloseEnough(centre, Vector2(1, 1)));
    EXPECT_NEAR(r2, 9, 1e-12);
    EXPECT_FALSE(CircleThroughPoints({0, 0}, {1, 1}, {3, 3}, centre, r2));
    // Points on one line have no circle. The squared radius is overwritten even so, having held 9
    // before, so a caller must test the return value first.
    EXPECT_FALSE(std::isfinite(r2));
    EXPECT_FALSE(CircleThroughPoints({0, 0}, {kNaN, 1}, {3, 3}, centre, r2));
}

}  // namespace

}  // namespace Vector2TestFile
