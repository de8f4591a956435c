/*
 * Supplies the standard parallel that the equal-area and equidistant cylindrics are built on: its
 * value in radians and the parameter array that offers it.
 */
#include "projections/cylindric/CylindricFamily.h"

#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"

namespace CylindricFamily {

namespace {

// Just inside the poles: (1 - 2^-53) * 90 degrees.
constexpr double kLargestParallel = (1 - 0x1p-53) * 90;

}  // namespace

double StandardParallel(const kit::ParameterReader& parameters) {
    double degrees = parameters.Latitude(kStandardParallel);
    // The formulas divide by the cosine of this angle, which vanishes at the poles, so 90 becomes
    // just under 90. NaN fails both comparisons and passes through.
    if (degrees > kLargestParallel) degrees = kLargestParallel;
    if (degrees < -kLargestParallel) degrees = -kLargestParallel;
    return degrees * kRadiansPerDegree;
}

std::shared_ptr<ProjectionParameterArray> StandardParallelParameters() {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<LatitudeParameterValue>(UTF8String(kStandardParallel), 30.0,
                                                                std::make_shared<StandardParallelFilter>()),
                       1, 1);
    return parameters;
}

}  // namespace CylindricFamily
