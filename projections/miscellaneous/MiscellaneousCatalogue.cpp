// The miscellaneous family's catalogue: its descriptors at their positions 120 to 132, one row each.

#include "catalogue/kit/FamilyKit.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projections/miscellaneous/FlexProjector.h"
#include "projections/miscellaneous/VanDerGrinten.h"
#include "projections/miscellaneous/WorldMaps.h"

using namespace MiscellaneousFamily;

namespace {

// Set on rows 120, 124 and 126; the other rows leave the properties at their default.
constexpr std::uint8_t kInverse = Projection::kHasInverse;

// Makes a new parameter and a new array at each call, so a selection changed in one does not reach
// those made by another call.
std::shared_ptr<ProjectionParameterArray> ComputationalStyle() {
    // NaturalEarth's constructor looks the parameter up by this same kStyle; a different name here
    // would leave it on its fallback.
    auto style = std::make_shared<EnumerationParameterValue>(UTF8String(MiscellaneousFamily::NaturalEarth::kStyle));
    // The order of the two choices must follow kSpline = 0 and kPolynomial = 1, since the
    // selection is made by those numbers and the constructor's result is compared with them.
    style->AddChoice(UTF8String("Spline"));
    style->AddChoice(UTF8String("Polynomial"));
    // The catalogue starts from the polynomial, whereas NaturalEarth's constructor falls back to
    // the spline when its inputs hold no such enumeration.
    style->SetSelection(MiscellaneousFamily::NaturalEarth::kPolynomial);
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(style, 1, 1);
    return parameters;
}

// The numeral alone serves as the short name, beside a group that carries the common name.
constexpr kit::DescriptorNames VanDerGrinten(const char* name, const char* numeral) { return {.name = name, .shortName = numeral, .group = "van der Grinten"}; }

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gRegistered = kit::Register({
    {120, [] { return Describe({kit::AspectOf<PseudorthographicEquatorial>({.names = {{"pseudorthographic", "pseudorthographic"}}, .properties = kInverse})}); }},
    {121, [] { return kit::Describe({}, ProjectionClass::MakeLenticular(), {kit::AspectOf<::A4>({.names = {{"A4", "A4"}}})}); }},
    {122, [] {
         // Calls kit::Describe directly, because the family's Describe would set the miscellaneous
         // class. The leading :: picks the global aspect class: with the using directive above,
         // plain NaturalEarth would be ambiguous with the formulas of the same name.
         return kit::Describe({}, ProjectionClass::MakePseudocylindric(),
                              {kit::AspectOf<::NaturalEarth>({.parameters = ComputationalStyle(), .names = {{"Natural Earth", "Natural Earth"}}})});
     }},
    {123, [] {
         // Both name pairs belong to the one aspect; the descriptor itself carries only the first.
         return Describe(VanDerGrinten("van der Grinten IV", "IV"),
                         {kit::AspectOf<vanDerGrintenIVEquatorial>({.names = {{"van der Grinten IV", "IV"}, {"apple shaped", "apple shaped"}}})});
     }},
    {124, [] {
         return Describe(VanDerGrinten("van der Grinten III", "III"),
                         {kit::AspectOf<vanDerGrintenIIIEquatorial>({.names = {{"van der Grinten III", "III"}}, .properties = kInverse})});
     }},
    {125, [] { return Describe(VanDerGrinten("van der Grinten II", "II"), {kit::AspectOf<vanDerGrintenIIEquatorial>({.names = {{"van der Grinten II", "II"}}})}); }},
    {126, [] {
         // The aspect also answers to the name without a numeral, which rows 123 to 125 must
         // therefore not claim.
         return Describe(VanDerGrinten("van der Grinten I", "I"),
                         {kit::AspectOf<vanDerGrintenIEquatorial>({.names = {{"van der Grinten I", "I"}, {"van der Grinten", "van der Grinten"}}, .properties = kInverse})});
     }},
    {127, [] {
         // The second name is written as escaped UTF-8 bytes, so the literal does not depend on
         // the encoding of the source.
         return Describe({kit::AspectOf<TsNIIGAiKEquatorial>({.names = {{"TsNIIGAiK", "TsNIIGAiK"},
                                                                        {"\xD0\xA6\xD0\x9D\xD0\x98\xD0\x98\xD0\x93\xD0\x90\xD0\xB8\xD0\x9A",
                                                                         "\xD0\xA6\xD0\x9D\xD0\x98\xD0\x98\xD0\x93\xD0\x90\xD0\xB8\xD0\x9A"},
                                                                        {"Ginzburg VIII", "Ginzburg VIII"}}})});
     }},
    {128, [] { return Describe({kit::AspectOf<LateralEquidistantEquatorial>({.names = {{"lateral equidistant", "lateral equidistant"}}})}); }},
    {129, [] { return Describe({kit::AspectOf<LarriveeEquatorial>({.names = {{"Larriv\xC3\xA9" "e", "Larriv\xC3\xA9" "e"}}})}); }},
    {130, [] {
         // The centre's 5 degrees equal the θ fixed in Gilbert's Compute; changing the centre
         // alone leaves those constants as they are.
         return Describe({.name = "Gilbert two-world perspective", .shortName = "Gilbert two-world"},
                         {kit::AspectOf<GilbertTwoWorld>({.names = {{"Gilbert two-world perspective", "Gilbert two-world"}},
                                                          .center = {0, 5 * kRadiansPerDegree, 0}})});
     }},
    {131, [] {
         return Describe({.name = "Denoyer semi-elliptical", .shortName = "Denoyer"},
                         {kit::AspectOf<DenoyerSemielliptical>({.names = {{"Denoyer semi-elliptical", "Denoyer"}}})});
     }},
    {132, [] {
         // Without descriptor names the one-argument Describe passes on an empty set. The centre
         // is converted to radians, 10 degrees being about 0.1745.
         return Describe({kit::AspectOf<ArmadilloOblique>({.names = {{"armadillo", "armadillo"}, {"Raisz", "Raisz"}},
                                                           .center = {0, 10 * kRadiansPerDegree, 0}})});
     }},
});

}  // namespace
