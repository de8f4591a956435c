#pragma once
// The catalogue side of the projection kit: how a family describes its descriptors, its presets
// and the rows of its catalogue, all as data written with designated initializers.
//
// Adding a projection to a family is one file and one row:
//
// 1. The projection's file, projections/<family>/<Name>.h: its formulas on the projection kit
//    (projection/kit/AspectKit.h) and its class in one line, for example projections/cylindric/Miller.h.
//
// 2. Its row in the family's catalogue file (projections/<family>/<Family>Catalogue.cpp): the
//    descriptor class, the creator that describes it, and its catalogue position:
//
//      class MillerDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
//      std::unique_ptr<IProjectionDescriptor> MakeMillerDescriptor() {
//          return Describe<MillerDescriptor>(
//              {.name = "Miller cylindric", .shortName = "Miller"},
//              {kit::AspectOf<MillerEquatorial>({.names = {{"Miller cylindric", "Miller"}},
//                                                .properties = Projection::kHasInverse})});
//      }
//      ... kit::Register({..., {63, MakeMillerDescriptor}, ...});
//
//    (Describe is the family's: kit::Describe with the family's projection class.) A preset names
//    a fixed form of another registered projection, its base:
//
//      class VetchDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
//      std::unique_ptr<IProjectionDescriptor> MakeVetchDescriptor() {
//          return kit::MakePreset<VetchDescriptor>({.name = "Vetch", .base = "central cylindric",
//                                                   .names = {{"Vetch", "Vetch"}},
//                                                   .center = ProjectionCenter(0, 0, kHalfPi)});
//      }

#include "catalogue/registry/AddAspect.h"
#include "catalogue/registry/ProjectionDescriptor.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "projection/classes/ProjectionClass.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

// A descriptor's names: the projection's name, the name shown inside its group (the name itself
// when not given) and the group (none when not given).
struct DescriptorNames {
    const char* name = nullptr;
    const char* shortName = nullptr;
    const char* group = "";
};

// The base of a family's descriptor classes; a descriptor class adds nothing but its name.
class Descriptor : public ProjectionDescriptor {
public:
    Descriptor(const DescriptorNames& names, std::shared_ptr<IProjectionClass> projectionClass);
};

// One aspect of a descriptor: its class and its declaration.
struct AspectEntry {
    std::uint32_t (*add)(AspectList&, const AspectDeclaration&);
    AspectDeclaration declaration;
};

template <class T>
AspectEntry AspectOf(AspectDeclaration declaration) {
    return {&AddAspect<T>, std::move(declaration)};
}

// A new descriptor of class D with its aspects added in order (the first is the default aspect).
template <class D>
std::unique_ptr<IProjectionDescriptor> Describe(const DescriptorNames& names, std::shared_ptr<IProjectionClass> projectionClass,
                                                std::initializer_list<AspectEntry> aspects) {
    auto descriptor = std::make_unique<D>(names, std::move(projectionClass));
    for (const AspectEntry& aspect : aspects) aspect.add(*descriptor->GetAspectList(), aspect.declaration);
    return descriptor;
}

// A parameter value a preset fixes: the base's parameter of that label (a number, or a whole
// number given as a whole double) set to `value`, which its filter must accept.
struct PresetValue {
    const char* label;
    double value;
};

// A preset: a registered name for one form of the base projection, whose default factory it
// clones and initialises again as IProjectionFactory::kSecondForm with the preset's names, values,
// centre, extent, restrictions and property byte. Kind, datum requirement, aspect code,
// interruption, prime meridian and parametric centre stay the base's.
struct PresetDeclaration {
    const char* name = nullptr;
    const char* shortName = nullptr;  // none: the name
    const char* group = "";
    // The base projection, by a name it is registered under.
    const char* base = nullptr;
    std::vector<AspectName> names{};
    std::vector<PresetValue> values{};
    // None: the base factory's default centre.
    std::optional<ProjectionCenter> center{};
    // None: the base factory's default extent.
    std::shared_ptr<const UserPathSpec> extent{};
    // None: every parameter fixed, the centre fixed but for its longitude, the datum restricted
    // (AspectFlags::AllFixed).
    std::optional<AspectFlags> flags{};
    std::uint8_t properties = 0;
};

// The base of the preset descriptor classes.
class PresetDescriptor : public SpecializationDescriptor {
public:
    using SpecializationDescriptor::SpecializationDescriptor;
};

// The preset factory of `preset` over its base's default factory.
std::shared_ptr<IProjectionFactory> MakePresetFactory(const IProjectionDescriptor& base, const PresetDeclaration& preset);

// A new preset descriptor of class D. Looks the base up first (ProjectionManagerError 1 while it
// is not registered, which makes the registry call the creator again later) and builds nothing
// before; a preset value whose label the base lacks, which is not a number, or which the value's
// filter refuses raises ProjectionFactoryError 3, 4 or 5 with the label.
template <class D>
std::unique_ptr<IProjectionDescriptor> MakePreset(const PresetDeclaration& preset) {
    const std::shared_ptr<const IProjectionDescriptor> base = ProjectionManager::FindDescriptor(UTF8String(preset.base));
    auto factory = MakePresetFactory(*base, preset);
    return std::make_unique<D>(UTF8String(preset.name), UTF8String(preset.shortName ? preset.shortName : preset.name),
                               UTF8String(preset.group), *base, std::move(factory));
}

// One row of a family's catalogue: a creator at its position in the catalogue.
struct CatalogueRow {
    std::uint32_t position;
    std::unique_ptr<IProjectionDescriptor> (*create)();
};

// Registers every row's creator at its position; for the static initialiser of a family's
// catalogue file: const bool gRegistered = kit::Register({...});
bool Register(std::initializer_list<CatalogueRow> rows);

}  // namespace kit
