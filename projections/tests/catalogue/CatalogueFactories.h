#pragma once
// Every aspect factory of every registered descriptor, each descriptor once (the registry lists
// a descriptor under each of its names), for the sweeps over the whole catalogue.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/IProjectionDescriptor.h"
#include "catalogue/registry/ProjectionRegistry.h"

#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

// One aspect of one catalogue entry on one datum, as a sweep names and holds it.
struct CatalogueSubject {
    std::string name;
    std::shared_ptr<IFullProjection> full;
};

// Calls visit(name of the descriptor, aspect index, factory) for each.
template <class Visit>
void ForEachCatalogueFactory(Visit&& visit) {
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
    ProjectionManager::GetAllDescriptors(entries);
    std::set<const IProjectionDescriptor*> seen;
    for (const auto& entry : entries) {
        if (!seen.insert(entry->descriptor.get()).second) continue;
        const auto aspects = entry->descriptor->GetAspectList();
        const UTF8String& name = entry->descriptor->GetName();
        const std::string text = reinterpret_cast<const char*>(name.c_str());
        for (std::uint32_t i = 0; i < aspects->Count(); ++i) {
            const auto factory = aspects->At(i);
            if (factory) visit(text, i, factory);
        }
    }
}

// The aspect on `datum` at `center` (constrained as the factory asks, written back) with its
// default parameters; null where the factory refuses the datum, the centre or the defaults.
inline std::shared_ptr<IProjection> CreateOrNull(const IProjectionFactory& factory, const std::shared_ptr<const Datum>& datum,
                                                 ProjectionCenter& center) {
    std::shared_ptr<const ProjectionParameterArray> parameters = factory.GetDefaultValues()->Clone();
    try {
        factory.ConstrainCenter(center, *parameters);
        return factory.Create(datum, center, center, parameters);
    } catch (...) {
        return nullptr;
    }
}
