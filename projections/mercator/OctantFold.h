#pragma once
// Folding into one octant and back. The ellipsoidal transverse Mercators compute only for
// latitude φ ≥ 0 and 0 ≤ λ ≤ π/2 (and the matching quarter of the plane); these fold a point there,
// remembering what was mirrored, and put the result back.
//
//   flag  on the sphere                  in the plane (x along the central meridian)
//   1     the latitude was negative      x was negative
//   2     the longitude was negative     y was negative
//   4     |λ| was beyond π/2 (far side)  x was beyond the half-width H
//
// A forward call folds the point with FoldSpherical and unfolds its plane image with the same
// flags through UnfoldPlane; an inverse call does the opposite. NaN passes through.

#include "numerics/geometry/Spherical.h"
#include "numerics/geometry/Vector2.h"
#include "runtime/angles/Angle.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <limits>

namespace Mercator {

// On the sphere the transverse Mercators run off to infinity at the equator's points a quarter
// turn from the central meridian, where the ellipsoidal cores' elliptic functions break down (NaN
// within 1e-8 rad of them, wrong digits within 1e-7). Their domains on the sphere leave out the
// discs of this radius about those points, as the normal Mercator's stops this far short of its
// poles.
inline constexpr double kSphereTransversePoleMargin = 1e-6;

// Whether p (any longitude) lies within kSphereTransversePoleMargin of (0, +-pi/2).
inline bool NearSphereTransversePole(const Spherical& p) noexcept {
    const double d = std::fabs(Angle::NormalizedRadians(p.longitude)) - lum::kHalfPi;
    constexpr double m = kSphereTransversePoleMargin;
    return std::fabs(p.latitude) < m && std::fabs(d) < m && p.latitude * p.latitude + d * d < m * m;
}

inline constexpr int kFoldSouth = 1;
inline constexpr int kFoldWest = 2;
inline constexpr int kFoldFarSide = 4;

struct SphericalFold {
    Spherical point;  // φ ≥ 0, 0 ≤ λ ≤ π/2, height 0
    int flags;
};

struct PlaneFold {
    Vector2 point;  // 0 ≤ x ≤ H, y ≥ 0
    int flags;
};

// The longitude is wrapped into [−π, π] first.
inline SphericalFold FoldSpherical(const Spherical& p) noexcept {
    using lum::kPi;
    double lambda = Angle::NormalizedRadians(p.longitude);
    double phi = p.latitude;
    int flags = 0;
    if (lambda < 0) {
        flags |= kFoldWest;
        lambda = -lambda;
    }
    if (phi < 0) {
        flags |= kFoldSouth;
        phi = -phi;
    }
    if (lambda > kPi / 2) {
        flags |= kFoldFarSide;
        lambda = kPi - lambda;
    }
    return {Spherical(phi, lambda, 0.0), flags};
}

// Undoes FoldSpherical, then clamps the latitude and wraps the longitude (height kept).
inline Spherical UnfoldSpherical(Spherical p, int flags) noexcept {
    using lum::kPi;
    if (flags & kFoldFarSide) p.longitude = std::copysign(kPi, p.longitude) - p.longitude;
    if (flags & kFoldSouth) p.latitude = -p.latitude;
    if (flags & kFoldWest) p.longitude = -p.longitude;
    p.Normalize();
    return p;
}

// An inverse's answer unfolded as UnfoldSpherical does, or NaN where it lands on the equator
// beyond the branch longitude: the forwards leave those points out (their images would be
// two-valued), so a plane point that inverts there is off the map.
inline Spherical UnfoldAnswer(Spherical p, int flags, double branchLongitude) noexcept {
    p = UnfoldSpherical(p, flags);
    if (p.latitude == 0 && !(std::fabs(p.longitude) <= branchLongitude)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan, 0.0};
    }
    return p;
}

// Folds a plane point into 0 ≤ x ≤ H, y ≥ 0 about the axes and the line x = H.
inline PlaneFold FoldPlane(Vector2 p, double halfWidth) noexcept {
    int flags = 0;
    if (p.x < 0) {
        flags |= kFoldSouth;
        p.x = -p.x;
    }
    if (p.x > halfWidth) {
        flags |= kFoldFarSide;
        p.x = 2 * halfWidth - p.x;
    }
    if (p.y < 0) {
        flags |= kFoldWest;
        p.y = -p.y;
    }
    return {p, flags};
}

// Undoes a fold of the plane: the far-side mirror goes about x = H for x ≥ 0 (also x = 0) and
// about x = −H for negative x, so it serves images computed on either side of the axis.
inline Vector2 UnfoldPlane(Vector2 p, double halfWidth, int flags) noexcept {
    if (flags & kFoldWest) p.y = -p.y;
    if (flags & kFoldFarSide) p.x = (p.x < 0 ? -1.0 : 1.0) * (2 * halfWidth) - p.x;
    if (flags & kFoldSouth) p.x = -p.x;
    return p;
}

}  // namespace Mercator
