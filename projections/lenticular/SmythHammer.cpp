/*
 * Chains a cylindric equal-area map and a Hammer map, both made on the projection's own datum,
 * into one blend steered by a single weight. The constructor checks the weight and derives the
 * plane factors from it; Forward only reads them, going from sphere to plane and back before the
 * final Hammer.
 */
#include "projections/lenticular/SmythHammer.h"

#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projectionbase/AngleFromDMS.h"
#include "projections/lenticular/LenticularFilters.h"

namespace LenticularFamily {

namespace {

double SmythWeight(const kit::Inputs& in) {
    const RealParameterValue* weight = kit::ParameterReader::RealAt(in.parameters.Array(), 0);
    if (!weight) kit::ParameterReader::Refuse(3, "blend");
    const double t = weight->GetValue();
    // The negated range also refuses NaN, which fails both comparisons. A slightly negative weight
    // such as -5e-9 passes and becomes 0 below.
    if (!(t >= -1e-8 && t < 1)) kit::ParameterReader::Refuse(5, "blend");
    return t < 1e-8 ? 0 : t;
}

// The registered cylindric equal-area map at the Smyth equal-surface map's standard parallel.
std::shared_ptr<IProjection> SmythCylindric(const kit::Inputs& in) {
    const auto defaults = ProjectionManager::FindEntry(UTF8String("cylindric equal-area"))->descriptor->GetDefaultAspect()->GetDefaultValues();
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(kit::ParameterReader::WithNumber(*defaults, "Standard parallel", AngleFromDMS(37, 4, 17.166) * lum::kDegreesPerRadian), 1, 1);
    return Component("cylindric equal-area", in.projection.GetDatum(), parameters);
}

}  // namespace

SmythHammerBlend::SmythHammerBlend(const kit::Inputs& in)
    : cylindric(SmythCylindric(in)),
      hammer(Component("Hammer", in.projection.GetDatum(), RealParameter(kHammerCurvature, 0.5, std::make_shared<HammerFittingFilter>()))),
      blend(SmythWeight(in)),
      scale(1 / (1 - blend)),
      stretch(blend * kSmythStretch + (1 - blend)) {}

Vector2 SmythHammerBlend::Forward(const Spherical& p) const {
    if (!InWorld(p)) return kNoImage;
    const Vector2 c = cylindric->Forward(p);
    // At t = 0.5 stretch is 1.1267, so x is scaled by 0.4438 and y by 0.5633: an area factor of
    // 0.25, which scale = 2 on both axes undoes.
    const Spherical shrunk = cylindric->Inverse({(1 - blend) * c.x / stretch, c.y * (1 - blend) * stretch});
    const Vector2 h = hammer->Forward(shrunk);
    return {scale * h.x, scale * h.y};
}

}  // namespace LenticularFamily
