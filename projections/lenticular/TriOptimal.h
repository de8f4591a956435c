#pragma once
// The tri-optimal world map: a fixed polynomial, x odd in lambda and even in phi, y odd in phi and
// even in lambda (p = phi^2, q = lambda^2):
//   x = (A0 + A1 p + A2 q p + A3 p^2) lambda
//   y = (B0 + B1 q + B2 p + B3 q^2 + B4 p q + B5 p^2) phi
// It makes no domain test of its own; no closed-form inverse. Filed with the miscellaneous maps.

#include "projections/lenticular/LenticularFamily.h"

namespace LenticularFamily {

struct TriOptimal : Formulas {
    static constexpr auto kHooks = kit::Provides<TriOptimal>(kit::Hook::kInDomain, kit::Hook::kRefine);
    // The generic numeric inverse, polished by Newton's method on the forward.
    Spherical Refine(const Vector2& p, const Spherical& guess) const { return PolishInverse(*this, p, guess); }
    static constexpr double kA0 = 0.975534, kA1 = -0.119161, kA2 = -0.0143059, kA3 = -0.0547009;
    static constexpr double kB0 = 1.00384, kB1 = 0.0802894, kB2 = 0.0998909, kB3 = 0.000199025, kB4 = -0.02855, kB5 = -0.0491032;

    static Vector2 Forward(const Spherical& point) noexcept {
        const double phi = point.latitude, lambda = point.longitude;
        const double p = phi * phi, q = lambda * lambda;
        return {((q * kA2 + kA1 + p * kA3) * p + kA0) * lambda, (q * kB1 + kB0 + p * kB2 + (q * kB3 + p * kB4) * q + p * kB5 * p) * phi};
    }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return FlatPoles(projection); }
};

}  // namespace LenticularFamily

class TriOptimalEquatorial final : public kit::Aspect<TriOptimalEquatorial, LenticularFamily::TriOptimal> {
public:
    using Aspect::Aspect;
};
