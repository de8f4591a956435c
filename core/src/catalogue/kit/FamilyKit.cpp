/*
 * Turns the families' declarations into registry objects. Register hands over creators; a creator
 * then calls Describe, which builds a descriptor from aspect classes, or MakePreset, which looks
 * up a registered base and lets MakePresetFactory derive a factory from it. A preset's parameters
 * start as the base's defaults, and the fixed values are written in before the new factory is
 * initialised with them.
 */
#include "catalogue/kit/FamilyKit.h"

#include "projection/kit/ParameterReader.h"

namespace kit {

std::unique_ptr<IProjectionDescriptor> Describe(const DescriptorNames& names, std::shared_ptr<IProjectionClass> projectionClass,
                                                std::initializer_list<AspectEntry> aspects) {
    const char* name = names.name;
    const char* shortName = names.shortName ? names.shortName : names.name;
    // An unnamed descriptor needs at least one aspect with at least one name, since both are read
    // unchecked here. A shortName given without a name is replaced by that aspect's label.
    if (!name) {
        const AspectName& first = aspects.begin()->declaration.names.front();
        name = first.name;
        shortName = first.label;
    }
    auto descriptor = std::make_unique<ProjectionDescriptor>(UTF8String(name), UTF8String(shortName), UTF8String(names.group),
                                                             std::move(projectionClass), std::make_shared<AspectList>());
    for (const AspectEntry& aspect : aspects) aspect.add(*descriptor->GetAspectList(), aspect.declaration);
    return descriptor;
}

std::shared_ptr<IProjectionFactory> MakePresetFactory(const IProjectionDescriptor& base, const PresetDeclaration& preset) {
    const std::shared_ptr<IProjectionFactory> baseFactory = base.GetDefaultAspect();
    // The loops below replace entries of this array, so it is a clone; the base's own defaults
    // keep their values.
    std::shared_ptr<ProjectionParameterArray> parameters = baseFactory->GetDefaultValues()->Clone();
    for (const PresetValue& value : preset.values) {
        std::shared_ptr<ProjectionParameterValue> fixed = ParameterReader::WithNumber(*parameters, value.label, value.value);
        // Every entry with this label receives the same value object, whereas a choice below goes
        // only into the first match.
        for (std::uint64_t i = 0; i < parameters->Count(); ++i)
            if (parameters->Value(i)->GetLabel().s == value.label) parameters->Value(i) = fixed;
    }
    for (const PresetChoice& choice : preset.choices) {
        std::shared_ptr<ProjectionParameterValue> fixed = ParameterReader::WithChoice(*parameters, choice.label, choice.index);
        // The first value so labelled, the one the choice was written into.
        for (std::uint64_t i = 0; i < parameters->Count(); ++i) {
            if (parameters->Value(i)->GetLabel().s != choice.label) continue;
            parameters->Value(i) = fixed;
            break;
        }
    }
    auto names = std::make_shared<NameList>();
    auto labels = std::make_shared<NameList>();
    for (const AspectName& n : preset.names) {
        names->push_back(UTF8String(n.name));
        labels->push_back(UTF8String(n.label));
    }
    // Must be worked out before Initialize, which moves the parameters away.
    const AspectFlags flags = preset.flags ? *preset.flags : AspectFlags::AllFixed(*parameters);
    // Cloning keeps the base's aspect class, and so its formulas, while the new settings go only
    // to the copy.
    const std::shared_ptr<IProjectionFactory> factory = baseFactory->Clone();
    const std::shared_ptr<const Aspect> aspect = baseFactory->GetAspect();
    factory->Initialize(IProjectionFactory::kSecondForm, aspect->GetKind(), *aspect->GetAspectDatum(), std::move(parameters),
                        std::move(names), std::move(labels), flags, preset.extent ? preset.extent : baseFactory->GetExtentSpec(), baseFactory->GetAspectCode(),
                        preset.center ? *preset.center : baseFactory->GetDefaultCenter(), preset.properties,
                        baseFactory->GetDefaultInterruption(), baseFactory->GetPrimeMeridian(),
                        baseFactory->GetParametricCenter());
    return factory;
}

std::unique_ptr<IProjectionDescriptor> MakePreset(const PresetDeclaration& preset) {
    const std::shared_ptr<const IProjectionDescriptor> base = ProjectionManager::FindDescriptor(UTF8String(preset.base));
    auto factory = MakePresetFactory(*base, preset);
    // The base is needed only during construction: its name and projection class are taken from it
    // and the descriptor itself is not kept.
    return std::make_unique<SpecializationDescriptor>(UTF8String(preset.name),
                                                      UTF8String(preset.shortName ? preset.shortName : preset.name),
                                                      UTF8String(preset.group), *base, std::move(factory));
}

// The constant result lets a namespace-scope variable be initialised by this call, so registration
// runs during static initialisation. No descriptor is created here.
bool Register(std::initializer_list<CatalogueRow> rows) {
    for (const CatalogueRow& row : rows) RegisterProjectionCreator(row.position, row.create);
    return true;
}

}  // namespace kit
