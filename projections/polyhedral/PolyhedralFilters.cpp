// The polyhedral family's filter class, registered with the class registry before the program
// starts so that stored parameter arrays can rebuild it.

#include "projections/polyhedral/PolyhedralFilters.h"

#include "projections/FilterRegistration.h"

namespace {

[[maybe_unused]] const bool gRegistered = RegisterFilterClasses<PolyhedronFaceFilter>();

}  // namespace
