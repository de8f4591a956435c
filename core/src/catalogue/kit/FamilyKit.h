#pragma once
// The catalogue side of the projection kit: how a family describes its descriptors, its presets
// and the rows of its catalogue, all as data written with designated initializers.
//
// Adding a projection to a family is one file and one row:
//
// 1. The projection's file, projections/<family>/<Name>.h: its formulas on the projection kit
//    (projection/kit/AspectKit.h) and its class in one line, for example projections/cylindric/Miller.h.
//
// 2. Its row in the table of its family's catalogue file (projections/<family>/<Family>Catalogue.cpp):
//    its catalogue position and the creator that describes it, which the registry calls when it
//    builds itself:
//
//      {63, [] { return Describe({kit::AspectOf<MillerEquatorial>({.names = {{"Miller cylindric", "Miller"}},
//                                                                  .properties = Projection::kHasInverse})}); }},
//
//    (Describe is the family's: kit::Describe with the family's projection class.) The descriptor
//    takes its name and menu name from its first aspect's first name unless the row gives them
//    ({.name = ..., .shortName = ..., .group = ...} before the aspects). A preset names a fixed
//    form of another registered projection, its base:
//
//      {82, [] { return kit::MakePreset({.name = "Vetch", .base = "central cylindric",
//                                        .names = {{"Vetch", "Vetch"}},
//                                        .center = ProjectionCenter(0, 0, kHalfPi)}); }},
//
//    The family's test adds the same entry as one row of its catalogue table
//    (projections/tests/catalogue/CatalogueRows.h), which checks it as registered.
//
// Descriptors are the two registry classes themselves (ProjectionDescriptor, and
// SpecializationDescriptor for presets): a class per entry would add nothing, since no stored file,
// class registry or lookup knows a descriptor by its class.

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

// A descriptor's names: the projection's name, the name shown inside its group and the group
// (none when not given). Without a name, the name and the shown name are the first aspect's first
// name and its label; with a name but no shown name, the shown name is the name.
struct DescriptorNames {
    const char* name = nullptr;
    const char* shortName = nullptr;
    const char* group = "";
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

// A new descriptor of `projectionClass` with its aspects added in order (the first is the default
// aspect). Errors of the aspects' Initialize (ProjectionFactoryError 1, 2) leave.
std::unique_ptr<IProjectionDescriptor> Describe(const DescriptorNames& names, std::shared_ptr<IProjectionClass> projectionClass,
                                                std::initializer_list<AspectEntry> aspects);

// A parameter value a preset fixes: the base's parameter of that label (a number, or a whole
// number given as a whole double) set to `value`, which its filter must accept.
struct PresetValue {
    const char* label;
    double value;
};

// A choice a preset fixes: the base's enumeration of that label set to the choice `index`, which
// must name one.
struct PresetChoice {
    const char* label;
    std::uint16_t index;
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
    std::vector<PresetChoice> choices{};
    // None: the base factory's default centre.
    std::optional<ProjectionCenter> center{};
    // None: the base factory's default extent.
    std::shared_ptr<const UserPathSpec> extent{};
    // None: every parameter fixed, the centre fixed but for its longitude, the datum restricted
    // (AspectFlags::AllFixed).
    std::optional<AspectFlags> flags{};
    std::uint8_t properties = 0;
};

// The preset factory of `preset` over its base's default factory.
std::shared_ptr<IProjectionFactory> MakePresetFactory(const IProjectionDescriptor& base, const PresetDeclaration& preset);

// A new preset descriptor. Looks the base up first (ProjectionManagerError 1 while it is not
// registered, which makes the registry call the creator again later) and builds nothing before; a
// preset value whose label the base lacks, which is not a number, or which the value's filter
// refuses raises ProjectionFactoryError 3, 4 or 5 with the label.
std::unique_ptr<IProjectionDescriptor> MakePreset(const PresetDeclaration& preset);

// One row of a family's catalogue: a creator at its position in the catalogue (a lambda without
// captures converts to it).
struct CatalogueRow {
    std::uint32_t position;
    std::unique_ptr<IProjectionDescriptor> (*create)();
};

// Registers every row's creator at its position; for the static initialiser of a family's
// catalogue file: const bool gRegistered = kit::Register({...});
bool Register(std::initializer_list<CatalogueRow> rows);

}  // namespace kit
