#pragma once
// Elliptic integrals for geodesics, meridian arcs and the conformal projections.
//
// The real integrals take the complementary modulus kc (k² + kc² = 1): Bulirsch's general complete
// integral cel and the incomplete el2 and el3. The Legendre forms and the complex-amplitude
// integrals take a Moduli pair (k, k'). Accuracy is a few units of roundoff (u = 2^-53). NaN
// arguments give NaN; nothing throws.

#include "numerics/elliptic/Moduli.h"

#include <complex>

namespace EllipticIntegrals {

using ComplexValue = std::complex<double>;

// ∫0^(π/2) (a cos²θ + b sin²θ) / ((cos²θ + p sin²θ) √(cos²θ + kc² sin²θ)) dθ.
// K = Cel(kc, 1, 1, 1), E = Cel(kc, 1, 1, kc²). p = 0 gives 0. kc = 0 (modulus 1): the limit,
// ±∞ where the integral diverges (b ≠ 0), the finite value when b = 0 (so E = 1), NaN for p < 0.
double Cel(double kc, double p, double a, double b);

// ∫0^(arctan x) (a + b tan²θ) / √((1 + tan²θ)(1 + kc² tan²θ)) dθ; x = ±∞ gives ±Cel(kc, 1, a, b).
// F(arctan x) = El2(x, kc, 1, 1), E(arctan x) = El2(x, kc, 1, kc²).
double El2(double x, double kc, double a, double b);

// ∫0^(arctan x) dθ / ((cos²θ + p sin²θ) √(cos²θ + kc² sin²θ)), the incomplete integral of the third
// kind with characteristic 1 - p; x = ±∞ gives ±Cel(kc, p, 1, 1) (±∞ for p = 0). Where 1 + p·x² < 0 the Cauchy
// principal value; NaN when 1 + p·x² = 0, and for kc = 1 with p < 0.
double El3(double x, double kc, double p);

// F(φ, k) and E(φ, k); exact ±K at ±π/2, full accuracy next to them.
double F(const Moduli& moduli, double phi);
double E(const Moduli& moduli, double phi);

// F(w, k) (kind 1) or E(w, k) (kind 2) of a complex amplitude w given by sin w and cos w, through
// Carlson's symmetric integrals. The imaginary part of the result is non-negative.
ComplexValue ComplexIncomplete(const ComplexValue& sinW, const ComplexValue& cosW, const Moduli& moduli, int kind);

// tan w of the amplitude w with F(w, k) = target (Newton's method).
ComplexValue InverseComplexF(const ComplexValue& target, const Moduli& moduli);
// tan w of the amplitude w with E(w, k) = target (Newton's method).
ComplexValue InverseComplexE(const ComplexValue& target, const Moduli& moduli);

}  // namespace EllipticIntegrals
