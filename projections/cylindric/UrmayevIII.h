#pragma once
// Urmayev III, a sphere: x = lambda, y = 0.92813 phi + 0.37142 phi^3 (poles at
// +-2.897447105). Inverted by the one-dimensional search.

#include "projections/cylindric/CylindricFamily.h"

namespace CylindricFamily {

struct UrmayevIII : Formulas {
    static constexpr auto kHooks = kit::Provides<UrmayevIII>(kit::Hook::kSearch, kit::Hook::kInDomain);
    static double Ordinate(double phi) { return (0.37142 * phi * phi + 0.92813) * phi; }
};

}  // namespace CylindricFamily

class UrmayevIIIEquatorial final : public kit::Aspect<UrmayevIIIEquatorial, CylindricFamily::UrmayevIII> {
public:
    using Aspect::Aspect;
};
