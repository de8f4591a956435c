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

    // theta / phi of each side in w = phi^2.
    static double NorthFit(double w) {
        return 0.6689874987633354 + w * (-0.011697239043178235 + w * (-0.00859703500635489 + w * (-0.002692195211467896 +
            w * (-0.0007421045343262894 + w * (0.00032827451295606004 + w * (-0.0006297804671843496 + w * (0.0007146566360964378 +
            w * (-0.0004955635906070636 + w * (0.00023146264203637238 + w * (-6.478283218412533e-05 + w * (9.505672024824485e-06 +
            w * (-5.565004155644388e-07))))))))))));
    }
    static double SouthFit(double w) {
        return 0.6094075000182351 + w * (-0.02612784096489287 + w * (-0.010228194047393564 + w * (-0.002104431200164957 +
            w * (-0.0001550477298445634 + w * (7.071022453901566e-05 + w * (3.322416359037009e-05 + w * (1.463690901247001e-05 +
            w * (-1.1839456924222706e-05 + w * (9.006493625362058e-06 + w * (-4.8139593995203e-06 + w * (1.1529712779826894e-06 +
            w * (-1.0037314203231288e-07))))))))))));
    }
    // One Newton step from a fit of theta / phi in phi^2 of each side (make_newton_starts.py in
    // the tests' data; within 1.7e-9 north, 1.6e-10 south) leaves theta within some 1e-17 (the
    // slope 4 cos^2 theta stays above 1.6), and the start's sine and cosine, which give sin 2 theta
    // and cos 2 theta, carried along the step to first order are the root's: one sine and cosine
    // besides the latitude's.
    static Vector2 Forward(const Spherical& p) {
        if (!InWorld(p)) return kit::kNoImage;
        const double phi = p.latitude, w = phi * phi;
        const bool north = phi >= 0;
        const double start = phi * (north ? NorthFit(w) : SouthFit(w));
        double s, c;
        lum::SinCos(start, s, c);
        const double step = (2 * start + 2 * s * c - (north ? 2.67595 : 2.43763) * lum::Sin(phi)) / (4 * c * c);
        return {0.85 * p.longitude * (c + s * step), (north ? 1.75859 : 1.93052) * (s - c * step)};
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
        const double theta = lum::Atan2Unit(s, c).ToScalar();
        return WidthRow(RowArcSine((2 * theta + 2 * s * c) * (north ? 1 / 2.67595 : 1 / 2.43763)), 0.85 * c);
    }
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }
};

}  // namespace PseudocylindricFamily

class HatanoEquatorial final : public kit::Aspect<HatanoEquatorial, PseudocylindricFamily::Hatano> {
public:
    using Aspect::Aspect;
};
