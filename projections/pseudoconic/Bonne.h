#pragma once
// Bonne's equal-area pseudoconic and the pseudoconics built on its arcs. All on the unit sphere.
//
// Bonne, standard parallel phi1, latitude of origin phi0: parallels are arcs about the apex at
// y = cot phi1, of radius rho = cot phi1 + phi1 - phi, each true to scale:
//   E = lambda cos phi / rho;   x = rho sin E;   y = cot phi1 - rho cos E - y0,
// y0 putting (phi0, 0) at the origin. phi1 = 0 is the sinusoidal (x = lambda cos phi, y = phi - y0);
// phi1 = 90 degrees is Werner's heart (the apex the north pole). Next to the standard parallel
// cos phi / rho is replaced by its limit; for 0 < |phi1| < 0.01 the closed form subtracts numbers
// of size 1/phi1, so its expansion to phi1^4 serves (good to about phi1^5 < 1e-10).
//   inverse  rho = sign(phi1) hypot(x, cot phi1 - y'), phi = cot phi1 + phi1 - rho,
//            lambda = rho atan2(x, cot phi1 - y') / cos phi (both arguments negated for phi1 < 0).
//
// Bottomley (sin phi1 = s): arcs about the north pole's image (0, pi/2), rho = pi/2 - phi,
//   E = s lambda sin(rho) / rho,  x = rho sin E / s,  y = pi/2 - rho cos E; s = 0 the sinusoidal.
// Amulet: Bonne south of phi1 (origin at phi1), the one-parallel equal-area conic north of it.
// Heart: Bonne with the longitudes divided by k and x multiplied by k, the apex the origin.
// Shield: the Albers conic of the parallels phi1 and 0 in phi1's hemisphere, a Bonne whose equator
// has the same radius in the other.

#include "projections/pseudoconic/PseudoconicFamily.h"

namespace PseudoconicFamily {

struct Bonne : Formulas {
    static constexpr auto kHooks = kit::Provides<Bonne>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kVersion);
    // The projection's version word: its parameters are the latitude of origin and the standard
    // parallel.
    static constexpr std::uint16_t kTwoParameters = 769;

    explicit Bonne(const kit::Inputs& in);
    // From the two latitudes in radians.
    Bonne(double origin, double parallel) noexcept;

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    std::uint16_t Version() const { return kTwoParameters; }
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlinePointPoles(projection); }

    // The image before the false northing is taken off.
    Vector2 Raw(double phi, double lambda) const noexcept;

    double phi1;
    double sin1 = 0, cos1 = 0, cot1 = 0, apex = 0;
    double y0 = 0;
    bool conic;
};

struct Bottomley : Formulas {
    static constexpr auto kHooks = kit::Provides<Bottomley>(kit::Hook::kInverse, kit::Hook::kInDomain);
    explicit Bottomley(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlinePointPoles(projection); }

    double s;  // sin phi1
};

struct Amulet : Formulas {
    static constexpr auto kHooks = kit::Provides<Amulet>(kit::Hook::kInDomain);
    explicit Amulet(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlineNorthLine(projection); }

    double phi1;
    double n = 0, C = 0, invN = 0, cot1 = 0, apex = 0;
    bool conic;
};

struct Heart : Formulas {
    static constexpr auto kHooks = kit::Provides<Heart>(kit::Hook::kInDomain);
    explicit Heart(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlinePointPoles(projection); }

    double cot1 = 0, apex = 0, k, invK;
    bool conic;
};

struct Shield : Formulas {
    static constexpr auto kHooks = kit::Provides<Shield>(kit::Hook::kInDomain);
    explicit Shield(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    // psi with cot psi + psi = 1/n, by Newton's method from phi1 / 2.
    static double BonneParallel(double phi1, double invN) noexcept;

    double n, invN = 0, psi = 0, rhoE = 0;
    bool twoHemispheres;
};

}  // namespace PseudoconicFamily

class BonneEquatorial final : public kit::Aspect<BonneEquatorial, PseudoconicFamily::Bonne> {
public:
    using Aspect::Aspect;
};
class BottomleyEquatorial final : public kit::Aspect<BottomleyEquatorial, PseudoconicFamily::Bottomley> {
public:
    using Aspect::Aspect;
};
class AmuletEquatorial final : public kit::Aspect<AmuletEquatorial, PseudoconicFamily::Amulet> {
public:
    using Aspect::Aspect;
};
class HeartEquatorial final : public kit::Aspect<HeartEquatorial, PseudoconicFamily::Heart> {
public:
    using Aspect::Aspect;
};
class ShieldEquatorial final : public kit::Aspect<ShieldEquatorial, PseudoconicFamily::Shield> {
public:
    using Aspect::Aspect;
};
