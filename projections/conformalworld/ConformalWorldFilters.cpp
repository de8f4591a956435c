// The conformal world family's filter classes, registered with the class registry before the
// program starts so that stored parameter arrays can rebuild them.

#include "projections/conformalworld/ConformalWorldFilters.h"

#include "projections/FilterRegistration.h"

namespace {

[[maybe_unused]] const bool gRegistered = RegisterFilterClasses<EllipticModularFilter, LagrangeMeridianFilter>();

}  // namespace
