/*
 * Builds affine maps from point or rectangle pairs, multiplies, divides and inverts them, and
 * reads or replaces scale, rotation and shear. The getters run Decompose, directly or through
 * another getter, and pick out a part. SetScale, SetRotationBySinCos, SetShear and SetSkew run it
 * too, swap one part and give the rest to Compose; the other setters work on rows or columns in
 * place. The scale, rotation and shear calls leave the translation in fRow[2] alone.
 */
#include "numerics/geometry/GraphicsMatrix.h"

#include "numerics/geometry/Trig.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kU = 0x1p-53;  // unit roundoff
using lum::kPi;
using lum::kHalfPi;

// A sine and cosine pair that drifted off the unit circle gets its cosine rebuilt from the sine.
void RepairSinCos(double s, double& c) noexcept {
    // The sine is kept and the cosine keeps only its sign: s = 0.6 with c = 0.7 gives c = 0.8.
    if (std::fabs(s * s + c * c - 1) > kU) c = std::copysign(geometry_trig::Sqrt(1 - s * s), c);
}

// Compares the dot product of rows (a, b) and (c, d) with a bound that shrinks with det. The
// comparison is strict, so a zero determinant never counts as orthogonal.
bool Orthogonal(double a, double b, double c, double d) noexcept {
    const double det = a * d - b * c;
    return 3 * kU * det * det > std::fabs(a * c + b * d);
}

// Zero counts as positive, so two signs can be compared without a third case.
double Signum(double x) noexcept { return x < 0 ? -1 : 1; }

}  // namespace

GraphicsMatrix GraphicsMatrix::FromPoints(Vector2 p0, Vector2 p1, Vector2 p2, Vector2 q0, Vector2 q1, Vector2 q2) noexcept {
    // Zero when the p's lie on one line. For (0,0), (1,0), (0,1) it is -1, and the weights then
    // give q1 - q0, q2 - q0 and q0 as the three rows.
    const double delta = p0.x * (p2.y - p1.y) + p1.x * (p0.y - p2.y) + p2.x * (p1.y - p0.y);
    const double l = 1 / delta;
    // Weights of q0, q1, q2 for the first row, the second row and the translation.
    const double w0[3] = {(p2.y - p1.y) * l, -(p2.y - p0.y) * l, (p1.y - p0.y) * l};
    const double w1[3] = {-(p2.x - p1.x) * l, -(p0.x - p2.x) * l, (p0.x - p1.x) * l};
    const double w2[3] = {-(p2.y * p1.x - p1.y * p2.x) * l, (p2.y * p0.x - p0.y * p2.x) * l,
                          -(p1.y * p0.x - p0.y * p1.x) * l};
    // The weights in w0 and in w1 sum to 0 and those in w2 to 1, so shifting all q's alike moves
    // only the translation.
    const auto combine = [&](const double* w) { return q0 * w[0] + q1 * w[1] + q2 * w[2]; };
    GraphicsMatrix m;
    m.fRow[0] = combine(w0);
    m.fRow[1] = combine(w1);
    m.fRow[2] = combine(w2);
    return m;
}

// Scales first, then places the (x0, y0) corner: x from 2..4 onto 10..30 gives a = 10 and tx = 10
// - 10 * 2 = -10. A source of zero width or height divides by zero.
GraphicsMatrix GraphicsMatrix::FromRects(const Rect2& r1, const Rect2& r2) noexcept {
    const double a = (r2.x1 - r2.x0) / (r1.x1 - r1.x0);
    const double d = (r2.y1 - r2.y0) / (r1.y1 - r1.y0);
    return {a, 0, 0, d, r2.x0 - a * r1.x0, r2.y0 - d * r1.y0};
}

bool GraphicsMatrix::NoShear() const noexcept { return Orthogonal(fRow[0].x, fRow[0].y, fRow[1].x, fRow[1].y); }

GraphicsMatrix& GraphicsMatrix::operator*=(const GraphicsMatrix& o) noexcept {
    // Copied before the rows change, so m *= m still multiplies by the old linear part.
    const Matrix22 linear = o.Linear();
    fRow[0] = fRow[0] * linear;
    fRow[1] = fRow[1] * linear;
    fRow[2] = fRow[2] * linear + o.fRow[2];
    return *this;
}

GraphicsMatrix& GraphicsMatrix::operator/=(const GraphicsMatrix& o) noexcept {
    const double g = 1 / o.Linear().Determinant();
    // Formed in full before any row is written, which keeps m /= m correct.
    const Matrix22 inverse(o.fRow[1].y * g, -o.fRow[0].y * g, -o.fRow[1].x * g, o.fRow[0].x * g);
    fRow[0] = fRow[0] * inverse;
    fRow[1] = fRow[1] * inverse;
    fRow[2] = (fRow[2] - o.fRow[2]) * inverse;
    return *this;
}

GraphicsMatrix GraphicsMatrix::operator!() const noexcept {
    const double a = fRow[0].x, b = fRow[0].y, c = fRow[1].x, d = fRow[1].y;
    const double tx = fRow[2].x, ty = fRow[2].y;
    const double g = 1 / (a * d - b * c);
    // The last two elements are -t times the inverse linear part. For (2, 3, 4, 5, 6, 7), g is
    // -0.5 and the result is (-2.5, 1.5, 2, -1, 1, -2).
    return {d * g, -b * g, -c * g, a * g, (ty * c - tx * d) * g, (tx * b - ty * a) * g};
}

void GraphicsMatrix::Decompose(double* sxOut, double* syOut, double* sinOut, double* cosOut, double* tgOut,
                               double* tzOut) const noexcept {
    const double a = fRow[0].x, b = fRow[0].y, c = fRow[1].x, d = fRow[1].y;
    double sx, sy, s, k, tg = 0, tz = 0;

    if (b == 0 && c == 0) {
        if (a == d && a < 0) {
            // A uniform negative scale reads as a half turn.
            sx = -a, sy = -d, s = 0, k = -1;
        } else {
            // Other signs stay in the scales: diagonal (-2, 3) gives those scales and angle 0.
            sx = a, sy = d, s = 0, k = 1;
        }
    } else if (Orthogonal(a, b, c, d)) {
        // The angle comes from the first row, so sx is a length and never negative here; a mirror
        // can show only in sy.
        geometry_trig::SinCos(geometry_trig::Atan2(b, a), s, k);
        sx = geometry_trig::Sqrt(a * a + b * b);
        sy = geometry_trig::Sqrt(c * c + d * d);
        // The second row is sy (-sin, cos): its sign shows in both elements, so a row whose d
        // vanishes (a mirror about a diagonal) keeps its sign in c.
        if (d * k - c * s < 0) sy = -sy;
    } else {
        // Sheared: 2 / (b/a - d/c) is sin 2theta of the tg form, 2 / (a/b - c/d) that of the tz
        // form. Each gives four candidate angles; the first admissible one wins.
        const bool nonSingular = a * d - b * c != 0;
        const bool aNonNegative = a >= 0;
        const bool bNonNegative = b >= 0;
        // In the tg form b/a - d/c is s/k + k/s = 1/(s k), as the shear cancels. The tz form does
        // the same with a/b - c/d.
        const double w = geometry_trig::Asin(2 / (b / a - d / c));
        const double v = geometry_trig::Asin(2 / (a / b - c / d));
        const auto wrap = [](double x) { return geometry_trig::WrapRadians(x); };
        double candidates[8];
        candidates[0] = w / 2;
        candidates[1] = wrap(w / 2 + kPi);
        candidates[2] = wrap(kPi - w) / 2;
        candidates[3] = wrap(candidates[2] + kPi);
        candidates[4] = v / 2;
        candidates[5] = wrap(v / 2 + kPi);
        candidates[6] = wrap(kPi - v) / 2;
        candidates[7] = wrap(candidates[6] + kPi);

        // Stays NaN, and so do the sine and cosine, if no candidate passes the sign tests.
        double angle = std::numeric_limits<double>::quiet_NaN();
        bool tzForm = false;
        bool found = false;
        // The first pass also wants cosine and sine to match the signs of a and b. The second
        // drops that, for mirrored matrices whose two rows point to different quadrants.
        for (int pass = 0; pass < 2 && !found; ++pass) {
            for (int i = 0; i < 8; ++i) {
                const double theta = candidates[i];
                const bool withinQuarter = std::fabs(theta) <= kHalfPi;
                const bool nonNegative = theta >= 0;
                if (pass == 0 && (withinQuarter != aNonNegative || nonNegative != bNonNegative)) continue;
                // With a non-zero determinant the cosine must have the sign of d and the sine that
                // of -c.
                if (nonSingular != ((withinQuarter == (d >= 0)) && (nonNegative == (-c >= 0)))) continue;
                angle = theta;
                const double magnitude = std::fabs(theta);
                // Angles within 0.001 of an axis are remembered but the search goes on, because
                // the formulas below divide by s or k. Scales 2 and 3, angle 0.2 and tg 0.4 give w
                // = 0.4, and candidate 0 wins at once.
                if (std::fabs(magnitude - kHalfPi) >= 0.001 && magnitude >= 0.001 && std::fabs(magnitude - kPi) >= 0.001) {
                    tzForm = i >= 4;
                    found = true;
                    break;
                }
            }
        }
        geometry_trig::SinCos(angle, s, k);
        if (tzForm) {
            // Solves the products in Compose backwards; sx must come first, since the shear uses
            // it.
            sx = b / s, sy = d / k, tz = (a - sx * k) / b;
        } else {
            sx = a / k, sy = -c / s, tg = (b - sx * s) / a;
        }
    }

    if (sxOut) *sxOut = sx;
    if (syOut) *syOut = sy;
    if (sinOut) *sinOut = s;
    if (cosOut) *cosOut = k;
    if (tgOut) *tgOut = tg;
    if (tzOut) *tzOut = tz;
}

GraphicsMatrix& GraphicsMatrix::Compose(double sx, double sy, double s, double k, double tg, double tz) noexcept {
    // If both shears are non-zero, tg wins and tz is dropped.
    if (tz == 0 || tg != 0) {
        fRow[0] = {sx * k, sx * (s + tg * k)};
        fRow[1] = {-sy * s, sy * (k - tg * s)};
    } else {
        fRow[0] = {sx * (k + tz * s), sx * s};
        fRow[1] = {sy * (tz * k - s), sy * k};
    }
    return *this;
}

Vector2 GraphicsMatrix::GetScale() const noexcept {
    Vector2 scale;
    Decompose(&scale.x, &scale.y, nullptr, nullptr, nullptr, nullptr);
    return scale;
}

void GraphicsMatrix::GetScale(double& sx, double& sy) const noexcept { Decompose(&sx, &sy, nullptr, nullptr, nullptr, nullptr); }

// Runs the whole split for one factor; GetScale gets both from a single run.
double GraphicsMatrix::GetScaleX() const noexcept {
    double sx;
    Decompose(&sx, nullptr, nullptr, nullptr, nullptr, nullptr);
    return sx;
}

double GraphicsMatrix::GetScaleY() const noexcept {
    double sy;
    Decompose(nullptr, &sy, nullptr, nullptr, nullptr, nullptr);
    return sy;
}

lum::Radians GraphicsMatrix::GetRotation() const noexcept {
    double s, c;
    GetRotationSinCos(s, c);
    return lum::Atan2(s, c);
}

void GraphicsMatrix::GetRotationSinCos(double& s, double& c) const noexcept { Decompose(nullptr, nullptr, &s, &c, nullptr, nullptr); }

// Is 0 as well when the split chose the tz form, so 0 alone doesn't mean unsheared; NoShear tests
// that.
double GraphicsMatrix::GetShear() const noexcept {
    double tg;
    Decompose(nullptr, nullptr, nullptr, nullptr, &tg, nullptr);
    return tg;
}

// The old signs go too: diagonal (-2, 3) becomes (k, k), without its mirror.
GraphicsMatrix& GraphicsMatrix::SetScale(double k) noexcept {
    double s, c, tg, tz;
    Decompose(nullptr, nullptr, &s, &c, &tg, &tz);
    return Compose(k, k, s, c, tg, tz);
}

GraphicsMatrix& GraphicsMatrix::SetScaleX(double k) noexcept {
    // S stands leftmost in S * R * H, so scaling a row changes only its own factor. A current
    // factor of 0 makes the ratio non-finite.
    fRow[0] *= k / GetScaleX();
    return *this;
}

GraphicsMatrix& GraphicsMatrix::SetScaleY(double k) noexcept {
    fRow[1] *= k / GetScaleY();
    return *this;
}

// Scales a column, that is the output x, so on a rotated matrix it can bring in shear, unlike
// SetScaleX.
GraphicsMatrix& GraphicsMatrix::ScaleX(double k) noexcept {
    fRow[0].x *= k;
    fRow[1].x *= k;
    return *this;
}

GraphicsMatrix& GraphicsMatrix::ScaleY(double k) noexcept {
    fRow[0].y *= k;
    fRow[1].y *= k;
    return *this;
}

GraphicsMatrix& GraphicsMatrix::SetScaleXY(double kx, double ky) noexcept {
    const double a = fRow[0].x, b = fRow[0].y, c = fRow[1].x, d = fRow[1].y;
    double s, k, tg;
    if (b == 0 && c == 0) {
        s = 0, k = 1, tg = 0;
    } else if (Orthogonal(a, b, c, d)) {
        const double r = geometry_trig::Sqrt(c * c + a * a);
        s = -c / r, k = a / r, tg = 0;
    } else {
        geometry_trig::SinCos(geometry_trig::Atan(c / a), s, k);
        // Atan can't tell opposite quadrants apart, so the signs are restored from the first
        // column, which is (k, -s) times its scale.
        if (Signum(k) != Signum(a)) k = -k;
        if (Signum(s) == Signum(c)) s = -s;  // the sine takes the sign opposite to c
        // The numerator is tg times the old second column scale and the denominator is that scale,
        // so it cancels.
        tg = (b * k - d * s) / (d * k + b * s);
    }
    fRow[0] = {k * kx, (k * tg + s) * ky};
    fRow[1] = {-s * kx, (k - s * tg) * ky};
    return *this;
}

// Turns the linear part only; multiplying by a rotation matrix would turn the translation as well.
GraphicsMatrix& GraphicsMatrix::Rotate(double angle) noexcept {
    double s, c;
    geometry_trig::SinCos(angle, s, c);
    return RotateBySinCos(s, c);
}

GraphicsMatrix& GraphicsMatrix::RotateBySinCos(double s, double c) noexcept {
    RepairSinCos(s, c);
    for (int i = 0; i < 2; ++i) {
        const Vector2 row = fRow[i];
        fRow[i] = {row.x * c - row.y * s, row.x * s + row.y * c};
    }
    return *this;
}

GraphicsMatrix& GraphicsMatrix::SetRotation(double angle) noexcept {
    double s, c;
    geometry_trig::SinCos(angle, s, c);
    return SetRotationBySinCos(s, c);
}

GraphicsMatrix& GraphicsMatrix::SetRotationBySinCos(double s, double c) noexcept {
    RepairSinCos(s, c);
    double sx, sy, tg, tz;
    // The old angle is discarded, so SetRotation(0) makes diagonal (-2, -2) into (2, 2) but leaves
    // (-2, 3) as it is.
    Decompose(&sx, &sy, nullptr, nullptr, &tg, &tz);
    return Compose(sx, sy, s, c, tg, tz);
}

GraphicsMatrix& GraphicsMatrix::SetShear(double k) noexcept {
    double sx, sy, s, c;
    Decompose(&sx, &sy, &s, &c, nullptr, nullptr);
    // Passing tg as 0 makes Compose take the tz form; k = 0 leaves no shear.
    return Compose(sx, sy, s, c, 0, k);
}

GraphicsMatrix& GraphicsMatrix::SetSkew(double k) noexcept {
    double sx, sy, s, c;
    Decompose(&sx, &sy, &s, &c, nullptr, nullptr);
    Compose(sx, sy, s, c, 0, 0);
    // With the shear gone, this yields the tg form with tg = k.
    return SkewY(k);
}

GraphicsMatrix& GraphicsMatrix::SkewX(double k) noexcept {
    fRow[0].x += k * fRow[0].y;
    fRow[1].x += k * fRow[1].y;
    return *this;
}

GraphicsMatrix& GraphicsMatrix::SkewY(double k) noexcept {
    fRow[0].y += k * fRow[0].x;
    fRow[1].y += k * fRow[1].x;
    return *this;
}
