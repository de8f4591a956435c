#include "projections/mercator/LatitudePlane.h"

#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <cmath>
#include <limits>

namespace Mercator {

namespace {

using C = Complex::Value;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kUnitRoundoff = 0x1p-53;
// Both start values far from the unit circle's 1: the first renormalisation pulls them onto it.
constexpr double kStart = 1 - 9 * kUnitRoundoff;

// Newton's stopping rules, shared by the complex and the real solver.
constexpr double kConverged = 1e-31;      // a step this small ends the iteration at once
constexpr double kLateConverged = 1e-22;  // ... after the first 15 steps
constexpr double kStalled = 1e-19;        // a step that stops shrinking below this, after 50 steps

// Where the iterate lies: one bit per sign of Re and Im of sin θ and cos θ. The imaginary parts are
// compared with 2, which leaves those two bits set for every iterate of moderate size, so that in
// practice the real parts decide.
int Quadrant(const C& s, const C& c) noexcept {
    int code = 0;
    if (c.imag() < 2) code |= 1;
    if (c.real() < 0) code |= 2;
    if (s.imag() < 2) code |= 4;
    if (s.real() < 0) code |= 8;
    return code;
}

int Quadrant(double s, double c) noexcept {
    int code = 0;
    if (c < 0) code |= 1;
    if (s < 0) code |= 2;
    return code;
}

}  // namespace

LatitudePlane::LatitudePlane(const Moduli& moduli) noexcept
    : fE(moduli.GetK()),
      fKPrime(moduli.GetKPrime()),
      fInverseKPrime(1 / moduli.GetKPrime()),
      fE2(moduli.GetK() * moduli.GetK()),
      fLogKPrime(lum::Ln(moduli.GetKPrime())) {}

C LatitudePlane::ToPlane(double phi, double lambda) const noexcept {
    double s, c, sinLambda, cosLambda;
    lum::SinCos(phi, s, c);
    lum::SinCos(lambda, sinLambda, cosLambda);
    const double es = fE * s;
    // ln((1 + e s)/(1 − e s)); near |e s| = 1 through 1 − e²s² = (e c)² + k'², which keeps the
    // digits that the difference would cancel.
    double L;
    if (std::fabs(std::fabs(es) - 1) < 0.1) {
        const double ec = fE * c;
        L = lum::Ln((1 + es) * (1 + es) / (ec * ec + fKPrime * fKPrime));
    } else {
        L = lum::LnOnePlusOverOneMinus(es);
    }
    const double t = (c / (1 + s)) * lum::Exp(fE * 0.5 * L);
    return {t * std::fabs(cosLambda), t * sinLambda};
}

Spherical LatitudePlane::FromPlane(C w) const noexcept {
    double r = lum::Sqrt(w.real() * w.real() + w.imag() * w.imag());
    if (r > 1) {
        if (r - 1 < 1e-6) r = 1;
        else return {kNaN, kNaN, 0.0};
    }
    const double lambda = lum::Atan2(w.imag(), w.real()).ToScalar();
    const RealAmplitudeSolution theta = SolveRealAmplitude(r);
    const double phi = lum::Atan(theta.cosine / (theta.sine * fKPrime)).ToScalar();
    return {phi, lambda, 0.0};
}

AmplitudeSolution LatitudePlane::SolveAmplitude(C z) const noexcept {
    C s, c;
    // The sphere's amplitude, tan(θ/2) = z, is within e² of the ellipsoid's: Newton's method
    // settles from it in a few steps. Next to the branch point z = ±i it has no value.
    const C onePlusZ2 = 1.0 + z * z;
    if (fE < 0.1 && Complex::Norm(onePlusZ2) > 0.04) {
        s = Complex::Divide(2.0 * z, onePlusZ2);
        c = Complex::Divide(1.0 - z * z, onePlusZ2);
    } else if (Complex::Norm(z) <= 0.5) {
        s = z;
        c = Complex::Sqrt(1.0 - z * z);
    } else {
        s = c = C(kStart, 0.0);
    }
    const C zOverKPrime = z * fInverseKPrime;
    const double kPrime2 = fKPrime * fKPrime;
    double previous = kInfinity;
    double t = kNaN;
    bool replacedSine = false;
    bool fast = false;
    int quadrant = Quadrant(s, c);
    for (int i = 0;; ++i) {
        if (std::isnan(Complex::Norm(s))) return {C(kNaN, kNaN), C(kNaN, kNaN), kNaN};
        // Back onto sin² + cos² = 1, recomputing the larger of the two from the smaller. The
        // linearised steps drift off it by the square of the step, which for a complex step is
        // as often imaginary as real: the test is on the size of the difference, not on
        // |sin² + cos²|, which an imaginary drift leaves at 1 to first order.
        // (Compared squared: the modulus would take a hypot each iteration.)
        if (Complex::Norm(s * s + c * c - 1.0) > 16 * kUnitRoundoff * kUnitRoundoff) {
            if (Complex::Norm(s) < 0.5) {
                c = SameBranch(c, Complex::Sqrt(1.0 - s * s));
                replacedSine = false;
            } else {
                s = SameBranch(s, Complex::Sqrt(1.0 - c * c));
                replacedSine = true;
            }
        }
        const C ec = fE * c;
        const C delta = Complex::Sqrt(kPrime2 + fE2 * (c * c));
        const C sum = delta + ec;
        // ln((Δ − e cos θ)/(Δ + e cos θ)); the product of the two is k'², so away from a small
        // denominator the logarithm of one of them serves.
        const C L = Complex::Norm(sum) < 0.1 ? -Complex::Atanh(Complex::Divide(ec, delta))
                                             : 2.0 * (fLogKPrime - Complex::Log(sum));
        const C P = Complex::Exp(fE * 0.5 * L);
        const C F = s - zOverKPrime * (delta + c) * P;
        C step = Complex::Divide(F, delta);
        t = Complex::Norm(step);
        const int now = Quadrant(s, c);
        if (t < previous && (t < kConverged || (i > 15 && t < kLateConverged))) {
            const C s0 = s;
            s = s - step * c;
            c = c + step * s0;
            break;
        }
        if (now != quadrant) step *= 0.5;
        if (t >= previous && (fast || previous < kLateConverged || (i > 50 && previous < kStalled) || i > 100)) break;
        const C s0 = s;
        s = s - step * c;
        c = c + step * s0;
        // While the steps are large, keep the iterate in the upper half-plane, where the answer
        // lies: a sine that strays below is mirrored back, by no more than 1e-11.
        if (!replacedSine && t > 1e-16 && s.imag() < 0) {
            double mirrored = -s.imag();
            if (!(mirrored <= 1e-11)) mirrored = 1e-11;
            s.imag(mirrored);
            c = SameBranch(c, Complex::Sqrt(1.0 - s * s));
        }
        // Quadratic convergence seen: from here the first step that does not shrink ends it.
        if (i > 3 && t < 1e-11 && previous * previous * previous > t * t) fast = true;
        quadrant = now;
        previous = t;
    }
    return {s, c, t};
}

RealAmplitudeSolution LatitudePlane::SolveRealAmplitude(double r) const noexcept {
    double s, c;
    if (fE < 0.1) {
        // The sphere's amplitude, tan(θ/2) = r, within e² of the answer, as for the complex one.
        const double onePlusR2 = 1 + r * r;
        s = 2 * r / onePlusR2;
        c = (1 - r) * (1 + r) / onePlusR2;
    } else if (r * r > 0.5) {
        s = c = kStart;
    } else {
        s = r;
        c = lum::Sqrt(1 - r * r);
    }
    const double rOverKPrime = r * fInverseKPrime;
    const double kPrime2 = fKPrime * fKPrime;
    double previous = kInfinity;
    double t = kNaN;
    bool fast = false;
    int quadrant = Quadrant(s, c);
    for (int i = 0;; ++i) {
        if (std::isnan(s * s)) return {kNaN, kNaN, kNaN};
        const double norm = s * s + c * c;
        if (std::fabs(norm * norm - 1) > 4 * kUnitRoundoff) {
            if (s * s < 0.5) c = SameBranch(c, lum::Sqrt(1 - s * s));
            else s = SameBranch(s, lum::Sqrt(1 - c * c));
        }
        const double ec = fE * c;
        const double delta = lum::Sqrt(kPrime2 + fE2 * (c * c));
        const double sum = delta + ec;
        const double L = sum * sum < 0.1 ? -lum::LnOnePlusOverOneMinus(ec / delta) : 2 * (fLogKPrime - lum::Ln(sum));
        const double P = lum::Exp(fE * 0.5 * L);
        const double F = s - rOverKPrime * (delta + c) * P;
        double step = F / delta;
        t = step * step;
        const int now = Quadrant(s, c);
        if (t < previous && (t < kConverged || (i > 15 && t < kLateConverged))) {
            const double s0 = s;
            s = s - step * c;
            c = c + step * s0;
            break;
        }
        if (now != quadrant) step *= 0.5;
        if (t >= previous && (fast || previous < kLateConverged || (i > 50 && previous < kStalled) || i > 100)) break;
        const double s0 = s;
        s = s - step * c;
        c = c + step * s0;
        if (i > 3 && t < 1e-11 && previous * previous * previous > t * t) fast = true;
        quadrant = now;
        previous = t;
    }
    return {s, c, t};
}

C PlaneFromAmplitudeTangent(C tau, const Moduli& moduli) noexcept {
    // θ = π/2: the formulas below would take ∞/∞.
    if (std::isinf(tau.real()) || std::isinf(tau.imag())) return {1.0, 0.0};
    const double e = moduli.GetK();
    const C w = moduli.GetKPrime() * tau;
    const C root = Complex::Sqrt(1.0 + w * w);
    // ((√(1 + w²) + e)/(√(1 + w²) − e))^(e/2)
    const C P = Complex::Exp(e * 0.5 * Complex::Atanh(Complex::RealDivide(e, root)));
    // (√(1 + w²) − 1)/w, by its series where the difference would cancel.
    C R;
    if (Complex::Norm(w) < 4e-5) {
        const C v = w * 0.5;
        const C v2 = v * v;
        R = v * (1.0 + v2 * (-1.0 + v2 * (2.0 - 5.0 * v2)));
    } else {
        R = Complex::Divide(root - 1.0, w);
    }
    return P * R;
}

C ReciprocalTangent(C t) noexcept {
    if (std::isinf(t.real()) || std::isinf(t.imag())) return {0.0, 0.0};
    return Complex::Reciprocal(t);
}

double Atanh(double x) noexcept {
    if (!(std::fabs(x) <= 0.125)) return lum::Atanh(x);
    // x·(1 + y/3 + y²/5 + ... + y¹⁰/21), y = x²: the next term is below 1e-21 of the sum. The
    // powers of y are paired (Estrin's scheme), which keeps the chain of dependent steps short.
    const double y = x * x, y2 = y * y, y4 = y2 * y2, y8 = y4 * y4;
    const double p01 = 1 + y * (1.0 / 3), p23 = 1.0 / 5 + y * (1.0 / 7), p45 = 1.0 / 9 + y * (1.0 / 11);
    const double p67 = 1.0 / 13 + y * (1.0 / 15), p89 = 1.0 / 17 + y * (1.0 / 19);
    const double low = (p01 + y2 * p23) + y4 * (p45 + y2 * p67);
    return x * (low + y8 * (p89 + y2 * (1.0 / 21)));
}

double ConformalTangent(double tau, double e) noexcept { return ConformalTangent(tau, lum::Sqrt(tau * tau + 1), e); }

double ConformalTangent(double tau, double q, double e) noexcept {
    if (std::isinf(tau)) return tau;
    // σ = sinh z and √(σ² + 1) = cosh z of z = e·atanh(e·τ/q), which is below e²·1.01 in size:
    // below 0.0125 (every ellipsoid with e < 0.11) by their series, else through the exponential.
    const double z = e * Atanh(e * tau / q);
    double sigma, coshZ;
    if (std::fabs(z) < 0.0125) {
        // The next terms, z⁹/9! and z⁸/8!, are below 1e-19 of the sums.
        const double z2 = z * z;
        sigma = z * (1 + z2 * (1.0 / 6 + z2 * (1.0 / 120 + z2 * (1.0 / 5040))));
        coshZ = 1 + z2 * (0.5 + z2 * (1.0 / 24 + z2 * (1.0 / 720)));
    } else {
        sigma = lum::Sinh(z);
        coshZ = lum::Sqrt(sigma * sigma + 1);
    }
    return tau * coshZ - sigma * q;
}

double GeodeticTangent(double conformalTangent, double e) noexcept {
    // Beyond this the tangent is the pole's to within rounding, and squaring it would overflow.
    constexpr double kTangentLimit = 2 / 1.4901161193847656e-08;
    const double taup = conformalTangent;
    const double e2m = 1 - e * e;
    // Far from the equator τ ≈ τ'·exp(e·atanh e), near it τ ≈ τ'/(1 − e²). From there Newton's
    // method converges quadratically with a small constant (below 3e-6 for e < 0.1): a step
    // smaller than 1e-5 of the tangent leaves an error below a unit of roundoff, and the first
    // step is already that small on every ellipsoid up to e = 0.1. Otherwise steps go on until one
    // is below √ε/10 of the tangent.
    double tau = std::fabs(taup) > 70 ? taup * lum::Exp(e * Atanh(e * 1.0)) : taup / e2m;
    if (!(std::fabs(tau) < kTangentLimit)) return tau;
    const double stop = (e < 0.1 ? 1e-5 : 1.4901161193847656e-09) * std::fmax(1.0, std::fabs(taup));
    for (int i = 0; i < 5; ++i) {
        const double q = lum::Sqrt(1 + tau * tau);
        const double at = ConformalTangent(tau, q, e);
        const double step = (taup - at) * (1 + e2m * tau * tau) / (e2m * q * lum::Sqrt(1 + at * at));
        tau += step;
        if (!(std::fabs(step) >= stop)) break;
    }
    return tau;
}

Vector2 ConformalTransverse(double phi, double lambda, double e) noexcept {
    const ConformalTransverseParts parts = ConformalTransverseWithDoubleAngles(phi, lambda, e);
    return {parts.xi, parts.eta};
}

ConformalTransverseParts ConformalTransverseWithDoubleAngles(double phi, double lambda, double e) noexcept {
    using lum::kHalfPi;
    if (phi == kHalfPi) return {kHalfPi, 0.0, 0.0, -1.0, 0.0, 1.0};
    double s, c;
    lum::SinCos(lambda, s, c);
    return ConformalTransverseWithDoubleAngles(lum::Tan(phi), s, c, e);
}

ConformalTransverseParts ConformalTransverseWithDoubleAngles(double tau, double s, double c, double e) noexcept {
    if (!(c >= 0)) c = 0;
    // τ' = tan χ from τ = tan φ.
    const double tauPrime = ConformalTangent(tau, e);
    const double xi = lum::Atan2(tauPrime, c).ToScalar();
    const double r2 = tauPrime * tauPrime + c * c;
    const double l = s / lum::Sqrt(r2);
    const double root = lum::Sqrt(l * l + 1);  // cosh η'
    const double eta = lum::Ln(root + l);
    // sin ξ' = τ'/r, cos ξ' = c/r; sinh η' = l, cosh η' = √(l² + 1).
    return {xi, eta, 2 * tauPrime * c / r2, (c - tauPrime) * (c + tauPrime) / r2, 2 * l * root, 1 + 2 * l * l};
}

C SameBranch(C previous, C candidate) noexcept {
    const auto agree = [](double a, double b) { return a != 0 && b != 0 && (a > 0) == (b > 0); };
    if (agree(previous.real(), candidate.real())) return candidate;
    if (agree(previous.imag(), candidate.imag())) return candidate;
    return -candidate;
}

double SameBranch(double previous, double candidate) noexcept {
    if (previous != 0 && candidate != 0 && (previous > 0) == (candidate > 0)) return candidate;
    return -candidate;
}

}  // namespace Mercator
