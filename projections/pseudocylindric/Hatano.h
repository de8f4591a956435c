#pragma once
// Hatano's asymmetric equal-area projection: a Mollweide-like map with other constants north and
// south of the equator. 2 theta + sin 2 theta = K sin phi, x = 0.85 lambda cos theta,
// y = M sin theta; north (phi >= 0, -0 included) K = 2.67595, M = 1.75859, south K = 2.43763,
// M = 1.93052. Flat poles; inverted row by row in closed form; the forward tests the domain and reads the
// stored longitude.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct Hatano : Formulas, WidthRows {
    static constexpr auto kHooks = kit::Provides<Hatano>(kit::Hook::kInDomain, kit::Hook::kInverseRows);

    static Vector2 Forward(const Spherical& p) {
        if (!InWorld(p)) return kit::kNoImage;
        const double phi = p.latitude;
        const bool north = phi >= 0;
        const double theta = MollweideAngle(phi, north ? 2.67595 : 2.43763, phi * 0.5);
        return {0.85 * p.longitude * lum::Cos(theta), (north ? 1.75859 : 1.93052) * lum::Sin(theta)};
    }
    // sin theta = y / M, sin phi = (2 theta + sin 2 theta) / K, with the constants of y's side;
    // cos theta is the root of (1 - s)(1 + s) and sin 2 theta = 2 s cos theta: one angle, theta's,
    // besides the latitude's. A sine within 4 units of 2^-53 beyond 1 (a pole's own image) is the
    // pole's; none further out.
    static IProjection::InverseRow RowAt(double y) {
        const bool north = y >= 0;
        double s = y * (north ? 1 / 1.75859 : 1 / 1.93052);
        if (!(std::fabs(s) <= 1)) {
            if (!(std::fabs(s) <= 1 + 4 * lum::kUnitRoundoff)) return {};
            s = std::copysign(1.0, s);
        }
        const double c = lum::Sqrt((1 - s) * (1 + s));
        const double theta = lum::Atan2(s, c).ToScalar();
        return WidthRow(RowArcSine((2 * theta + 2 * s * c) * (north ? 1 / 2.67595 : 1 / 2.43763)), 0.85 * c);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

}  // namespace PseudocylindricFamily

class HatanoEquatorial final : public kit::Aspect<HatanoEquatorial, PseudocylindricFamily::Hatano> {
public:
    using Aspect::Aspect;
};
