#pragma once
// Adams's conformal maps into a square, on the incomplete elliptic integral of the first kind F
// with modulus k = 1/sqrt 2 (K = F(pi/2) = Gamma(1/4)^2 / (4 sqrt pi)). Each forward splits the
// point into two amplitudes a and b whose integrals are the square's coordinates along its
// diagonals. No closed inverse: maps invert them numerically. Scale 1 at (0, 0), the origin.
//
//   hemisphere   longitudes -90..90 in a square on one vertex: poles at (0, +-A), the equator's
//                ends at (+-A, 0), A = 2 q K (q = sqrt 1/2)
//   world I      the globe in an upright square of half-side 2K: poles at (0, +-2K), the
//                equator's ends (+-180) at (+-2K, 0)
//   world II     the globe in a square on one vertex, A = 4 q K: poles at (0, +-A), +-180 at (+-A, 0)

#include "numerics/elliptic/EllipticIntegrals.h"
#include "projection/kit/NextToPole.h"
#include "projections/conformalworld/ConformalWorldFamily.h"
#include "runtime/angles/Angle.h"

#include <array>

namespace ConformalWorldFamily {

// The integral of the first kind for the one modulus k = 1/sqrt 2 as its Fourier series,
// F(a) = (2K/pi) a + sum b_n sin(2 n a), n = 1..19: the integrand (1 - sin^2(t)/2)^(-1/2) has
// cosine coefficients that fall as 0.1716^n (b_19 = 2.5e-17, b_20 = 4e-18). The sum is taken as
// sin 2a Q(cos 2a), sin(n x) = sin x U_(n-1)(cos x), with Q's power coefficients evaluated as two
// interleaved Horner chains in (cos 2a)^2: together a fifth of the general integral's Landen
// iteration, which the square maps would otherwise run twice a point. The coefficients are the
// trapezoidal sums of the integrand over 128 points of its period (exact for a series this
// short), made once; the tests hold the result to the numerics layer's integral.
class LemniscaticSeries {
public:
    static constexpr int kTerms = 19;

    static const LemniscaticSeries& Get() {
        static const LemniscaticSeries series;
        return series;
    }

    // F(a) for the amplitude a given by its sine s and cosine c >= 0 (s^2 + c^2 = 1 to rounding),
    // with a0 = 2K/pi of the caller's K.
    double operator()(double s, double c, double a0) const noexcept {
        const double a = lum::Atan2(s, c).ToScalar();
        const double y = (c - s) * (c + s), y2 = y * y;
        // Q(y) = even(y^2) + y odd(y^2), degree kTerms - 1.
        double even = fQ[kTerms - 1], odd = fQ[kTerms - 2];
        for (int k = kTerms - 3; k >= 0; k -= 2) {
            even = even * y2 + fQ[k];
            if (k > 0) odd = odd * y2 + fQ[k - 1];
        }
        return a0 * a + 2 * s * c * (even + y * odd);
    }

private:
    LemniscaticSeries() {
        constexpr int kPoints = 128;
        std::array<double, kTerms> b{};
        for (int j = 0; j < kPoints; ++j) {
            const double t = kPi * j / kPoints;
            const double st = std::sin(t);
            const double f = 1 / std::sqrt(1 - 0.5 * st * st);
            for (int n = 1; n <= kTerms; ++n) b[n - 1] += f * std::cos(2 * n * t);
        }
        // a_n = (2/N) sum f cos(2 n t); F's term is a_n sin(2 n a) / (2 n).
        for (int n = 1; n <= kTerms; ++n) b[n - 1] = b[n - 1] * 2 / kPoints / (2 * n);
        // Q = sum b_n U_(n-1), the Chebyshev polynomials of the second kind in power form.
        std::array<double, kTerms> previous{}, current{}, next{};
        current[0] = 1;  // U_0
        for (int n = 1; n <= kTerms; ++n) {
            for (int k = 0; k < kTerms; ++k) fQ[k] += b[n - 1] * current[k];
            // U_n = 2 y U_(n-1) - U_(n-2)
            for (int k = 0; k < kTerms; ++k) next[k] = (k > 0 ? 2 * current[k - 1] : 0) - previous[k];
            previous = current;
            current = next;
        }
    }
    // Power coefficients of Q, the constant first; kTerms is odd, so the even chain takes the
    // last one.
    std::array<double, kTerms> fQ{};
};

// The modulus 1/sqrt 2 shared by the maps on a square: k and k' balanced to k^2 + k'^2 = 1, and
// K from the numerics layer's integral.
struct SquareModulus {
    double q = lum::Sqrt(0.5);
    Moduli moduli{q, q};
    double K = EllipticIntegrals::F(moduli, kHalfPi);
    double a0 = K / kHalfPi;
    const LemniscaticSeries* series = &LemniscaticSeries::Get();

    // F of the amplitude of sine s and cosine c >= 0.
    double F(double s, double c) const noexcept { return (*series)(s, c, a0); }
    // F of the amplitude a in [-pi/2, pi/2].
    double F(double a) const noexcept {
        double s, c;
        lum::SinCos(a, s, c);
        return F(s, std::fabs(c));
    }
    // F(asin(sqrt 2 sin(X/2))), |X| <= pi/2, from sin X and cos X >= 0: the integral along a
    // diagonal of the square. The amplitude's sine is sin X / sqrt(1 + cos X) and its cosine
    // sqrt(cos X): on the square's edge (cos X = 0) the amplitude is pi/2 exactly.
    double Diagonal(double sinX, double cosX) const noexcept {
        const double c = cosX > 0 ? cosX : 0.0;
        return F(Clamp(-1, sinX / lum::Sqrt(1 + c), 1), lum::Sqrt(c));
    }
    // The integrals along both diagonals, for the angles A + B and A - B of two angles given by
    // their sines and cosines (cA, cB >= 0), with w = 1 - sA^2 - sB^2 formed without
    // cancellation by the caller: cos(A +- B) = cA cB -+ sA sB is then taken as
    // w / (cA cB +- sA sB) where the two terms would cancel.
    struct Pair {
        double sum, difference;
    };
    Pair Diagonals(double sA, double cA, double sB, double cB, double w) const noexcept {
        const double p = sA * sB, r = cA * cB;
        const double cosSum = p > 0 ? w / (r + p) : r - p;
        const double cosDifference = p < 0 ? w / (r - p) : r + p;
        return {Diagonal(sA * cB + cA * sB, cosSum), Diagonal(sA * cB - cA * sB, cosDifference)};
    }
};

// The forwards below are the published ones rewritten without their cancellations. Each forms
// two sines l = sin A and m = sin B and then the amplitudes asin sqrt(1 -+ cos(A +- B)) from
// l m + 1 - sqrt(1 - l^2) sqrt(1 - m^2); next to the map's axes those differences of numbers near
// 1 lose half the digits (1e-8 in the coordinates, which bends the map's right angles by as
// much). Here cos(A +- B) comes from SquareModulus::Diagonals, with 1 - l^2 - m^2 in a form of
// each map's own that does not cancel, and the amplitudes from sin and cos of A +- B without an
// angle: no arc sine that would lose half the digits next to a vertex, and few trigonometric calls.

struct AdamsHemisphereFormulas : Formulas, SquareModulus {
    static constexpr auto kHooks = kit::Provides<AdamsHemisphereFormulas>(kit::Hook::kInDomain, kit::Hook::kRefine);
    // The poles are the top and bottom vertices, about which the map goes as the square root of
    // the distance from the pole: where the numeric inverse finds no point there, the search next
    // to the pole answers.
    Spherical Refine(const Vector2& p, const Spherical& guess) const {
        if (Spherical::IsValid(guess) || !(std::fabs(p.x) < 0.05 && std::fabs(std::fabs(p.y) - 2 * q * K) < 0.05)) return guess;
        return kit::NextToPole([this](double phi, double lambda) { return Forward({phi, lambda, 0}); }, p.y < 0 ? -kHalfPi : kHalfPi, p);
    }
    // Longitudes beyond +-90 degrees (after wrapping) have no image; the latitude is tested only
    // for being a finite number (a NaN or infinite one has no image either).
    static bool InDomain(const Spherical& p) noexcept {
        return std::isfinite(p.latitude) && std::fabs(Angle::NormalizedRadians(p.longitude)) <= kHalfPi;
    }
    Vector2 Forward(const Spherical& p) const noexcept {
        const double lambda = Angle::NormalizedRadians(p.longitude);
        if (!(std::fabs(lambda) <= kHalfPi)) return kit::kNoImage;
        // A = phi (from the colatitude, so that the poles are exact) and B = gamma, the point's
        // angle from the central meridian's plane: sin gamma = sin lambda cos phi; then
        // 1 - sin^2 phi - sin^2 gamma = cos^2 phi cos^2 lambda.
        double cphi, sphi, sl, cl;
        lum::SinCos(kHalfPi - Clamp(-kHalfPi, p.latitude, kHalfPi), cphi, sphi);
        lum::SinCos(lambda, sl, cl);
        const double cc = cl * cphi;
        const auto [Fa, Fb] = Diagonals(sphi, cphi, sl * cphi, lum::Sqrt(sphi * sphi + cc * cc), cc * cc);
        return {(Fa - Fb) * q, (Fb + Fa) * q};
    }
    IProjection::Boundary Outline(const ForwardTransformation&) const {
        const double A = q * 2 * K;
        return Polygon({{-A, 0}, {0, A}, {A, 0}, {0, -A}});
    }
};

struct AdamsWorldIFormulas : Formulas, SquareModulus {
    static constexpr auto kHooks = kit::Provides<AdamsWorldIFormulas>(kit::Hook::kInDomain, kit::Hook::kRefine);
    // The poles are the middles of the top and bottom edges, about which the map goes as the
    // square root of the distance from the pole: where the numeric inverse finds no point there,
    // the search next to the pole answers.
    Spherical Refine(const Vector2& p, const Spherical& guess) const {
        if (Spherical::IsValid(guess) || !(std::fabs(p.x) < 0.05 && std::fabs(std::fabs(p.y) - 2 * K) < 0.05)) return guess;
        return kit::NextToPole([this](double phi, double lambda) { return Forward({phi, lambda, 0}); }, p.y < 0 ? -kHalfPi : kHalfPi, p);
    }
    Vector2 Forward(const Spherical& p) const noexcept {
        const double phi = p.latitude;
        const double lambda = Angle::NormalizedRadians(p.longitude);
        if (std::fabs(phi) == kHalfPi) return {0, 2 * std::copysign(K, phi)};
        // l = sin A and m = sin B with 1 - l^2 - m^2 = (1 - t^2) cos^2(lambda/2).
        const double t = Clamp(-1, lum::Tan(phi * 0.5), 1);
        const double g2 = (1 - t) * (1 + t), g = lum::Sqrt(g2);
        double e, ce;
        lum::SinCos(lambda * 0.5, e, ce);
        const double l = Clamp(-1, (g * e - t) * q, 1), m = Clamp(-1, (g * e + t) * q, 1);
        const auto [sum, difference] =
            Diagonals(l, lum::Sqrt((1 - l) * (1 + l)), m, lum::Sqrt((1 - m) * (1 + m)), g2 * ce * ce);
        return {2 * sum, -2 * difference};
    }
    IProjection::Boundary Outline(const ForwardTransformation&) const {
        const double X = K * 2;
        return Polygon({{-X, -X}, {-X, X}, {X, X}, {X, -X}});
    }
};

struct AdamsWorldIIFormulas : Formulas, SquareModulus {
    static constexpr auto kHooks = kit::Provides<AdamsWorldIIFormulas>(kit::Hook::kInDomain, kit::Hook::kRefine);
    // The poles are the top and bottom vertices, about which the map goes as the fourth root of
    // the distance from the pole: where the numeric inverse finds no point there, the search next
    // to the pole answers.
    Spherical Refine(const Vector2& p, const Spherical& guess) const {
        if (Spherical::IsValid(guess) || !(std::fabs(p.x) < 0.05 && std::fabs(std::fabs(p.y) - 4 * q * K) < 0.05)) return guess;
        return kit::NextToPole([this](double phi, double lambda) { return Forward({phi, lambda, 0}); }, p.y < 0 ? -kHalfPi : kHalfPi, p);
    }
    Vector2 Forward(const Spherical& p) const noexcept {
        const double lambda = Angle::NormalizedRadians(p.longitude);
        // The hemisphere's map of psi = asin(tan(phi/2)) and lambda/2, doubled: its B is
        // delta = asin(cos psi sin(lambda/2)). With d = pi/4 - |phi|/2
        // (exact next to the poles, where the map goes as the fourth root of the distance):
        // sin(|phi|/2) = (cos d - sin d)/sqrt 2, cos(phi/2) = (cos d + sin d)/sqrt 2 and
        // cos phi = sin 2d, whose square root is cos psi cos(phi/2); the poles are the vertices.
        double sd, cd, sl, cl;
        lum::SinCos(kQuarterPi - 0.5 * std::fabs(p.latitude), sd, cd);
        lum::SinCos(lambda * 0.5, sl, cl);
        const double sh = std::copysign(cd - sd, p.latitude), ch = cd + sd;  // both times sqrt 2
        const double root = RootOfPositive(4 * sd * cd);  // sqrt(cos phi) sqrt 2
        const double cpsi = root / ch, spsi = sh / ch;
        // A = psi, B = delta: 1 - sin^2 psi - sin^2 delta = cos^2 psi cos^2(lambda/2).
        const double cc = cpsi * cl;
        const auto [Fa, Fb] = Diagonals(spsi, cpsi, cpsi * sl, lum::Sqrt(spsi * spsi + cc * cc), cc * cc);
        return {(2 * Fa - 2 * Fb) * q, (2 * Fb + 2 * Fa) * q};
    }
    IProjection::Boundary Outline(const ForwardTransformation&) const {
        const double A = K * 4 * q;
        return Polygon({{-A, 0}, {0, A}, {A, 0}, {0, -A}});
    }
};

}  // namespace ConformalWorldFamily

class AdamsHemisphere final : public kit::Aspect<AdamsHemisphere, ConformalWorldFamily::AdamsHemisphereFormulas> {
public:
    using Aspect::Aspect;
};
class AdamsWorldI final : public kit::Aspect<AdamsWorldI, ConformalWorldFamily::AdamsWorldIFormulas> {
public:
    using Aspect::Aspect;
};
class AdamsWorldII final : public kit::Aspect<AdamsWorldII, ConformalWorldFamily::AdamsWorldIIFormulas> {
public:
    using Aspect::Aspect;
};
