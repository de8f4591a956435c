// Registered self-tests of the affine matrices: the arithmetic, the inverse round trips, the scale
// setter chain, rotations, and the scale-rotation-shear decomposition round trips.

#include "numerics/geometry/GraphicsMatrix.h"
#include "numerics/geometry/Matrix22.h"
#include "numerics/geometry/Trig.h"
#include "runtime/math/Constants.h"
#include "runtime/selftest/UnitTests.h"

#include <cmath>

namespace {

using lum::kPi;

// The getters and a mapped point must agree. The point check expects a matrix with no rotation,
// shear or translation.
bool ScaleIs(const GraphicsMatrix& m, double sx, double sy) {
    return CloseEnough(m.GetScale(), Vector2(sx, sy)) && CloseEnough(m.GetScaleX(), sx, 1e-9) &&
           CloseEnough(m.GetScaleY(), sy, 1e-9) && CloseEnough(Vector2(2, 3) * m, Vector2(2 * sx, 3 * sy));
}

// Works only for parts that Decompose returns in the form they were given: at most one shear, and
// with shear an angle clear of the axes.
void ComposeRoundTrip(double sx, double sy, double angle, double tg, double tz, bool noShear) {
    const double s = std::sin(angle), c = std::cos(angle);
    GraphicsMatrix m;
    m.Compose(sx, sy, s, c, tg, tz);
    double dsx, dsy, ds, dc, dtg, dtz;
    m.Decompose(&dsx, &dsy, &ds, &dc, &dtg, &dtz);
    UNIT_TEST_CHECK(CloseEnough(dsx, sx, 1e-9) && CloseEnough(dsy, sy, 1e-9));
    UNIT_TEST_CHECK(CloseEnough(ds, s, 1e-9) && CloseEnough(dc, c, 1e-9));
    UNIT_TEST_CHECK(CloseEnough(dtg, tg, 1e-9) && CloseEnough(dtz, tz, 1e-9));
    UNIT_TEST_CHECK(m.NoShear() == noShear);
    UNIT_TEST_CHECK(CloseEnough(m.GetRotation().ToScalar(), angle, 1e-9));
}

// The sections run in order, and several reuse one matrix whose state carries from check to check,
// so inserting a call can change later expectations.
void GraphicMatrixTester() {
    const GraphicsMatrix identity;
    UNIT_TEST_CHECK(identity.IsIdentity());
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 2; ++column) {
            GraphicsMatrix m;
            // Turns a 0 into 1 or a 1 into 0, so each of the six elements in turn is the only one
            // off the identity.
            m[row][column] = 1 - m[row][column];
            UNIT_TEST_CHECK(!m.IsIdentity());
        }
    }

    // Both matrices have determinant -2, so they can be inverted, and the small integers keep sums
    // exact enough for Equal. Quotients use CloseEnough.
    GraphicsMatrix m1(2, 3, 4, 5, 6, 7);
    const GraphicsMatrix m2(3, 4, 5, 6, 7, 8);
    const Vector2 v(1, 2);
    UNIT_TEST_CHECK(m1[0][0] == 2 && m1[0][1] == 3 && m1[1][0] == 4 && m1[1][1] == 5);
    UNIT_TEST_CHECK(m1 == m1);
    UNIT_TEST_CHECK(!(m1 != m1));
    UNIT_TEST_CHECK(m1 != m2);
    UNIT_TEST_CHECK(!(m1 == m2));
    UNIT_TEST_CHECK(Equal(GraphicsMatrix(5, 7, 9, 11, 13, 15), m1 + m2));
    UNIT_TEST_CHECK(Equal(GraphicsMatrix(-1, -1, -1, -1, -1, -1), m1 - m2));
    UNIT_TEST_CHECK(Equal(GraphicsMatrix(2, 3, 4, 5, 7, 9), m1 + v));
    UNIT_TEST_CHECK(Equal(GraphicsMatrix(2, 3, 4, 5, 5, 5), m1 - v));
    UNIT_TEST_CHECK(Equal(-m1, m1 * -1));
    UNIT_TEST_CHECK(Equal(m1 * 5, 5 * m1));
    // Sets the direct division formula against a product with the separate inverse.
    UNIT_TEST_CHECK(CloseEnough(m1 / m2, m1 * !m2));
    UNIT_TEST_CHECK(CloseEnough(7 / m1, 7 * !m1));
    {
        GraphicsMatrix m = m1;
        // Comparing addresses proves that the operator returns the matrix itself and not a copy.
        UNIT_TEST_CHECK(&(m /= m2) == &m);
        // Has to come before the chains below, which change m again.
        UNIT_TEST_CHECK(Equal(m, m1 / m2));
        UNIT_TEST_CHECK(&(m += m2) == &m && &(m -= m2) == &m && &(m *= m2) == &m);
        UNIT_TEST_CHECK(&(m += v) == &m && &(m -= v) == &m && &(m *= 2.0) == &m && &(m /= 2.0) == &m);
    }

    // Inverse round trips.
    const GraphicsMatrix mii = !!m1;
    UNIT_TEST_CHECK(CloseEnough(m1, mii));
    UNIT_TEST_CHECK(CloseEnough(m1 * !m1, identity));
    UNIT_TEST_CHECK(CloseEnough(identity / m1, !m1));
    const Vector2 w(10, 11);
    // w * m1 is (70, 92), and the inverse brings it back to (10, 11).
    UNIT_TEST_CHECK(CloseEnough((w * m1) * !m1, w));
    UNIT_TEST_CHECK(CloseEnough(w * (m1 * !m1), w));

    // The scale setters from the identity.
    GraphicsMatrix m;
    // ScaleX and ScaleY multiply, so the second round gives 4 and 9, while the SetScale calls
    // further down replace the factor.
    m.ScaleX(2).ScaleY(3);
    UNIT_TEST_CHECK(ScaleIs(m, 2, 3));
    m.ScaleX(2).ScaleY(3);
    UNIT_TEST_CHECK(ScaleIs(m, 4, 9));
    m.SetScaleX(5);
    UNIT_TEST_CHECK(ScaleIs(m, 5, 9));
    m.SetScaleY(7);
    UNIT_TEST_CHECK(ScaleIs(m, 5, 7));
    // Doubling only the linear part takes the scales from 5 and 7 to 10 and 14.
    m = GraphicsMatrix::FromMatrix22(m.Linear() * 2, m.GetTranslation());
    UNIT_TEST_CHECK(ScaleIs(m, 10, 14));
    m.SetScale(2);
    UNIT_TEST_CHECK(ScaleIs(m, 2, 2));
    m.SetScaleXY(3, 4);
    UNIT_TEST_CHECK(ScaleIs(m, 3, 4));

    // Rotations.
    UNIT_TEST_CHECK(CloseEnough(GraphicsMatrix().Rotate(0.1).GetRotation().ToScalar(), 0.1, 1e-9));
    const double q = kPi / 4;
    UNIT_TEST_CHECK(CloseEnough(Vector2(3, 2) * GraphicsMatrix().Rotate(q),
                                Vector2(3 * std::cos(q) - 2 * std::sin(q), 3 * std::sin(q) + 2 * std::cos(q))));
    // Pins the direction of turn: a quarter turn takes (x, y) to (-y, x).
    UNIT_TEST_CHECK(CloseEnough(Vector2(3, 2) * GraphicsMatrix().Rotate(kPi / 2), Vector2(-2, 3)));
    GraphicsMatrix quarter;
    quarter.SetRotationBySinCos(std::sin(kPi / 2), std::cos(kPi / 2));
    Vector2 p(2, 0);
    const Vector2 expected[4] = {{0, 2}, {-2, 0}, {0, -2}, {2, 0}};
    for (const Vector2& e : expected) {
        // p carries over, so four quarter turns must bring (2, 0) back to its start.
        p = p * quarter;
        UNIT_TEST_CHECK(CloseEnough(p, e));
    }
    // Adds to the quarter turn already there, making three quarters, so (2, 0) lands on (0, -2).
    quarter.Rotate(kPi);
    UNIT_TEST_CHECK(CloseEnough(Vector2(2, 0) * quarter, Vector2(0, -2)));

    // Decomposition round trips.
    ComposeRoundTrip(2, 3, 0, 0, 0, true);
    // The zero angle above takes the diagonal branch of Decompose, this one the orthogonal branch
    // and the next the sheared branch.
    ComposeRoundTrip(2, 3, 0.1, 0, 0, true);
    ComposeRoundTrip(2, 3, 0.2, 0.4, 0, false);
    {
        // The mirror about the diagonal: d is exactly 0, and the second row's sign lies in c.
        double sx, sy, s, c, tg, tz;
        GraphicsMatrix(0, 1, 1, 0, 0, 0).Decompose(&sx, &sy, &s, &c, &tg, &tz);
        // The first row gives a quarter turn and sx = 1; then d * k - c * s is -1, which flips sy.
        // The cosine gets a tolerance because pi/2 is rounded.
        UNIT_TEST_CHECK(sx == 1 && sy == -1 && s == 1 && CloseEnough(c, 0, 1e-15) && tg == 0 && tz == 0);
    }

    // A shear set in the tz form survives the setters built on the decomposition (which may read
    // it back in the equivalent tg form).
    GraphicsMatrix sheared;
    // Decompose reads this back in the tg form, with an angle of about 0.058 and tg of about 0.23,
    // so the checks compare with the values read here and not with 0.3 and 0.25.
    sheared.Rotate(0.3).SetShear(0.25);
    UNIT_TEST_CHECK(!sheared.NoShear());
    double tg0, tz0, s0, c0;
    sheared.Decompose(nullptr, nullptr, &s0, &c0, &tg0, &tz0);
    sheared.SetScale(2);
    double sx1, sy1, s1, c1, tg1, tz1;
    sheared.Decompose(&sx1, &sy1, &s1, &c1, &tg1, &tz1);
    UNIT_TEST_CHECK(CloseEnough(sx1, 2, 1e-9) && CloseEnough(sy1, 2, 1e-9));
    UNIT_TEST_CHECK(CloseEnough(tg1, tg0, 1e-9) && CloseEnough(tz1, tz0, 1e-9) && CloseEnough(s1, s0, 1e-9));
    // Sets the angle of that tg reading, which is why 0.4 comes back although the matrix was first
    // turned by 0.3.
    sheared.SetRotation(0.4);
    sheared.Decompose(&sx1, &sy1, &s1, &c1, &tg1, &tz1);
    UNIT_TEST_CHECK(CloseEnough(sx1, 2, 1e-9) && CloseEnough(sy1, 2, 1e-9));
    UNIT_TEST_CHECK(CloseEnough(tg1, tg0, 1e-9) && CloseEnough(tz1, tz0, 1e-9));
    UNIT_TEST_CHECK(CloseEnough(sheared.GetRotation().ToScalar(), 0.4, 1e-9));
    UNIT_TEST_CHECK(!sheared.NoShear());

    // Diagonal matrices.
    double sx, sy, s, c;
    GraphicsMatrix(-2, 0, 0, -2, 0, 0).Decompose(&sx, &sy, &s, &c, nullptr, nullptr);
    // Equal negative factors read as a half turn with positive scales; the unequal pair below
    // keeps its sign in sx.
    UNIT_TEST_CHECK(sx == 2 && sy == 2 && s == 0 && c == -1);
    GraphicsMatrix(-2, 0, 0, 3, 0, 0).Decompose(&sx, &sy, &s, &c, nullptr, nullptr);
    UNIT_TEST_CHECK(sx == -2 && sy == 3 && s == 0 && c == 1);

    // Rectangles.
    const GraphicsMatrix r = GraphicsMatrix::FromRects(Rect2(0, 0, 1, 1), Rect2(10, 10, 30, 20));
    UNIT_TEST_CHECK(CloseEnough(Vector2(0, 0) * r, Vector2(10, 10)));
    UNIT_TEST_CHECK(CloseEnough(Vector2(1, 1) * r, Vector2(30, 20)));
    // The factors are 20 and 10 with translation (10, 10). Mixing the corners shows that x and y
    // are mapped independently.
    UNIT_TEST_CHECK(CloseEnough(Vector2(1, 0) * r, Vector2(30, 10)));

    // Translation leaves the linear part alone.
    GraphicsMatrix t;
    t.SetTranslationX(4).SetTranslationY(5).TranslateX(1).TranslateY(-1).Translate(1, 1);
    // x is 4 + 1 + 1 = 6 and y is 5 - 1 + 1 = 5, so the chain must have changed t itself.
    UNIT_TEST_CHECK(t.GetTranslation() == Vector2(6, 5) && t.Linear() == Matrix22::Identity());
    UNIT_TEST_CHECK(Vector2(11, 13) * t == Vector2(17, 18));
    t.SetTranslation(Vector2(-1, -2));
    UNIT_TEST_CHECK(t.GetTranslationX() == -1 && t.GetTranslationY() == -2 && t.Linear() == Matrix22::Identity());
}

void Matrix22Tester() {
    const Matrix22 m1(2, 3, 4, 5);
    const Matrix22 m2(3, 4, 5, 6);
    UNIT_TEST_CHECK(Equal(m1 + m2, Matrix22(5, 7, 9, 11)));
    UNIT_TEST_CHECK(Equal(m1 - m2, Matrix22(-1, -1, -1, -1)));
    UNIT_TEST_CHECK(CloseEnough(m1 / m2, m1 * m2.Inverse()));
    UNIT_TEST_CHECK(CloseEnough(5 / m1, 5 * m1.Inverse()));
    UNIT_TEST_CHECK(Equal(-m1, m1 * -1));
    // The point is a row on the left: 1*2 + 2*4 = 10 and 1*3 + 2*5 = 13.
    UNIT_TEST_CHECK(Vector2(1, 2) * m1 == Vector2(10, 13));
    UNIT_TEST_CHECK(CloseEnough(m1 * m1.Inverse(), Matrix22::Identity()));
    const Matrix22 unset;
    // A default Matrix22 must differ even from itself, as NaN does, whereas a default
    // GraphicsMatrix is the identity.
    UNIT_TEST_CHECK(unset != unset);
    UNIT_TEST_CHECK(!(unset == Matrix22(0, 0, 0, 0)));
}

// Constructing these objects at namespace scope passes the testers on during static
// initialization, so nothing here calls them directly.
UnitTests::Register gGraphicMatrixTester("GraphicMatrixTester", GraphicMatrixTester);
UnitTests::Register gMatrix22Tester("Matrix22Tester", Matrix22Tester);

}  // namespace
