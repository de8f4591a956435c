#include "projections/pseudocylindric/EqualEarth.h"

namespace PseudocylindricFamily {

Spherical EqualEarth::Inverse(const Vector2& p, int* passes) const {
    if (!(std::fabs(p.y) <= yMax) || p.x != p.x) return kit::kNoPoint;
    // Started from a fit of theta / y in y^2 (degree 5, Chebyshev over [0, Ymax^2], within 5.2e-7
    // of the root) rather than from (y / Ymax) pi/3: three passes fewer, the same root.
    const double v = p.y * p.y, v2 = v * v;
    double theta = p.y * (((0.74612197901722552 + 0.025122346195705679 * v) + (0.0026350030344473721 + 3.6124542804394636e-6 * v) * v2) +
                          (0.00013147578438756937 - 0.00025084608944836097 * v) * (v2 * v2));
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
    double sine, cosine;
    lum::SinCos(theta, sine, cosine);
    const double latitude = lum::Asin(std::clamp(sine, -1.0, 1.0) * kW).ToScalar();
    const double lambda = p.x * slope * kM / cosine;
    return OnMap(latitude, lambda, 0);
}

}  // namespace PseudocylindricFamily
