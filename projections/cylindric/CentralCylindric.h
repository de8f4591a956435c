#pragma once
// Central cylindric, a sphere: the gnomonic cylindric, projected from the centre; x = lambda,
// y = tan phi, infinite at the poles, so that the domain and the outline stop at pi/2 - 0.1. Its
// default extent, the band within 75 degrees of the equator, moves with the projection centre.
// Inverted by the one-dimensional search.

#include "boundaries/curves/BoundingPlaneCurves.h"
#include "projection/object/Outline.h"
#include "projections/cylindric/CylindricFamily.h"

namespace CylindricFamily {

struct Central : Formulas {
    static constexpr auto kHooks = kit::Provides<Central>(kit::Hook::kSearch, kit::Hook::kInDomain);
    static constexpr std::int32_t kBoundaryMode = 1;
    static constexpr double kLatitudeLimit = kHalfPi - 0.1;

    static double Ordinate(double phi) { return lum::Tan(phi); }
    static bool InDomain(const Spherical& p) { return InWorld(p) && p.latitude >= -kLatitudeLimit && p.latitude <= kLatitudeLimit; }
    // The meridians -pi and pi (at pi itself) and the parallels +-(pi/2 - 0.1).
    static IProjection::Boundary Outline(const ForwardTransformation& projection) {
        using namespace BoundingPlaneCurves;
        const double limit = kLatitudeLimit;
        return kit::OutlineOf({MakeMeridian(projection, -kPi, -limit, limit), MakeParallel(projection, limit, -kPi, kPi, 1),
                               MakeMeridian(projection, kPi, limit, -limit), MakeParallel(projection, -limit, kPi, -kPi, 0)});
    }
};

}  // namespace CylindricFamily

class CentralEquatorial final : public kit::Aspect<CentralEquatorial, CylindricFamily::Central> {
public:
    using Aspect::Aspect;
};
