#include "projections/cylindric/Equirectangular.h"

#include <limits>

namespace CylindricFamily {

EquirectangularOfEllipsoid::EquirectangularOfEllipsoid(const kit::Inputs& in)
    : moduli(in.datum.GetModuli()), rectifying(moduli) {
    const double e = moduli.GetK();
    double s0, c0;
    lum::SinCos(StandardParallel(in.parameters), s0, c0);
    k0 = c0 / lum::Sqrt(1 - e * e * s0 * s0);
    settled = std::sqrt(0x1p-54 / (kHalfPi * 1.5 * e * e / (1 - e * e)));
    southY = rectifying.To(-kHalfPi);
    northY = rectifying.To(kHalfPi);
}

double EquirectangularOfEllipsoid::LatitudeOf(double y) const {
    if (!(y >= southY && y <= northY)) return std::numeric_limits<double>::quiet_NaN();
    if (y == northY) return kHalfPi;
    if (y == southY) return -kHalfPi;
    // Newton's method from the series. dmu/dphi lies between pi/(2M) k'^2 and pi/(2M) / k' and
    // never vanishes, so convergence is quadratic: a step leaves an error of step^2 mu''/(2 mu'),
    // where |mu''/(2 mu')| = 1.5 e^2 |sin phi cos phi| / (1 - e^2 sin^2 phi) <= 1.5 e^2 / (1 - e^2).
    // Relative to phi (|phi| <= pi/2) that is below the rounding once the step is within
    // `settled` |phi|, and the result stands; on the Earth the series is within 1e-13, so one step
    // does it. A start too far off (on very flat ellipsoids), steps that stop shrinking or a
    // result beyond a pole go to the bracketed search instead.
    constexpr int kMaxSteps = 6;
    double phi = rectifying.SeriesFrom(y);
    double previous = std::numeric_limits<double>::infinity();
    for (int i = 0; i < kMaxSteps; ++i) {
        const double step = (y - rectifying.To(phi)) / rectifying.Slope(phi);
        if (!(std::fabs(step) < previous)) break;
        phi += step;
        if (std::fabs(step) <= settled * std::fabs(phi)) {
            if (std::fabs(phi) <= kHalfPi) return phi;
            break;
        }
        previous = std::fabs(step);
    }
    return LatitudeAtOrdinate(y, [this](double latitude) { return rectifying.To(latitude); });
}

}  // namespace CylindricFamily
