#include "projections/experimental/GridIntegration.h"

#include "numerics/methods/NumericalMethods.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace Experimental {

Integrator::Integrator(double firstAbscissa, double firstScaledSample, double firstCumulative)
    : fStep(Grid::kStep), fAbscissae{firstAbscissa}, fScaled{firstScaledSample}, fCumulative{firstCumulative} {}

Integrator::Integrator(std::vector<double> abscissae, std::vector<double> scaledSamples, std::vector<double> cumulative)
    : fStep(Grid::kStep), fAbscissae(std::move(abscissae)), fScaled(std::move(scaledSamples)), fCumulative(std::move(cumulative)) {}

double Integrator::Value(double x) const {
    const std::vector<double>& S = fScaled;
    const std::size_t n = S.size();
    const double hx = fStep * x;
    const double first = fCumulative.front(), last = fCumulative.back();
    double d;
    switch (n) {
        case 0: d = hx / 2; break;
        case 1: d = (S[0] + hx) / 2; break;
        case 2: d = (S[0] + 4 * S[1] + hx) / 3; break;
        case 3: d = (3 * S[0] + 9 * S[1] + 9 * S[2] + 3 * hx) / 8; break;
        case 4: d = (14 * S[0] + 64 * S[1] + 24 * S[2] + 64 * S[3] + 14 * hx) / 45; break;
        case 5: d = (5 * S[0] + 13 * S[1] + 12 * S[2] + 12 * S[3] + 13 * S[4] + 5 * hx) / 12; break;
        case 6: d = (S[0] + 4 * S[1] + 2 * S[2] + 4 * S[3] + 2 * S[4] + 4 * S[5] + hx) / 3; break;
        case 7:
            d = (17 * S[0] + 59 * S[1] + 43 * S[2] + 49 * S[3] + 49 * S[4] + 43 * S[5] + 59 * S[6] + 17 * hx) / 48;
            break;
        default:
            d = (last - first) + (-S[n - 4] + 6 * S[n - 3] - 16 * S[n - 2] + 42 * S[n - 1] + 17 * hx) / 48;
            break;
    }
    const double value = first + d;
    if (last > value) std::cerr << "WTF\n";
    return value;
}

void ContinuousMap::Append(double x, double y) {
    fXs.push_back(x);
    fYs.push_back(y);
}

double ContinuousMap::Value(double x) const {
    const std::size_t count = fXs.size();
    const std::size_t p = static_cast<std::size_t>(std::lower_bound(fXs.begin(), fXs.end(), x) - fXs.begin());
    std::size_t b = p >= 2 ? p - 2 : 0;
    while (b + 4 > count && b > 0) --b;
    const std::size_t m = std::min<std::size_t>(4, count);
    double y = 0;
    if (m == 0 || !NumericalMethods::Interpolate(fXs.data() + b, fYs.data() + b, m, x, y)) throw Error(Error::kIncoherentTable);
    return y;
}

}  // namespace Experimental
