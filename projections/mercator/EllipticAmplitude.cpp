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
// keeping the iterate there (the integral folds amplitudes beyond it back).
Refined Refine(C w, C target, const Moduli& moduli, int kind) noexcept {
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

C EllipticAmplitudeTangent(C target, const Moduli& moduli, int kind) noexcept {
    const double tolerance = kConverged * (1 + std::abs(target));
    // First from the numerics' answer, brought into the quarter: the mirror π − w̄ has tangent
    // −conj(tan w), whose principal arc tangent is −w̄; a conjugated answer has the conjugate.
    const C start = kind == 1 ? EllipticIntegrals::InverseComplexF(target, moduli)
                              : EllipticIntegrals::InverseComplexE(target, moduli);
    C w = Complex::Atan(start);
    w = C(std::fmin(std::fabs(w.real()), kHalfPi), std::fabs(w.imag()));
    Refined best{C(std::nan(""), 0), C(std::nan(""), 0), std::numeric_limits<double>::infinity()};
    if (std::isfinite(w.real()) && std::isfinite(w.imag())) best = Refine(w, target, moduli, kind);
    if (!(best.residual <= tolerance)) {
        // Else from the target scaled onto the quarter, as if the integral were linear. For F the
        // quarter's image is the rectangle [0, K] × [0, K'], whose top corner is the image of the
        // branch point π/2 + i·acosh(1/k): the imaginary part scales onto that height.
        const double k = moduli.GetK();
        C scaled;
        if (kind == 1) {
            const double K = EllipticIntegrals::F(moduli, kHalfPi);
            if (k == 0) {
                scaled = target;
            } else {
                const double KPrime = EllipticIntegrals::F(Moduli(moduli.GetKPrime(), k), kHalfPi);
                scaled = C(target.real() * (kHalfPi / K), target.imag() * (std::acosh(1 / k) / KPrime));
            }
        } else {
            scaled = target * (kHalfPi / EllipticIntegrals::E(moduli, kHalfPi));
        }
        const Refined second = Refine(scaled, target, moduli, kind);
        if (second.residual < best.residual) best = second;
    }
    return Complex::Divide(best.sine, best.cosine);
}

}  // namespace Mercator
