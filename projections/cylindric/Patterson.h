#pragma once
// Patterson, a sphere: x = lambda, y = 1.0148 phi + 0.23185 phi^5 - 0.14499 phi^7 +
// 0.02406 phi^9, (NaN, NaN) outside the domain; poles at +-1.7908572. Inverted by the
// one-dimensional search.

#include "projections/cylindric/CylindricFamily.h"

namespace CylindricFamily {

struct Patterson : Formulas {
    static constexpr auto kHooks = kit::Provides<Patterson>(kit::Hook::kSearch, kit::Hook::kInDomain);
    static double Ordinate(double phi) {
        const double p = phi * phi;
        return (((0.02406 * p - 0.14499) * p + 0.23185) * (p * p) + 1.0148) * phi;
    }
    static Vector2 Forward(const Spherical& point) {
        if (!InWorld(point)) return Vector2::NaN();
        return {WrappedLongitude::Value(point), Ordinate(point.latitude)};
    }
};

}  // namespace CylindricFamily

class PattersonEquatorial final : public kit::Aspect<PattersonEquatorial, CylindricFamily::Patterson> {
public:
    using Aspect::Aspect;
};
