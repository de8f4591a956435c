#pragma once
// The geographic projection, an ellipsoid read as its angles: x = lambda, y = phi, with the
// centre fixed but for its longitude. The inverse takes the half-open rectangle
// [-pi, pi) x [-pi/2, pi/2], NaN elsewhere.

#include "projections/cylindric/CylindricFamily.h"

namespace CylindricFamily {

struct Geographic : Formulas {
    static constexpr auto kHooks = kit::Provides<Geographic>(kit::Hook::kInverse, kit::Hook::kSearch, kit::Hook::kInDomain);
    static Vector2 Forward(double phi, double lambda) { return {lambda, phi}; }
    static Spherical Inverse(const Vector2& p) {
        if (!(p.y >= -kHalfPi && p.y <= kHalfPi && p.x >= -kPi && p.x < kPi)) return kit::kNoPoint;
        return {p.y, p.x, 0};
    }
};

}  // namespace CylindricFamily

class GeographicProjection final : public kit::Aspect<GeographicProjection, CylindricFamily::Geographic> {
public:
    using Aspect::Aspect;
};
