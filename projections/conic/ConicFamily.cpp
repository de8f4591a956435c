/*
 * Carries the cone's latitudes between labelled parameters in degrees and formulas in radians, and
 * picks the world outline that suits the cone's apex.
 */
#include "projections/conic/ConicFamily.h"

#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"

namespace ConicFamily {

Parallels ReadParallels(const kit::ParameterReader& parameters) {
    // Looked up by label, so an aspect read this way needs all three latitudes that ConeParameters
    // appends.
    return {parameters.Latitude(kLatitudeOfOrigin) * kRadiansPerDegree, parameters.Latitude(kStandardParallel1) * kRadiansPerDegree,
            parameters.Latitude(kStandardParallel2) * kRadiansPerDegree};
}

IProjection::Boundary WorldOutline(const ForwardTransformation& projection, double poleParallel) {
    // An exact comparison: a parallel even one rounding step short of the pole gets both poles as
    // lines.
    if (poleParallel == kHalfPi) return Projection::MakeOutlineSouthLine(projection);
    if (poleParallel == -kHalfPi) return Projection::MakeOutlineNorthLine(projection);
    return Projection::MakeOutlineLinePoles(projection);
}

std::shared_ptr<ProjectionParameterArray> LatitudeParameters(std::initializer_list<LatitudeDefault> latitudes) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    // Each latitude gets a filter of its own, and the list's order becomes the array's order.
    for (const LatitudeDefault& latitude : latitudes)
        parameters->Append(std::make_shared<LatitudeParameterValue>(UTF8String(latitude.label), latitude.degrees,
                                                                    std::make_shared<StandardParallelWithPolesFilter>()),
                           1, 1);
    return parameters;
}

std::shared_ptr<ProjectionParameterArray> ConeParameters(double origin, double first, double second) {
    return LatitudeParameters({{kLatitudeOfOrigin, origin}, {kStandardParallel1, first}, {kStandardParallel2, second}});
}

}  // namespace ConicFamily
