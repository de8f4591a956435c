#pragma once
// Pavlov cylindric, a sphere: x = lambda, y = phi - 0.0510214 phi^3 - 0.0053457 phi^5; poles at
// +-1.3219268. Inverted by the one-dimensional search.

#include "projections/cylindric/CylindricFamily.h"

namespace CylindricFamily {

struct Pavlov : Formulas {
    static constexpr auto kHooks = kit::Provides<Pavlov>(kit::Hook::kSearch, kit::Hook::kInDomain);
    static double Ordinate(double phi) { return (1 - ((0.0053457 * phi) * phi + 0.0510214) * (phi * phi)) * phi; }
};

}  // namespace CylindricFamily

class PavlovEquatorial final : public kit::Aspect<PavlovEquatorial, CylindricFamily::Pavlov> {
public:
    using Aspect::Aspect;
};
