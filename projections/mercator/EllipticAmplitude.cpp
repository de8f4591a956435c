#include "projections/mercator/EllipticAmplitude.h"

#include "numerics/elliptic/EllipticIntegrals.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <limits>

namespace Mercator {

namespace {

using C = Complex::Value;

using lum::kHalfPi;
// Newton's method on an amplitude that starts close converges in two or three steps; a start
// farther off may need more.
constexpr int kMaximumSteps = 30;
// A residual this small (relative to 1 + |target|) is the integral's own rounding.
constexpr double kConverged = 1e-14;

struct Refined {
    C sine, cosine;
    double residual;  // |integral − target| at the last iterate
};

// Newton's method in the amplitude w from a start in the quarter 0 ≤ Re w ≤ π/2, Im w ≥ 0,
// keeping the iterate there (the integral folds amplitudes beyond it back). With `flat` (E of an
// eccentricity below 0.1, whose curvature |E''/E'| is below e²) a step under 1e-8 is taken
// without evaluating the integral where it lands: Newton's error after it is below e²·1e-16,
// under the rounding of w.
Refined Refine(C w, C target, const Moduli& moduli, int kind, bool flat = false) noexcept {
    const double k2 = moduli.GetK() * moduli.GetK();
    C s, c;
    Complex::SinCos(w, s, c);
    C residual = EllipticIntegrals::ComplexIncomplete(s, c, moduli, kind) - target;
    double previous = std::numeric_limits<double>::infinity();
    for (int i = 0; i < kMaximumSteps; ++i) {
        // dF/dw = 1/Δ, dE/dw = Δ, Δ = √(1 − k² sin² w).
        const C delta = Complex::Sqrt(1.0 - k2 * (s * s));
        const C step = kind == 1 ? delta * residual : Complex::Divide(residual, delta);
        const double size = Complex::Norm(step);
        if (!(size < previous) || size == 0) break;  // converged to rounding, or NaN
        previous = size;
        C next = w - step;
        next = C(std::fmin(std::fmax(next.real(), 0.0), kHalfPi), std::fmax(next.imag(), 0.0));
        C s1, c1;
        Complex::SinCos(next, s1, c1);
        if (flat && size < 1e-16) return {s1, c1, size};
        const C r1 = EllipticIntegrals::ComplexIncomplete(s1, c1, moduli, kind) - target;
        if (!(Complex::Norm(r1) <= 4 * Complex::Norm(residual))) break;  // diverging: keep the last
        w = next;
        s = s1;
        c = c1;
        residual = r1;
    }
    return {s, c, std::abs(residual)};
}

}  // namespace

// The target scaled onto the quarter, as if the integral were linear: for E the quarter's image
// has the width E(e) over the quarter's π/2; for F it is the rectangle [0, K] × [0, K'], whose top
// corner is the image of the branch point π/2 + i·acosh(1/k), so the imaginary part scales onto
// that height.
C ScaledStart(C target, const Moduli& moduli, int kind) noexcept {
    const double k = moduli.GetK();
    if (kind != 1) return target * (kHalfPi / EllipticIntegrals::E(moduli, kHalfPi));
    if (k == 0) return target;
    const double K = EllipticIntegrals::F(moduli, kHalfPi);
    const double KPrime = EllipticIntegrals::F(Moduli(moduli.GetKPrime(), k), kHalfPi);
    return C(target.real() * (kHalfPi / K), target.imag() * (std::acosh(1 / k) / KPrime));
}

C EllipticAmplitudeTangent(C target, const Moduli& moduli, int kind) noexcept {
    const double tolerance = kConverged * (1 + std::abs(target));
    Refined best{C(std::nan(""), 0), C(std::nan(""), 0), std::numeric_limits<double>::infinity()};
    // On flat ellipsoids E(w | e) departs from w by a few parts in a thousand, so the scaled target
    // is a start from which Newton's method settles in three or four steps: far cheaper than the
    // numerics' own inverse, which starts from nothing. It serves E of eccentricities below 0.1.
    const bool flat = kind != 1 && moduli.GetK() < 0.1;
    if (flat) {
        best = Refine(ScaledStart(target, moduli, kind), target, moduli, kind, true);
        if (best.residual <= tolerance) return Complex::Divide(best.sine, best.cosine);
    }
    // From the numerics' answer, brought into the quarter: the mirror π − w̄ has tangent −conj(tan
    // w), whose principal arc tangent is −w̄; a conjugated answer has the conjugate.
    const C start = kind == 1 ? EllipticIntegrals::InverseComplexF(target, moduli)
                              : EllipticIntegrals::InverseComplexE(target, moduli);
    C w = Complex::Atan(start);
    w = C(std::fmin(std::fabs(w.real()), kHalfPi), std::fabs(w.imag()));
    if (std::isfinite(w.real()) && std::isfinite(w.imag())) {
        const Refined refined = Refine(w, target, moduli, kind);
        if (refined.residual < best.residual) best = refined;
    }
    if (!flat && !(best.residual <= tolerance)) {
        const Refined second = Refine(ScaledStart(target, moduli, kind), target, moduli, kind);
        if (second.residual < best.residual) best = second;
    }
    return Complex::Divide(best.sine, best.cosine);
}

}  // namespace Mercator
