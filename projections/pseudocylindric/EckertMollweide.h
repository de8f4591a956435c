#pragma once
// The blend that turns Eckert IV into Mollweide under one weight a (parameter 0, a real value;
// below 1e-8 it is 0): with t = a^2, a point's Mollweide image is shrunk by 1 - t towards the
// centre, carried back to the sphere by Mollweide's inverse, mapped by Eckert IV, enlarged by
// 1 / (1 - t), and corrected by the fixed matrix A = ((1 - t) I + t JE^-1)((1 - t) I + t JM) of
// the two maps' Jacobians at the centre. a = 0 is Eckert IV, a = 1 Mollweide. Both maps are the
// registry's, made when the blend is made (and again for a copy). Tests its domain; inverts
// numerically; flat poles. The catalogue does not offer it.

#include "projections/pseudocylindric/PseudocylindricFamily.h"

namespace PseudocylindricFamily {

struct EckertMollweideBlend : Formulas {
    static constexpr auto kHooks = kit::Provides<EckertMollweideBlend>(kit::Hook::kInDomain);

    // ProjectionFactoryError 3 without a real value at parameter 0; the registry's errors when
    // either map is not registered.
    explicit EckertMollweideBlend(const kit::Inputs& in);

    Vector2 Forward(const Spherical& p) const;
    static IProjection::Boundary Outline(const ForwardTransformation& p) { return FlatPoles(p); }

    std::shared_ptr<IProjection> eckert, mollweide;
    double t, s;
    double a00, a01, a10, a11;
};

}  // namespace PseudocylindricFamily

class EckertMollweide final : public kit::Aspect<EckertMollweide, PseudocylindricFamily::EckertMollweideBlend> {
public:
    using Aspect::Aspect;
};
