/*
 * Inverts a 3x3 matrix by multiplying its transposed cofactors by the reciprocal of the
 * determinant.
 */
#include "numerics/matrix33/Matrix33.h"

Matrix33 Matrix33::Inverse(const Matrix33& a) {
    const double m00 = a.m[0][0], m01 = a.m[0][1], m02 = a.m[0][2];
    const double m10 = a.m[1][0], m11 = a.m[1][1], m12 = a.m[1][2];
    const double m20 = a.m[2][0], m21 = a.m[2][1], m22 = a.m[2][2];

    // The determinant with its sign reversed; the cofactors below carry the matching sign.
    const double d = m00 * m12 * m21 - m11 * m00 * m22 + m01 * m10 * m22 - m02 * m10 * m21 +
                     m20 * m02 * m11 - m20 * m01 * m12;
    if (d == 0) throw Error(0);
    const double r = 1 / d;

    // For the diagonal matrix (2, 4, 5), d is -40 and the first element is (0 - 20) * (-1/40) =
    // 0.5: the two reversed signs cancel.
    return Matrix33((m21 * m12 - m11 * m22) * r, (m01 * m22 - m02 * m21) * r,
                    (m11 * m02 - m01 * m12) * r, (m10 * m22 - m20 * m12) * r,
                    (m20 * m02 - m00 * m22) * r, (m00 * m12 - m02 * m10) * r,
                    (m11 * m20 - m10 * m21) * r, (m00 * m21 - m20 * m01) * r,
                    (m01 * m10 - m11 * m00) * r);
}
