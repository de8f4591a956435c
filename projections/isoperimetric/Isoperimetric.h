#pragma once
// The two isoperimetric maps, on the unit sphere.
//
// Cordiform (equatorial aspect): the graticule laid out cell by cell so that every one-degree
// segment of a meridian and of a parallel keeps its true length; the net of one quarter of the
// globe (latitudes 0 to 90 by longitudes 0 to 180, one degree apart) is built once and
// interpolated to the fourth order in both directions (straight across the first degree of
// latitude and the last, where the curve folds), the other quarters mirrored. Each hemisphere is
// a heart with its tip at the centre; the map is cut along the equator.
//
// Pseudoazimuthal (polar aspect): the northern hemisphere in the unit disc, x + iy =
// cos(phi) e^(i (lambda - phi)): parallels the circles of radius cos(phi), meridians turned by the
// latitude into spirals. Its inverse is exact. The cordiform's starts from the framework's
// numeric one and solves its own forward by Newton's method in the quarter of the net, to the
// last bits of the interpolated map.

#include "projections/azimuthal/AzimuthalFamily.h"

#include <vector>

namespace IsoperimetricFamily {

using namespace AzimuthalFamily;

struct Cordiform {
    static constexpr auto kHooks = kit::Provides<Cordiform>(kit::Hook::kRefine, kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;
    static constexpr int kRows = 91, kColumns = 181;  // latitudes 0..90, longitudes 0..180

    Cordiform() noexcept;

    // The net: the point of latitude row r and longitude column c at index c * 91 + r, built once
    // for the process (it depends on nothing).
    static const std::vector<Vector2>& Net();

    Vector2 Forward(const Spherical& p) const noexcept;
    // The point whose image is p, from a guess near it (the generic inverse; NaN: none): NaN off
    // the two hearts.
    Spherical Refine(const Vector2& p, const Spherical& guess) const noexcept;
    // The image in the north-eastern quarter of latitude m and longitude e, both in degrees, 0 to
    // 90 and 0 to 180.
    Vector2 Quarter(double m, double e) const noexcept;
    // The fourth-degree interpolation in the net's 5 x 5 block about (m, e).
    Vector2 Patch(double m, double e) const noexcept;
    static bool InDomain(const Spherical& p) noexcept { return InSphere(p); }
    static IProjection::Boundary Outline(const ForwardTransformation& projection);

    const Vector2* net;
};

struct Pseudoazimuthal : AzimuthalFamily::Formulas {
    static constexpr auto kHooks = kit::Provides<Pseudoazimuthal>(kit::Hook::kInverse, kit::Hook::kInDomain, kit::Hook::kInvertsDirectly);
    static constexpr bool kInvertsDirectly = true;

    static Vector2 Forward(const Spherical& p) noexcept {
        if (!InDomain(p)) return kit::kNoImage;
        // The textbook's rotation of (cos theta/2 - 1/2, sin theta/2) by psi, theta = pi - 2 phi and
        // psi = lambda + pi, is cos(phi) e^(i (lambda - phi)).
        double s, c;
        lum::SinCos(p.longitude - p.latitude, s, c);
        const double r = lum::Cos(p.latitude);
        return {r * c, r * s};
    }
    static Spherical Inverse(const Vector2& p) noexcept {
        const double r = std::isfinite(p.x) && std::isfinite(p.y) ? std::hypot(p.x, p.y) : lum::kNaN;
        if (!(r <= 1)) return kit::kNoPoint;
        const double phi = lum::Acos(r).ToScalar();
        double lambda = std::atan2(p.y, p.x) + phi;
        if (lambda > kPi) lambda -= kTwoPi;
        return {phi, lambda, 0};
    }
    // The hemisphere with its rim, the equator, and what a turn to the map's centre rounds to
    // just beyond it: the rim's points come back from a turned inverse some 1e-17 rad south, and
    // their images are the rim's to the last digit.
    static bool InDomain(const Spherical& p) noexcept { return InSphere(p) && p.latitude >= -kRimRounding; }
    static constexpr double kRimRounding = 0x1p-50;
    // The unit circle, from (1, 0) clockwise.
    static IProjection::Boundary Outline(const ForwardTransformation&) { return PlaneCircle(1, -1); }
};

}  // namespace IsoperimetricFamily

class IsoperimetricEquatorial final : public kit::Aspect<IsoperimetricEquatorial, IsoperimetricFamily::Cordiform> {
public:
    using Aspect::Aspect;
};

class IsoperimetricAzimuthal final : public kit::Aspect<IsoperimetricAzimuthal, IsoperimetricFamily::Pseudoazimuthal> {
public:
    using Aspect::Aspect;
};
