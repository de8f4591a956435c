#pragma once
// The perspective conic: the sphere projected from its centre onto a cone cutting it along the
// standard parallels phi1, phi2, with phim = (phi1 + phi2) / 2 and delta = (phi2 - phi1) / 2:
//
//   n = sin phim,   rho(phi) = (cot phim - tan(phi - phim)) cos delta,   rho0 = rho(phi0)
//   forward  x = rho sin(n lambda), y = rho0 - rho cos(n lambda); no image a quarter turn or more
//            from phim on the side away from the apex
//   inverse  phi = phim + atan(cot phim - rho / cos delta), lambda = theta / n; no point beyond a
//            pole
//
// The map stops at the limit parallel L = max(|phim| - pi/2, -40 deg) on the side away from the
// apex (the mirror image for a southern cone, whose limit is thus never beyond the latitudes it
// maps). Standard parallels symmetric about the equator (phim = 0) give the central cylindric
// projection cut at +-phi1, x = lambda cos phi1, y = (tan phi - tan phi0) cos^2 phi1, shown between
// +-80 degrees. Longitudes are not wrapped; the domain keeps them in [-pi, pi].

#include "projections/conic/ConicFamily.h"

namespace ConicFamily {

struct PerspectiveConic : Formulas {
    static constexpr auto kHooks = kit::Provides<PerspectiveConic>(kit::Hook::kInverse, kit::Hook::kInDomain);
    static constexpr double kFarthest = 0.6981317007977318;      // 40 degrees
    static constexpr double kCylinderLimit = 1.3962634015954636; // 80 degrees

    explicit PerspectiveConic(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const noexcept;
    Spherical Inverse(const Vector2& p) const noexcept;
    bool InDomain(const Spherical& p) const noexcept;
    IProjection::Boundary Outline(const ForwardTransformation& projection) const;

    double n;
    double cylScaleX, cylScaleY;  // cos phi1 and cos^2 phi1, the cylinder's
    double cotM, cosDelta;
    double rho0;
    double latM;
    double limit;                 // L, on the side away from the apex
    bool isConic;
};

}  // namespace ConicFamily

class PerspectiveConicEquatorial final : public kit::Aspect<PerspectiveConicEquatorial, ConicFamily::PerspectiveConic> {
public:
    using Aspect::Aspect;
};
