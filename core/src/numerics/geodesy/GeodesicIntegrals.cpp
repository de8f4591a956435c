// Coefficients of the distance, reduced-length and longitude integrals of a geodesic.

#include "numerics/geodesy/GeodesicIntegrals.h"

#include "numerics/methods/Elementary.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <limits>

namespace geodesy_detail {

namespace {

constexpr double kU = 0x1p-53;

// Polynomial in x with coefficients p[0..degree], lowest first.
double Polynomial(const double* p, int degree, double x) {
    double y = p[degree];
    for (int i = degree - 1; i >= 0; --i) y = y * x + p[i];
    return y;
}

// The sixth-order series in ε of the distance and reduced-length integrals.
void SeriesDistance(double eps, LineIntegrals& t, unsigned parts) {
    const double e2 = eps * eps;
    double d = eps;  // ε^l
    if (parts & (LineIntegrals::kDistance | LineIntegrals::kReduced)) {
        t.a1m1 = (eps + e2 * (1.0 / 4 + e2 * (1.0 / 64 + e2 / 256))) / (1 - eps);
        t.a1 = 1 + t.a1m1;
        t.c1[1] = d * (-1.0 / 2 + e2 * (3.0 / 16 - e2 / 32));
        d *= eps;
        t.c1[2] = d * (-1.0 / 16 + e2 * (1.0 / 32 - e2 * 9 / 2048));
        d *= eps;
        t.c1[3] = d * (-1.0 / 48 + e2 * 3 / 256);
        d *= eps;
        t.c1[4] = d * (-5.0 / 512 + e2 * 3 / 512);
        d *= eps;
        t.c1[5] = d * (-7.0 / 1280);
        d *= eps;
        t.c1[6] = d * (-7.0 / 2048);
    }
    if (parts & LineIntegrals::kReverse) {
        d = eps;
        t.c1p[1] = d * (1.0 / 2 + e2 * (-9.0 / 32 + e2 * 205 / 1536));
        d *= eps;
        t.c1p[2] = d * (5.0 / 16 + e2 * (-37.0 / 96 + e2 * 1335 / 4096));
        d *= eps;
        t.c1p[3] = d * (29.0 / 96 - e2 * 75 / 128);
        d *= eps;
        t.c1p[4] = d * (539.0 / 1536 - e2 * 2391 / 2560);
        d *= eps;
        t.c1p[5] = d * (3467.0 / 7680);
        d *= eps;
        t.c1p[6] = d * (38081.0 / 61440);
    }
    if (parts & LineIntegrals::kReduced) {
        t.a2 = (1 - eps) * (1 + e2 * (1.0 / 4 + e2 * (9.0 / 64 + e2 * 25 / 256)));
        double c2[kSeriesOrder + 1];
        d = eps;
        c2[1] = d * (1.0 / 2 + e2 * (1.0 / 16 + e2 / 32));
        d *= eps;
        c2[2] = d * (3.0 / 16 + e2 * (1.0 / 32 + e2 * 35 / 2048));
        d *= eps;
        c2[3] = d * (5.0 / 48 + e2 * 5 / 256);
        d *= eps;
        c2[4] = d * (35.0 / 512 + e2 * 7 / 512);
        d *= eps;
        c2[5] = d * (63.0 / 1280);
        d *= eps;
        c2[6] = d * (77.0 / 2048);
        for (int l = 1; l <= kSeriesOrder; ++l) t.c12[l] = t.a1 * t.c1[l] - t.a2 * c2[l];
    }
}

void SeriesLongitude(const GeodesicEllipsoid& g, double eps, LineIntegrals& t) {
    t.a3 = Polynomial(g.a3x, kSeriesOrder - 1, eps);
    // C3_l = Σ_{j=l..5} c3x ε^j: one polynomial of degree 5 - l per l, times ε^l.
    const double* p = g.c3x;
    double d = eps;
    for (int l = 1; l < kSeriesOrder; ++l) {
        const int degree = kSeriesOrder - 1 - l;
        t.c3[l] = d * Polynomial(p, degree, eps);
        p += degree + 1;
        d *= eps;
    }
    t.c3[kSeriesOrder] = 0;  // so that every series sums over the same count
}

// The integrands sampled at N = terms + 1 points x_j = π (j + 1/2) / N of x = 2σ in [0, π] and
// turned into cosine series Σ a_l cos lx (a discrete cosine transform); integrated term by term.
// Each integrand is taken less its value 1 at the node, so that the means keep full precision.
void SampledIntegrals(const GeodesicEllipsoid& g, LineIntegrals& t) {
    const int L = t.terms;
    const int N = L + 1;
    double s1[kMaxTerms + 1] = {}, s2[kMaxTerms + 1] = {}, s3[kMaxTerms + 1] = {};
    const double k2 = t.k2;
    for (int j = 0; j < N; ++j) {
        const double x = lum::kPi * (j + 0.5) / N;
        const double cx = num::Cos(x);
        const double q = k2 * (1 - cx) / 2;  // k² sin² σ
        const double dn = num::Sqrt(1 + q);
        const double g1 = q / (1 + dn);                               // √(1 + q) - 1
        const double g2 = -q / (dn * (1 + dn));                       // 1/√(1 + q) - 1
        const double g3 = -g.b * q / ((1 + dn) * (1 + g.b * dn));     // (2 - f)/(1 + b√(1 + q)) - 1
        // cos lx by the Chebyshev recurrence.
        double cPrev = 1, c = cx;
        s1[0] += g1;
        s2[0] += g2;
        s3[0] += g3;
        for (int l = 1; l <= L; ++l) {
            s1[l] += g1 * c;
            s2[l] += g2 * c;
            s3[l] += g3 * c;
            const double next = 2 * cx * c - cPrev;
            cPrev = c;
            c = next;
        }
    }
    t.a1m1 = s1[0] / N;
    t.a1 = 1 + t.a1m1;
    t.a2 = 1 + s2[0] / N;
    t.a3 = 1 + s3[0] / N;
    for (int l = 1; l <= L; ++l) {
        // a_l = 2 s_l / N; the integral of a_l cos 2lσ is a_l sin 2lσ / (2l).
        const double i1 = s1[l] / (N * l), i2 = s2[l] / (N * l), i3 = s3[l] / (N * l);
        t.c1[l] = i1 / t.a1;
        t.c12[l] = i1 - i2;
        t.c3[l] = i3 / t.a3;
    }
}

}  // namespace

GeodesicEllipsoid::GeodesicEllipsoid(const Moduli& m) : moduli(m) {
    const double k = std::fabs(m.GetK());
    b = std::fabs(m.GetKPrime());
    if (!(b > 0)) b = std::numeric_limits<double>::quiet_NaN();
    e2 = k * k;
    f = 1 - b;
    ep2 = e2 / (b * b);
    n = f / (2 - f);
    sampled = f > 0.01;
    terms = kSeriesOrder;
    if (sampled) {
        // Enough terms that ε_max^L, the size of the first dropped coefficient, is below rounding.
        const double epsMax = ep2 / (2 * (1 + num::Sqrt(1 + ep2)) + ep2);
        const double wanted = std::ceil(std::log(kU / 16) / std::log(epsMax));
        terms = wanted < kSeriesOrder ? kSeriesOrder : wanted > kMaxTerms ? kMaxTerms : static_cast<int>(wanted);
    }
    // A3 and C3 in ε with coefficients in n, all terms of total order up to 5.
    const double n2 = n * n;
    a3x[0] = 1;
    a3x[1] = -(1 - n) / 2;
    a3x[2] = -(2 + n - 3 * n2) / 8;
    a3x[3] = -(1 + 3 * n + n2) / 16;
    a3x[4] = -(3 + 2 * n) / 64;
    a3x[5] = -3.0 / 128;
    double* c = c3x;
    // l = 1: ε^1 .. ε^5
    *c++ = (1 - n) / 4;
    *c++ = (1 - n2) / 8;
    *c++ = (3 + 3 * n - n2) / 64;
    *c++ = (5 + 2 * n) / 128;
    *c++ = 3.0 / 128;
    // l = 2: ε^2 .. ε^5
    *c++ = (2 - 3 * n + n2) / 32;
    *c++ = (3 - 2 * n - 3 * n2) / 64;
    *c++ = (3 + n) / 128;
    *c++ = 5.0 / 256;
    // l = 3: ε^3 .. ε^5
    *c++ = (5 - 9 * n + 5 * n2) / 192;
    *c++ = (9 - 10 * n) / 384;
    *c++ = 7.0 / 512;
    // l = 4: ε^4, ε^5
    *c++ = (7 - 14 * n) / 512;
    *c++ = 7.0 / 512;
    // l = 5: ε^5
    *c++ = 21.0 / 2560;
}

void LineIntegrals::Set(const GeodesicEllipsoid& g, double cosAlpha0, unsigned parts) {
    terms = g.terms;
    sampled = g.sampled;
    k2 = cosAlpha0 * cosAlpha0 * g.ep2;
    eps = k2 / (2 * (1 + num::Sqrt(1 + k2)) + k2);
    if (sampled) {
        SampledIntegrals(g, *this);
        return;
    }
    SeriesDistance(eps, *this, parts);
    if (parts & kLongitude) SeriesLongitude(g, eps, *this);
}

double LineIntegrals::SigmaFromTau(double tau, double sinTau, double cosTau) const {
    if (!sampled) return tau + SineSeries(c1p, terms, sinTau, cosTau);
    // Newton on σ + B1(σ) = τ, whose derivative √(1 + k² sin² σ) / a1 lies between 1/a1 and
    // √(1 + k²)/a1; started from the first-order inverse σ = τ - B1(τ).
    double sigma = tau - SineSeries(c1, terms, sinTau, cosTau);
    for (int i = 0; i < 20; ++i) {
        double s, c;
        num::SinCos(sigma, s, c);
        const double residual = sigma + SineSeries(c1, terms, s, c) - tau;
        const double step = residual * a1 / num::Sqrt(1 + k2 * s * s);
        sigma -= step;
        if (!(std::fabs(step) > 2 * kU * (1 + std::fabs(sigma)))) break;
    }
    return sigma;
}

}  // namespace geodesy_detail
