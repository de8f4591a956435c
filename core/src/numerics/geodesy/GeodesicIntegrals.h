#pragma once
// The three integrals that carry a geodesic on an ellipsoid of revolution (semimajor axis 1),
// written on the auxiliary sphere of parametric latitude β, where the line is a great circle with
// arc σ measured from its northward equator crossing (node) and equator azimuth α0 (cos α0 ≥ 0):
//
//   distance   s(σ) = b · I1(σ),             I1 = ∫ √(1 + k² sin² σ) dσ
//   reduced    J(σ) = I1(σ) - I2(σ),         I2 = ∫ 1 / √(1 + k² sin² σ) dσ
//   longitude  λ(σ) = ω(σ) - f sin α0 I3(σ), I3 = ∫ (2 - f) / (1 + (1 - f) √(1 + k² sin² σ)) dσ
//
// with k² = e'² cos² α0 and ω the longitude on the auxiliary sphere (C. F. F. Karney, Algorithms
// for geodesics, J. Geodesy 87, 2013). Each integral is A (σ + Σ C_l sin 2lσ). For the flattening
// of every real ellipsoid (f ≤ 1/100) the coefficients are the sixth-order series in
// ε = k² / (√(1 + k²) + 1)² and the third flattening n, exact to rounding there; for a larger
// flattening they are taken from the integrands sampled at enough points that the dropped terms
// stay below rounding (up to e ≈ 0.96; beyond, the accuracy falls off gently, nothing fails).

#include "numerics/elliptic/Moduli.h"

namespace geodesy_detail {

inline constexpr int kSeriesOrder = 6;
// Fourier terms kept at most for a large flattening.
inline constexpr int kMaxTerms = 64;

// What every geodesic on one ellipsoid shares. Cheap to build (a few dozen flops), immutable.
struct GeodesicEllipsoid {
    // Defined for 0 ≤ e < 1 (k' > 0); the signs of k and k' are ignored. A pair with k' = 0 or a
    // NaN component gives NaN constants, and every result built on them is NaN.
    explicit GeodesicEllipsoid(const Moduli& moduli);

    Moduli moduli;
    double e2;   // e²
    double f;    // flattening 1 - b
    double b;    // semiminor axis k' = 1 - f
    double ep2;  // second eccentricity squared e² / b²
    double n;    // third flattening f / (2 - f)
    bool sampled;  // coefficients from the sampled integrands (f > 1/100)
    int terms;     // Fourier terms per integral
    double a3x[kSeriesOrder];  // A3 = Σ a3x[j] ε^j
    double c3x[15];            // C3_l = Σ_{j=l..5} ε^j · c3x[...], packed by l
};

// The coefficients of the integrals along one geodesic. Plain data, no allocation: lines and the
// free functions keep it where they are.
struct LineIntegrals {
    enum Part : unsigned {
        kDistance = 1,   // a1, c1
        kReverse = 2,    // c1p, for σ from τ = σ + Σ c1 sin 2lσ (sampled integrals invert by Newton)
        kReduced = 4,    // a2, c12
        kLongitude = 8,  // a3, c3
    };

    // For the geodesic whose equator azimuth has cosine `cosAlpha0` (0 ≤ cosAlpha0 ≤ 1). Sampled
    // integrals always get every part.
    void Set(const GeodesicEllipsoid& ellipsoid, double cosAlpha0, unsigned parts);

    // σ for which σ + Σ c1 sin 2lσ = τ, given τ, sin τ and cos τ.
    double SigmaFromTau(double tau, double sinTau, double cosTau) const;

    int terms = 0;
    bool sampled = false;
    double k2 = 0, eps = 0;
    double a1 = 1, a2 = 1, a3 = 1;
    double a1m1 = 0;  // a1 - 1, to full relative precision (long arcs are scaled by it)
    double c1[kMaxTerms + 1];   // I1 = a1 (σ + Σ c1[l] sin 2lσ), l = 1..terms
    double c1p[kMaxTerms + 1];  // σ = τ + Σ c1p[l] sin 2lτ (series lines)
    double c12[kMaxTerms + 1];  // J = (a1 - a2) σ + Σ c12[l] sin 2lσ
    double c3[kMaxTerms + 1];   // I3 = a3 (σ + Σ c3[l] sin 2lσ), l = 1..terms
};

// Σ_{l=1..count} c[l] sin 2lσ from sin σ and cos σ (Clenshaw's recurrence).
inline double SineSeries(const double* c, int count, double sinSigma, double cosSigma) {
    const double twoCos2 = 2 * (cosSigma - sinSigma) * (cosSigma + sinSigma);
    double b1 = 0, b2 = 0;
    for (int l = count; l >= 1; --l) {
        const double b0 = twoCos2 * b1 - b2 + c[l];
        b2 = b1;
        b1 = b0;
    }
    return 2 * sinSigma * cosSigma * b1;
}

}  // namespace geodesy_detail
