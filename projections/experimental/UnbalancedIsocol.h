#pragma once
// The unbalanced isocol map: a conformal map of the box from 17 to 76 degrees north and from 179
// degrees east eastward across the antimeridian to 64 degrees west. The registered "GS50" map's
// point (x, y) (made when this map is made, on its datum and centres; the registry's errors when
// that name is not registered) goes through the complex sine z = (10/3) k sin(0.3 (x + 0.3) +
// 0.3 i y) and the quartic p = a1 z + a2 z^2 + a3 z^3 + a4 z^4; the image is p / k. The five
// parameters are k, a1, a2, a3, a4, the array's real values in that order (fewer: error 3; one of
// another kind: error 4). k = 0 gives NaN. Inverts numerically; the catalogue does not offer it.

#include "projection/kit/AspectKit.h"

#include <memory>

namespace Experimental {

struct UnbalancedIsocolFormulas {
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;
    static constexpr auto kHooks = kit::Provides<UnbalancedIsocolFormulas>(kit::Hook::kInDomain);

    explicit UnbalancedIsocolFormulas(const kit::Inputs& in);
    Vector2 Forward(const Spherical& p) const;
    // Latitude 17 to 76 degrees, longitude 179 to 180 or -180 to -64 degrees (bounds included).
    bool InDomain(const Spherical& p) const noexcept;
    // The box's edges through this map: the meridian 179 E up, the parallel 76 N eastward across
    // the antimeridian, the meridian 64 W down, the parallel 17 N back westward.
    static IProjection::Boundary Outline(const ForwardTransformation& self);

    std::shared_ptr<IProjection> gs50;
    double k, inverseK, a1, a2, a3, a4;
};

}  // namespace Experimental

class UnbalanceIsocol final : public kit::Aspect<UnbalanceIsocol, Experimental::UnbalancedIsocolFormulas> {
public:
    using Aspect::Aspect;
};
