/*
 * Builds the latitude parameters for the family's catalogue rows, turning each plain default into
 * a guarded value. An empty list gives an empty array.
 */
#include "projections/pseudoconic/PseudoconicFamily.h"

#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"

namespace PseudoconicFamily {

std::shared_ptr<ProjectionParameterArray> LatitudeParameters(std::initializer_list<LatitudeDefault> latitudes) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    for (const LatitudeDefault& latitude : latitudes) {
        // The pointer has the filters' common base type, so either class can be chosen per
        // latitude and passed on alike.
        std::shared_ptr<DegreesFilter> filter;
        if (latitude.poles == Poles::kIncluded)
            filter = std::make_shared<StandardParallelWithPolesFilter>();
        else
            filter = std::make_shared<StandardParallelFilter>();
        parameters->Append(std::make_shared<LatitudeParameterValue>(UTF8String(latitude.label), latitude.degrees, filter), 1, 1);
    }
    return parameters;
}

}  // namespace PseudoconicFamily
