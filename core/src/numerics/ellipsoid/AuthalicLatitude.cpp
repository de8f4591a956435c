/*
 * Computes the authalic latitude and its inverse, by the series when the constructor finds the
 * ellipsoid in their range, else by the closed form and a Newton iteration. The constructor
 * derives the constants, which the other methods only read. ClosedTo divides q by its pole value
 * and NewtonFrom multiplies by it.
 */
#include "numerics/ellipsoid/AuthalicLatitude.h"

#include "numerics/methods/Elementary.h"

#include <cmath>
#include <limits>

AuthalicLatitude::AuthalicLatitude(const Moduli& moduli) noexcept
    : fE(moduli.GetK()),
      fE2(moduli.GetK() * moduli.GetK()),
      fKPrime2(moduli.GetKPrime() * moduli.GetKPrime()),
      fInverseTwoE(1 / (2 * moduli.GetK())),
      fInverseKPrime2(1 / fKPrime2),
      // The sphere keeps its NaN: q_p is 0/0 there.
      fBySeries(moduli.GetK() > 0 && AuxiliarySeries::Serves(moduli)) {
    if (fBySeries) fSeries = AuxiliarySeries(AuxiliarySeries::Latitude::kAuthalic, AuxiliarySeries::ThirdFlattening(moduli));
    // With sin φ = 1 the first term, k'²/(1 - e²), is exactly 1. Set here because fQPole is
    // declared ahead of the constants it needs.
    fQPole = 1 + fKPrime2 * lum::LnOnePlusOverOneMinus(fE) * fInverseTwoE;
    fInverseQPole = 1 / fQPole;
}

double AuthalicLatitude::Q(double phi) const {
    const double s = num::Sin(phi);
    return fKPrime2 * (s / (1 - fE2 * s * s) + lum::LnOnePlusOverOneMinus(fE * s) * fInverseTwoE);
}

double AuthalicLatitude::RadiusRatio() const { return num::Sqrt(fQPole / 2); }

double AuthalicLatitude::ClosedTo(double phi) const {
    // At the poles q/q_p is 1 in exact arithmetic but may round a unit beyond it, which asin
    // would turn into NaN.
    double ratio = Q(phi) * fInverseQPole;
    if (ratio > 1) ratio = 1;
    else if (ratio < -1) ratio = -1;
    return num::Asin(ratio);
}

double AuthalicLatitude::NewtonFrom(double beta) const {
    if (std::isnan(beta)) return beta;
    const double target = fQPole * num::Sin(beta) * fInverseKPrime2;  // q(φ)/k'² sought
    // At β = π/2 this starts near 0.903, well short of the pole, where the division by cos φ would
    // fail.
    double phi = num::Asin(beta / 2);
    double previous = std::numeric_limits<double>::infinity();
    for (;;) {
        double s, c;
        num::SinCos(phi, s, c);
        const double w = 1 - fE2 * s * s;
        // The derivative of q/k'² is 2 cos φ/w², hence this factor.
        const double step = (w * w / (2 * c)) * (target - s / w - lum::LnOnePlusOverOneMinus(fE * s) * fInverseTwoE);
        phi += step;
        const double square = step * step;
        // Written negated so that a NaN step also ends the loop.
        if (!(square < previous)) break;
        previous = square;
    }
    return phi;
}
