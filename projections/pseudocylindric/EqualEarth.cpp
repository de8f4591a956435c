#include "projections/pseudocylindric/EqualEarth.h"

namespace PseudocylindricFamily {

Spherical EqualEarth::Inverse(const Vector2& p, int* passes) const {
    // The pole line's y is the polynomial at pi/3 as rounded here; another evaluation of the same
    // pole (or this one after a turn of the globe) may round a few units of 2^-53 above it. Those
    // are the pole too.
    const bool poleRounding = std::fabs(p.y) > yMax && std::fabs(p.y) <= yMax * (1 + 8 * lum::kUnitRoundoff);
    const Vector2 q = poleRounding ? Vector2{p.x, std::copysign(yMax, p.y)} : p;
    if (!(std::fabs(q.y) <= yMax) || q.x != q.x) return kit::kNoPoint;
    // Started from a fit of theta / y in y^2 (degree 9, Chebyshev over [0, Ymax^2], by Estrin's
    // scheme, within 6.8e-10 of the root, relative, under the family's tolerance) rather than from
    // (y / Ymax) pi/3: two passes always serve, the second's step at the rounding.
    const double v = q.y * q.y, v2 = v * v, v4 = v2 * v2, v8 = v4 * v4;
    const double q0 = (0.7461216596774604 + 0.02513573019574865 * v) + (0.002540357872641593 + 0.0002571497720598488 * v) * v2;
    const double q1 = (-0.0001837228086683212 - 6.478671497352556e-05 * v) + (-5.356202049620149e-05 + 2.418124625991477e-05 * v) * v2;
    const double q2 = -1.8186417909131557e-05 + 4.768026242072944e-06 * v;
    double theta = q.y * ((q0 + q1 * v4) + q2 * v8);
    // The family's Newton rule; the slope of the last pass gives the longitude (the root moved it
    // by far less than a rounding).
    double slope = kA1;
    theta = Newton(
        theta,
        [&q, &slope](double angle) {
            const double t = angle * angle, t3 = t * t * t;
            slope = t3 * (9 * kA4 * t + 7 * kA3) + (3 * kA2 * t + kA1);
            return ((t3 * (kA4 * t + kA3) + (kA2 * t + kA1)) * angle - q.y) / slope;
        },
        passes);
    double sine, cosine;
    lum::SinCos(theta, sine, cosine);
    const double latitude = RowArcSine(std::clamp(sine, -1.0, 1.0) * kW);
    const double lambda = q.x * slope * kM / cosine;
    // The forward's theta is an arc sine's and this one the root from a rounded y, a few units of
    // 2^-53 of theta apart, which moves cos theta by tan theta as much again; with the roundings
    // of the width on both sides a point on a side meridian may come out beyond it by that much.
    return OnMap(latitude, lambda, 8 * lum::kUnitRoundoff * (1 + theta * sine / cosine));
}

}  // namespace PseudocylindricFamily
