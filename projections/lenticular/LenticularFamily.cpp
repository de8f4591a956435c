/*
 * Turns registered names into component projections and presets, and builds the small parameter
 * arrays that descriptors start from. Component and MakeOwnPreset both go through
 * ProjectionManager to a factory: the first has it create a projection, the second clones it and
 * wraps the clone in a new descriptor. Both need the name to be registered before the call.
 * Nothing is kept here between calls.
 */
#include "projections/lenticular/LenticularFamily.h"

#include "catalogue/factories/Aspect.h"
#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "numerics/curves/CircleCurve.h"
#include "projection/object/Outline.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/ScalarParameterValues.h"

namespace LenticularFamily {

// The first argument is the starting point, not the centre: radius 2 at angle 0 from (2, 0) puts
// the centre at the origin, and the negative turn runs clockwise.
IProjection::Boundary RadiusTwoCircle() { return kit::OutlineOf({CircleCurve::Create({2, 0}, 2, 0, -lum::kTwoPi)}); }

std::shared_ptr<IProjection> Component(const char* name, std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
                                       const ProjectionCenter& center2, std::shared_ptr<const ProjectionParameterArray> parameters) {
    // An unknown name throws here, so the entry is used below without a test.
    const auto entry = ProjectionManager::FindEntry(UTF8String(name));
    const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
    // A copy, so that the new projection does not hold the factory's own defaults.
    if (!parameters) parameters = factory->GetDefaultValues()->Clone();
    return factory->Create(std::move(datum), center, center2, std::move(parameters));
}

std::shared_ptr<IProjection> Component(const char* name, std::shared_ptr<const Datum> datum,
                                       std::shared_ptr<const ProjectionParameterArray> parameters) {
    const ProjectionCenter zero(0, 0, 0);
    return Component(name, std::move(datum), zero, zero, std::move(parameters));
}

std::unique_ptr<IProjectionDescriptor> MakeOwnPreset(const OwnPreset& preset) {
    // Throws while the base is unregistered; a preset placed before its base has to wait for the
    // registry's second pass.
    const std::shared_ptr<const IProjectionDescriptor> base = ProjectionManager::FindDescriptor(UTF8String(preset.base));
    const std::shared_ptr<IProjectionFactory> baseFactory = base->GetDefaultAspect();
    auto names = std::make_shared<NameList>();
    auto labels = std::make_shared<NameList>();
    for (const char* n : preset.names) names->push_back(UTF8String(n)), labels->push_back(UTF8String(n));
    // Only the clone is initialised again; the base's factory is just read from and stays as
    // registered.
    const std::shared_ptr<IProjectionFactory> factory = baseFactory->Clone();
    const std::shared_ptr<const Aspect> aspect = baseFactory->GetAspect();
    const ProjectionCenter zero(0, 0, 0);
    // Only one branch runs, so moving the name lists in both is sound. Without flags nothing is
    // fixed.
    if (preset.flags)
        factory->Initialize(IProjectionFactory::kSecondForm, aspect->GetKind(), *aspect->GetAspectDatum(), preset.parameters, std::move(names),
                            std::move(labels), *preset.flags, baseFactory->GetExtentSpec(), baseFactory->GetAspectCode(), zero,
                            preset.properties, baseFactory->GetDefaultInterruption(), baseFactory->GetPrimeMeridian(),
                            baseFactory->GetParametricCenter());
    else
        factory->InitializeFrom(IProjectionFactory::kSecondForm, aspect->GetKind(), *aspect->GetAspectDatum(), preset.parameters,
                                std::move(names), std::move(labels), baseFactory->GetExtentSpec(), baseFactory->GetAspectCode(), zero,
                                preset.properties, baseFactory->GetDefaultInterruption(), baseFactory->GetPrimeMeridian(),
                                baseFactory->GetParametricCenter());
    if (preset.injections) factory->SetParameterInjections(preset.injections);
    return std::make_unique<SpecializationDescriptor>(UTF8String(preset.name), UTF8String(preset.name), UTF8String(preset.group), *base,
                                                      factory);
}

std::shared_ptr<ProjectionParameterArray> RealParameter(const char* label, double value, std::shared_ptr<const RealFilter> filter) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String(label), value, std::move(filter)), 1, 1);
    return parameters;
}

std::shared_ptr<ProjectionParameterValue> Choices(const char* label, std::initializer_list<const char*> choices, std::uint16_t selected) {
    auto value = std::make_shared<EnumerationParameterValue>(UTF8String(label));
    for (const char* choice : choices) value->AddChoice(UTF8String(choice));
    // Selected once the choices are in, so that the index, counted from 0, refers to an existing
    // one: 2 takes the third.
    value->SetSelection(selected);
    return value;
}

}  // namespace LenticularFamily
