/*
 * Walks the registered projections and their aspects, and collects the default values of those
 * that HasEditableParameters accepts.
 */
#include "EditableParameters.h"

#include "uimodel/projectionparametersui/ParametersDialog.h"

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"

std::vector<EditableParameters::Aspect> EditableParameters::OfTheCatalogue() {
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
    ProjectionManager::GetAllDescriptors(entries);
    std::vector<Aspect> aspects;
    for (const auto& entry : entries) {
        const auto list = entry->descriptor->GetAspectList();
        // A projection without an aspect list counts as having none and is skipped.
        const std::uint32_t count = list ? list->Count() : 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto factory = list->At(i);
            const auto defaults = factory ? factory->GetDefaultValues() : nullptr;
            // A missing factory arrives here as null defaults, so the check must accept null.
            if (ProjectionParametersUI::HasEditableParameters(defaults))
                aspects.push_back({entry->descriptor->GetName().s, defaults});
        }
    }
    return aspects;
}
