#pragma once
// The Hotine oblique Mercator of the ellipsoid: conformal, true to scale k0 along a central line
// (a great circle of the aposphere) through the centre point (φc, λc) with azimuth αc there.
//
// The projection centre gives φc, λc and the rotation ρ, with αc = ρ + π/2 wrapped into [−π, π];
// the parameter "Scale factor along central meridian" is k0. The plane point is the unrectified
// skew pair: x = u − uc along the central line, the centre at u = 0; y = −v across it. The map is
// the band |v| ≤ vmax, vmax = ln tan(π/4 + 42.5°), the isometric latitude of 85°; farther points
// and those where U = ±1 give NaN, and u is wrapped once into [−umax, umax], umax = (A/B)·π.
// The sliver |B·(λ − λ0)| > π next to the meridian opposite λ0 (0.02 rad wide on the Earth at
// most) is covered twice: its images fall on those of points across that meridian, and the
// inverse of such an image is the point with |B·(λ − λ0)| ≤ π.
//
// Inverse in closed form: the skew pair gives the aposphere's point, its latitude the isometric
// latitude ψ = (atanh U' − ln H)/B (atanh taken without 1 − U'², to keep the digits next to the
// poles), and φ comes from tan χ = sinh ψ through the geodetic tangent; the poles are ψ = ±∞. The property byte declares no
// inverse, but maps invert through this one. Immutable after construction; nothing throws or
// allocates per point.

#include "projections/mercator/MercatorFamily.h"

namespace Mercator {

struct Hotine {
    static constexpr auto kHooks = kit::Provides<Hotine>(kit::Hook::kInverse);
    static constexpr std::int32_t kAspectKind = kCentreFromUser;
    static constexpr std::int32_t kBoundaryMode = 1;  // the default extent moves with the centre

    explicit Hotine(const kit::Inputs& in);

    Vector2 Forward(const Spherical& point) const;
    // The point of (x, y); NaN beyond the band (|y| > vmax) or the wrap (|x| > umax), height 0.
    Spherical Inverse(const Vector2& xy) const;
    // The rectangle [−umax, umax] × [−vmax, vmax] of four segments.
    IProjection::Boundary Outline(const ForwardTransformation&) const;

    // The constants of the set-up, for inspection.
    double GetUC() const noexcept { return uC; }
    double GetUMax() const noexcept { return uMax; }
    double GetVMax() const noexcept { return vMax; }
    double GetScaleFactor() const noexcept { return k0; }

    double e = 0;
    double k0 = 1;
    double b = 0;
    double aOverB = 0;  // A/B
    double a = 0;
    double h = 0;
    double sinGamma0 = 0;
    double cosGamma0 = 0;
    double gamma0 = 0;
    double lambda0 = 0;
    double uC = 0;
    double uMax = 0;
    double vMax = 0;
};

class MercatorHotine final : public kit::Aspect<MercatorHotine, Hotine> {
public:
    using Aspect::Aspect;
};

}  // namespace Mercator
