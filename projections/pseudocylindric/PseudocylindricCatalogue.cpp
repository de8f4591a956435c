// The pseudocylindric family's catalogue, first part: its descriptors at positions 145 to 177, one
// row each, in the order of the family's registrations. The second part, 178 to 222, is
// PseudocylindricCatalogueTwo.cpp: the family's maps are compiled as two units, side by side.

#include "catalogue/kit/FamilyKit.h"
#include "evaluation/interruption/Presets.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projections/pseudocylindric/ClassicPseudocylindrics.h"
#include "projections/pseudocylindric/FoucautEqualArea.h"
#include "projections/pseudocylindric/Hatano.h"
#include "projections/pseudocylindric/Loximuthal.h"
#include "projections/pseudocylindric/McBrydeThomas.h"
#include "projections/pseudocylindric/NellHammerCollignon.h"
#include "projections/pseudocylindric/PseudocylindricFilters.h"
#include "projections/pseudocylindric/PseudocylindricRows.h"
#include "projections/pseudocylindric/Putnins.h"
#include "projections/pseudocylindric/QuarticTimesSnyder.h"
#include "projections/pseudocylindric/Sinusoidal.h"
#include "projections/pseudocylindric/SmallWorldMaps.h"
#include "projections/pseudocylindric/ToblerTrapezoidal.h"
#include "projections/pseudocylindric/Urmayev.h"
#include "projections/pseudocylindric/Wagner.h"
#include "projections/pseudocylindric/Winkel.h"

using namespace PseudocylindricFamily;
using namespace PseudocylindricRows;

namespace {

// Shared by rows 166, 167, 170, 171 and 172, which the two Urmayev rows split; one constant keeps
// the group's spelling identical across the gap.
constexpr const char* kMcBrydeThomas = "McBryde-Thomas";

// Builds a fresh one-entry parameter array on each call, so no two rows share a value or filter
// object. Rows 158, 159 and 163 use it: the two Winkel maps therefore carry the parameter name
// defined in WagnerIII, and changing that constant renames it for them as well. The default is in
// degrees: the Winkel rows convert acos(2 / pi) from radians, which gives about 50.46, while
// Wagner III passes 30 directly.
std::shared_ptr<ProjectionParameterArray> StandardParallel(double degrees) {
    return Parameters({std::make_shared<LatitudeParameterValue>(UTF8String(WagnerIII::kParallel), degrees,
                                                                std::make_shared<StandardParallelFilter>())});
}

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gRegistered = kit::Register({
    {145, [] {
         // Designated initializers must follow the order in which the fields are declared, so a
         // row that adds some keeps the sequence parameters, names, properties, center,
         // interruption; a field left out keeps its default. The two parallels default to 20 and
         // 60 degrees and each gets its own filter object, of another type than the one
         // StandardParallel uses.
         return Describe({kit::AspectOf<TrapezoidalEquatorial>(
             {.parameters = Parameters({std::make_shared<LatitudeParameterValue>(UTF8String(Trapezoidal::kParallel1), 20.0,
                                                                                 std::make_shared<StandardParallelWithPolesFilter>()),
                                        std::make_shared<LatitudeParameterValue>(UTF8String(Trapezoidal::kParallel2), 60.0,
                                                                                 std::make_shared<StandardParallelWithPolesFilter>())}),
              .names = {{"trapezoidal", "trapezoidal"}}})});
     }},
    {146, [] { return Describe({kit::AspectOf<TheTimesEquatorial>({.names = {{"The Times", "The Times"}}})}); }},
    {147, [] { return Describe({kit::AspectOf<FournierIIEquatorial>({.names = {{"Fournier II", "Fournier II"}}})}); }},
    {148, [] { return Describe({kit::AspectOf<CollignonEquatorial>({.names = {{"Collignon", "Collignon"}}, .properties = kEqualArea})}); }},
    {149, [] { return Describe({kit::AspectOf<NellHammerEquatorial>({.names = {{"Nell-Hammer", "Nell-Hammer"}}, .properties = kEqualArea})}); }},
    {150, [] { return Describe({kit::AspectOf<NellEquatorial>({.names = {{"Nell", "Nell"}}, .properties = kEqualArea})}); }},
    {151, [] { return Describe({kit::AspectOf<ApianusIIEquatorial>({.names = {{"Apian II", "Apian II"}, {"Apianus II", "Apianus II"}}})}); }},
    {152, [] {
         // The origin defaults to 30 degrees, where the factor of the longitude is cos 30 = 0.866
         // at the origin itself. A pole cannot serve as origin: at -90 degrees sinB, a divisor in
         // Factor, is 0. No property is set, since y = phi would need a width of cos phi to keep
         // areas, and Factor gives that only in special places such as the origin.
         return Describe({kit::AspectOf<LoximuthalEquatorial>(
             {.parameters = Parameters({std::make_shared<LatitudeParameterValue>(UTF8String(Loximuthal::kOrigin), 30.0,
                                                                                 std::make_shared<StandardParallelFilter>())}),
              .names = {{"loximuthal", "loximuthal"}}})});
     }},
    {153, [] {
         // This form of Describe names the map first and then lists its aspects. The long and
         // short names stand in both places, so a rename has to touch both.
         return Describe({.name = "Hatano asymmetric", .shortName = "Hatano"},
                         {kit::AspectOf<HatanoEquatorial>({.names = {{"Hatano asymmetric", "Hatano"}}, .properties = kEqualArea})});
     }},
    {154, [] {
         // The only row of this table that sets a center and an interruption. The center's -kPi is
         // in radians, unlike the latitude defaults of the parameters, which are in degrees.
         return Describe({kit::AspectOf<McBrydeS3Equatorial>({.names = {{"McBryde S3", "McBryde S3"}},
                                                              .properties = kEqualArea,
                                                              .center = ProjectionCenter(0, -kPi, 0),
                                                              .interruption = IInterruption::MakeMcBryde()})});
     }},
    {155, [] {
         return Describe({kit::AspectOf<QuarticAuthalicEquatorial>({.names = {{"quartic authalic", "quartic authalic"}}, .properties = kEqualArea})});
     }},
    {156, [] {
         // The weight is a plain real number, not a latitude, so it takes RealParameterValue and
         // no degrees. The short name leaves out "Foucaut" because the group already says it.
         return Describe({.name = "Foucaut equal-area", .shortName = "equal-area", .group = "Foucaut"},
                         {kit::AspectOf<FoucautEqualAreaEquatorial>(
                             {.parameters = Parameters({std::make_shared<RealParameterValue>(UTF8String(FoucautEqualArea::kWeight), 0.5,
                                                                                            std::make_shared<FoucautFilter>())}),
                              .names = {{"Foucaut equal-area", "equal-area"}},
                              .properties = kEqualArea})});
     }},
    {157, [] {
         // The group string has to match the previous row's letter for letter. The second pair in
         // names is a further name for the same aspect, not a second aspect.
         return Describe({.name = "Foucaut stereographic", .shortName = "stereographic", .group = "Foucaut"},
                         {kit::AspectOf<FoucautStereographicEquatorial>(
                             {.names = {{"Foucaut stereographic", "stereographic"}, {"stereographic equivalent", "stereographic equivalent"}},
                              .properties = kEqualArea})});
     }},
    {158, [] { return Member<WinkelIEquatorial>("Winkel", "Winkel I", "I", 0, {}, StandardParallel(lum::Acos(lum::kTwoOverPi).ToScalar() * kDegreesPerRadian)); }},
    {159, [] { return Member<WinkelIIEquatorial>("Winkel", "Winkel II", "II", 0, {}, StandardParallel(lum::Acos(lum::kTwoOverPi).ToScalar() * kDegreesPerRadian)); }},
    {160, [] { return Member<WagnerVIEquatorial>("Wagner", "Wagner VI", "VI", 0); }},
    {161, [] { return Member<WagnerVEquatorial>("Wagner", "Wagner V", "V", 0); }},
    {162, [] {
         // Both further names are written as a group, a slash and the full name, with the short
         // name as the second string. The escapes spell n with a dot below, s with a caron and,
         // after P2, an acute accent rather than an ASCII apostrophe; a search for the plain
         // letters will not find them.
         return Member<WagnerIVEquatorial>("Wagner", "Wagner IV", "IV", kEqualArea,
                                           {{"Putni\u1E47\u0161/Putni\u1E47\u0161 P2\u00B4", "P2\u00B4"}, {"Hufnagel/Hufnagel VI", "VI"}});
     }},
    {163, [] { return Member<WagnerIIIEquatorial>("Wagner", "Wagner III", "III", 0, {}, StandardParallel(30)); }},
    {164, [] { return Member<WagnerIIEquatorial>("Wagner", "Wagner II", "II", 0); }},
    {165, [] { return Member<WagnerIEquatorial>("Wagner", "Wagner I", "I", kEqualArea, {{"Kavrayskiy/Kavrayskiy VI", "VI"}}); }},
    {166, [] {
         // The property rests on the constants of the formulas: dy/dphi times the width must be
         // cos phi. Here cos(m phi) cancels and 1.48875 * 0.732552 * 0.916937 = 1 remains, so
         // changing one constant alone would make the flag untrue.
         return Describe({.name = "McBryde-Thomas I", .shortName = "I", .group = kMcBrydeThomas},
                         {kit::AspectOf<McBrydeThomasIEquatorial>({.names = {{"McBryde-Thomas I", "I"}}, .properties = kEqualArea})});
     }},
    {167, [] {
         // Carries kInvertedEqualArea where the other four maps of the group carry kEqualArea. Its
         // rounded constants still keep areas closely: 0.45503 * 0.732552 is 1/3, which cancels
         // the cosines, and 3 * 1.444946 * 0.732552 * 1.41546 * 0.22248 = 1.0000004.
         return Describe({.name = "McBryde-Thomas II", .shortName = "II", .group = kMcBrydeThomas},
                         {kit::AspectOf<McBrydeThomasIIEquatorial>({.names = {{"McBryde-Thomas II", "II"}}, .properties = kInvertedEqualArea})});
     }},
    {168, [] {
         // The further name is the Cyrillic spelling, given as both long and short form. The
         // parameter's name comes from the false instantiation of UrmayevForm, the one belonging
         // to this map; row 169 uses the true one.
         return Member<UrmayevIEquatorial>(
             "Urmayev", "Urmayev I", "I", kEqualArea, {{"\u0423\u0440\u043C\u0430\u0435\u0432\u0430 I", "\u0423\u0440\u043C\u0430\u0435\u0432\u0430 I"}},
             Parameters({std::make_shared<RealParameterValue>(UTF8String(UrmayevForm<false>::kStretch), 0.5, std::make_shared<UrmayevIFilter>())}));
     }},
    {169, [] {
         return Member<UrmayevIIEquatorial>(
             "Urmayev", "Urmayev II", "II", 0, {{"\u0423\u0440\u043C\u0430\u0435\u0432\u0430 II", "\u0423\u0440\u043C\u0430\u0435\u0432\u0430 II"}},
             Parameters({std::make_shared<RealParameterValue>(UTF8String(UrmayevForm<true>::kStretch), 0.8, std::make_shared<UrmayevIIPoleFilter>()),
                         std::make_shared<RealParameterValue>(UTF8String(UrmayevForm<true>::kArea), lum::Sqrt(2) - 1,
                                                              std::make_shared<UrmayevIIFilter>())}));
     }},
    {170, [] {
         // Equal-area because k^2 (2 + pi/2) / 3 = 1 with k^2 = 6 / (4 + pi), once 1 + 2 cos b has
         // cancelled between the width and the slope of b.
         return Describe({.name = "McBryde-Thomas flat-pole sinusoidal", .shortName = "flat-pole sinusoidal", .group = kMcBrydeThomas},
                         {kit::AspectOf<McBrydeThomasFPSEquatorial>(
                             {.names = {{"McBryde-Thomas flat-pole sinusoidal", "flat-pole sinusoidal"}, {"III", "III"}}, .properties = kEqualArea})});
     }},
    {171, [] {
         // The numeral is V although the row comes before the quartic's IV: the table's order is
         // not that of the numerals. Areas hold through kX * kY * kSine / 3 = 1.
         return Describe({.name = "McBryde-Thomas flat-pole parabolic", .shortName = "flat-pole parabolic", .group = kMcBrydeThomas},
                         {kit::AspectOf<McBrydeThomasFPPEquatorial>(
                             {.names = {{"McBryde-Thomas flat-pole parabolic", "flat-pole parabolic"}, {"V", "V"}}, .properties = kEqualArea})});
     }},
    {172, [] {
         // Areas hold through kX * kY * (1 + sqrt 2 / 2) = 0.585786 * 1.707107 = 1.
         return Describe({.name = "McBryde-Thomas flat-pole quartic", .shortName = "flat-pole quartic", .group = kMcBrydeThomas},
                         {kit::AspectOf<McBrydeThomasFPQEquatorial>(
                             {.names = {{"McBryde-Thomas flat-pole quartic", "flat-pole quartic"}, {"IV", "IV"}}, .properties = kEqualArea})});
     }},
    {173, [] { return Member<PutninsP1Equatorial>(kPutnins, "Putni\u1E47\u0161 P1", "P1", 0); }},
    {174, [] { return Member<PutninsP3Equatorial>(kPutnins, "Putni\u1E47\u0161 P3", "P3", 0); }},
    {175, [] { return Member<PutninsP5Equatorial>(kPutnins, "Putni\u1E47\u0161 P5", "P5", 0); }},
    {176, [] { return Member<PutninsP3PEquatorial>(kPutnins, "Putni\u1E47\u0161 P3\u00B4", "P3\u00B4", 0); }},
    {177, [] { return Member<PutninsP5PEquatorial>(kPutnins, "Putni\u1E47\u0161 P5\u00B4", "P5\u00B4", 0); }},
});

}  // namespace
