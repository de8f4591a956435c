#include "numerics/ellipsoid/ConformalLatitude.h"

#include "numerics/methods/Elementary.h"
#include "runtime/math/Constants.h"

#include <cmath>

namespace {

constexpr double kU = 0x1p-53;
// Passes of the inverse: each shrinks the error by about e² (less near the poles), so ordinary
// ellipsoids need a handful and only eccentricities near 1 come close to the bound.
constexpr int kMaxPasses = 100;

double Forward(double phi, double e) {
    if (std::fabs(phi) == lum::kHalfPi) return phi;
    const double s = num::Sin(phi);
    return 2 * num::Atan(num::Sqrt(((1 + s) / (1 - s)) * num::Exp(-e * lum::LnOnePlusOverOneMinus(e * s)))) -
           lum::kHalfPi;
}

}  // namespace

double AuxiliaryLatitude::ConformalFromGeodetic(double phi, const Moduli& moduli) { return ConformalLatitude(moduli).To(phi); }

ConformalLatitude::ConformalLatitude(const Moduli& moduli) noexcept
    : fE(moduli.GetK()), fBySeries(AuxiliarySeries::Serves(moduli)) {
    if (fBySeries) fSeries = AuxiliarySeries(AuxiliarySeries::Latitude::kConformal, AuxiliarySeries::ThirdFlattening(moduli));
}

double ConformalLatitude::ClosedTo(double phi) const { return Forward(phi, fE); }

double ConformalLatitude::IteratedFrom(double chi) const {
    if (std::isnan(chi)) return chi;
    const double t = num::Tan(chi / 2 + lum::kPi / 4);
    const double halfE = fE / 2;
    double phi = chi;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        const double next =
            2 * num::Atan(t * num::Exp(halfE * lum::LnOnePlusOverOneMinus(fE * num::Sin(phi)))) - lum::kHalfPi;
        if (std::isnan(next)) return next;
        if (std::fabs(next - phi) <= 10 * kU) return next;
        phi = next;
    }
    return phi;
}
