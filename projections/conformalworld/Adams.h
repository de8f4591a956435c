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
#include "projections/conformalworld/ConformalWorldFamily.h"
#include "runtime/angles/Angle.h"

namespace ConformalWorldFamily {

// The modulus 1/sqrt 2 shared by the maps on a square: k and k' balanced to k^2 + k'^2 = 1.
struct SquareModulus {
    double q = lum::Sqrt(0.5);
    Moduli moduli{q, q};
    double K = EllipticIntegrals::F(moduli, kHalfPi);

    double F(double amplitude) const noexcept { return EllipticIntegrals::F(moduli, amplitude); }
};

// The forwards below are the published ones rewritten without their cancellations. Each forms
// two sines l = sin A and m = sin B and then sqrt(1 -+ cos(A +- B)) from l m + 1 - sqrt(1 - l^2)
// sqrt(1 - m^2); next to the map's axes those differences of numbers near 1 lose half the digits
// (1e-8 in the coordinates, which bends the map's right angles by as much). Here the same values
// come from the angles as sqrt 2 |sin((A +- B)/2)|, with the signs the published forms give them,
// and the angles A and B by arc tangents of their sines and cosines wherever the sine can near 1
// (next to a vertex of the square, where an arc sine would lose half the digits again).

// asin(sqrt 2 sin(half)): the amplitude whose integral is a coordinate along a diagonal.
inline double Amplitude(double half) noexcept { return lum::Asin(Clamp(-1, lum::Sqrt(2.0) * lum::Sin(half), 1)).ToScalar(); }
inline double Arcsine(double x) noexcept { return lum::Asin(Clamp(-1, x, 1)).ToScalar(); }
// The angle in [-pi/2, pi/2] of sine s and cosine c >= 0 (not necessarily of unit length).
inline double AngleOf(double s, double c) noexcept { return lum::Atan2(s, c).ToScalar(); }

struct AdamsHemisphereFormulas : Formulas, SquareModulus {
    // Longitudes beyond +-90 degrees (after wrapping) have no image; the latitude is tested only
    // for being a finite number (a NaN or infinite one has no image either).
    static bool InDomain(const Spherical& p) noexcept {
        return std::isfinite(p.latitude) && std::fabs(Angle::NormalizedRadians(p.longitude)) <= kHalfPi;
    }
    Vector2 Forward(const Spherical& p) const noexcept {
        const double lambda = Angle::NormalizedRadians(p.longitude);
        if (!(std::fabs(lambda) <= kHalfPi)) return kit::kNoImage;
        const double phi = Clamp(-kHalfPi, p.latitude, kHalfPi);
        // gamma: the point's angle from the central meridian's plane, asin(sin lambda cos phi).
        double sphi, cphi, sl, cl;
        lum::SinCos(phi, sphi, cphi);
        lum::SinCos(lambda, sl, cl);
        const double gamma = AngleOf(sl * cphi, std::hypot(sphi, cl * cphi));
        const double Fa = F(Amplitude((phi + gamma) * 0.5)), Fb = F(Amplitude((phi - gamma) * 0.5));
        return {(Fa - Fb) * q, (Fb + Fa) * q};
    }
    IProjection::Boundary Outline(const ForwardTransformation&) const {
        const double A = q * 2 * K;
        return Polygon({{-A, 0}, {0, A}, {A, 0}, {0, -A}});
    }
};

struct AdamsWorldIFormulas : Formulas, SquareModulus {
    Vector2 Forward(const Spherical& p) const noexcept {
        const double phi = p.latitude;
        const double lambda = Angle::NormalizedRadians(p.longitude);
        if (std::fabs(phi) == kHalfPi) return {0, 2 * std::copysign(K, phi)};
        const double t = Clamp(-1, lum::Tan(phi * 0.5), 1);
        const double g = lum::Sqrt(1 - t * t);
        const double e = lum::Sin(lambda * 0.5);
        const double A = Arcsine((g * e - t) * q), B = Arcsine((g * e + t) * q);
        return {2 * F(Amplitude((A + B) * 0.5)), 2 * F(Amplitude((B - A) * 0.5))};
    }
    IProjection::Boundary Outline(const ForwardTransformation&) const {
        const double X = K * 2;
        return Polygon({{-X, -X}, {-X, X}, {X, X}, {X, -X}});
    }
};

struct AdamsWorldIIFormulas : Formulas, SquareModulus {
    Vector2 Forward(const Spherical& p) const noexcept {
        const double lambda = Angle::NormalizedRadians(p.longitude);
        // psi = asin(tan(phi/2)), delta = asin(cos psi sin(lambda/2)).
        double sh, ch, sl, cl;
        lum::SinCos(p.latitude * 0.5, sh, ch);
        lum::SinCos(lambda * 0.5, sl, cl);
        const double cpsi = lum::Sqrt(std::fmax(lum::Cos(p.latitude), 0.0)) / ch, spsi = sh / ch;
        const double psi = AngleOf(sh, lum::Sqrt(std::fmax(lum::Cos(p.latitude), 0.0)));
        const double delta = AngleOf(cpsi * sl, std::hypot(spsi, cpsi * cl));
        const double Fa = F(Amplitude((psi + delta) * 0.5)), Fb = F(Amplitude((psi - delta) * 0.5));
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
