// The azimuthal family's filter classes, registered with the class registry before the program
// starts so that stored parameter arrays can rebuild them.

#include "projections/azimuthal/AzimuthalFilters.h"

#include "projections/FilterRegistration.h"

namespace {

[[maybe_unused]] const bool gRegistered = RegisterFilterClasses<AiryRadiusFilter, BreusingOptimFilter, FisheyeMagnificationFilter,
                                               FisheyeSpreadFilter, MillerRadiusFilter, MillerEastWestFilter,
                                               MillerNorthSouthFilter, StarFilter, PolygonFilter>();

}  // namespace
