// The Mercator family's filter classes, registered with the class registry before the program
// starts so that stored parameter arrays can rebuild them.

#include "projections/mercator/MercatorFilters.h"

#include "projections/FilterRegistration.h"

namespace {

[[maybe_unused]] const bool gRegistered =
    RegisterFilterClasses<Mercator::MercatorNominalScale, Mercator::MercatorZoneFilter>();

}  // namespace
