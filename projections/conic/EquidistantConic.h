#pragma once
// The equidistant conic ("simple conic"), true to scale along every meridian, on the sphere and on
// the ellipsoid, with M(phi) the meridian arc from the equator (phi itself on the sphere) and
// m(phi) = cos phi / sqrt(1 - e^2 sin^2 phi):
//
//   n   = (m1 - m2) / (M2 - M1), sin phi1 when phi1 = phi2;   G = m1 / n + M1
//   rho(phi) = G - M(phi),   rho0 = rho(phi0)
//   forward  x = rho sin(n lambda), y = rho0 - rho cos(n lambda)
//   inverse  M = G - rho, phi = M on the sphere (not clamped: beyond a pole's image it passes
//            +-pi/2, which no map inverts), the latitude of the arc M on the ellipsoid (NaN beyond
//            the quarter meridian); lambda = theta / n
//
// Standard parallels symmetric about the equator (phi1 = -phi2 by their sign bits, or both 0) give
// the equidistant cylindric projection with true scale on phi1: x = k lambda, y = M(phi) - M(phi0),
// k = m1, so that the latitude of origin lies on the x axis as in the cone. A standard parallel at
// a pole makes that pole the apex, a point of the outline.

#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "projections/conic/ConicFamily.h"

#include <optional>

namespace ConicFamily {

struct EquidistantCone : Formulas {
    static constexpr bool kInvertsDirectly = true;

    EquidistantCone(const Parallels& parallels, const Moduli& moduli);

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return WorldOutline(projection, poleParallel); }

    double Arc(double phi) const noexcept;
    // The latitude of the arc m; m up to `tolerance` beyond a pole's arc is the pole.
    double LatitudeOfArc(double m, double tolerance) const noexcept;

    double e;
    // Ellipsoids of the Earth's flattening take the meridian arc as the rectifying latitude's
    // series times the quarter meridian over π/2, and its inverse likewise; others the integral.
    bool bySeries = false;
    double seriesLinear = 1;      // the quarter meridian over π/2
    double e2 = 0;
    std::optional<RectifyingLatitude> arcs;  // the ellipsoid's integral (none on the sphere)
    double n, invN;       // k = m(phi1) for the cylinder
    double G;
    double rho0;          // M(phi0) for the cylinder
    double poleParallel;
    bool isConic;
};

struct EquidistantConicFormulas : EquidistantCone {
    static constexpr auto kHooks =
        kit::Provides<EquidistantConicFormulas>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    explicit EquidistantConicFormulas(const kit::Inputs& in) : EquidistantCone(ReadParallels(in.parameters), Moduli()) {}
};

struct EquidistantConicOfEllipsoid : EquidistantCone {
    static constexpr auto kHooks =
        kit::Provides<EquidistantConicOfEllipsoid>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    explicit EquidistantConicOfEllipsoid(const kit::Inputs& in) : EquidistantCone(ReadParallels(in.parameters), in.datum.GetModuli()) {}
};

}  // namespace ConicFamily

class EquidistantConicEquatorial final : public kit::Aspect<EquidistantConicEquatorial, ConicFamily::EquidistantConicFormulas> {
public:
    using Aspect::Aspect;
};

class EllipsoidalEquidistantConicEquatorial final
    : public kit::Aspect<EllipsoidalEquidistantConicEquatorial, ConicFamily::EquidistantConicOfEllipsoid> {
public:
    using Aspect::Aspect;
};
