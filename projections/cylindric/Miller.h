#pragma once
// Miller cylindric, a sphere: x = lambda, y = 1.25 ln tan(pi/4 + 0.4 phi). Its closed-form
// inverse answers inside the map only (|x| <= pi, |y| <= the pole's ordinate 2.3034125434).

#include "projections/cylindric/CylindricFamily.h"

namespace CylindricFamily {

struct Miller : Formulas {
    static constexpr auto kHooks = kit::Provides<Miller>(kit::Hook::kInverse, kit::Hook::kSearch, kit::Hook::kInDomain);
    static double Ordinate(double phi) { return 1.25 * lum::Ln(lum::Tan(0.4 * phi + kQuarterPi)); }
    Spherical Inverse(const Vector2& p) const {
        if (!(std::fabs(p.x) <= kPi && std::fabs(p.y) <= yMax)) return kit::kNoPoint;
        return {(lum::Atan(lum::Exp(0.8 * p.y)).ToScalar() - kQuarterPi) * 2.5, p.x, 0};
    }
    double GetYMax() const noexcept { return yMax; }

    double yMax = Ordinate(kHalfPi);
};

}  // namespace CylindricFamily

class MillerEquatorial final : public kit::Aspect<MillerEquatorial, CylindricFamily::Miller> {
public:
    using Aspect::Aspect;
};
