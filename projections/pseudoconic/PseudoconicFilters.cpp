// The pseudoconic family's filter classes, registered with the class registry before the program
// starts so that stored parameter arrays can rebuild them.

#include "projections/pseudoconic/PseudoconicFilters.h"

#include "projections/FilterRegistration.h"

namespace {

[[maybe_unused]] const bool gRegistered = RegisterFilterClasses<HeartFittingFilter, GoresKFilter>();

}  // namespace
