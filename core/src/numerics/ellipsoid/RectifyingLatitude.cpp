#include "numerics/ellipsoid/RectifyingLatitude.h"

#include "numerics/elliptic/EllipticIntegrals.h"
#include "numerics/methods/Elementary.h"
#include "numerics/methods/NumericalMethods.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/Cancellation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kU = 0x1p-53;

// μ - To(x), whose root is the geodetic latitude of μ.
class MRootFunction final : public ScalarFunction {
public:
    MRootFunction(double mu, const RectifyingLatitude& converter) : fMu(mu), fConverter(converter) {}
    double Evaluate(double x) const override { return fMu - fConverter.To(x); }

private:
    double fMu;
    const RectifyingLatitude& fConverter;
};

}  // namespace

RectifyingLatitude::RectifyingLatitude(const Moduli& moduli)
    : fModuli(moduli),
      fE(moduli.GetK()),
      fE2(moduli.GetK() * moduli.GetK()),
      fKPrime(moduli.GetKPrime()),
      fQuarterMeridian(EllipticIntegrals::E(moduli, lum::kHalfPi)),
      fPiOverTwoM(lum::kPi / (2 * fQuarterMeridian)),
      fSlopeNumerator(fPiOverTwoM * fKPrime * fKPrime),
      fBySeries(AuxiliarySeries::Serves(moduli)) {
    if (fBySeries) fSeries = AuxiliarySeries(AuxiliarySeries::Latitude::kRectifying, AuxiliarySeries::ThirdFlattening(moduli));
    // The third flattening n = (1 - √(1 - e²)) / (1 + √(1 - e²)) and the series' coefficients.
    const double e2 = fE2;
    const double g = num::Sqrt(1 - e2);
    double h = 1 - g;
    if (e2 >= -0.01 && e2 <= 0.01)  // 1 - √(1 - e²) without cancellation
        h = e2 * (1.0 / 2 + e2 * (1.0 / 8 + e2 * (1.0 / 16 + e2 * (5.0 / 128 + e2 * (7.0 / 256 +
                  e2 * (21.0 / 1024 + e2 * (33.0 / 2048 + e2 * 429.0 / 32768)))))));
    const double n = h / (g + 1);
    const double n2 = n * n, n3 = n2 * n, n4 = n3 * n;
    fSeries2 = 3 * n / 2 - 27 * n3 / 32;
    fSeries4 = 21 * n2 / 16 - 55 * n4 / 32;
    fSeries6 = 151 * n3 / 96;
    fSeries8 = 1097 * n4 / 512;
}

double RectifyingLatitude::MeridianArc(double phi) const {
    // Next to the equator the arc is k'^2 phi to within phi^3, which no double holds below 2^-500;
    // the difference of the two terms below loses every digit in subnormal numbers (it even
    // changes sign there).
    if (std::fabs(phi) < 0x1p-500) return fKPrime * fKPrime * phi;
    double s, c;
    num::SinCos(phi, s, c);
    return EllipticIntegrals::E(fModuli, phi) - fE2 * s * c / num::Sqrt(fE2 * c * c + fKPrime * fKPrime);
}

double RectifyingLatitude::SeriesFrom(double mu) const {
    if (std::isnan(mu)) return mu;
    const double phi = mu + fSeries2 * num::Sin(2 * mu) + fSeries4 * num::Sin(4 * mu) + fSeries6 * num::Sin(6 * mu) +
                       fSeries8 * num::Sin(8 * mu);
    return std::clamp(phi, -lum::kHalfPi, lum::kHalfPi);
}

double RectifyingLatitude::SearchedFrom(double mu) const {
    if (std::isnan(mu)) return mu;
    // A cancelled thread ends here as it would in the search.
    CheckCancelled();
    // Newton's method from the series first. dμ/dφ never vanishes, so a step leaves an error of
    // step² |μ''/(2μ')| <= step² · 1.5 e²/(1 - e²): below the rounding of φ once the step is within
    // `settled` of |φ|. On the Earth the series is within 1e-13, so one step does it. Steps that
    // stop shrinking, or a result beyond a pole, leave it to the bracketed search.
    const double settled = num::Sqrt(0x1p-54 * fKPrime * fKPrime / (lum::kHalfPi * 1.5 * fE2));
    double phi = SeriesFrom(mu), previous = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 6; ++i) {
        const double step = (mu - To(phi)) / Slope(phi);
        if (!(std::fabs(step) < previous)) break;
        phi += step;
        if (std::fabs(step) <= settled * std::fabs(phi)) {
            if (std::fabs(phi) <= lum::kHalfPi) return phi;
            break;
        }
        previous = std::fabs(step);
    }
    const MRootFunction f(mu, *this);
    return NumericalMethods::FindRoot(-lum::kHalfPi, SeriesFrom(mu), lum::kHalfPi, 100 * kU, f);
}

double RectifyingLatitude::Slope(double phi) const {
    const double c = num::Cos(phi);
    // 1 - e² sin² φ written as k'² + e² cos² φ, as in MeridianArc: no cancellation near the poles.
    const double w = fE2 * c * c + fKPrime * fKPrime;
    return fSlopeNumerator / (w * num::Sqrt(w));
}

double RectifyingLatitude::FromMeridianArc(double m) const { return From(m * fPiOverTwoM); }
