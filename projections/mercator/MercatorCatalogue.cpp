// The Mercator family's entries in the catalogue. Its two filter classes are registered with the
// class registry first, so that they are known before any of its projections can be made; then
// the creators at their catalogue positions.

#include "catalogue/registry/ProjectionRegistry.h"
#include "projections/FilterRegistration.h"
#include "projections/mercator/MercatorDescriptors.h"
#include "projections/mercator/MercatorFilters.h"

namespace {

[[maybe_unused]] const bool gFilters = RegisterFilterClasses<Mercator::MercatorNominalScale, Mercator::MercatorZoneFilter>();

[[maybe_unused]] const bool gCreators = [] {
    RegisterProjectionCreator(113, &Mercator::MakeGaussSchreiberDescriptor);
    RegisterProjectionCreator(114, &Mercator::MakeThompsonDescriptor);
    RegisterProjectionCreator(115, &Mercator::MakeWebmapsMercatorDescriptor);
    RegisterProjectionCreator(116, &Mercator::MakeWallis1Descriptor);
    RegisterProjectionCreator(117, &Mercator::MakeWallis2Descriptor);
    RegisterProjectionCreator(118, &Mercator::MakeUTMDescriptor);
    RegisterProjectionCreator(119, &Mercator::MakeMercatorDescriptor);
    return true;
}();

}  // namespace
