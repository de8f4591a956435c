// The Mercator family's entries in the catalogue. Its two filter classes are registered with the
// class registry first, so that they are known before any of its projections can be made; then
// the creators at their catalogue positions.

#include "catalogue/kit/FamilyKit.h"
#include "projections/FilterRegistration.h"
#include "projections/mercator/MercatorDescriptors.h"
#include "projections/mercator/MercatorFilters.h"

namespace {

[[maybe_unused]] const bool gFilters = RegisterFilterClasses<Mercator::MercatorNominalScale, Mercator::MercatorZoneFilter>();

[[maybe_unused]] const bool gCreators = kit::Register({
    {113, Mercator::MakeGaussSchreiberDescriptor},
    {114, Mercator::MakeThompsonDescriptor},
    {115, Mercator::MakeWebmapsMercatorDescriptor},
    {116, Mercator::MakeWallis1Descriptor},
    {117, Mercator::MakeWallis2Descriptor},
    {118, Mercator::MakeUTMDescriptor},
    {119, Mercator::MakeMercatorDescriptor},
});

}  // namespace
