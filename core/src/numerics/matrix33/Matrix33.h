#pragma once
// 3x3 matrix of doubles for rotating points of three-dimensional space. Vectors are row
// vectors: a point v is transformed as v·M, so a chain of transforms is the product of its
// matrices in the order they are applied.

#include "runtime/exceptions/CodedError.h"
#include "numerics/geometry/Vector3.h"

#include <cstdint>
#include <exception>

class Matrix33 {
public:
    // Raised by Inverse for a matrix whose determinant is exactly zero (code 0).
    class Error : public lum::CodedError<Error, std::uint32_t> {
    public:
        explicit Error(std::uint32_t code = 0) noexcept : CodedError(code) {}
        static constexpr lum::CodeText kTexts[] = {
            {0, "Matrix33: The matrix is singular and cannot be inverted"},
        };
        static constexpr const char* kUnknownText = "Matrix33: unknown error";
    };

    // The identity (unlike the vector types, the default is not NaN).
    constexpr Matrix33() noexcept = default;
    // Elements in row-major order.
    constexpr Matrix33(double m00, double m01, double m02, double m10, double m11, double m12,
                       double m20, double m21, double m22) noexcept
        : m{{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}} {}

    // The ordinary product P·Q: applying P first, then Q, to a row vector.
    friend constexpr Matrix33 operator*(const Matrix33& p, const Matrix33& q) noexcept {
        Matrix33 r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r.m[i][j] = p.m[i][0] * q.m[0][j] + p.m[i][1] * q.m[1][j] + p.m[i][2] * q.m[2][j];
        return r;
    }

    // The row vector v·M.
    friend constexpr Vector3 operator*(const Vector3& v, const Matrix33& a) noexcept {
        return {v.x * a.m[0][0] + v.y * a.m[1][0] + v.z * a.m[2][0],
                v.x * a.m[0][1] + v.y * a.m[1][1] + v.z * a.m[2][1],
                v.x * a.m[0][2] + v.y * a.m[1][2] + v.z * a.m[2][2]};
    }

    friend constexpr bool operator==(const Matrix33&, const Matrix33&) noexcept = default;

    // The inverse by cofactors. No tolerance: a nearly singular matrix is inverted, a NaN
    // element gives NaN elements. Throws Error (code 0) when the determinant is exactly zero.
    static Matrix33 Inverse(const Matrix33& a);

    // Element (row, column), both 0..2.
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
