#pragma once
// Goode homolosine and Philbrick Sinu-Mollweide: the sinusoidal and the Mollweide projection
// joined at the latitude phi_j where their parallels have equal length, both equal-area.
//
// Junction: the Mollweide angle theta_j with sqrt(1 - f^2) = k cos theta_j, f = (2 theta +
// sin 2 theta) / pi, k = 2 sqrt 2 / pi; phi_j = asin f(theta_j) = 0.71098889203 (40.7367 degrees),
// y_j = sqrt 2 sin theta_j = 0.76379241939, the Mollweide parts shifted by d = y_j - phi_j.
// Mollweide part: x = k lambda cos theta, y = sqrt 2 sin theta, 2 theta + sin 2 theta = pi sin phi
// (MollweideSinCos: next to the poles solved in theta's distance from them).
// Sinusoidal part: x = lambda cos phi, y = phi.
//
// Goode: sinusoidal for |phi| <= phi_j (and a NaN latitude), Mollweide beyond it shifted towards
//        the equator by d. Outline of eight edges, the side meridians split at +-phi_j.
// Philbrick: Mollweide north of -phi_j, sinusoidal south of it shifted down by d. Outline of six
//        edges, the side meridians split at -phi_j. It also gives the Philbrick interruption its
//        junction latitude.
// Both invert in closed form part by part (the Mollweide part by the distances from the poles,
// which keep their digits there); neither tests its domain in the forward.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct Junction {
    double latitude;  // phi_j
    double ordinate;  // y_j, the Mollweide y of phi_j
};

// The junction, solved afresh by Newton's method from theta = 0.5705354809 (two corrections);
// `passes`, when given, receives the number of corrections.
Junction FindJunction(int* passes = nullptr);

struct Homolosine : Formulas {
    Homolosine() : junction(FindJunction()), shift(junction.ordinate - junction.latitude) {}


    // The point of the sinusoidal part at (x, phi), and of the unshifted Mollweide part at (x, y);
    // none off the map (beyond the poles or the side meridians, give or take their rounding).
    // `uncertain`: how far (relative) the rounding of phi may move the quotient x / cos phi.
    static Spherical Sinusoidal(double x, double phi, double uncertain = 0) {
        if (!(std::fabs(phi) <= kHalfPi)) return kit::kNoPoint;
        return OnMap(phi, LongitudeOf(x, lum::Cos(phi)), uncertain);
    }
    static Spherical Mollweide(double x, double y) { return MollweideInverse(x, y); }

    Junction junction;
    double shift;  // d
};

struct Goode : Homolosine {
    static constexpr auto kHooks = kit::Provides<Goode>(kit::Hook::kInDomain, kit::Hook::kInverse);

    Vector2 Forward(double phi, double lambda) const {
        if (std::fabs(phi) > junction.latitude) {
            double s, c;
            MollweideSinCos(phi, s, c);
            return {lambda * kMollweideX * c, kSqrt2 * s - std::copysign(1.0, phi) * shift};
        }
        return {lambda * lum::Cos(phi), phi};
    }
    // The Mollweide ordinate is taken from the distance to the shifted pole line, which the
    // subtraction keeps exact there: y + d rounds the pole's image a unit below sqrt 2, and the
    // latitude moves as the 3/4 power of that distance (a unit is 1.7e-12 rad).
    Spherical Inverse(const Vector2& p) const {
        if (std::fabs(p.y) <= junction.latitude) return Sinusoidal(p.x, p.y);
        return Mollweide(p.x, std::copysign(kSqrt2 - (poleOrdinate - std::fabs(p.y)), p.y));
    }
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    double poleOrdinate = kSqrt2 - shift;  // the poles' y, rounded as the forward rounds it
};

struct Philbrick : Homolosine {
    static constexpr auto kHooks = kit::Provides<Philbrick>(kit::Hook::kInDomain, kit::Hook::kInverse);

    Vector2 Forward(double phi, double lambda) const {
        if (phi > -junction.latitude) {
            double s, c;
            MollweideSinCos(phi, s, c);
            return {lambda * kMollweideX * c, kSqrt2 * s};
        }
        return {lambda * lum::Cos(phi), phi + std::copysign(1.0, phi) * shift};
    }
    Spherical Inverse(const Vector2& p) const {
        if (p.y > -junction.ordinate) return Mollweide(p.x, p.y);
        // phi = y + d carries the sum's rounding, which moves x / cos phi by tan phi times it: the
        // side meridians' images came back a hair beyond them, refused (at 72.75 S by 1.1e-15).
        const double phi = p.y + shift;
        return Sinusoidal(p.x, phi, std::fabs(lum::Tan(phi)) * lum::kUnitRoundoff * (std::fabs(p.y) + shift));
    }
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
};

}  // namespace PseudocylindricFamily

class GoodeEquatorial final : public kit::Aspect<GoodeEquatorial, PseudocylindricFamily::Goode> {
public:
    using Aspect::Aspect;
};

class PhilbrickEquatorial final : public kit::Aspect<PhilbrickEquatorial, PseudocylindricFamily::Philbrick> {
public:
    using Aspect::Aspect;
};
