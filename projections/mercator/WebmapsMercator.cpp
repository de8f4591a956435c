/*
 * Supplies the latitude cut in radians and the closed rim of the map, traced through the
 * projection's own forward transformation.
 */
#include "projections/mercator/WebmapsMercator.h"

#include "boundaries/curves/BoundingPlaneCurves.h"

namespace Mercator {

double Webmaps::LatitudeLimit() noexcept { return Degrees::FromDMS(85, 0, 0) * lum::kRadiansPerDegree; }

IProjection::Boundary Webmaps::Outline(const ForwardTransformation& projection) {
    using namespace BoundingPlaneCurves;
    const double L = LatitudeLimit();
    // The edges run head to tail, up −π, along the north, down π and back along the south, so that
    // they close a ring.
    return kit::OutlineOf({MakeMeridian(projection, -kPi, -L, L), MakeParallel(projection, L, -kPi, kPi, 1),
                           MakeMeridian(projection, kPi, L, -L), MakeParallel(projection, -L, kPi, -kPi, 0)});
}

}  // namespace Mercator
