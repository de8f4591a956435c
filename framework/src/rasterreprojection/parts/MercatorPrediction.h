#pragma once
// The normal spherical Mercator's image of a turned unit vector u predicted to first order from a
// nearby vector u0 whose image the class has computed, with a bound on how far the class's own
// answer for u can lie from the prediction. Lets a caller tell that a point misses a disc without
// its two arc tangents and logarithm.
//
// The class's image of a unit vector is x = atan2(u.x, -u.y) (the longitude UnitVectorAngles
// takes, which the wrapping leaves alone inside [-pi, pi]) and y = atanh(sin phi), sin phi =
// u.z / |u|. Take both as functions on space, x of (u.x, u.y) and y = atanh(z) of u.z alone, along
// the chord w(t) = u0 + t d, d = u - u0, 0 <= t <= 1. Taylor's theorem with the remainder in
// Lagrange's form gives |f(u) - f(u0) - f'(u0) d| <= |d|^2 / 2 * max |f''| on the chord, where
//   x: the Hessian of atan2 in the plane has eigenvalues +-1 / rho^2 (rho = sqrt(w.x^2 + w.y^2)),
//      and rho >= rho(u0) - |d_xy| on the chord, so |Rx| <= |d_xy|^2 / (2 (rho0 - |d_xy|)^2);
//   y: atanh''(z) = 2 z / (1 - z^2)^2 grows with |z|, and |w.z| <= zMax = max(|u0.z|, |u.z|) on
//      the chord, so |Ry| <= d_z^2 zMax / (1 - zMax^2)^2.
// x is continuous along the chord only where it does not cross the cut at +-pi: its gradient is
// 1 / rho, so it moves by at most |d_xy| / rhoMin, and the prediction asks for twice that between
// x0 and the cut. The error vector's length is at most |Rx| + |Ry|.
// Rounding: u0's and u's image as the class computes them (arc tangents to an ulp or two, |u| = 1
// to a few ulps, y at most about 9 where 1 - zMax^2 >= 1e-8), the prediction's own arithmetic and
// the bound's: all below 1e-14 (1 + 1 / (1 - zMax^2)); 1e-12 times that is added and the remainders
// are taken 1e-6 larger. No bound (nullopt) near the poles of the turned sphere (1 - zMax^2 < 1e-8,
// where the images run off towards infinity), where the chord comes within half of rho0 of the
// polar axis, next to the cut, or for anything not finite.

#include "numerics/geometry/Vector2.h"
#include "numerics/geometry/Vector3.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace Reprojection {

struct MercatorPrediction {
    Vector2 image;  // in the class's plane (the unit sphere's)
    double bound;   // the class's image of u lies within this distance of `image`
};

inline std::optional<MercatorPrediction> PredictMercator(const Vector3& u0, Vector2 image0, const Vector3& u) noexcept {
    constexpr double kNearPole = 1e-8;
    const double dx = u.x - u0.x, dy = u.y - u0.y, dz = u.z - u0.z;
    const double rho2 = u0.x * u0.x + u0.y * u0.y;
    const double rho = std::sqrt(rho2);
    const double chord = std::sqrt(dx * dx + dy * dy);
    const double rhoMin = rho - chord;
    const double zMax = std::max(std::fabs(u0.z), std::fabs(u.z));
    const double q = 1 - zMax * zMax;
    const double q0 = 1 - u0.z * u0.z;
    // Written so that a NaN anywhere refuses.
    if (!(rhoMin > 0.5 * rho) || !(q > kNearPole) || !(std::numbers::pi - std::fabs(image0.x) > 2 * chord / rhoMin) ||
        !std::isfinite(image0.y) || !std::isfinite(dz))
        return std::nullopt;
    const Vector2 image(image0.x + (u0.x * dy - u0.y * dx) / rho2, image0.y + dz / q0);
    const double rx = 0.5 * chord * chord / (rhoMin * rhoMin);
    const double ry = dz * dz * zMax / (q * q);
    const double bound = (rx + ry) * (1 + 1e-6) + 1e-12 * (1 + 1 / q);
    return MercatorPrediction{image, bound};
}

}  // namespace Reprojection
