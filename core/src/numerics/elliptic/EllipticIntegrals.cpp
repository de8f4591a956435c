#include "numerics/elliptic/EllipticIntegrals.h"

#include "numerics/complex/Complex.h"
#include "numerics/methods/Elementary.h"
#include "runtime/math/Constants.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace EllipticIntegrals {

namespace {

constexpr double kU = 0x1p-53;
constexpr double kEightU = 8 * kU;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The Landen step ends when two means agree to 8u; a vanishing denominator is replaced by a
// quantity this far below the scale of its neighbours.
const double kTiny = kEightU * kEightU / 128;

// ---- Carlson's symmetric integrals, real arguments -------------------------------------------
// Stopping factors of the duplication for a relative error near 1e-16.
const double kRfFactor = std::pow(3e-16, -1.0 / 6);
const double kRjFactor = std::pow(0.25e-16, -1.0 / 6);
const double kRcFactor = std::pow(3e-16, -1.0 / 8);

// RC(x, y) = RF(x, y, y); for y < 0 the Cauchy principal value.
double CarlsonRC(double x, double y) {
    double w = 1;
    if (y < 0) {
        w = num::Sqrt(x / (x - y));
        x -= y;
        y = -y;
    }
    double A = (x + y + y) / 3;
    const double Q = kRcFactor * std::fabs(A - x);
    double scale = 1;  // 4^-n
    while (scale * Q >= std::fabs(A)) {
        const double lambda = 2 * num::Sqrt(x) * num::Sqrt(y) + y;
        x = (x + lambda) / 4;
        y = (y + lambda) / 4;
        A = (A + lambda) / 4;
        scale /= 4;
    }
    const double s = (y - A) / A;
    const double s2 = s * s;
    return w * (1 + s2 * (3.0 / 10 + s * (1.0 / 7 + s * (3.0 / 8 + s * (9.0 / 22 + s * (159.0 / 208 + s * 9.0 / 8)))))) /
           num::Sqrt(A);
}

double CarlsonRF(double x, double y, double z) {
    const double A0 = (x + y + z) / 3;
    double A = A0;
    const double Q = kRfFactor * std::max({std::fabs(A0 - x), std::fabs(A0 - y), std::fabs(A0 - z)});
    double scale = 1;
    const double x0 = x, y0 = y;
    while (scale * Q >= std::fabs(A)) {
        const double sx = num::Sqrt(x), sy = num::Sqrt(y), sz = num::Sqrt(z);
        const double lambda = sx * sy + sx * sz + sy * sz;
        x = (x + lambda) / 4;
        y = (y + lambda) / 4;
        z = (z + lambda) / 4;
        A = (A + lambda) / 4;
        scale /= 4;
    }
    const double X = scale * (A0 - x0) / A;
    const double Y = scale * (A0 - y0) / A;
    const double Z = -(X + Y);
    const double E2 = X * Y - Z * Z;
    const double E3 = X * Y * Z;
    return (1 - E2 / 10 + E3 / 14 + E2 * E2 / 24 - 3 * E2 * E3 / 44) / num::Sqrt(A);
}

// RJ(x, y, z, p); p < 0 gives the Cauchy principal value.
double CarlsonRJ(double x, double y, double z, double p) {
    if (p < 0) {
        // Move the pole to a positive argument (principal-value transformation); x <= y <= z first.
        double v[3] = {x, y, z};
        std::sort(v, v + 3);
        const double xs = v[0], ys = v[1], zs = v[2];
        const double q = -p;
        const double a = 1 / (ys + q);
        const double b = a * (zs - ys) * (ys - xs);
        const double pt = ys + b;
        const double rc = CarlsonRC(xs * zs / ys, p * pt / ys);
        return a * (b * CarlsonRJ(xs, ys, zs, pt) + 3 * (rc - CarlsonRF(xs, ys, zs)));
    }
    const double A0 = (x + y + z + p + p) / 5;
    double A = A0;
    const double Q =
        kRjFactor * std::max({std::fabs(A0 - x), std::fabs(A0 - y), std::fabs(A0 - z), std::fabs(A0 - p)});
    const double x0 = x, y0 = y, z0 = z;
    double scale = 1;
    double sum = 0;
    while (scale * Q >= std::fabs(A)) {
        const double sx = num::Sqrt(x), sy = num::Sqrt(y), sz = num::Sqrt(z);
        const double lambda = sx * sy + sx * sz + sy * sz;
        const double alpha0 = p * (sx + sy + sz) + sx * sy * sz;
        const double alpha = alpha0 * alpha0;
        const double beta = p * (p + lambda) * (p + lambda);
        sum += scale * CarlsonRC(alpha, beta);
        x = (x + lambda) / 4;
        y = (y + lambda) / 4;
        z = (z + lambda) / 4;
        p = (p + lambda) / 4;
        A = (A + lambda) / 4;
        scale /= 4;
    }
    const double X = scale * (A0 - x0) / A;
    const double Y = scale * (A0 - y0) / A;
    const double Z = scale * (A0 - z0) / A;
    const double P = -(X + Y + Z) / 2;
    const double E2 = X * Y + X * Z + Y * Z - 3 * P * P;
    const double E3 = X * Y * Z + 2 * E2 * P + 4 * P * P * P;
    const double E4 = (2 * X * Y * Z + E2 * P + 3 * P * P * P) * P;
    const double E5 = X * Y * Z * P * P;
    const double series = 1 - 3 * E2 / 14 + E3 / 6 + 9 * E2 * E2 / 88 - 3 * E4 / 22 - 9 * E2 * E3 / 52 + 3 * E5 / 26;
    return 3 * sum + scale * series / (A * num::Sqrt(A));
}

// ---- Carlson's RF and RD, complex arguments --------------------------------------------------
using C = ComplexValue;

const double kComplexRfFactor = std::pow(1.5e-15, -1.0 / 6);
const double kComplexRdFactor = std::pow(1.25e-16, -1.0 / 6);

// kind 1: RF(x, y, z); kind 2: RF - (k²/3)·RD(x, y, z).
C CarlsonComplex(C x, C y, C z, int kind, double k2) {
    const C A0 = (x + y + z) / 3.0;
    const C D0 = (x + y + 3.0 * z) / 5.0;
    C A = A0, D = D0;
    const double qF = kComplexRfFactor * kComplexRfFactor *
                      std::max({Complex::Norm(A0 - x), Complex::Norm(A0 - y), Complex::Norm(A0 - z)});
    const double qD = kComplexRdFactor * kComplexRdFactor *
                      std::max({Complex::Norm(D0 - x), Complex::Norm(D0 - y), Complex::Norm(D0 - z)});
    const C x0 = x, y0 = y;
    double scale = 1;
    C sum = 0;
    for (;;) {
        // Written as the test to go on, so that a NaN argument ends the loop (and gives NaN).
        const bool fMore = Complex::Norm(A) <= scale * scale * qF;
        const bool dMore = kind == 2 && Complex::Norm(D) <= scale * scale * qD;
        if (!fMore && !dMore) break;
        const C sx = Complex::Sqrt(x), sy = Complex::Sqrt(y), sz = Complex::Sqrt(z);
        const C lambda = sx * sy + sx * sz + sy * sz;
        if (kind == 2) sum += Complex::RealDivide(scale, sz * (z + lambda));
        x = (x + lambda) / 4.0;
        y = (y + lambda) / 4.0;
        z = (z + lambda) / 4.0;
        A = (A + lambda) / 4.0;
        D = (D + lambda) / 4.0;
        scale /= 4;
    }
    // The library's complex quotients: std::complex's own takes a call into the runtime's
    // scaled division, a sixth of an inverse transverse Mercator; these arguments never near
    // overflow.
    const C X = Complex::Divide(scale * (A0 - x0), A);
    const C Y = Complex::Divide(scale * (A0 - y0), A);
    const C Z = -(X + Y);
    const C E2 = X * Y - Z * Z;
    const C E3 = X * Y * Z;
    const C rf = Complex::Divide(1.0 - E2 / 10.0 + E3 / 14.0 + E2 * E2 / 24.0 - 3.0 * E2 * E3 / 44.0, Complex::Sqrt(A));
    if (kind == 1) return rf;
    const C Xd = Complex::Divide(scale * (D0 - x0), D);
    const C Yd = Complex::Divide(scale * (D0 - y0), D);
    const C Zd = -(Xd + Yd) / 3.0;
    const C XY = Xd * Yd, Z2 = Zd * Zd;
    const C e2 = XY - 6.0 * Z2;
    const C e3 = (3.0 * XY - 8.0 * Z2) * Zd;
    const C e4 = 3.0 * (XY - Z2) * Z2;
    const C e5 = XY * Z2 * Zd;
    const C series = 1.0 - 3.0 * e2 / 14.0 + e3 / 6.0 + 9.0 * e2 * e2 / 88.0 - 3.0 * e4 / 22.0 -
                     9.0 * e2 * e3 / 52.0 + 3.0 * e5 / 26.0;
    const C rd = 3.0 * sum + Complex::Divide(scale * series, D * Complex::Sqrt(D));
    return rf - (k2 / 3) * rd;
}

// The fixed series table of el3 for small arguments: A(i) = 1 - 1/(2i), B(i) = 1/(2i).
struct El3Series {
    std::array<double, 53> A{}, B{};
    El3Series() {
        for (int i = 2; i <= 52; ++i) {
            B[i] = 1.0 / (2 * i);
            A[i] = 1 - B[i];
        }
    }
};

const El3Series& SeriesTable() {
    static const El3Series table;
    return table;
}

// Cel with kc = 0: the integrand grows like b/(p |cos θ|) at π/2, so only b = 0 stays finite, as
// ∫0^1 a ds / (1 - (1 - p) s²).
double CelModulusOne(double p, double a, double b) {
    if (!(p > 0)) return kNaN;
    if (b != 0) return std::copysign(kInf, b);
    const double q = 1 - p;
    if (q > 0) return a * num::Atanh(num::Sqrt(q)) / num::Sqrt(q);
    if (q < 0) return a * num::Atan(num::Sqrt(-q)) / num::Sqrt(-q);
    return a;
}

}  // namespace

double Cel(double kc, double p, double a, double b) {
    if (std::isnan(kc + p + a + b)) return kNaN;
    if (p == 0) return 0;
    kc = std::fabs(kc);
    if (kc == 0) return CelModulusOne(p, a, b);
    if (p > 0) {
        p = num::Sqrt(p);
        b /= p;
    } else {
        const double g = 1 - p;
        const double f = kc * kc - p;
        const double q = (1 - kc * kc) * (b - a * p);
        p = num::Sqrt(f / g);
        a = (a - b) / g;
        b = -q / (g * g * p) + a * p;
    }
    double e = kc, m = 1;
    for (;;) {
        const double f = a;
        a += b / p;
        double g = e / p;
        b = 2 * (b + f * g);
        p += g;
        g = m;
        m += kc;
        // Written so that a NaN (an infinite or overflowing kc) ends the loop too.
        if (!(std::fabs(g - kc) > kEightU * g)) break;
        kc = 2 * num::Sqrt(e);
        e = kc * m;
    }
    return lum::kHalfPi * (b + a * m) / (m * (m + p));
}

double El2(double x, double kc, double a, double b) {
    if (std::isnan(x + kc + a + b)) return kNaN;
    kc = std::fabs(kc);
    // Before the closed forms below, whose x/h and x/(1 + x²) are ∞/∞ at x = ±∞.
    if (std::isinf(x)) return std::copysign(Cel(kc, 1, a, b), x);
    if (kc == 0) {
        const double h = num::Sqrt(1 + x * x);
        return b * num::Asinh(x) + (a - b) * x / h;
    }
    if (kc == 1) {
        // a cos²θ + b sin²θ integrated: (a + b)θ/2 + (a - b) sin 2θ / 4.
        return (a + b) / 2 * num::Atan(x) + (a - b) / 2 * x / (1 + x * x);
    }
    if (x == 0) return 0;

    const double z = a - b;
    double i = a;
    const double xx = x * x;
    double p = num::Sqrt((1 + kc * kc * xx) / (1 + xx));
    double d = x / (1 + xx);
    double c = d / (2 * p);
    double y = std::fabs(1 / x);
    a = (a + b) / 2;
    double f = 0, l = 0, m = 1;
    double e;
    for (;;) {
        b = i * kc + b;
        e = m * kc;
        double g = e / p;
        d = f * g + d;
        f = c;
        i = a;
        p = g + p;
        c = (d / p + c) / 2;
        g = m;
        m = kc + m;
        a = (b / m + a) / 2;
        y = y - e / y;
        if (y == 0) y = num::Sqrt(e) * kTiny;
        if (std::fabs(g - kc) > kEightU * g) {
            kc = 2 * num::Sqrt(e);
            l = 2 * l;
            if (y < 0) l += 1;
        } else {
            break;
        }
    }
    if (y < 0) l += 1;
    e = (num::Atan(m / y) + lum::kPi * l) * a / m;
    if (x < 0) e = -e;
    return e + c * z;
}

double El3(double x, double kc, double p) {
    if (x == 0) return 0;
    if (std::isnan(x + kc + p)) return kNaN;
    // At p = 0 the integrand grows like 1/cos²θ: the complete integral diverges (Cel's p = 0
    // convention of 0 does not apply to this integral).
    if (std::isinf(x)) return std::copysign(p == 0 ? kInf : Cel(kc, p, 1, 1), x);
    const double xx = x * x;
    if (1 + p * xx == 0) return kNaN;
    kc = std::fabs(kc);
    if (kc == 1) {
        if (p < 0) return kNaN;
        if (p == 0) return x;
        const double r = num::Sqrt(p);
        return num::Atan(x * r) / r;
    }
    if (kc == 0) kc = kEightU / (std::fabs(x) + 1);
    const double kc2 = kc * kc;

    if (kc2 * xx < 0.1 && std::fabs(p * xx) < 0.1 && kc2 < 1 && std::fabs(p) < 1) {
        // Small arguments: a fixed 50-term series instead of the Landen iteration.
        const El3Series& t = SeriesTable();
        double R[53];
        double G = kc2 / 2;
        double I = G + p;
        for (int i = 2; i <= 51; ++i) {
            R[i] = I;
            G = G * kc2 * t.A[i];
            I = I * p + G;
        }
        I *= t.B[52];
        double K = I;
        bool odd = true;
        for (int i = 51; i >= 2; --i) {
            I = I + (R[i] - I) * t.B[i];
            K = odd ? K * xx - I : K * xx + I;
            odd = !odd;
        }
        const double N = (I + 1) / 2;
        return num::Asinh(x) * N + num::Sqrt(1 + xx) * (N - (1 + xx) * K) * x;
    }

    // Elsewhere through Carlson's symmetric integrals, with every argument scaled by 1 + x² so
    // that no cos²θ = 1/(1 + x²) loses digits for large x.
    const double ax = std::fabs(x);
    const double y = 1 + kc2 * xx;
    const double zz = 1 + xx;
    const double rf = CarlsonRF(1, y, zz);
    const double value = ax * rf + (1 - p) / 3 * ax * xx * CarlsonRJ(1, y, zz, 1 + p * xx);
    // Odd in x; not copysign, since a principal value past the pole can be negative.
    return x < 0 ? -value : value;
}

double F(const Moduli& moduli, double phi) {
    const double kp = moduli.GetKPrime();
    if (phi == lum::kHalfPi) return Cel(kp, 1, 1, 1);
    if (phi == -lum::kHalfPi) return -Cel(kp, 1, 1, 1);
    // For k = 1 (k' = 0) K is infinite and El2 has the exact closed form: no complement.
    if (lum::kHalfPi - std::fabs(phi) < 0.01 && kp != 0) {
        // Next to the pole tan φ is huge: integrate the short complement instead.
        const double K = Cel(kp, 1, 1, 1);
        return std::copysign(K - El2(1 / (num::Tan(std::fabs(phi)) * kp), kp, 1, 1), phi);
    }
    return El2(num::Tan(phi), kp, 1, 1);
}

double E(const Moduli& moduli, double phi) {
    const double kp = moduli.GetKPrime();
    const double kp2 = kp * kp;
    if (phi == lum::kHalfPi) return Cel(kp, 1, 1, kp2);
    if (phi == -lum::kHalfPi) return -Cel(kp, 1, 1, kp2);
    return El2(num::Tan(phi), kp, 1, kp2);
}

namespace {

C Complete(const Moduli& moduli, int kind) {
    const double kp = moduli.GetKPrime();
    return {kind == 1 ? Cel(kp, 1, 1, 1) : Cel(kp, 1, 1, kp * kp), 0.0};
}

C Incomplete(C s, C c, const Moduli& moduli, int kind, bool allowComplement) {
    const double k = moduli.GetK(), kp = moduli.GetKPrime();
    const double k2 = k * k;
    if ((s * std::conj(c)).real() < 0) s = c * C(0, Complex::Divide(s, c).imag());
    C result;
    if (Complex::Norm(s) < 1e-16) {
        result = kind == 2 ? s : Complex::Divide(s, c);
    } else if (Complex::Norm(c) < 1e-24) {
        result = Complete(moduli, kind);
    } else if (allowComplement && (Complex::Norm(c) < 0.5 || 1 - k2 < 1e-5) && std::fabs((c * s).real()) > 1e-8) {
        // Near π/2 (or for k near 1) the complementary amplitude, by the addition theorem, keeps
        // the duplication short. Applied once: the complement of the complement is the start.
        const C delta = Complex::Sqrt(kp * kp * s * s + c * c);
        const C s1 = Complex::Divide(c, delta);
        const C c1 = Complex::Divide(kp * s, delta);
        result = Complete(moduli, kind) - Incomplete(s1, c1, moduli, kind, false);
        if (kind == 2) result += k2 * s * s1;
    } else {
        const C q = Complex::Divide(c, s);
        const C q2 = q * q;
        result = CarlsonComplex(q2, q2 + (1 - k2), q2 + 1.0, kind, k2);
    }
    // The sign rule belongs to the final value only: the complementary part keeps its own sign so
    // that the addition theorem stays exact.
    if (!allowComplement) return result;
    return {result.real(), std::fabs(result.imag())};
}

// Newton's method shared by the two inverses. `derivativeOverDelta` is false for F (dF/dw = 1/Δ)
// and true for E (dE/dw = Δ).
C InverseComplex(const C& target, const Moduli& moduli, int kind, C w) {
    const double k = moduli.GetK(), kp = moduli.GetKPrime();
    const double k2 = k * k, kp2 = kp * kp;
    C s, c;
    for (int i = 0; i < 2; ++i) {
        Complex::SinCos(w, s, c);
        const C delta = Complex::Sqrt(k2 * c * c + kp2);
        const C residual = Incomplete(s, c, moduli, kind, true) - target;
        w -= kind == 1 ? delta * residual : Complex::Divide(residual, delta);
    }
    Complex::SinCos(w, s, c);
    const bool inSine = Complex::Norm(s * s - 1.0) < 0.5;
    double previous = std::numeric_limits<double>::infinity();
    for (int i = 2;; ++i) {
        const C residual = Incomplete(s, c, moduli, kind, true) - target;
        C step;
        if (inSine) {
            const C delta = Complex::Sqrt(1.0 - k2 * s * s);
            step = kind == 1 ? c * delta * residual : Complex::Divide(c * residual, delta);
        } else {
            const C delta = Complex::Sqrt(k2 * c * c + kp2);
            step = kind == 1 ? -s * delta * residual : -Complex::Divide(s * residual, delta);
        }
        const double v = Complex::Norm(step);
        if (std::isnan(v) || v == 0) break;
        if (v >= previous && i > 1 && (previous < 1e-18 || i > 6)) break;
        previous = v;
        // The other function follows by the principal root, its sign kept next to the old one.
        if (inSine) {
            s -= step;
            C cn = Complex::Sqrt(1.0 - s * s);
            if ((cn * std::conj(c)).real() < 0) cn = -cn;
            c = cn;
        } else {
            c -= step;
            C sn = Complex::Sqrt(1.0 - c * c);
            if ((sn * std::conj(s)).real() < 0) sn = -sn;
            s = sn;
        }
    }
    return Complex::Divide(s, c);
}

}  // namespace

ComplexValue ComplexIncomplete(const ComplexValue& sinW, const ComplexValue& cosW, const Moduli& moduli, int kind) {
    return Incomplete(sinW, cosW, moduli, kind, true);
}

ComplexValue InverseComplexF(const ComplexValue& target, const Moduli& moduli) {
    // The start is the target's direction; the target 0 has none, and its amplitude is 0.
    const double size = std::abs(target);
    return InverseComplex(target, moduli, 1, size == 0 ? C(0, 0) : target / size);
}

ComplexValue InverseComplexE(const ComplexValue& target, const Moduli& moduli) {
    return InverseComplex(target, moduli, 2, C(0, 0));
}

}  // namespace EllipticIntegrals
