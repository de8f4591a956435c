// The operations of the catalogue that read or make aspect lists and ask factories for their
// names.
//
// After the build aspect lists are only read, from any thread: the registry reads names while
// lookups run elsewhere. Their entry-by-index queries move the list's cursor, which the list
// keeps atomically, so these reads never race; the walks of First and Next are not used here.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/registry/ProjectionDescriptor.h"
#include "catalogue/registry/ProjectionRegistry.h"

namespace {

std::vector<ProjectionManager::AspectNames::Name> FactoryNames(const IProjectionFactory& factory) {
    std::vector<ProjectionManager::AspectNames::Name> names;
    for (std::uint64_t k = 0; k < factory.MenuNameCount(); ++k) names.push_back({factory.MenuName(k), factory.FullName(k)});
    return names;
}

}  // namespace

std::shared_ptr<IProjectionFactory> ProjectionDescriptor::GetDefaultAspect() const {
    return fAspectList ? fAspectList->First() : nullptr;
}

std::shared_ptr<AspectList> SpecializationDescriptor::GetAspectList() const {
    auto list = std::make_shared<AspectList>();
    list->Append(fFactory);
    return list;
}

namespace ProjectionManager {

std::vector<AspectNames> ReadAspectNames(const IProjectionDescriptor& descriptor) {
    std::vector<AspectNames> aspects;
    const std::shared_ptr<AspectList> list = descriptor.GetAspectList();
    if (!list) return aspects;
    for (std::uint32_t i = 0; i < list->Count(); ++i) {
        AspectNames& aspect = aspects.emplace_back();
        if (const std::shared_ptr<IProjectionFactory> factory = list->At(i)) aspect.names = FactoryNames(*factory);
        for (std::uint16_t version : list->Versions(i))
            if (const std::shared_ptr<IProjectionFactory> alternative = list->AtVersion(i, version))
                aspect.alternatives.push_back(FactoryNames(*alternative));
    }
    return aspects;
}

}  // namespace ProjectionManager
