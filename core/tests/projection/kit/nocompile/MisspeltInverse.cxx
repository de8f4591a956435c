// Must not compile (a ctest compiles it and expects the kit's refusal): the formulas list an
// Inverse, but the member that was meant to be it is spelt `Invers`, which the kit would never
// find, so the projection would fall back to the numeric inverse without a word. Not part of any
// program.

#include "projection/kit/AspectKit.h"

namespace {

struct Misspelt {
    static constexpr auto kHooks = kit::Provides<Misspelt>(kit::Hook::kInverse);
    static constexpr std::int32_t kAspectKind = 1;
    static constexpr std::int32_t kBoundaryMode = 0;
    static IProjection::Boundary Outline(const ForwardTransformation& projection) { return Projection::MakeOutlineLinePoles(projection); }
    static Vector2 Forward(const Spherical& p) { return {p.longitude, p.latitude}; }
    static Spherical Invers(const Vector2& p) { return {p.y, p.x, 0}; }
};

class MisspeltClass final : public kit::Aspect<MisspeltClass, Misspelt> {
public:
    using Aspect::Aspect;
};

}  // namespace

std::shared_ptr<IProjection> MakeMisspelt(std::shared_ptr<const Datum> datum) {
    const ProjectionCenter centre(0, 0, 0);
    return std::make_shared<MisspeltClass>(std::move(datum), centre, centre, std::make_shared<ProjectionParameterArray>(), 0);
}
