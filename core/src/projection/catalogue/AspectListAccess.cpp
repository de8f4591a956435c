// The operations of the catalogue that read or make aspect lists and ask factories for their
// names. They are defined here, apart from the rest, because they need the aspect list and the
// factory interface complete; until those are part of the build, each reports that it cannot
// read an aspect list instead of answering.

#include "projection/catalogue/ProjectionDescriptor.h"
#include "projection/catalogue/ProjectionRegistry.h"

#include <stdexcept>

namespace {

[[noreturn]] void AspectListsUnavailable() {
    throw std::logic_error("Projection aspect lists cannot be read in this build.");
}

}  // namespace

std::shared_ptr<IProjectionFactory> ProjectionDescriptor::GetDefaultAspect() const {
    AspectListsUnavailable();
}

std::shared_ptr<AspectList> SpecializationDescriptor::GetAspectList() const {
    AspectListsUnavailable();
}

namespace ProjectionManager {

std::vector<AspectNames> ReadAspectNames(const IProjectionDescriptor&) {
    AspectListsUnavailable();
}

}  // namespace ProjectionManager
