#pragma once
// BSAM, a sphere: the stereographic cylindric secant at the parallels of 30 degrees,
// x = lambda cos 30, y = (1 + cos 30) tan(phi/2) (poles at +-1.8660254037844386). Inverted by the
// one-dimensional search.

#include "projections/cylindric/CylindricFamily.h"

namespace CylindricFamily {

struct BSAM : Formulas {
    static constexpr auto kHooks = kit::Provides<BSAM>(kit::Hook::kSearch, kit::Hook::kInDomain);
    double Abscissa(double, double lambda) const { return lambda * xScale; }
    double Longitude(double x, double) const { return x / xScale; }
    double Ordinate(double phi) const { return lum::Tan(phi * 0.5) * yScale; }

    double xScale = lum::Sqrt(3) * 0.5;
    double yScale = xScale + 1;
};

}  // namespace CylindricFamily

class BSAMEquatorial final : public kit::Aspect<BSAMEquatorial, CylindricFamily::BSAM> {
public:
    using Aspect::Aspect;
};
