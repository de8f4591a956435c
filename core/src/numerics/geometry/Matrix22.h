#pragma once
// A 2x2 matrix of doubles in the row-vector convention: a point (x, y) maps to
// (x*m[0][0] + y*m[1][0], x*m[0][1] + y*m[1][1]). The default is all NaN (unset). Nothing here
// tests for a singular matrix: inverse and division give infinities or NaN instead.

#include "numerics/geometry/Vector2.h"

#include <cmath>

class Matrix22 {
public:
    // All four elements NaN.
    constexpr Matrix22() noexcept = default;
    constexpr Matrix22(Vector2 row0, Vector2 row1) noexcept : fRow{row0, row1} {}
    // Elements in row order: m[0][0] = a, m[0][1] = b, m[1][0] = c, m[1][1] = d.
    constexpr Matrix22(double a, double b, double c, double d) noexcept : fRow{{a, b}, {c, d}} {}

    static constexpr Matrix22 Identity() noexcept { return {1, 0, 0, 1}; }

    // Row 0 for index 0, row 1 for any other index.
    constexpr Vector2& operator[](int i) noexcept { return fRow[i == 0 ? 0 : 1]; }
    constexpr const Vector2& operator[](int i) const noexcept { return fRow[i == 0 ? 0 : 1]; }

    constexpr double Determinant() const noexcept { return fRow[0].x * fRow[1].y - fRow[0].y * fRow[1].x; }

    // The adjugate times 1/det, from a NaN preset; no singularity test.
    constexpr Matrix22 Inverse() const noexcept {
        Matrix22 result;
        const double g = 1 / Determinant();
        result.fRow[0] = {fRow[1].y * g, -fRow[0].y * g};
        result.fRow[1] = {-fRow[1].x * g, fRow[0].x * g};
        return result;
    }

    constexpr Matrix22& operator+=(const Matrix22& o) noexcept { fRow[0] += o.fRow[0]; fRow[1] += o.fRow[1]; return *this; }
    constexpr Matrix22& operator-=(const Matrix22& o) noexcept { fRow[0] -= o.fRow[0]; fRow[1] -= o.fRow[1]; return *this; }
    constexpr Matrix22& operator*=(double s) noexcept { fRow[0] *= s; fRow[1] *= s; return *this; }
    constexpr Matrix22& operator/=(double s) noexcept { return *this *= 1 / s; }
    constexpr Matrix22& operator*=(const Matrix22& o) noexcept { return *this = Product(*this, o); }
    // This times the adjugate of o, divided by det(o).
    constexpr Matrix22& operator/=(const Matrix22& o) noexcept {
        const Matrix22 adjugate(o.fRow[1].y, -o.fRow[0].y, -o.fRow[1].x, o.fRow[0].x);
        return *this = Product(*this, adjugate) / o.Determinant();
    }

    friend constexpr Matrix22 operator+(Matrix22 a, const Matrix22& b) noexcept { return a += b; }
    friend constexpr Matrix22 operator-(Matrix22 a, const Matrix22& b) noexcept { return a -= b; }
    friend constexpr Matrix22 operator-(const Matrix22& a) noexcept { return {-a.fRow[0], -a.fRow[1]}; }
    friend constexpr Matrix22 operator*(Matrix22 a, double s) noexcept { return a *= s; }
    friend constexpr Matrix22 operator*(double s, Matrix22 a) noexcept { return a *= s; }
    friend constexpr Matrix22 operator/(Matrix22 a, double s) noexcept { return a *= 1 / s; }
    friend constexpr Matrix22 operator*(const Matrix22& a, const Matrix22& b) noexcept { return Product(a, b); }
    friend constexpr Matrix22 operator/(Matrix22 a, const Matrix22& b) noexcept { return a /= b; }
    // s times the inverse of m.
    friend constexpr Matrix22 operator/(double s, const Matrix22& m) noexcept { return m.Inverse() * s; }
    friend constexpr Vector2 operator*(Vector2 v, const Matrix22& m) noexcept {
        return {v.x * m.fRow[0].x + v.y * m.fRow[1].x, v.x * m.fRow[0].y + v.y * m.fRow[1].y};
    }

    // Exact on all four elements; NaN is never equal, so a default matrix equals nothing.
    friend constexpr bool operator==(const Matrix22& a, const Matrix22& b) noexcept {
        return a.fRow[0] == b.fRow[0] && a.fRow[1] == b.fRow[1];
    }
    friend constexpr bool operator!=(const Matrix22& a, const Matrix22& b) noexcept { return !(a == b); }

private:
    static constexpr Matrix22 Product(const Matrix22& a, const Matrix22& b) noexcept {
        return {a.fRow[0] * b, a.fRow[1] * b};
    }

    Vector2 fRow[2];
};

// tolerance >= |a - b|.
inline bool CloseEnough(double a, double b, double tolerance) noexcept { return tolerance >= std::fabs(a - b); }

// Every element within 1e-9.
inline bool CloseEnough(const Matrix22& a, const Matrix22& b) noexcept { return CloseEnough(a[0], b[0]) && CloseEnough(a[1], b[1]); }
inline bool Equal(const Matrix22& a, const Matrix22& b) noexcept { return a == b; }
