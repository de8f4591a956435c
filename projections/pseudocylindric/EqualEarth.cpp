#include "projections/pseudocylindric/EqualEarth.h"

namespace PseudocylindricFamily {

Spherical EqualEarth::Inverse(const Vector2& p, int* passes) const {
    if (!(std::fabs(p.y) <= yMax) || p.x != p.x) return kit::kNoPoint;
    double theta = (p.y / yMax) * thetaMax;
    double previous = std::numeric_limits<double>::infinity(), slope;
    int count = 0;
    for (;;) {
        const double t = theta * theta, t3 = t * t * t;
        slope = t3 * (9 * kA4 * t + 7 * kA3) + (3 * kA2 * t + kA1);
        const double step = ((t3 * (kA4 * t + kA3) + (kA2 * t + kA1)) * theta - p.y) / slope;
        ++count;
        if (!(step * step < previous * previous)) break;
        previous = step;
        theta -= step;
    }
    if (passes) *passes = count;
    const double latitude = lum::Asin(std::clamp(lum::Sin(theta), -1.0, 1.0) * kW).ToScalar();
    const double lambda = p.x * slope * kM / lum::Cos(theta);
    if (std::fabs(lambda) > kPi) return kit::kNoPoint;
    return {latitude, lambda, 0};
}

}  // namespace PseudocylindricFamily
