#pragma once
// Lambert's conformal conic, on the sphere and on the ellipsoid, in terms of the isometric
// latitude psi(phi) = asinh(tan phi) - e atanh(e sin phi) (the Mercator ordinate; e = 0 on the
// sphere):
//
//   n   = (ln m(phi1) - ln m(phi2)) / (psi(phi2) - psi(phi1)),  sin phi1 when phi1 = phi2,
//         m(phi) = cos phi / sqrt(1 - e^2 sin^2 phi)
//   F   = m(phi1) exp(n psi(phi1)) / n,   rho(phi) = F exp(-n psi(phi)),   rho0 = rho(phi0)
//   forward  x = rho sin(n lambda), y = rho0 - rho cos(n lambda)
//   inverse  psi = -ln(rho / F) / n, phi of psi (on the ellipsoid through the tangents by Newton's
//            method, to a unit or two of roundoff: no bracketed search), lambda = theta / n
//
// Standard parallels symmetric about the equator (phi1 = -phi2, both 0 included) make the cone a
// cylinder: the Mercator projection of the same datum scaled by m(phi1), x = lambda m(phi1),
// y = (psi(phi) - psi(phi0)) m(phi1). The pole opposite the apex is at infinity: domain and outline
// stop 1e-5 rad short of it, and short of the apex too when the cone is nearly flat (n < 0.2).
// Longitudes outside [-pi, pi] have no image. Degenerate cones (a standard parallel at a pole with
// the other elsewhere) have NaN constants, no image and an empty outline.

#include "projections/conic/ConicFamily.h"

namespace ConicFamily {

struct LambertConformalCone : Formulas {
    // Just inside the pole opposite the apex.
    static constexpr double kFarPoleInset = 1e-5;
    // The outline's edges stop this far inside the limit on the apex side, 2^-48.
    static constexpr double kApexEpsilon = 32 * 0x1p-53;

    LambertConformalCone(const Parallels& parallels, double e);

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    bool InDomain(const Spherical& p) const noexcept {
        return InWorld(p) && p.latitude >= south && p.latitude <= north;
    }
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    // The isometric latitude of phi and the latitude of an isometric latitude.
    double Psi(double phi) const noexcept;
    double LatitudeOfPsi(double psi) const noexcept;

    double e;
    double n, invN;      // 0 and +infinity for the cylinder
    double F, invF;      // m(phi1) for the cylinder
    double rho0;         // psi(phi0) for the cylinder
    double south, north; // the latitudes the map shows; NaN for a degenerate cone
};

struct LambertConformal : LambertConformalCone {
    static constexpr auto kHooks = kit::Provides<LambertConformal>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;
    explicit LambertConformal(const kit::Inputs& in) : LambertConformalCone(ReadParallels(in.parameters), 0) {}
};

struct LambertConformalOfEllipsoid : LambertConformalCone {
    static constexpr auto kHooks =
        kit::Provides<LambertConformalOfEllipsoid>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;
    explicit LambertConformalOfEllipsoid(const kit::Inputs& in)
        : LambertConformalCone(ReadParallels(in.parameters), in.datum.GetModuli().GetK()) {}
};

}  // namespace ConicFamily

class LambertEquatorial final : public kit::Aspect<LambertEquatorial, ConicFamily::LambertConformal> {
public:
    using Aspect::Aspect;
};

class LambertEllipsoidalEquatorial final
    : public kit::Aspect<LambertEllipsoidalEquatorial, ConicFamily::LambertConformalOfEllipsoid> {
public:
    using Aspect::Aspect;
};
