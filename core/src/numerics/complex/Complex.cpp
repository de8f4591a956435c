/*
 * Complex elementary functions are built here from real ones, together with an evaluator of the
 * hypergeometric function 2F1. Sines and cosines share one cosh/sinh helper, the tangent divides
 * the pair, and powers go through Log and Exp. Hypergeometric2F1 picks a formula by where z lies
 * and feeds a transformed argument to HypergeometricSeries, weighting the parts with gamma factors
 * from BlockFor; near two awkward points it integrates the differential equation with TaylorStep
 * instead. The only state that changes between calls is the per-thread map of those factors.
 */
#include "numerics/complex/Complex.h"

#include "numerics/methods/Elementary.h"
#include "runtime/math/Constants.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

namespace Complex {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

double FlipSign(double x) { return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) ^ 0x8000000000000000ull); }

// cosh y and sinh y, through expm1 near 0 where exp(y) - exp(-y) would cancel.
void CoshSinh(double y, double& ch, double& sh) {
    double p, q, d;
    if (std::fabs(y) < 0.1) {
        p = num::Expm1(y);
        q = num::Expm1(-y);
        // Expm1 leaves out the 1 of each exponential, so cosh needs 2 added back; in p - q the
        // ones cancel and sinh needs no correction.
        d = 2;
    } else {
        p = num::Exp(y);
        q = 1 / p;
        d = 0;
    }
    ch = (p + q + d) / 2;
    sh = (p - q) / 2;
}

}  // namespace

// A zero changes sign too, and this matters on branch cuts: (2, 0) becomes (-2, -0), and Log of
// that has imaginary part -π, not π.
Value Negate(const Value& z) { return {FlipSign(z.real()), FlipSign(z.imag())}; }

double Norm(const Value& z) { return z.real() * z.real() + z.imag() * z.imag(); }

Value Square(const Value& z) {
    return {z.real() * z.real() - z.imag() * z.imag(), 2 * z.real() * z.imag()};
}

Value DivideByReal(const Value& z, double x) {
    const double r = 1 / x;
    return {r * z.real(), r * z.imag()};
}

Value RealDivide(double x, const Value& z) {
    const Value r = Reciprocal(z);
    return {x * r.real(), x * r.imag()};
}

Value Divide(const Value& z, const Value& w) {
    const double zr = z.real(), zi = z.imag(), wr = w.real(), wi = w.imag();
    const double d = wr * wr + wi * wi;
    if (d != 0) {
        const double r = 1 / d;
        return {(zr * wr + wi * zi) * r, (wr * zi - zr * wi) * r};
    }
    return {std::copysign(kInf, zr), zi == 0 ? 0.0 : std::copysign(kInf, zi)};
}

Value Reciprocal(const Value& z) {
    const double c = z.real() * z.real() + z.imag() * z.imag();
    if (c != 0) {
        const double r = 1 / c;
        return {z.real() * r, -(z.imag() * r)};
    }
    return {std::copysign(kInf, z.real()), 0.0};
}

Value Sin(const Value& z) {
    const double x = z.real(), y = z.imag();
    if (y == 0) return {num::Sin(x), 0.0};
    double s, c, ch, sh;
    num::SinCos(x, s, c);
    CoshSinh(y, ch, sh);
    return {s * ch, c * sh};
}

Value Cos(const Value& z) {
    const double x = z.real(), y = z.imag();
    if (y == 0) return {num::Cos(x), 0.0};
    double s, c, ch, sh;
    num::SinCos(x, s, c);
    CoshSinh(y, ch, sh);
    return {c * ch, -s * sh};
}

double SinCos(const Value& z, Value& sine, Value& cosine) {
    const double x = z.real(), y = z.imag();
    double s, c;
    num::SinCos(x, s, c);
    if (y == 0) {
        sine = {s, 0.0};
        cosine = {c, 0.0};
    } else {
        double ch, sh;
        CoshSinh(y, ch, sh);
        sine = {s * ch, c * sh};
        cosine = {c * ch, -s * sh};
    }
    return sine.real();
}

Value Tan(const Value& z) {
    if (z.imag() == 0) return {num::Tan(z.real()), 0.0};
    Value s, c;
    SinCos(z, s, c);
    return Divide(s, c);
}

Value Exp(const Value& z) {
    const double e = num::Exp(z.real());
    if (z.imag() == 0) return {e, 0.0};
    return {e * num::Cos(z.imag()), e * num::Sin(z.imag())};
}

Value Log(const Value& z) {
    const double x = z.real(), y = z.imag();
    // A negative real must not take this shortcut: it goes on to Atan2, where the sign of the zero
    // imaginary part chooses between π and -π.
    if (y == 0 && x >= 0) return {num::Log(x), 0.0};
    return {num::Log(x * x + y * y) / 2, num::Atan2(y, x)};
}

Value Sqrt(const Value& z) {
    const double x = z.real(), y = z.imag();
    const double m = num::Sqrt(x * x + y * y);
    // For x = 0 this is infinite or NaN, which does no harm: m - x and m + x then both equal m,
    // neither band test holds, and r goes unused.
    const double r = (y * y) / (x * x);
    // 2(√(1 + r) - 1)/r; two terms beyond the cubic keep full precision across the whole band.
    const double series = 1 + r * (-1.0 / 4 + r * (1.0 / 8 + r * (-5.0 / 64 + r * (7.0 / 128 - r * 21.0 / 512))));
    // m - x and m + x cancel next to the real axis: there the half-angle forms are series in r.
    const double f = (m - x < 0.001 * m) ? num::Sqrt(x * r * series) / 2 : num::Sqrt((m - x) / 2);
    // Away from the bands these are the plain half-angle formulas: 3 + 4i has m = 5, so h = √(8/2)
    // = 2 and f = √(2/2) = 1, giving 2 + i.
    const double h = (m + x < 0.001 * m) ? num::Sqrt(-x * r * series) / 2 : num::Sqrt((m + x) / 2);
    return {h, std::copysign(f, y)};
}

Value LnOnePlusOverOneMinus(const Value& z) {
    // NaN has to be caught before the series: it fails the Norm test below, and since NaN never
    // equals itself the loop's exit test next == sum would never hold.
    if (std::isnan(z.real() + z.imag())) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    if (Norm(z) > 0.0025) return Log(Divide(Value(1 + z.real(), z.imag()), Value(1 - z.real(), -z.imag())));
    // 2(z + z³/3 + z⁵/5 + ...): |z| <= 0.05, so a few dozen terms at most.
    const Value z2 = Square(z);
    Value power = z;
    Value sum = z;
    for (int k = 3;; k += 2) {
        power *= z2;
        const Value next = sum + power / static_cast<double>(k);
        if (next == sum) break;
        sum = next;
    }
    return 2.0 * sum;
}

Value Atan(const Value& z) {
    const double x = z.real(), y = z.imag();
    if (y == 0) return {num::Atan(x), 0.0};
    const double y2 = y * y;
    // The comparison is strict, so y = ±1 makes the right side 0 and never enters; the division by
    // 1 - y2 in the branch therefore has a nonzero divisor.
    if (std::fabs(x) < 1e-6 * std::fabs(1 - y2)) {
        // Next to the imaginary axis: expand in x about (0, y).
        // Beyond ±i the band takes the side of the cut that x is on, like the general formula.
        double r0 = 0, t = y;
        if (std::fabs(y) >= 1) {
            // The sign of x counts even when x is zero, so +0 and -0 land on opposite sides of the
            // cut. For (1e-9, 2) the real part starts at π/2 and g = -1e-9/3 pulls it slightly
            // inward.
            r0 = std::copysign(lum::kHalfPi, x);
            t = 1 / y;
        }
        const double l = 1 / (1 - y2);
        const double g = x * l;
        const double b = g * x * x / 3;
        const double im = num::Atanh(t) - g * g * y;
        double re = r0 + g - (l + 4 * y2 * l * l) * b;
        re = std::fmin(std::fmax(re, -lum::kHalfPi), lum::kHalfPi);
        return {re, im};
    }
    const double q = x * x + y2;
    double re = (q == 1) ? std::copysign(lum::kPi / 4, x) : num::Atan(2 * x / (1 - q)) / 2;
    // Outside the unit circle 1 - q is negative and the arc tangent lands in the wrong quadrant, a
    // quarter turn off after halving. For 1 + i, q = 2 gives atan(-2)/2 = -0.554, and adding π/2
    // gives the correct 1.017.
    if (q > 1) re += (re > 0) ? -lum::kHalfPi : lum::kHalfPi;
    // 1 + q ∓ 2y = x² + (1 ∓ y)²: the form that does not cancel next to ±i.
    const double plus = q + 2 * y, minus = q - 2 * y;
    const double lnPlus = plus < -0.5 ? num::Log(x * x + (1 + y) * (1 + y)) : num::Log1p(plus);
    const double lnMinus = minus < -0.5 ? num::Log(x * x + (1 - y) * (1 - y)) : num::Log1p(minus);
    const double im = (lnPlus - lnMinus) / 4;
    return {re, im};
}

Value HypergeometricSeries(double a, double b, double c, const Value& z) {
    Value sum = 1;
    Value power = 1;
    double t = 1;
    double previous = 1;  // squared magnitude of the last term added
    for (int n = 1;; ++n) {
        // Each coefficient comes from the one before. With a = -2 the factor a + n - 1 is 0 at n =
        // 3, so the term vanishes and the size test below ends the sum as an exact polynomial.
        t *= (a + n - 1) * (b + n - 1) / (n * (c + n - 1));
        power *= z;
        const Value term = t * power;
        const double size = Norm(term);
        // The size is a squared magnitude, so the limit means a term of at most 1e-16, measured
        // absolutely and not relative to the sum.
        if (size <= 1e-32) {
            sum += term;
            break;
        }
        // Early terms may grow before they shrink, hence the wait. The negated comparison also
        // stops on NaN, which would otherwise loop forever; the offending term is not added.
        if (n >= 21 && !(size < previous)) break;  // 21 or more terms are in already
        sum += term;
        previous = size;
    }
    return sum;
}

namespace {

// The gamma factors and expansion coefficients of one parameter triple.
struct CoefficientBlock {
    double invGammaA, invGammaB, gammaC, invGammaC;
    double gammaBminusA, gammaAminusB, invGammaCminusA, invGammaCminusB;
    double gammaAplusBminusC, gammaCminusAminusB;
};

struct TripleKey {
    double c, b, a;
    bool operator==(const TripleKey& o) const {
        // The byte comparison lets a NaN parameter match itself, so such a triple is found again
        // instead of being inserted on every call. The value comparison lets -0 match +0, which is
        // why HashDouble must merge the two zeros.
        return std::memcmp(this, &o, sizeof *this) == 0 || (c == o.c && b == o.b && a == o.a);
    }
};

std::size_t HashDouble(double v) {
    if (v == 0) v = 0;  // -0 hashes as +0
    const auto bits = std::bit_cast<std::uint64_t>(v);
    std::uint64_t h = 14695981039346656037ull;
    for (int i = 0; i < 8; ++i) {
        h ^= (bits >> (8 * i)) & 0xFF;
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}

struct TripleHash {
    // Xor ignores order, so triples with a and b exchanged share a hash and are told apart by
    // operator==.
    std::size_t operator()(const TripleKey& k) const { return HashDouble(k.c) ^ HashDouble(k.b) ^ HashDouble(k.a); }
};

using CoefficientCache = std::unordered_map<TripleKey, std::unique_ptr<CoefficientBlock>, TripleHash>;

CoefficientCache& ThreadCache() {
    thread_local CoefficientCache cache = [] {
        CoefficientCache c(8);
        c.max_load_factor(1.0f);
        return c;
    }();
    return cache;
}

// Returns the cached factors of a triple, computing all of them on first use even though each
// formula needs only some; an infinite one matters only to the formula that reads it. No entry is
// ever erased, so the reference stays valid until the thread ends, and the map grows with each new
// triple.
const CoefficientBlock& BlockFor(double a, double b, double c) {
    CoefficientCache& cache = ThreadCache();
    const TripleKey key{c, b, a};
    auto it = cache.find(key);
    if (it != cache.end()) return *it->second;
    auto block = std::make_unique<CoefficientBlock>();
    block->invGammaA = 1 / std::tgamma(a);
    block->invGammaB = 1 / std::tgamma(b);
    block->gammaC = std::tgamma(c);
    block->invGammaC = 1 / block->gammaC;
    block->gammaBminusA = std::tgamma(b - a);
    block->gammaAminusB = std::tgamma(a - b);
    block->invGammaCminusA = 1 / std::tgamma(c - a);
    block->invGammaCminusB = 1 / std::tgamma(c - b);
    block->gammaAplusBminusC = std::tgamma(a + b - c);
    block->gammaCminusAminusB = std::tgamma(c - a - b);
    return *cache.emplace(key, std::move(block)).first->second;
}

// Carries the value and the derivative of a solution of the hypergeometric equation
// z(1 - z)F'' + (c - (a + b + 1)z)F' - abF = 0 from `from` to `to` by its Taylor series about
// `from` (converging within the distance of `from` to 0 and to 1); `from` becomes `to`.
void TaylorStep(double a, double b, double c, Value& from, const Value& to, Value& value, Value& slope) {
    const Value h = to - from;
    const Value p0 = from * (Value(1, 0) - from), p1 = Value(1, 0) - 2.0 * from, q0 = c - (a + b + 1) * from;
    const Value inverseP0 = Reciprocal(p0);
    Value previous = value, current = slope;  // c_n and c_(n+1)
    Value power = h;                          // h^(n+1)
    Value sum = value + slope * h, derivative = slope;
    for (int n = 0; n < 400; ++n) {
        // This comes from matching powers of h in the equation. For n = 0 it is the equation
        // itself at `from`: c_2 = (ab·c_0 - q0·c_1) / (2·p0).
        const Value next = ((n + a) * (n + b) * previous - (n + 1.0) * (p1 * static_cast<double>(n) + q0) * current) * inverseP0 /
                           ((n + 1.0) * (n + 2.0));
        // The derivative term needs h^(n+1), so it must be formed before power is multiplied by h
        // for the value term.
        const Value derivativeTerm = (n + 2.0) * next * power;
        power *= h;
        const Value term = next * power;
        sum += term;
        derivative += derivativeTerm;
        previous = current;
        current = next;
        // Both sums must have settled, because the slope is the starting data of the next step.
        if (Norm(term) <= 1e-34 * Norm(sum) && Norm(derivativeTerm) <= 1e-34 * Norm(derivative)) break;
    }
    from = to;
    value = sum;
    slope = derivative;
}

Value Power(const Value& u, double p) { return Exp(p * Log(u)); }

const Value& PPlus() {
    static const Value v(0.5, std::sqrt(3.0) / 2);
    return v;
}
const Value& PMinus() {
    static const Value v(0.5, -std::sqrt(3.0) / 2);
    return v;
}

}  // namespace

Value Hypergeometric2F1(double a, double b, double c, const Value& z, const Value& w) {
    using F = Value;
    if (a < 0 && a == std::floor(a)) return HypergeometricSeries(a, b, c, z);
    const CoefficientBlock& g = BlockFor(a, b, c);

    // The limits are squared magnitudes: 0.2 means |w| < 0.447, and 0.8 below means |z| <= 0.894.
    // Testing w first matters where both hold: z = 0.9 is summed in powers of 0.1 rather than 0.9.
    if (Norm(w) < 0.2) {
        // Around z = 1: the series in w = 1 - z.
        const F first = g.gammaCminusAminusB * g.invGammaCminusA * g.invGammaCminusB *
                        HypergeometricSeries(a, b, a + b - c + 1, w);
        F second = 0;
        // At w = 0 the first series is exactly 1 and the second part stays 0, so Power never has
        // to take the logarithm of zero.
        if (w != F(0))
            second = g.gammaAplusBminusC * g.invGammaA * g.invGammaB * Power(w, c - a - b) *
                     HypergeometricSeries(c - a, c - b, c - a - b + 1, w);
        return g.gammaC * (first + second);
    }
    const double n = Norm(z);
    if (n <= 0.8) return HypergeometricSeries(a, b, c, z);
    if (n >= 1.2) {
        // Far out: the series in 1/z.
        const F iz = Reciprocal(z);
        const F mz = Negate(z);
        const F first = g.gammaBminusA * g.invGammaB * g.invGammaCminusA * Power(mz, -a) *
                        HypergeometricSeries(a, a - c + 1, a - b + 1, iz);
        const F second = g.gammaAminusB * g.invGammaA * g.invGammaCminusB * Power(mz, -b) *
                         HypergeometricSeries(b, b - c + 1, b - a + 1, iz);
        return g.gammaC * (first + second);
    }
    if (Norm(z - PPlus()) < 0.1 || Norm(z - PMinus()) < 0.1) {
        // Near exp(±iπ/3), where every classical transformation converges slowly: the value at a
        // point of modulus 0.62 on the same ray (from the series), carried out along the ray by
        // Taylor steps of the hypergeometric equation.
        const double m = std::sqrt(n);
        const F z0 = z * (0.62 / m);
        F value = HypergeometricSeries(a, b, c, z0);
        F slope = (a * b / c) * HypergeometricSeries(a + 1, b + 1, c + 1, z0);
        F at = z0;
        // The stop at 0.9 keeps each step well inside its radius of convergence. On the 60° ray,
        // going from 0.62 to 1.05 directly would use 0.43/0.62 = 69% of it; the two steps use 45%
        // and 17%.
        if (m > 0.9) TaylorStep(a, b, c, at, z * (0.9 / m), value, slope);
        TaylorStep(a, b, c, at, z, value, slope);
        return value;
    }
    // This u and the later v = 1 - 1/z are reciprocals, both of modulus 1 only where Re z = 1/2.
    // On the unit circle those are the two points handled above, so one of the two series
    // converges well here.
    const F u = Divide(z, z - F(1, 0));
    if (Norm(u) < 0.8) return Power(w, -a) * HypergeometricSeries(a, c - b, c, u);
    // Otherwise: the series in 1 - 1/z.
    const F v = F(1, 0) - Reciprocal(z);
    const F first = g.gammaCminusAminusB * g.invGammaCminusA * g.invGammaCminusB * Power(z, -a) *
                    HypergeometricSeries(a, a - c + 1, a + b - c + 1, v);
    F second = 0;
    if (w != F(0))
        second = g.gammaAplusBminusC * g.invGammaA * g.invGammaB * Power(w, c - a - b) * Power(z, a - c) *
                 HypergeometricSeries(c - a, 1 - a, c - a - b + 1, v);
    return g.gammaC * (first + second);
}

}  // namespace Complex
