// The van Leeuwen map and its three equal-area tetrahedron presets at their positions 234 to 237.
// The presets fix the variant and refuse another variant, datum kind, centre latitude or rotation
// (a centre moved in longitude only is accepted); they find "van Leeuwen" by name.

#include "catalogue/kit/FamilyKit.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projections/vanleeuwen/VanLeeuwen.h"
#include "runtime/math/Constants.h"

using namespace VanLeeuwen;

namespace {

std::shared_ptr<ProjectionParameterArray> VariantChoice() {
    auto variant = std::make_shared<EnumerationParameterValue>(UTF8String(kVariant));
    for (const char* choice : {"small circle", "great circle", "Snyder"}) variant->AddChoice(UTF8String(choice));
    variant->SetSelection(static_cast<std::uint16_t>(VanLeeuwenVariant::kGreatCircle));
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(variant, 1, 1);
    return parameters;
}

std::unique_ptr<IProjectionDescriptor> Tetrahedron(const char* name, const char* shortName, VanLeeuwenVariant variant) {
    return kit::MakePreset({.name = name, .shortName = shortName, .base = "van Leeuwen", .names = {{name, shortName}},
                            .choices = {{kVariant, static_cast<std::uint16_t>(variant)}}, .properties = Projection::kEqualArea});
}

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gVanLeeuwenRegistered = kit::Register({
    {234, [] {
         return kit::Describe({}, ProjectionClass::MakeMiscellaneous(),
                              {kit::AspectOf<VanLeeuwenPolar>({.parameters = VariantChoice(), .names = {{"van Leeuwen", "van Leeuwen"}},
                                                               .properties = Projection::kEqualArea, .center = {lum::kHalfPi, 0, 0}})});
     }},
    {235, [] { return Tetrahedron("Snyder equal-area tetrahedron", "Snyder tetrahedron", VanLeeuwenVariant::kSnyder); }},
    {236, [] {
         return Tetrahedron("small circle equal-area tetrahedron", "small circle equal-area tetrahedron", VanLeeuwenVariant::kSmallCircle);
     }},
    {237, [] {
         return Tetrahedron("great circle equal-area tetrahedron", "great circle equal-area tetrahedron", VanLeeuwenVariant::kGreatCircle);
     }},
});

}  // namespace
