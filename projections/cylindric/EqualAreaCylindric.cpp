#include "projections/cylindric/EqualAreaCylindric.h"

#include <limits>

namespace CylindricFamily {

EqualAreaOfEllipsoid::EqualAreaOfEllipsoid(const kit::Inputs& in) : moduli(in.datum.GetModuli()) {
    const double e = moduli.GetK(), kPrime = moduli.GetKPrime();
    double s0, c0;
    lum::SinCos(StandardParallel(in.parameters), s0, c0);
    oneOverTwoE = 0.5 / e;
    kPrimeSquared = kPrime * kPrime;
    k0 = c0 / lum::Sqrt(1 - (e * s0) * (e * s0));
    oneOverK0 = 1 / k0;
    north = OrdinateOfSine(1);
    // The geodetic latitude from the authalic one, to e^6.
    const double e2 = e * e, e4 = e2 * e2, e6 = e4 * e2;
    series2 = e2 / 3 + 31 * e4 / 180 + 517 * e6 / 5040;
    series4 = 23 * e4 / 360 + 251 * e6 / 3780;
    series6 = 761 * e6 / 45360;
}

double EqualAreaOfEllipsoid::OrdinateOfSine(double s) const noexcept {
    const double e = moduli.GetK();
    // ln((1 + e s)/(1 - e s)) / (2e), whose limit on the sphere is s.
    const double logarithmic = e == 0 ? s : lum::LnOnePlusOverOneMinus(e * s) * oneOverTwoE;
    return (logarithmic + s / (1 - e * e * s * s)) * kPrimeSquared * (oneOverK0 * 0.5);
}

double EqualAreaOfEllipsoid::LatitudeByNewton(double y) const noexcept {
    constexpr int kMaxSteps = 8;
    const double e2 = moduli.GetK() * moduli.GetK();
    // The series start is within about e^8 of the root; from there each step squares the error,
    // so a step shorter than about 1e-9 leaves nothing a double can hold. Steps are taken until one
    // is that short and the last is then below the rounding of the latitude, or they stop
    // shrinking (next to a pole, where y is flat in phi).
    const double beta = lum::Asin(y / north).ToScalar();
    double s2, c2;  // sin 2 beta, cos 2 beta; the multiples follow from them
    lum::SinCos(2 * beta, s2, c2);
    double phi = beta + s2 * (series2 + series4 * 2 * c2 + series6 * (3 - 4 * s2 * s2));
    double previous = std::numeric_limits<double>::infinity();
    for (int i = 0; i < kMaxSteps; ++i) {
        double s, c;
        lum::SinCos(phi, s, c);
        const double w = 1 - e2 * s * s;
        // dy/dphi = (1 - e^2) cos phi / ((1 - e^2 sin^2 phi)^2 k0)
        const double slope = kPrimeSquared * c * oneOverK0 / (w * w);
        const double step = (OrdinateOfSine(s) - y) / slope;
        if (!(std::fabs(step) < previous)) break;
        phi -= step;
        // The error left after a step is step^2 y''/(2 y'), and y''/y' = 4 e^2 sin phi cos phi / w
        // - tan phi; its bound below leaves a factor of two to spare.
        const double curvature = std::fabs(s / c) + 4 * e2 * std::fabs(s * c) / w;
        if (step * step * curvature < 0x1p-56 * std::fabs(phi) || step == 0) return phi;
        previous = std::fabs(step);
    }
    return std::numeric_limits<double>::quiet_NaN();
}

Spherical EqualAreaOfEllipsoid::Inverse(const Vector2& point) const {
    const double y = point.y;
    double phi;
    if (!(y > -north && y < north)) {
        // The poles' own ordinates, beyond them, and NaN.
        phi = y == north ? kHalfPi : y == -north ? -kHalfPi : std::numeric_limits<double>::quiet_NaN();
    } else {
        phi = LatitudeByNewton(y);
        if (!(phi >= -kHalfPi && phi <= kHalfPi))
            phi = LatitudeAtOrdinate(y, [this](double latitude) { return Ordinate(latitude); });
    }
    return {phi, phi == phi ? point.x * oneOverK0 : phi, 0};
}

}  // namespace CylindricFamily
