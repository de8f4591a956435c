/*
 * Feeds matrices to TransformChain::MakeFrame and checks which concrete plane transform comes
 * back, what it answers about altering properties and mirroring, and that it maps points as the
 * matrix does. The result arrives through the Vector2Transform interface, so the tests recover its
 * type by dynamic_cast. Further tests read the factors the simple forms hold, build the forms
 * directly with NaN and negative factors, and pin how shear from the matrix decomposition reaches
 * AltersProperties.
 */
#include "boundaries/transforms/PlaneTransforms.h"

#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <typeinfo>

namespace PlaneTransformsTestFile {
namespace {

using lum::kPi;
using lum::kNaN;

// The first matching cast wins, so a class derived from another in this list would have to be
// tested before its base. A type outside the five gives "?", which shows up as a mismatch in the
// table.
std::string KindOf(const Vector2Transform& t) {
    if (dynamic_cast<const ScaleTransform*>(&t)) return "scale";
    if (dynamic_cast<const ScaleXTransform*>(&t)) return "scaleX";
    if (dynamic_cast<const ScaleYTransform*>(&t)) return "scaleY";
    if (dynamic_cast<const RotateTransform*>(&t)) return "rotate";
    if (dynamic_cast<const AffineTransform*>(&t)) return "affine";
    return "?";
}

// A uniform scale commutes with a rotation, so the result is the same on whichever side Rotate
// multiplies. The angle is in radians.
GraphicsMatrix Rotation(double angle, double scale = 1) { return GraphicsMatrix(scale, 0, 0, scale, 0, 0).Rotate(angle); }

TEST(TransformChain, MakeFrameTable) {
    // alters is expected for unequal signed scales or a shear: 1 and -1 count as unequal, while a
    // uniform 2 does not alter. mirrored follows the sign of the determinant, so swapping x and y
    // gives 0*0 - 1*1 = -1 and is mirrored, and a half turn gives +1 and is not.
    struct Row { const char* what; GraphicsMatrix m; const char* kind; bool alters, mirrored; };
    // A single-axis form needs the other factor to be exactly 1: scales 3 and 1 give scaleX, 2 and
    // 3 fall through to affine. A uniform -1 is a pure half turn and becomes a rotation, but -2 is
    // a half turn and a scale together, which only the affine form holds.
    const Row rows[] = {
        {"identity", GraphicsMatrix(), "scale", false, false},
        {"uniform scale 2", GraphicsMatrix(2, 0, 0, 2, 0, 0), "scale", false, false},
        {"uniform scale -2 (a half turn)", GraphicsMatrix(-2, 0, 0, -2, 0, 0), "affine", false, false},
        {"half turn", GraphicsMatrix(-1, 0, 0, -1, 0, 0), "rotate", false, false},
        {"x mirrored", GraphicsMatrix(-1, 0, 0, 1, 0, 0), "scaleX", true, true},
        {"x stretched", GraphicsMatrix(3, 0, 0, 1, 0, 0), "scaleX", true, false},
        {"y stretched", GraphicsMatrix(1, 0, 0, 0.5, 0, 0), "scaleY", true, false},
        {"y mirrored", GraphicsMatrix(1, 0, 0, -1, 0, 0), "scaleY", true, true},
        {"rotation 30 degrees", Rotation(kPi / 6), "rotate", false, false},
        {"rotation and scale 2", Rotation(kPi / 6, 2), "affine", false, false},
        {"scales 2 and 3", GraphicsMatrix(2, 0, 0, 3, 0, 0), "affine", true, false},
        {"scales 2 and -3", GraphicsMatrix(2, 0, 0, -3, 0, 0), "affine", true, true},
        {"rotated, scales 2 and 3", GraphicsMatrix(2, 0, 0, 3, 0, 0).Rotate(0.4), "affine", true, false},
        {"sheared", GraphicsMatrix(1, 0, 0.5, 1, 0, 0), "affine", true, false},
        // Mirrors about a diagonal: the second row's sign lies in c alone.
        {"x and y swapped", GraphicsMatrix(0, 1, 1, 0, 0, 0), "affine", true, true},
        {"x and y swapped, scaled", GraphicsMatrix(0, 2, 3, 0, 0, 0), "affine", true, true},
        {"y mirrored and turned", GraphicsMatrix(1, 0, 0, -1, 0, 0).Rotate(kPi / 2), "affine", true, true},
        {"y mirrored and turned 0.7", GraphicsMatrix(1, 0, 0, -1, 0, 0).Rotate(0.7), "affine", true, true},
        // A translation keeps the affine form whatever the linear part.
        {"identity moved", GraphicsMatrix(1, 0, 0, 1, 5, 0), "affine", false, false},
        {"scale moved", GraphicsMatrix(2, 0, 0, 2, 0, -1), "affine", false, false},
        {"rotation moved", Rotation(kPi / 6).SetTranslation(0.5, 0.25), "affine", false, false},
        {"x mirrored moved", GraphicsMatrix(-1, 0, 0, 1, 3, 4), "affine", true, true},
        {"NaN x scale", GraphicsMatrix(kNaN, 0, 0, 1, 0, 0), "scaleX", true, false},  // sy is 1
        {"NaN", GraphicsMatrix(kNaN, kNaN, kNaN, kNaN, 0, 0), "affine", true, false},
        {"NaN translation", GraphicsMatrix(1, 0, 0, 1, kNaN, 0), "affine", false, false},
    };
    for (const Row& r : rows) {
        const auto t = TransformChain::MakeFrame(r.m);
        EXPECT_EQ(KindOf(*t), r.kind) << r.what;
        EXPECT_EQ(t->AltersProperties(), r.alters) << r.what;
        EXPECT_EQ(t->IsMirrored(), r.mirrored) << r.what;
        // Every form maps points as the matrix does.
        for (const Vector2 p : {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(-2.5, 0.75)}) {
            // The origin shows the translation alone, the two unit points each bring in one pair
            // of linear terms, and the last point mixes both with opposite signs.
            const Vector2 want = GraphicsMatrix::Transform(p, r.m);
            const Vector2 got = t->Apply(p);
            // EXPECT_NEAR fails on NaN, so the rows with NaN check the kind and the two flags
            // only. One NaN coordinate skips the whole point.
            if (std::isnan(want.x) || std::isnan(want.y)) continue;
            // The bound is absolute. Results here stay below 8 in size, where neighbouring doubles
            // lie at most 8.9e-16 apart; larger table values would need a wider bound.
            EXPECT_NEAR(got.x, want.x, 1e-15) << r.what;
            EXPECT_NEAR(got.y, want.y, 1e-15) << r.what;
        }
    }
}

TEST(TransformChain, ExactFormsAndTheirFactors) {
    const auto scale = TransformChain::MakeFrame(GraphicsMatrix(2, 0, 0, 2, 0, 0));
    // A cast to a reference throws std::bad_cast on the wrong type, so a changed form fails the
    // test here instead of reading a foreign object.
    EXPECT_EQ(dynamic_cast<const ScaleTransform&>(*scale).GetScale(), 2);
    const auto mirror = TransformChain::MakeFrame(GraphicsMatrix(-1, 0, 0, 1, 0, 0));
    EXPECT_EQ(dynamic_cast<const ScaleXTransform&>(*mirror).GetScale(), -1);
    const auto rotation = TransformChain::MakeFrame(Rotation(kPi / 6));
    // Turning (1, 0) gives (cos, sin), which fixes the sense of rotation: a positive angle moves
    // the x axis towards the y axis.
    const Vector2 p = rotation->Apply({1, 0});
    EXPECT_NEAR(p.x, std::cos(kPi / 6), 1e-15);
    EXPECT_NEAR(p.y, std::sin(kPi / 6), 1e-15);
    // A translated matrix keeps its translation.
    const Vector2 moved = TransformChain::MakeFrame(GraphicsMatrix(1, 0, 0, 1, 5, -2))->Apply({1, 1});
    EXPECT_EQ(moved.x, 6);
    EXPECT_EQ(moved.y, -1);
}

TEST(AffineTransform, EitherShearTermAltersProperties) {
    // Equal unit scales and a shear that the decomposition reports in its second term only.
    const GraphicsMatrix m(0.8075763857949374, -0.29552020666133816, 0.77318845122414137, 0.95533648912560643, 0, 0);
    double sx, sy, tg, tz;
    m.Decompose(&sx, &sy, nullptr, nullptr, &tg, &tz);
    // These are preconditions of the case. With equal scales and a zero first term, only tz can
    // make AltersProperties true; if rounding in Decompose changed, the ASSERTs would stop the
    // test before it passed for another reason.
    ASSERT_EQ(sx, sy);
    ASSERT_EQ(tg, 0);
    ASSERT_NE(tz, 0);
    EXPECT_TRUE(AffineTransform(m).AltersProperties());
    EXPECT_TRUE(TransformChain::MakeFrame(m)->AltersProperties());
    // ... and one in the first.
    const GraphicsMatrix g(1, 0, 0.5, 1, 0, 0);
    g.Decompose(nullptr, nullptr, nullptr, nullptr, &tg, &tz);
    ASSERT_NE(tg, 0);
    EXPECT_TRUE(AffineTransform(g).AltersProperties());
}

TEST(PlaneTransforms, SimpleFormsAnswerTheirQuestions) {
    // NaN differs from 1, so the scale alters; NaN is not below 0, so it does not mirror.
    EXPECT_TRUE(ScaleXTransform(kNaN).AltersProperties());
    EXPECT_FALSE(ScaleXTransform(kNaN).IsMirrored());
    EXPECT_FALSE(ScaleYTransform(1).AltersProperties());
    EXPECT_TRUE(ScaleYTransform(-0.5).IsMirrored());
    // A negative uniform scale flips both axes, and the two flips cancel: the determinant is 9.
    EXPECT_FALSE(ScaleTransform(-3).IsMirrored());
    // The sine comes first and the cosine second: x = 2*0 - 3*1 = -3, y = 2*1 + 3*0 = 2.
    const Vector2 r = RotateTransform(1, 0).Apply({2, 3});  // a quarter turn
    EXPECT_EQ(r.x, -3);
    EXPECT_EQ(r.y, 2);
    const Vector2 n = ScaleTransform(2).Apply({kNaN, 1});
    EXPECT_TRUE(std::isnan(n.x));
    EXPECT_EQ(n.y, 2);
}

}  // namespace

}  // namespace PlaneTransformsTestFile
