#include "projections/mercator/LatitudePlane.h"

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
    if (Complex::Norm(z) <= 0.5) {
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
        if (std::abs(s * s + c * c - 1.0) > 4 * kUnitRoundoff) {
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
    if (r * r > 0.5) {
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

Vector2 ConformalTransverse(double phi, double lambda, double e) noexcept {
    constexpr double kHalfPi = 1.5707963267948966;
    if (phi == kHalfPi) return {kHalfPi, 0.0};
    double c = lum::Cos(lambda);
    if (!(c >= 0)) c = 0;
    // τ' = tan χ from τ = tan φ.
    const double tau = lum::Tan(phi);
    const double q = lum::Sqrt(tau * tau + 1);
    const double sigma = lum::Sinh(e * lum::Atanh(e * tau / q));
    const double tauPrime = tau * lum::Sqrt(sigma * sigma + 1) - sigma * q;
    const double xi = lum::Atan2(tauPrime, c).ToScalar();
    const double l = lum::Sin(lambda) / lum::Sqrt(tauPrime * tauPrime + c * c);
    const double eta = lum::Ln(lum::Sqrt(l * l + 1) + l);
    return {xi, eta};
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
