#pragma once
// Goode homolosine and Philbrick Sinu-Mollweide: the sinusoidal and the Mollweide projection
// joined at the latitude phi_j where their parallels have equal length, both equal-area.
//
// Junction: the Mollweide angle theta_j with sqrt(1 - f^2) = k cos theta_j, f = (2 theta +
// sin 2 theta) / pi, k = 2 sqrt 2 / pi; phi_j = asin f(theta_j) = 0.71098889203 (40.7367 degrees),
// y_j = sqrt 2 sin theta_j = 0.76379241939, the Mollweide parts shifted by d = y_j - phi_j.
// Mollweide part: x = k lambda cos theta, y = sqrt 2 sin theta, 2 theta + sin 2 theta = pi sin phi.
// Sinusoidal part: x = lambda cos phi, y = phi.
//
// Goode: sinusoidal for |phi| <= phi_j (and a NaN latitude), Mollweide beyond it shifted towards
//        the equator by d. Outline of eight edges, the side meridians split at +-phi_j.
// Philbrick: Mollweide north of -phi_j, sinusoidal south of it shifted down by d. Outline of six
//        edges, the side meridians split at -phi_j. It also gives the Philbrick interruption its
//        junction latitude.
// Both invert numerically; neither tests its domain in the forward.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

inline constexpr double kMollweideX = 0.9003163161571062;  // 2 sqrt 2 / pi

struct Junction {
    double latitude;  // phi_j
    double ordinate;  // y_j, the Mollweide y of phi_j
};

// The junction, solved afresh by Newton's method from theta = 0.5705354809 (two corrections);
// `passes`, when given, receives the number of corrections.
Junction FindJunction(int* passes = nullptr);

struct Homolosine : Formulas {
    Homolosine() : junction(FindJunction()), shift(junction.ordinate - junction.latitude) {}

    double MollweideY(double phi, double& theta) const {
        theta = MollweideAngle(phi, kPi, 0.999 * phi);
        return kSqrt2 * lum::Sin(theta);
    }

    Junction junction;
    double shift;  // d
};

struct Goode : Homolosine {
    static constexpr auto kHooks = kit::Provides<Goode>(kit::Hook::kInDomain);

    Vector2 Forward(double phi, double lambda) const {
        if (std::fabs(phi) > junction.latitude) {
            double theta;
            const double y = MollweideY(phi, theta);
            return {lambda * kMollweideX * lum::Cos(theta), y - std::copysign(1.0, phi) * shift};
        }
        return {lambda * lum::Cos(phi), phi};
    }
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;
};

struct Philbrick : Homolosine {
    static constexpr auto kHooks = kit::Provides<Philbrick>(kit::Hook::kInDomain);

    Vector2 Forward(double phi, double lambda) const {
        if (phi > -junction.latitude) {
            double theta;
            const double y = MollweideY(phi, theta);
            return {lambda * kMollweideX * lum::Cos(theta), y};
        }
        return {lambda * lum::Cos(phi), phi + std::copysign(1.0, phi) * shift};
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
