#pragma once
// The Fourier series between the geodetic latitude φ and its conformal, authalic and rectifying
// latitudes, for the ellipsoids of everyday use:
//   aux = φ + Σ_{k=1..8} c_k sin 2kφ,   φ = aux + Σ_{k=1..8} d_k sin 2k·aux,
// with c_k and d_k power series in the third flattening n = (a - b)/(a + b) from n^k, kept to n^8
// (the coefficients come from data/make_auxiliary_series.py of the ellipsoid tests). Each sum is
// sin 2x times a polynomial of degree 7 in cos 2x (sin 2kx = sin 2x U_{k-1}(cos 2x)), evaluated
// by pairs of terms rather than by Clenshaw's recurrence, whose one long chain of dependent steps
// would cost several times as long: one sine and cosine and a dozen products each way. Exact to
// rounding everywhere (the poles included, which come back as themselves) while the terms
// dropped, of order n^9, stay below it: up to kLargestThirdFlattening. Beyond ±π/2 the sums give
// the odd, π-periodic continuation. Immutable: share freely between threads.

#include "numerics/elliptic/Moduli.h"
#include "numerics/methods/Elementary.h"

class AuxiliarySeries {
public:
    enum class Latitude { kConformal, kAuthalic, kRectifying };

    static constexpr int kOrder = 8;
    // f = 1/150 (n = 1/299): the terms dropped sum to at most 2e-18 rad there (the conformal
    // latitude's, the largest), a hundredth of the rounding of π/2.
    static constexpr double kLargestThirdFlattening = 1.0 / 299;

    // n = (1 - k')/(1 + k') of the pair, exact for every ellipsoid (1 - k' is).
    static double ThirdFlattening(const Moduli& moduli) noexcept;
    // Whether the series carry the pair to rounding: 0 <= n <= kLargestThirdFlattening (the
    // sphere, n = 0, is the identity; NaN moduli are not served).
    static bool Serves(const Moduli& moduli) noexcept;

    // The identity.
    AuxiliarySeries() noexcept = default;
    // The series of `latitude` for the third flattening n.
    AuxiliarySeries(Latitude latitude, double n) noexcept;

    // φ to the auxiliary latitude; NaN gives NaN.
    double FromGeodetic(double phi) const noexcept { return Sum(fTo, phi); }
    // The auxiliary latitude to φ; NaN gives NaN.
    double ToGeodetic(double aux) const noexcept { return Sum(fFrom, aux); }

    // The same from aux with its sine and cosine (any common positive factor near 1, as a unit
    // vector's rounding leaves it, moves the result by its rounding times the small sum only).
    double ToGeodetic(double aux, double sinAux, double cosAux) const noexcept {
        return aux + 2 * sinAux * cosAux * Polynomial(fFrom, (cosAux - sinAux) * (cosAux + sinAux));
    }
    // The sine and cosine of FromGeodetic(φ), from those of φ turned by the small sum d (below
    // 0.01 in the series' range, where sin d and cos d to d^5 and d^4 are exact to rounding).
    void FromGeodeticSineCosine(double phi, double& sinAux, double& cosAux) const noexcept {
        double s, c;
        num::SinCos(phi, s, c);
        const double d = 2 * s * c * Polynomial(fTo, (c - s) * (c + s)), d2 = d * d;
        const double sinD = d * (1 - d2 * (1.0 / 6 - d2 * (1.0 / 120))), cosD = 1 - d2 * (0.5 - d2 * (1.0 / 24));
        sinAux = s * cosD + c * sinD;
        cosAux = c * cosD - s * sinD;
    }
    // φ - aux from sin 2·aux and cos 2·aux, for a caller that holds them already.
    double GeodeticOffset(double sin2, double cos2) const noexcept { return sin2 * Polynomial(fFrom, cos2); }

private:
    // p[0] + p[1] t + ... + p[7] t^7 by Estrin's scheme.
    [[gnu::always_inline]] static double Polynomial(const double* p, double t) noexcept {
        const double t2 = t * t, t4 = t2 * t2;
        const double low = (p[0] + p[1] * t) + (p[2] + p[3] * t) * t2;
        const double high = (p[4] + p[5] * t) + (p[6] + p[7] * t) * t2;
        return low + high * t4;
    }
    // x + sin 2x P(cos 2x).
    [[gnu::always_inline]] static double Sum(const double* p, double x) noexcept {
        double s, c;
        num::SinCos(x, s, c);
        return x + 2 * s * c * Polynomial(p, (c - s) * (c + s));
    }

    double fTo[kOrder] = {};    // the polynomial of aux - φ in cos 2φ
    double fFrom[kOrder] = {};  // of φ - aux in cos 2·aux
};
