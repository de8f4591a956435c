#pragma once
// The polyconics: every parallel an arc of its own cone, touching the sphere (or ellipsoid) along
// it, of radius N cot phi about a centre on the central meridian; the central meridian straight
// and true to its meridian arc M(phi) from the origin.
//
//   American polyconic  E = lambda sin phi;   x = R sin E;   y = M(phi) - M(phi0) + R (1 - cos E),
//                       R = N cot phi (cot phi on the sphere, cot phi / sqrt(1 - e^2 sin^2 phi)
//                       on the ellipsoid); the equator x = lambda, y = -M(phi0).
//   rectangular         the longitude along each parallel compressed so that meridians cross the
//                       parallels at right angles: A = tan(lambda s / 2) / s (lambda / 2 for
//                       s = 0), s = sin phi1; E = 2 atan(A sin phi), the rest as above, which
//                       is x = 2A cos phi / (1 + t^2), y = x t + phi - phi0 with t = A sin phi.
//   globe gores         R = k cot phi and E = lambda sin phi / k: arcs k times flatter, each
//                       parallel true to length; near the equator and the poles the third-order
//                       expansions about them (the quotient by tan phi loses its digits there).
// None has a closed-form inverse. The American polyconic inverts by Newton's method on the one
// equation that puts the point on its parallel's circle, x^2 + (Y - m)^2 - 2 R (Y - m) = 0 with
// Y = y + M(phi0) and m = M(phi), multiplied by tan phi so that it stays smooth through the
// equator (where R is infinite): g(phi) = tan phi (x^2 + (Y - m)^2) - 2 (Y - m) / w with
// w = sqrt(1 - e^2 sin^2 phi); then E = atan2(x sin phi w, cos phi - (Y - m) sin phi w)
// and lambda = E / sin phi. A point whose iteration does not settle, or whose longitude lies
// beyond +-pi, is off the map. The others use the generic numeric inverse.

#include "numerics/ellipsoid/RectifyingLatitude.h"
#include "projections/pseudoconic/PseudoconicFamily.h"

#include <memory>

namespace PseudoconicFamily {

struct Polyconic : Formulas {
    static constexpr auto kHooks = kit::Provides<Polyconic>(kit::Hook::kInverse, kit::Hook::kInDomain);
    explicit Polyconic(const kit::Inputs& in) : phi0(in.parameters.Latitude(kLatitudeOfOrigin) * kRadiansPerDegree) {}

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlinePointPoles(projection); }

    double phi0;
};

struct EllipsoidalPolyconic : Formulas {
    static constexpr auto kHooks = kit::Provides<EllipsoidalPolyconic>(kit::Hook::kInverse, kit::Hook::kInDomain);
    explicit EllipsoidalPolyconic(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    // The meridian arc from the equator, by the rectifying latitude's series (exact to rounding).
    double Arc(double phi) const noexcept { return arcs->To(phi) * arcScale; }
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlinePointPoles(projection); }

    std::shared_ptr<const RectifyingLatitude> arcs;
    double e, ba;  // eccentricity and axis ratio b/a
    double M0;     // the meridian arc to the latitude of origin
    double arcScale;  // the quarter meridian over pi/2
};

struct RectangularPolyconic : Formulas {
    static constexpr auto kHooks = kit::Provides<RectangularPolyconic>(kit::Hook::kInDomain);
    explicit RectangularPolyconic(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlinePointPoles(projection); }

    double phi0, s, invS;
};

struct GlobeGores : Formulas {
    static constexpr auto kHooks = kit::Provides<GlobeGores>(kit::Hook::kInDomain);
    static constexpr const char* kWarpage = "Warpage 1.0 \xE2\x89\xA4 k \xE2\x89\xA4 3.0";
    explicit GlobeGores(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const { return Projection::MakeOutlinePointPoles(projection); }

    std::shared_ptr<const RectifyingLatitude> arcs;
    double k, invK;
};

}  // namespace PseudoconicFamily

class PolyconicEquatorial final : public kit::Aspect<PolyconicEquatorial, PseudoconicFamily::Polyconic> {
public:
    using Aspect::Aspect;
};
class EllipsoidalPolyconicEquatorial final : public kit::Aspect<EllipsoidalPolyconicEquatorial, PseudoconicFamily::EllipsoidalPolyconic> {
public:
    using Aspect::Aspect;
};
class RectangularPolyconicEquatorial final : public kit::Aspect<RectangularPolyconicEquatorial, PseudoconicFamily::RectangularPolyconic> {
public:
    using Aspect::Aspect;
};
class GlobeGoresEquatorial final : public kit::Aspect<GlobeGoresEquatorial, PseudoconicFamily::GlobeGores> {
public:
    using Aspect::Aspect;
};
