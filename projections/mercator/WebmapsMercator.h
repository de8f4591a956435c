#pragma once
// The Mercator of tiled web maps: the spherical Mercator's formulas applied to the geodetic
// latitude and longitude of WGS 84, cut at 85° of latitude.
//
//   forward  x = λ (unwrapped), y = ln tan(π/4 + φ/2) = asinh(tan φ) (SphericalOrdinate)
//   inverse  φ = atan(sinh y), λ = x (the inverse does not clip at 85°; no point where φ rounds
//            to a pole, which lies at infinity)
//
// Plane units are the semimajor axis. The datum is always WGS 84 (its factory admits no other),
// but the formulas never read it: no conformal latitude is taken, so the map is not conformal.
// Immutable; nothing throws or allocates after construction.

#include "projections/mercator/MercatorFamily.h"

namespace Mercator {

struct Webmaps {
    static constexpr auto kHooks = kit::Provides<Webmaps>(kit::Hook::kInverse, kit::Hook::kInDomain);
    static constexpr std::int32_t kAspectKind = kEquatorial;
    static constexpr std::int32_t kBoundaryMode = 0;

    // 85°, in radians.
    static double LatitudeLimit() noexcept;

    static Vector2 Forward(double phi, double lambda) noexcept { return {lambda, SphericalOrdinate(phi)}; }
    static Spherical Inverse(const Vector2& xy) noexcept {
        const double phi = SphericalLatitudeOffPole(xy.y);
        return phi == phi ? Spherical{phi, xy.x, 0.0} : kit::kNoPoint;
    }
    // Latitude within ±85°, longitude within ±π, height a number.
    static bool InDomain(const Spherical& p) noexcept {
        const double limit = LatitudeLimit();
        return InWorld(p) && p.latitude >= -limit && p.latitude <= limit;
    }
    // Meridians ±π and parallels ±85°.
    static IProjection::Boundary Outline(const ForwardTransformation& projection);
};

class WebmapsMercator final : public kit::Aspect<WebmapsMercator, Webmaps> {
public:
    using Aspect::Aspect;
};

}  // namespace Mercator
