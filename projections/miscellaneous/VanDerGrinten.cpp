#include "projections/miscellaneous/VanDerGrinten.h"

#include "numerics/curves/CircleCurve.h"
#include "projection/kit/NextToPole.h"
#include "projection/kit/TinyAngles.h"
#include "projection/object/Outline.h"
#include "runtime/angles/Angle.h"

#include <algorithm>

namespace MiscellaneousFamily {

namespace {

constexpr double kPi2 = kPi * kPi;
constexpr double kPi3 = kPi2 * kPi;
constexpr double kPi4 = kPi2 * kPi2;
constexpr double kSqrt2 = 1.4142135623730951;

// How near the cubic's arc sine s may come to +-1 before its root is polished, as a bound on
// 1 - s^2 (1 - |s| below 1e-4): the root's error grows as 1e-16 / sqrt(1 - |s|), about 2.5e-14
// rad at this bound (3.6 % of the world polished).
constexpr double kVanDerGrintenPolish = 2e-4;

double Clamp(double v, double lo, double hi) noexcept { return v < lo ? lo : v > hi ? hi : v; }

// The larger root of v r^2 + B r + c = 0 (v > 0): the one where the derivative 2 v r + B is larger.
double LargerRoot(double v, double B, double c) noexcept {
    double r1, r2;
    lum::SolveQuadratic(v, B, c, r1, r2);
    return 2 * v * r1 + B > 2 * v * r2 + B ? r1 : r2;
}

}  // namespace

Vector2 VanDerGrintenI::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    const double P = std::fabs(phi);
    const double L = std::fabs(Angle::NormalizedRadians(lambda));
    const double d = lum::Sqrt(kPi + 2 * P);
    const double e = kPi - P;
    const double f = lum::Sqrt(Clamp(kPi - 2 * P, 0, kPi));
    const double g = (d - f) * P / (e * d);
    if (P == kHalfPi) return {SignOf(0, lambda), SignOf(kPi, phi)};
    if (L == 0) {
        // The central meridian, y = pi tan(theta / 2), without the quotient of small numbers below.
        const double sine = std::fmin(1.0, 2 * P / kPi);
        return {SignOf(0, lambda), SignOf(kPi, phi) * sine / (1 + lum::Sqrt(1 - sine * sine))};
    }
    if (L < 1e-6 && P < 1e-5)
        return {SignOf(1, lambda) * (L - P * P * L / kPi2 + P * P * L * L * L / kPi4), SignOf(1, phi) * (P + P * P * L * L / kPi3)};
    // Below 1e-100 c^2 underflows (a longitude of 2e-308 gave NaN): x is the longitude times its
    // slope there.
    if (L < 1e-100) return kit::AtTinyLongitude(lambda, 1e-100, [this, phi](double l) { return Forward({phi, l, 0}); });
    const double l = P * P * (d - f) / (e * e * d) - 1;
    const double b = P / e;
    const double o = (b * b - 1) / 2;
    double r, t;
    if (L > kHalfPi) {
        const double m = (kPi2 - L * L) / (2 * kPi * L);
        const double u = m * g;
        const double v = (u * u + 1) / (2 * kPi2);
        r = LargerRoot(v, -l * m / kPi, o);
        const double h1 = m * m * g * g + 1;
        const double S = lum::Sqrt(std::fmax(0.0, h1 + m * m - 2 * m * m * g * b - b * b));
        t = (m * m * g + b - S * u) / h1;
    } else {
        const double c = 2 * kPi * std::fabs(L / (kPi2 - L * L));
        const double U = c * c;
        const double h1 = U + g * g;
        const double v = h1 / (2 * kPi2);
        r = LargerRoot(v, -l * c / kPi, o * U);
        // g (1 - S) with S^2 = 1 + D multiplied out: next to the equator and the central meridian
        // S is 1 within rounding and the difference would be all of t.
        const double D = h1 - 2 * g * b - U * b * b;
        const double S = lum::Sqrt(std::fmax(0.0, 1 + D));
        t = (U * b - g * D / (1 + S)) / h1;
    }
    return {SignOf(1, lambda) * r, SignOf(kPi, phi) * t};
}

Spherical VanDerGrintenI::Inverse(const Vector2& p) const noexcept {
    if (!VanDerGrintenIII::InDisc(p)) return kit::kNoPoint;
    const double X = std::fabs(p.x) * (lum::kTwoOverPi / 2), Y = std::fabs(p.y) * (lum::kTwoOverPi / 2);
    const double xx = X * X, yy = Y * Y, r2 = xx + yy;
    // The longitude: 2 |x| / (1 + S - r2), the quadratic's root with its difference of nearly
    // equal numbers multiplied out; S^2 = (1 - y^2)^2 + x^2 (2 + 2 y^2 + x^2) keeps its digits at the poles.
    const double oneLessYY = (1 - Y) * (1 + Y);
    const double S = lum::Sqrt(oneLessYY * oneLessYY + xx * (2 + 2 * yy + xx));
    double lambda = X == 0 ? 0.0 : 2 * std::fabs(p.x) / (1 + S - r2);
    // The latitude over pi is the middle root t of c3 t^3 + c2 t^2 + c1 t + y^2 = 0. With
    // a = c2 / (3 c3), b = c1 / c3, k^2 = a^2 - b / 3 and q = y^2 / c3 + a (2 a^2 - b) it is
    // t = 2 k w - a, w the middle root of 4 w^3 - 3 w + s = 0, s = q / (2 k^3): w = sin(asin(s) / 3).
    // One division by c3 serves every coefficient; asin s = atan(q / sqrt(4 k^6 - q^2)) keeps k's
    // square root and s's division off the way to the latitude; and the sine's angle is within
    // pi/6 of 0, where its kernel needs no reduction.
    const double c1 = -Y * (1 + r2);
    const double c2 = c1 - 2 * yy + xx;
    const double c3 = -2 * c1 + 1 + 2 * yy + r2 * r2;
    const double inverseC3 = 1 / c3;
    const double shift = c2 * inverseC3 / 3, linear = c1 * inverseC3;
    const double kk0 = shift * shift - linear / 3;
    const double kk = kk0 > 0 ? kk0 : 0.0;
    const double q = yy * inverseC3 + shift * (2 * shift * shift - linear);
    const double k6 = 4 * kk * kk * kk, rest0 = k6 - q * q;  // 4 k^6 (1 - s^2)
    const double rest = rest0 > 0 ? rest0 : 0.0;
    const double c = lum::Sqrt(rest), aq = std::fabs(q);
    const double third = std::copysign(aq <= c ? lum::AtanKernel(aq / c) : kHalfPi - lum::AtanKernel(c / aq), q) / 3;
    double phi = Y == 0 ? 0.0 : kPi * (2 * lum::Sqrt(kk) * lum::SinKernel(third) - shift);
    phi = Clamp(phi, 0, kHalfPi);
    lambda = Clamp(lambda, 0, kPi);
    // Where the cubic's roots nearly meet (next to the rim) the arc sine keeps only half the
    // digits, and next to the centre and the poles the cubic's terms cancel. The longitude keeps
    // its digits everywhere (within 3e-15 rad over the ground), so the latitude alone is polished:
    // Newton's method along the longitude's meridian on the forward's image, the step the image's
    // error projected on the meridian's direction, which is differenced once (the chord method).
    if ((rest < kVanDerGrintenPolish * k6 || r2 < 1e-3 || yy > 0.98) && Y < 1) {
        const double tx = std::fabs(p.x), ty = std::fabs(p.y);
        // Next to a pole the image moves as the square root of the distance to it, so the steps
        // are in u = sqrt(pi/2 - phi), in which the map is smooth; there the meridians near +-180
        // reach the pole level, and y alone would not tell the latitude.
        const bool polar = yy > 0.98;
        const auto latitude = [polar](double u) { return polar ? kHalfPi - u * u : u; };
        double u = polar ? lum::Sqrt(kHalfPi - phi) : phi;
        const double h = polar || u < 1 ? 1e-7 : -1e-7;
        Vector2 at = Forward({latitude(u), lambda, 0});
        const Vector2 next = Forward({latitude(u + h), lambda, 0});
        const double dx = (next.x - at.x) / h, dy = (next.y - at.y) / h;
        const double norm = dx * dx + dy * dy;
        for (int i = 0; i < 4 && norm > 0; ++i) {
            const double step = ((at.x - tx) * dx + (at.y - ty) * dy) / norm;
            u = polar ? std::fmax(u - step, 0.0) : Clamp(u - step, 0, kHalfPi);
            // The differenced direction is good to some 1e-5 of itself even where u is small at a
            // pole, so a step below 1e-12 leaves rounding behind and needs no forward to confirm it.
            if (std::fabs(step) < 1e-12) break;
            at = Forward({latitude(u), lambda, 0});
        }
        phi = Clamp(latitude(u), 0, kHalfPi);
    }
    return {SignOf(phi, p.y), SignOf(lambda, p.x), 0};
}

Vector2 VanDerGrintenII::Forward(const Spherical& p) const noexcept {
    if (!InWorld(p)) return kit::kNoImage;
    const double phi = p.latitude, lambda = p.longitude;
    const double P = std::fabs(phi), L = std::fabs(lambda);
    const double sx = lambda < 0 ? -1.0 : 1.0, sy = phi < 0 ? -1.0 : 1.0;
    // Next to the equator the first terms in phi: x = lambda (1 - phi^2 (1 + (lambda/pi)^2) / pi^2),
    // y = phi (1 + (lambda/pi)^2) (the x term once lacked the factor, 1.8e-7 off at 0.07 degrees).
    if (P < 1e-8) return {sx * (L - P * P * L * (1 + L * L / kPi2) / kPi2), sy * P * (L * L + kPi2) / kPi2};
    if (L == 0) {
        // The central meridian, y = pi tan(theta / 2), sin theta = 2|phi|/pi.
        const double sine = std::fmin(1.0, 2 * P / kPi);
        return {SignOf(0, lambda), SignOf(kPi, phi) * sine / (1 + lum::Sqrt(1 - sine * sine))};
    }
    // Below 1e-100 A^2 overflows (a subnormal longitude gave NaN at the poles): x is the longitude
    // times its slope there.
    if (L < 1e-100) return kit::AtTinyLongitude(lambda, 1e-100, [this, phi](double l) { return Forward({phi, l, 0}); });
    // Next to the central meridian the closed form below keeps its digits (A grows as 1/L, and
    // 1 - x1^2 - 2 A x1 tends to tan^2(theta/2)); the expansion about L = 0 in the differences
    // pi^2 - 2 phi^2 - pi sqrt(pi^2 - 4 phi^2) loses them all for small phi, so it is not used.
    const double s = std::fabs(2 * P / kPi);
    const double k = lum::Sqrt(1 - s * s);
    const double A = std::fabs(kPi / L - L / kPi) / 2;
    // sqrt(A^2 + 1) k - A k^2 = k (1 / (sqrt(A^2 + 1) + A) + A s^2 / (1 + k)): no difference of
    // nearly equal numbers next to the centre, where A is large and k near 1.
    const double root = lum::Sqrt(A * A + 1);
    const double x1 = k * (1 / (root + A) + A * s * s / (1 + k)) / (A * A * s * s + 1);
    // y^2 = 1 - x1^2 - 2 A x1 vanishes on the equator, where x1 = l = L / pi: with e = l - x1 it is
    // e (2 sqrt(A^2 + 1) - e), and e = s^2 (1 + l^2) (s^2 / (1 + k) + (1 + k) l^2) /
    // (4 l (1 + k) (A^2 s^2 + 1)), a product of positive terms (the difference lost y's digits next
    // to the equator).
    const double l = L / kPi, l2 = l * l, s2 = s * s;
    const double e = s2 * (1 + l2) * (s2 / (1 + k) + (1 + k) * l2) / (4 * l * (1 + k) * (A * A * s2 + 1));
    return {SignOf(kPi, lambda) * x1, SignOf(kPi, phi) * lum::Sqrt(std::fmax(0.0, e * (2 * root - e)))};
}

Spherical VanDerGrintenII::Refine(const Vector2& p, const Spherical& guess) const {
    if (Spherical::IsValid(guess) || !(std::fabs(p.x) < 0.05 && std::fabs(std::fabs(p.y) - kPi) < 0.05)) return guess;
    return kit::NextToPole([this](double phi, double lambda) { return Forward({phi, lambda, 0}); }, p.y < 0 ? -kHalfPi : kHalfPi, p);
}

Vector2 VanDerGrintenIII::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    const double s = Clamp(2 * std::fabs(phi) / kPi, 0, 1);
    const double F = s / (1 + lum::Sqrt(1 - s * s));
    const double L = std::fabs(lambda);
    double G;
    if (L < 1e-4) {
        const double w = 1 + lum::Sqrt(1 - Clamp(s * s, 0, 1));
        const double q = 0.5 - s * s / (w * w);
        G = L * ((q + 0.5) / kPi + (0.25 - q * q) * L * L / kPi3);
    } else {
        // A^2 + (1 - F)(1 + F): at a pole (F = 1) the small A^2 is not lost beside 1, and G is never
        // below 0 (the point never crosses the central meridian).
        const double A = std::fabs(kPi / L - L / kPi) / 2;
        G = std::fmax(0.0, lum::Sqrt(Clamp(A * A + (1 - F) * (1 + F), 0, std::numeric_limits<double>::infinity())) - A);
    }
    return {SignOf(kPi, lambda) * G, SignOf(kPi, phi) * F};
}

Spherical VanDerGrintenIII::Inverse(const Vector2& p) const noexcept {
    const double x = p.x, y = p.y;
    if (!InDisc(p)) return kit::kNoPoint;
    const double phi = (y < 0 ? -1.0 : 1.0) * kPi2 * std::fabs(y) / (y * y + kPi2);
    double lambda = 0;
    if (x != 0) {
        const double B = (x * x + y * y - kPi2) / std::fabs(x);
        double r1, r2;
        lum::SolveQuadratic(1, B, -kPi2, r1, r2);
        // The roots' product is -pi^2, so the smaller is within pi; on the rim rounding puts both
        // a unit beyond it (at 60 degrees), where the point is on the edge meridian.
        lambda = (x < 0 ? -1.0 : 1.0) * std::fmin(std::fmin(std::fabs(r1), std::fabs(r2)), kPi);
    }
    return {phi, lambda, 0};
}

bool VanDerGrintenIII::InDisc(const Vector2& p) noexcept { return p.x * p.x + p.y * p.y <= kPi2 * (1 + kRimSlack); }

IProjection::Boundary VanDerGrintenIII::Outline(const ForwardTransformation&) const {
    return kit::OutlineOf({CircleCurve::Create(Vector2(kPi, 0), kPi, 0, -2 * kPi)});
}

Vector2 VanDerGrintenIV::Forward(const Spherical& p) const noexcept {
    const double phi = p.latitude, lambda = p.longitude;
    const double P = std::fabs(phi), L = std::fabs(lambda);
    // Beyond +-90 degrees below a latitude of 1e-30 the general form's C^4 overflows (a subnormal
    // latitude gave NaN): y is the latitude times its slope there.
    if (P != 0 && P < 1e-30 && L > kHalfPi) return kit::AtTinyLatitude(phi, 1e-30, [this, lambda](double f) { return Forward({f, lambda, 0}); });
    // Below a longitude of 1e-60 the D^4 C^2 below overflows (D grows as 1 / lambda; a subnormal
    // longitude gave NaN): x is the longitude times its slope there, y that of the central meridian.
    if (L != 0 && L < 1e-60) return kit::AtTinyLongitude(lambda, 1e-60, [this, phi](double l) { return Forward({phi, l, 0}); });
    // With B = 2 phi / pi and r = 2 lambda / pi (both >= 0) the map is (x, y) = pi/2 (X, Y) with
    //   C = (1 - B)(B^2 + 2B + 5) / (2 B^2), D = r - 1/r (the root of q^2 - 4, q = r + 1/r),
    //   a = (C + B)^2 + C^2 - 1 = 2C (C + B) - (1 - B^2), S = sqrt(f),
    //   f = (1 - B^2)(4C^4 + 12B C^3 + 13B^2 C^2 + 6B^3 C - C^2 - 2B C - B^2 (1 - B^2)) + C^2 D^2 (C + B)^2,
    //   X = (a D + 2S) / (D^2 + 4 (C + B)^2) and Y^2 = 1 + X D - X^2.
    // Next to the equator C grows as 2.5 / B^2, and a D + 2S (for D < 0) and 1 + X D - X^2 are
    // differences of numbers C^2 times larger than themselves (at 1 degree north, 0.001 degrees
    // east X kept 7 digits and Y 5, and the numeric inverse could not close on the image); next to
    // the poles f is such a difference as written the usual way, and C as (1 - B)^2 over 1 - B.
    // Each is taken here as sums of terms of one sign. With u = B (B + 2C) >= 1:
    //   4f - a^2 D^2 = (1 - B^2)((2C + B)^2 - 1)(D^2 + 4 (C + B)^2), so where a D < 0
    //   X = (1 - B^2)(2C + B - 1)(2C + B + 1) / (2S - a D); and Y^2 (D^2 + 4 (C + B)^2)^2 = P0 + S P1,
    //   whose product with its conjugate P0 - S P1 is (D^2 + 4 (C + B)^2)^2 ((1 + u)^2 + D^2 u)^2, with
    //   P1 = 2D (D^2 + 2 + 2u) and P0 = 4 (C + B)^2 (1 + u)^2 + D^2 (3 (1 + u)^2 - 4 + 4C^2 (u + 2))
    //   + D^4 ((C + B)^2 + C^2), every term positive.
    const double Bt = 2 * P / kPi, oneMinusB = (kPi - 2 * P) / kPi, oneMinusB2 = oneMinusB * (1 + Bt);
    const double C = oneMinusB * ((Bt + 2) * Bt + 5) / (2 * Bt * Bt);
    const double r = 2 * L / kPi, Dt = r - 1 / r, D2 = Dt * Dt;
    double X, Y;
    const auto general = [&](bool withY) {
        const double CB = C + Bt, x1 = CB * CB, a = 2 * C * CB - oneMinusB2;
        const double inner = (((4 * C + 12 * Bt) * C + 13 * Bt * Bt) * C + 6 * Bt * Bt * Bt) * C - (C + 2 * Bt) * C - Bt * Bt * oneMinusB2;
        const double S = lum::Sqrt(std::fmax(0.0, oneMinusB2 * inner + C * C * D2 * x1));
        const double den = D2 + 4 * x1;
        X = a * Dt < 0 ? oneMinusB2 * (2 * C - oneMinusB) * (2 * C + Bt + 1) / (2 * S - a * Dt) : (a * Dt + 2 * S) / den;
        if (!withY) return;
        const double u = Bt * (Bt + 2 * C), u1 = (1 + u) * (1 + u);
        const double P0 = 4 * x1 * u1 + D2 * (3 * u1 - 4 + 4 * C * C * (u + 2)) + D2 * D2 * (x1 + C * C);
        const double P1 = 2 * Dt * (D2 + 2 + 2 * u);
        Y = Dt < 0 ? (u1 + D2 * u) / lum::Sqrt(P0 - S * P1) : lum::Sqrt(P0 + S * P1) / den;
    };
    if (P == 0) {
        X = r;
        Y = 0;
    } else if (L == 0 || P == kHalfPi) {
        X = 0;
        Y = Bt;
    } else if (P < 1e-12) {
        // Next to the equator, where C^2 D^4 would overflow at the smallest longitudes, the
        // expansion in phi: its neglected terms are of phi^2 (a series from 1e-4 rad lost 3.1e-9
        // of x and 1.3e-9 of y at 90 degrees east).
        Y = Bt;
        if (L <= kHalfPi)
            X = (2 / kPi - 8 * P * P / kPi3) * L;
        else
            general(false);
    } else {
        general(true);
    }
    return {SignOf(kHalfPi, lambda) * X, SignOf(kHalfPi, phi) * Y};
}

}  // namespace MiscellaneousFamily
