// The pseudocylindric family's filter classes, registered with the class registry before the
// program starts so that stored parameter arrays can rebuild them.

#include "projections/pseudocylindric/PseudocylindricFilters.h"

#include "projections/FilterRegistration.h"

namespace {

[[maybe_unused]] const bool gRegistered =
    RegisterFilterClasses<FoucautFilter, UrmayevIFilter, UrmayevIIPoleFilter, UrmayevIIFilter, HEALPixFilter>();

}  // namespace
