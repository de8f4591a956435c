#pragma once
// The 2-D affine transform of the whole system, in the row-vector convention: a point (x, y)
// maps to (x*a + y*c + tx, x*b + y*d + ty), so m1 * m2 applies m1 first. Rows: (a, b), (c, d)
// and the translation (tx, ty). The default is the identity. Nothing here throws: singular and
// degenerate input gives infinities or NaN.
//
// The linear part can be read as S * R * H: scale diag(sx, sy), rotation by theta
// [[cos, sin], [-sin, cos]], and a shear either [[1, tg], [0, 1]] or [[1, 0], [tz, 1]] (at most
// one of tg and tz non-zero). The scale, rotation and shear setters decompose, change one part and
// compose again; the translation never takes part.

#include "numerics/geometry/Matrix22.h"
#include "numerics/geometry/Rect2.h"
#include "numerics/geometry/Vector2.h"
#include "runtime/math/Radians.h"

class GraphicsMatrix {
public:
    // The identity.
    constexpr GraphicsMatrix() noexcept : fRow{{1, 0}, {0, 1}, {0, 0}} {}
    constexpr GraphicsMatrix(double a, double b, double c, double d, double tx, double ty) noexcept
        : fRow{{a, b}, {c, d}, {tx, ty}} {}

    static constexpr GraphicsMatrix FromElements(double a, double b, double c, double d, double tx, double ty) noexcept {
        return {a, b, c, d, tx, ty};
    }
    static constexpr GraphicsMatrix FromMatrix22(const Matrix22& linear, Vector2 translation) noexcept {
        return {linear[0].x, linear[0].y, linear[1].x, linear[1].y, translation.x, translation.y};
    }
    // The affine map taking p0, p1, p2 to q0, q1, q2; collinear p's give non-finite elements.
    static GraphicsMatrix FromPoints(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 q0, Vector2 q1, Vector2 q2) noexcept;
    // The map taking r1 onto r2 corner to corner ((x0, y0) to (x0', y0'), (x1, y1) to (x1', y1'));
    // each rectangle keeps its orientation, so a flipped target mirrors.
    static GraphicsMatrix FromRects(const Rect2& r1, const Rect2& r2) noexcept;

    // Rows 0 and 1 of the linear part; every index above 1 (and below 0) is clamped to the
    // nearest row, so 2 and up give the translation.
    constexpr Vector2& operator[](int i) noexcept { return fRow[Clamp(i)]; }
    constexpr const Vector2& operator[](int i) const noexcept { return fRow[Clamp(i)]; }
    constexpr Vector2 Row(int i) const noexcept { return fRow[Clamp(i)]; }
    constexpr Matrix22 Linear() const noexcept { return {fRow[0], fRow[1]}; }

    // A point times the matrix.
    static constexpr Vector2 Transform(Vector2 p, const GraphicsMatrix& m) noexcept {
        return {p.x * m.fRow[0].x + p.y * m.fRow[1].x + m.fRow[2].x, p.x * m.fRow[0].y + p.y * m.fRow[1].y + m.fRow[2].y};
    }

    constexpr Vector2 GetTranslation() const noexcept { return fRow[2]; }
    constexpr double GetTranslationX() const noexcept { return fRow[2].x; }
    constexpr double GetTranslationY() const noexcept { return fRow[2].y; }
    constexpr void GetTranslation(double& tx, double& ty) const noexcept { tx = fRow[2].x; ty = fRow[2].y; }
    constexpr GraphicsMatrix& SetTranslation(Vector2 t) noexcept { fRow[2] = t; return *this; }
    constexpr GraphicsMatrix& SetTranslation(double tx, double ty) noexcept { fRow[2] = {tx, ty}; return *this; }
    constexpr GraphicsMatrix& SetTranslationX(double tx) noexcept { fRow[2].x = tx; return *this; }
    constexpr GraphicsMatrix& SetTranslationY(double ty) noexcept { fRow[2].y = ty; return *this; }
    constexpr GraphicsMatrix& Translate(Vector2 t) noexcept { fRow[2] += t; return *this; }
    constexpr GraphicsMatrix& Translate(double dx, double dy) noexcept { fRow[2] += Vector2(dx, dy); return *this; }
    constexpr GraphicsMatrix& TranslateX(double dx) noexcept { fRow[2].x += dx; return *this; }
    constexpr GraphicsMatrix& TranslateY(double dy) noexcept { fRow[2].y += dy; return *this; }

    // Exactly (1, 0, 0, 1, 0, 0); NaN anywhere makes it false.
    constexpr bool IsIdentity() const noexcept {
        return fRow[0] == Vector2(1, 0) && fRow[1] == Vector2(0, 1) && fRow[2] == Vector2(0, 0);
    }
    // The two rows of the linear part are orthogonal (to 3u * det^2).
    bool NoShear() const noexcept;

    // --- Arithmetic; compound forms change this matrix and return it. ---
    constexpr GraphicsMatrix& operator+=(const GraphicsMatrix& o) noexcept {
        for (int i = 0; i < 3; ++i) fRow[i] += o.fRow[i];
        return *this;
    }
    constexpr GraphicsMatrix& operator-=(const GraphicsMatrix& o) noexcept {
        for (int i = 0; i < 3; ++i) fRow[i] -= o.fRow[i];
        return *this;
    }
    // With a vector: the translation only.
    constexpr GraphicsMatrix& operator+=(Vector2 v) noexcept { fRow[2] += v; return *this; }
    constexpr GraphicsMatrix& operator-=(Vector2 v) noexcept { fRow[2] -= v; return *this; }
    constexpr GraphicsMatrix& operator*=(double s) noexcept {
        for (auto& row : fRow) row *= s;
        return *this;
    }
    // One reciprocal, then a product.
    constexpr GraphicsMatrix& operator/=(double s) noexcept { return *this *= 1 / s; }
    // Linear part M1*M2, translation t1*M2 + t2.
    GraphicsMatrix& operator*=(const GraphicsMatrix& o) noexcept;
    // This times the inverse of o, formed directly: linear part M1*M2^-1, translation
    // (t1 - t2)*M2^-1, with one reciprocal of det(M2).
    GraphicsMatrix& operator/=(const GraphicsMatrix& o) noexcept;

    // The inverse; a singular matrix gives infinite or NaN elements.
    GraphicsMatrix operator!() const noexcept;

    friend constexpr GraphicsMatrix operator+(GraphicsMatrix a, const GraphicsMatrix& b) noexcept { return a += b; }
    friend constexpr GraphicsMatrix operator-(GraphicsMatrix a, const GraphicsMatrix& b) noexcept { return a -= b; }
    friend constexpr GraphicsMatrix operator-(GraphicsMatrix a) noexcept {
        for (auto& row : a.fRow) row = -row;
        return a;
    }
    friend constexpr GraphicsMatrix operator+(GraphicsMatrix m, Vector2 v) noexcept { return m += v; }
    friend constexpr GraphicsMatrix operator-(GraphicsMatrix m, Vector2 v) noexcept { return m -= v; }
    friend constexpr GraphicsMatrix operator*(GraphicsMatrix m, double s) noexcept { return m *= s; }
    friend constexpr GraphicsMatrix operator*(double s, GraphicsMatrix m) noexcept { return m *= s; }
    friend constexpr GraphicsMatrix operator/(GraphicsMatrix m, double s) noexcept { return m /= s; }
    friend GraphicsMatrix operator*(GraphicsMatrix a, const GraphicsMatrix& b) noexcept { return a *= b; }
    friend GraphicsMatrix operator/(GraphicsMatrix a, const GraphicsMatrix& b) noexcept { return a /= b; }
    // (!m) * s.
    friend GraphicsMatrix operator/(double s, const GraphicsMatrix& m) noexcept { return !m * s; }
    friend constexpr Vector2 operator*(Vector2 p, const GraphicsMatrix& m) noexcept { return Transform(p, m); }

    // Exact on all six elements; NaN is never equal.
    friend constexpr bool operator==(const GraphicsMatrix& a, const GraphicsMatrix& b) noexcept {
        return a.fRow[0] == b.fRow[0] && a.fRow[1] == b.fRow[1] && a.fRow[2] == b.fRow[2];
    }
    friend constexpr bool operator!=(const GraphicsMatrix& a, const GraphicsMatrix& b) noexcept { return !(a == b); }

    // --- Scale, rotation and shear. Angles in radians. ---

    // The S*R*H split of the linear part; any output may be null.
    void Decompose(double* sx, double* sy, double* sinTheta, double* cosTheta, double* tg, double* tz) const noexcept;
    // Replaces the linear part by S*R*H (the tg form unless tg is 0 and tz is not).
    GraphicsMatrix& Compose(double sx, double sy, double sinTheta, double cosTheta, double tg, double tz) noexcept;

    Vector2 GetScale() const noexcept;
    void GetScale(double& sx, double& sy) const noexcept;
    double GetScaleX() const noexcept;
    double GetScaleY() const noexcept;
    // The angle of the rotation part, in [-pi, pi].
    lum::Radians GetRotation() const noexcept;
    void GetRotationSinCos(double& sinTheta, double& cosTheta) const noexcept;
    // tg of the decomposition.
    double GetShear() const noexcept;

    // Both scale factors set to k; rotation and shear kept.
    GraphicsMatrix& SetScale(double k) noexcept;
    // First row times k / GetScaleX(); second row times k / GetScaleY().
    GraphicsMatrix& SetScaleX(double k) noexcept;
    GraphicsMatrix& SetScaleY(double k) noexcept;
    // First column (a, c), second column (b, d) times k.
    GraphicsMatrix& ScaleX(double k) noexcept;
    GraphicsMatrix& ScaleY(double k) noexcept;
    // Rebuilds the linear part as R * [[1, tg], [0, 1]] * diag(kx, ky) keeping R and tg.
    GraphicsMatrix& SetScaleXY(double kx, double ky) noexcept;

    // Every row of the linear part turned by the angle: (x, y) -> (x c - y s, x s + y c).
    GraphicsMatrix& Rotate(double angle) noexcept;
    GraphicsMatrix& RotateBySinCos(double s, double c) noexcept;
    // The rotation part replaced; scale and shear kept.
    GraphicsMatrix& SetRotation(double angle) noexcept;
    GraphicsMatrix& SetRotationBySinCos(double s, double c) noexcept;
    // The shear replaced by the tz form with tz = k.
    GraphicsMatrix& SetShear(double k) noexcept;
    // Shear removed, then SkewY(k).
    GraphicsMatrix& SetSkew(double k) noexcept;
    // a += k b, c += k d.
    GraphicsMatrix& SkewX(double k) noexcept;
    // b += k a, d += k c.
    GraphicsMatrix& SkewY(double k) noexcept;

private:
    static constexpr int Clamp(int i) noexcept { return i <= 0 ? 0 : (i == 1 ? 1 : 2); }

    Vector2 fRow[3];
};

// Every element within 1e-9.
inline bool CloseEnough(const GraphicsMatrix& a, const GraphicsMatrix& b) noexcept {
    return CloseEnough(a[0], b[0]) && CloseEnough(a[1], b[1]) && CloseEnough(a[2], b[2]);
}
inline bool Equal(const GraphicsMatrix& a, const GraphicsMatrix& b) noexcept { return a == b; }
