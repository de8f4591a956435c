// The apple in the catalogue, at position 1.

#include "projections/apple/Apple.h"
#include "runtime/math/Constants.h"

class AppleDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };

std::unique_ptr<IProjectionDescriptor> MakeAppleDescriptor() {
    return AzimuthalFamily::Describe<AppleDescriptor>(
        {.name = "quasiazimuthal equal-area apple", .shortName = "apple"},
        {kit::AspectOf<ApplePolar>({.names = {{"quasiazimuthal equal-area apple", "apple"}},
                                    .properties = Projection::kEqualArea,
                                    .center = {lum::kHalfPi, 0, 0}})});
}

namespace {

[[maybe_unused]] const bool gRegistered = kit::Register({{1, MakeAppleDescriptor}});

}  // namespace
