#pragma once
// The Smyth-Hammer blend of weight t in [0, 1): the cylindric equal-area map of standard parallel
// 37.071435 degrees (the Smyth equal-surface map) shrunk by 1 - t and stretched by (1/f, f),
// f = 1 + t (1.2533141369677383 - 1), carried back to the sphere by that map's inverse, mapped by
// the Hammer of W = 1/2 and enlarged by 1/(1 - t). t = 0 is the Hammer; as t nears 1 the map
// nears the Smyth equal-surface map. Each step keeps areas up to a factor the last undoes. Not in
// the catalogue: made directly with t as parameter 0, a real value (below 1e-8 it is 0). Inverts
// through the generic inverse, polished.

#include "projections/lenticular/LenticularFamily.h"

namespace LenticularFamily {

struct SmythHammerBlend : Formulas {
    static constexpr auto kHooks = kit::Provides<SmythHammerBlend>(kit::Hook::kInDomain, kit::Hook::kRefine);
    // 1 / cos 37.071435 degrees, as the blend's definition gives it.
    static constexpr double kSmythStretch = 1.2533141369677383;

    // ProjectionFactoryError 3 without a real value at parameter 0, 5 for a weight outside [0, 1)
    // (at 1 the enlargement is infinite); the registry's errors when a component is not registered.
    explicit SmythHammerBlend(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const;
    Spherical Refine(const Vector2& p, const Spherical& guess) const { return PolishInverse(*this, p, guess); }
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return FlatPoles(projection); }

    std::shared_ptr<IProjection> cylindric, hammer;
    double blend, scale, stretch;
};

}  // namespace LenticularFamily

class SmythHammer final : public kit::Aspect<SmythHammer, LenticularFamily::SmythHammerBlend> {
public:
    using Aspect::Aspect;
};
