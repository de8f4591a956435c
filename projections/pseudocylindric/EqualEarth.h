#pragma once
// Equal Earth: an equal-area polynomial projection with flat poles. With sin theta = (sqrt 3 / 2)
// sin phi,
//   x = 2 lambda cos theta / (sqrt 3 (A1 + 3 A2 theta^2 + 7 A3 theta^6 + 9 A4 theta^8)),
//   y = A1 theta + A2 theta^3 + A3 theta^7 + A4 theta^9,
// A1 = 1.340264, A2 = -0.081106, A3 = 0.000893, A4 = 0.003796. The forward tests the domain and
// reads the stored longitude (a wrap count changes nothing). The inverse solves the polynomial by
// Newton's method from a fit of theta(y) with the family's stop rule; off the map (|y| > Ymax,
// |lambda| > pi, NaN) it has no point.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct EqualEarth : Formulas {
    static constexpr auto kHooks = kit::Provides<EqualEarth>(kit::Hook::kInDomain, kit::Hook::kInverse);
    static constexpr double kM = 0.8660254037844386;  // sqrt 3 / 2
    static constexpr double kW = 1.1547005383792517;  // 2 / sqrt 3
    static constexpr double kA1 = 1.340264, kA2 = -0.081106, kA3 = 0.000893, kA4 = 0.003796;

    EqualEarth() : yMax(Forward(Spherical(kHalfPi, 0, 0)).y) {}

    static Vector2 Forward(const Spherical& p) {
        if (!InWorld(p)) return kit::kNoImage;
        const double e = lum::Sin(p.latitude) * kM;
        const double theta = lum::Asin(e).ToScalar();
        const double t = theta * theta, t3 = t * t * t;
        return {(lum::Sqrt(1 - e * e) * kW * p.longitude) / (t3 * (9 * kA4 * t + 7 * kA3) + (3 * kA2 * t + kA1)),
                (t3 * (kA4 * t + kA3) + (kA2 * t + kA1)) * theta};
    }
    // `passes`, when given, receives the number of Newton steps taken.
    Spherical Inverse(const Vector2& p, int* passes) const;
    Spherical Inverse(const Vector2& p) const { return Inverse(p, nullptr); }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }

    double yMax;
};

}  // namespace PseudocylindricFamily

class EqualEarthEquatorial final : public kit::Aspect<EqualEarthEquatorial, PseudocylindricFamily::EqualEarth> {
public:
    using Aspect::Aspect;
};
