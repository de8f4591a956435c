/*
 * Checks a 3x3 matrix type against hand-worked numbers and algebraic identities: products,
 * inverses, the error for singular input, and the product of a row vector with a matrix. Results
 * that are exact in double arithmetic are compared for equality, while inverses of general
 * matrices go through ExpectNear with an absolute tolerance. Rotation and Transpose supply an
 * independent expected inverse, since a rotation's inverse is its transpose. Every case builds its
 * own matrices, so the tests share no state and can run in any order.
 */
#include "numerics/matrix33/Matrix33.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The tolerance is absolute and applies to each element separately. A failure prints row and
// column as two adjacent digits, so "element 12" is row 1, column 2.
void ExpectNear(const Matrix33& a, const Matrix33& b, double tolerance) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << "element " << i << j;
}

Matrix33 Transpose(const Matrix33& a) {
    Matrix33 t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t.m[i][j] = a.m[j][i];
    return t;
}

// Rotation about z by angle c, then about x by angle s, as a product of two rotations.
Matrix33 Rotation(double z, double x) {
    // Both factors are written for row vectors multiplied from the left: (1, 0, 0) times rz is
    // (cos z, sin z, 0). In rz * rx the z rotation therefore acts first.
    const Matrix33 rz(std::cos(z), std::sin(z), 0, -std::sin(z), std::cos(z), 0, 0, 0, 1);
    const Matrix33 rx(1, 0, 0, 0, std::cos(x), std::sin(x), 0, -std::sin(x), std::cos(x));
    return rz * rx;
}

TEST(Matrix33, DefaultIsIdentity) {
    EXPECT_EQ(Matrix33(), Matrix33(1, 0, 0, 0, 1, 0, 0, 0, 1));
}

TEST(Matrix33, ProductIsRowTimesColumn) {
    const Matrix33 p(1, 2, 3, 4, 5, 6, 7, 8, 10);
    // The product is not commutative, so both orders are checked: the first element is 1*2 + 2*1 +
    // 3*0 = 4 for p * q, but 2*1 + 0*4 + 1*7 = 9 for q * p.
    const Matrix33 q(2, 0, 1, 1, 3, 0, 0, 1, 4);
    // Worked by hand: row i of p times column j of q.
    EXPECT_EQ(p * q, Matrix33(4, 9, 13, 13, 21, 28, 22, 34, 47));
    EXPECT_EQ(q * p, Matrix33(9, 12, 16, 13, 17, 21, 32, 37, 46));
    EXPECT_EQ(p * Matrix33(), p);
    EXPECT_EQ(Matrix33() * p, p);
}

TEST(Matrix33, InverseOfIdentityIsIdentity) {
    EXPECT_EQ(Matrix33::Inverse(Matrix33()), Matrix33());
}

TEST(Matrix33, InverseOfRotationIsItsTranspose) {
    const Matrix33 r = Rotation(0.7, -1.9);
    ExpectNear(Matrix33::Inverse(r), Transpose(r), 1e-15);
}

TEST(Matrix33, InverseTimesMatrixIsIdentity) {
    const Matrix33 cases[] = {
        Matrix33(1, 2, 3, 4, 5, 6, 7, 8, 10),
        Matrix33(0, 1, 0, 0, 0, 1, 1, 0, 0),  // a permutation: zero diagonal
        Matrix33(2, 0, 0, 0, -4, 0, 0, 0, 0.5),
        Matrix33(1e-8, 3, -2, 5, 1e8, 0.25, -7, 11, 13),
    };
    // Both orders of multiplication are tested, because a wrong result could still pass as an
    // inverse from one side within the tolerance.
    for (const Matrix33& a : cases) {
        const Matrix33 inverse = Matrix33::Inverse(a);
        ExpectNear(a * inverse, Matrix33(), 1e-9);
        ExpectNear(inverse * a, Matrix33(), 1e-9);
    }
    // Exact in binary: the inverse of a diagonal matrix of powers of two.
    EXPECT_EQ(Matrix33::Inverse(Matrix33(2, 0, 0, 0, -4, 0, 0, 0, 0.5)),
              Matrix33(0.5, 0, 0, 0, -0.25, 0, 0, 0, 2));
}

TEST(Matrix33, SingularMatrixThrowsWithItsText) {
    const Matrix33 singular[] = {
        Matrix33(1, 2, 3, 1, 2, 3, 4, 5, 6),  // two equal rows
        Matrix33(1, 2, 3, 4, 5, 6, 7, 8, 9),  // dependent rows
        Matrix33(0, 0, 0, 0, 0, 0, 0, 0, 0),
    };
    for (const Matrix33& a : singular) {
        try {
            Matrix33::Inverse(a);
            ADD_FAILURE() << "no exception";
        } catch (const Matrix33::Error& e) {
            EXPECT_EQ(e.Code(), 0u);
            EXPECT_EQ(std::string(e.what()), "Matrix33: The matrix is singular and cannot be inverted");
        }
    }
}

// Code 7 has no text of its own and falls back to the generic one, yet the number survives
// copying. A default-constructed error carries the singular-matrix text.
TEST(Matrix33, ErrorTextsAndCopy) {
    const Matrix33::Error other(7);
    EXPECT_EQ(std::string(other.what()), "Matrix33: unknown error");
    const Matrix33::Error copy = other;
    EXPECT_EQ(copy.Code(), 7u);
    EXPECT_EQ(std::string(Matrix33::Error().what()),
              "Matrix33: The matrix is singular and cannot be inverted");
}

// A tiny but nonzero pivot such as 1e-300 must not count as singular. NaN must not raise the error
// either; it has to show up in the result, even in an element away from where it entered.
TEST(Matrix33, NearlySingularIsInvertedAndNaNPropagates) {
    EXPECT_NO_THROW(Matrix33::Inverse(Matrix33(1, 0, 0, 0, 1e-300, 0, 0, 0, 1)));
    const Matrix33 withNaN(NAN, 0, 0, 0, 1, 0, 0, 0, 1);
    Matrix33 inverse;
    EXPECT_NO_THROW(inverse = Matrix33::Inverse(withNaN));
    EXPECT_TRUE(std::isnan(inverse.m[1][1]));
}

}  // namespace

namespace {

TEST(Matrix33, RowVectorProduct) {
    const Matrix33 a(1, 2, 3, 4, 5, 6, 7, 8, 10);
    struct Case { Vector3 v, expected; };
    const Case cases[] = {
        {{1, 0, 0}, {1, 2, 3}},     // the first row
        {{0, 1, 0}, {4, 5, 6}},
        {{0, 0, 1}, {7, 8, 10}},
        {{1, 1, 1}, {12, 15, 19}},  // column sums: v·M, not M·v
        {{2, -1, 0.5}, {1.5, 3, 5}},
    };
    for (const Case& c : cases) {
        const Vector3 r = c.v * a;
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.z, c.expected.z);
    }
    // Applying P then Q equals applying P·Q.
    const Matrix33 q(0, 1, 0, -1, 0, 0, 0, 0, 1);
    // Here v * a is (13.25, 14.5, 18.75), and q maps (x, y, z) to (-y, x, z), so both routes lead
    // to (-14.5, 13.25, 18.75).
    const Vector3 v{0.25, -2, 3};
    const Vector3 stepwise = (v * a) * q;
    const Vector3 composed = v * (a * q);
    EXPECT_DOUBLE_EQ(stepwise.x, composed.x);
    EXPECT_DOUBLE_EQ(stepwise.y, composed.y);
    EXPECT_DOUBLE_EQ(stepwise.z, composed.z);
}

}  // namespace
