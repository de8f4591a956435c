#pragma once
// Karchenko-Shabanova, a sphere: x = lambda cos 10 degrees, y = 0.99 phi + 0.0026263 phi^3 +
// 0.10734 phi^5; poles at +-2.5917721. Inverted by the one-dimensional search.

#include "projections/cylindric/CylindricFamily.h"

namespace CylindricFamily {

struct KarchenkoShabanova : Formulas {
    static constexpr auto kHooks = kit::Provides<KarchenkoShabanova>(kit::Hook::kSearch, kit::Hook::kInDomain);
    double Abscissa(double, double lambda) const { return lambda * c10; }
    double Longitude(double x, double) const { return x / c10; }
    static double Ordinate(double phi) { return (((phi * 0.10734) * phi + 0.0026263) * (phi * phi) + 0.99) * phi; }

    double c10 = lum::Cos(10 * kRadiansPerDegree);
};

}  // namespace CylindricFamily

class KarchenkoShabanovaEquatorial final
    : public kit::Aspect<KarchenkoShabanovaEquatorial, CylindricFamily::KarchenkoShabanova> {
public:
    using Aspect::Aspect;
};
