// The isoperimetric maps in the catalogue, at positions 83 and 84, after the other families.

#include "projections/isoperimetric/Isoperimetric.h"
#include "runtime/math/Constants.h"

class IsoperimetricDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class IsoperimetricAzimuthalDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };

std::unique_ptr<IProjectionDescriptor> MakeIsoperimetricDescriptor() {
    return kit::Describe<IsoperimetricDescriptor>(
        {.name = "isoperimetric cordiform", .shortName = "isoperimetric"}, ProjectionClass::MakeConic(),
        {kit::AspectOf<IsoperimetricEquatorial>({.names = {{"isoperimetric cordiform", "isoperimetric"}}})});
}

std::unique_ptr<IProjectionDescriptor> MakeIsoperimetricAzimuthalDescriptor() {
    return AzimuthalFamily::Describe<IsoperimetricAzimuthalDescriptor>(
        {.name = "isoperimetric pseudoazimuthal", .shortName = "isoperimetric"},
        {kit::AspectOf<IsoperimetricAzimuthal>(
            {.names = {{"isoperimetric pseudoazimuthal", "isoperimetric"}}, .center = {lum::kHalfPi, 0, 0}})});
}

namespace {

[[maybe_unused]] const bool gRegistered = kit::Register({{83, MakeIsoperimetricDescriptor}, {84, MakeIsoperimetricAzimuthalDescriptor}});

}  // namespace
