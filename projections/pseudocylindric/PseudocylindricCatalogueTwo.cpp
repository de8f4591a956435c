// The pseudocylindric family's catalogue, second part: its descriptors and the Hufnagel presets at
// positions 178 to 222, one row each, in the order of the family's registrations (the first part
// is PseudocylindricCatalogue.cpp).

#include "catalogue/kit/FamilyKit.h"
#include "evaluation/interruption/Philbrick.h"
#include "evaluation/interruption/Presets.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/IntegerParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projection/parameters/SimpleParameterValues.h"
#include "projections/pseudocylindric/ClassicPseudocylindrics.h"
#include "projections/pseudocylindric/Eckert.h"
#include "projections/pseudocylindric/EqualAreaHomotopy.h"
#include "projections/pseudocylindric/EqualEarth.h"
#include "projections/pseudocylindric/GoodeHomolosine.h"
#include "projections/pseudocylindric/HEALPix.h"
#include "projections/pseudocylindric/Hufnagel.h"
#include "projections/pseudocylindric/Hyperelliptical.h"
#include "projections/pseudocylindric/Kavrayskiy.h"
#include "projections/pseudocylindric/Mollweide.h"
#include "projections/pseudocylindric/PseudocylindricFilters.h"
#include "projections/pseudocylindric/PseudocylindricRows.h"
#include "projections/pseudocylindric/Putnins.h"
#include "projections/pseudocylindric/QuarticTimesSnyder.h"
#include "projections/pseudocylindric/Robinson.h"
#include "projections/pseudocylindric/Sinusoidal.h"
#include "projections/pseudocylindric/SmallWorldMaps.h"
#include "projections/pseudocylindric/ToblerTrapezoidal.h"

using namespace PseudocylindricFamily;
using namespace PseudocylindricRows;

namespace {

// Builds the second part of the family's catalogue as a table that pairs a position with a
// function making one descriptor. The table is handed to kit::Register by the initialiser of
// gRegistered, so registration happens during static initialisation and the flag exists only to
// trigger it. Since the rows hold functions, building the table makes no descriptor. A row's
// function either fills in an aspect and passes it to Describe, or goes through a helper that does
// so for a named series (Member, Eckert) or through HufnagelPreset, which fixes the parameters of
// the adjustable projection at position 207.
std::shared_ptr<EnumerationParameterValue> Choices(const char* label, std::initializer_list<const char*> choices) {
    auto value = std::make_shared<EnumerationParameterValue>(UTF8String(label));
    // The order of the list fixes the index of each choice, so reordering a caller's list changes
    // which entry a numeric selection means; position 216 relies on this when it selects 1.
    for (const char* choice : choices) value->AddChoice(UTF8String(choice));
    // Selected only after the choices are added, so that index 0 refers to an existing entry.
    // Callers therefore list the starting choice first or change the selection afterwards.
    value->SetSelection(0);
    return value;
}

// Makes the value without a filter. Rows that attach one (RealFilter, ParametricFilter) construct
// their RealParameterValue directly, with the filter as third argument.
std::shared_ptr<RealParameterValue> Real(const char* label, double value) {
    return std::make_shared<RealParameterValue>(UTF8String(label), value);
}

// Four Hufnagel parameters: psi_max in degrees, A, B and the aspect ratio.
std::shared_ptr<ProjectionParameterArray> HufnagelParameters(double psiMax, double a, double b, double ratio) {
    // The labels are the same constants by which HufnagelPreset keys its fixed values, so the
    // adjustable projection and its presets keep naming the same four parameters if a label's text
    // changes.
    return Parameters({std::make_shared<LatitudeParameterValue>(UTF8String(Hufnagel::kPsiMax), psiMax), Real(Hufnagel::kA, a),
                       Real(Hufnagel::kB, b), Real(Hufnagel::kRatio, ratio)});
}

// One string serves as the name and group of position 207 and as the group and base of its
// presets, which keeps the link between them intact. Being constexpr, it is set before
// gRegistered's initialiser runs.
constexpr const char* kHufnagel = "Hufnagel";

// A Hufnagel preset: every parameter fixed, equal-area (the inverse bit withheld: full
// projections invert it numerically), named "Hufnagel <short name>".
std::unique_ptr<IProjectionDescriptor> HufnagelPreset(const char* name, const char* shortName, double psiMax, double a, double b,
                                                      double ratio = 0.5) {
    // The base is given by name, so it must stay equal to the name position 207 registers. All
    // four parameters get a value; the ratio is 0.5 unless the row passes its own, as Hufnagel XII
    // does with 0.4098360655737705. The aspect uses the full name for both of its names, and only
    // the descriptor carries the numeral.
    return kit::MakePreset({.name = name,
                            .shortName = shortName,
                            .group = kHufnagel,
                            .base = kHufnagel,
                            .names = {{name, name}},
                            .values = {{Hufnagel::kPsiMax, psiMax}, {Hufnagel::kA, a}, {Hufnagel::kB, b}, {Hufnagel::kRatio, ratio}},
                            .center = ProjectionCenter(0, 0, 0),
                            .properties = kEqualArea});
}

// An Eckert projection, listed in the group "Eckert" under its numeral.
template <class T>
std::unique_ptr<IProjectionDescriptor> Eckert(const char* name, const char* numeral, std::uint8_t properties,
                                              std::vector<AspectName> more = {}) {
    // The Eckert name goes first and extra names follow it. For Eckert IV the list becomes "Eckert
    // IV" with "IV", then "Hufnagel/Hufnagel VIII" with "VIII".
    std::vector<AspectName> names{{name, numeral}};
    names.insert(names.end(), more.begin(), more.end());
    // T appears only in AspectOf, not among the arguments, so each call has to name the projection
    // type explicitly. The list of names is moved out here and must not be read afterwards; name
    // and numeral are plain pointers and stay usable.
    return Describe({.name = name, .shortName = numeral, .group = "Eckert"},
                    {kit::AspectOf<T>({.names = std::move(names), .properties = properties})});
}

constexpr const char* kMcBrydeThomas = "McBryde-Thomas";
constexpr const char* kPutnins = "Putni\u1E47\u0161";

// The latitude whose Mercator ordinate is pi, in degrees: Tobler-Mercator's square map.
double ToblerMercatorLimit() { return (2 * lum::Atan(lum::Exp(kPi)).ToScalar() - kHalfPi) * kDegreesPerRadian; }

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gRegistered = kit::Register({
    {178, [] { return Member<PutninsP2Equatorial>(kPutnins, "Putni\u1E47\u0161 P2", "P2", kEqualArea); }},
    {179, [] { return Member<PutninsP4PEquatorial>(kPutnins, "Putni\u1E47\u0161 P4\u00B4", "P4\u00B4", kEqualArea); }},
    {180, [] { return Member<PutninsP6PEquatorial>(kPutnins, "Putni\u1E47\u0161 P6\u00B4", "P6\u00B4", kEqualArea); }},
    {181, [] { return Member<PutninsP6Equatorial>(kPutnins, "Putni\u1E47\u0161 P6", "P6", kEqualArea); }},
    {182, [] {
         // No descriptor names are passed, so the catalogue entry takes the name of its first
         // aspect. The three reals are the starting values of alpha, gamma and k, in that order,
         // and carry no filter.
         return Describe({kit::AspectOf<HyperellipticalEquatorial>(
             {.parameters = Parameters({Real(Hyperelliptical::kAlpha, 0), Real(Hyperelliptical::kGamma, 1.183136), Real(Hyperelliptical::kK, 2.5)}),
              .names = {{"hyperelliptical", "hyperelliptical"}},
              .properties = kInvertedEqualArea})});
     }},
    {183, [] {
         // The first pair of names also names the descriptor, so putting the P4 name first would
         // rename the entry. The text before the slash in the second name is the same as kPutnins.
         return Describe({kit::AspectOf<CrasterParabolicEquatorial>(
             {.names = {{"Craster parabolic", "Craster parabolic"}, {"Putni\u1E47\u0161/Putni\u1E47\u0161 P4", "P4"}}, .properties = kEqualArea})});
     }},
    {184, [] { return Member<PutninsP1PEquatorial>(kPutnins, "Putni\u1E47\u0161 P1\u00B4", "P1\u00B4", 0); }},
    {185, [] {
         // The interruption is part of the aspect here, as it is at positions 186 and 201; the
         // other rows that fill in an aspect themselves leave that field at its default.
         return Describe({kit::AspectOf<BoggsEquatorial>(
             {.names = {{"Boggs eumorphic", "Boggs eumorphic"}}, .properties = kEqualArea, .interruption = IInterruption::MakeBoggs()})});
     }},
    {186, [] {
         return Describe({kit::AspectOf<GoodeEquatorial>({.names = {{"Goode homolosine", "Goode homolosine"}, {"homolosine", "homolosine"}},
                                                          .properties = kEqualArea,
                                                          .interruption = IInterruption::MakeGoodeContinental()})});
     }},
    {187, [] {
         // The style starts at "Interpolation", the first choice. The projection is not
         // equal-area, so the inverse bit is the only property set.
         return Describe({kit::AspectOf<RobinsonEquatorial>({.parameters = Parameters({Choices(Robinson::kStyle, {"Interpolation", "Spline", "Polynomial"})}),
                                                             .names = {{"Robinson", "Robinson"}, {"orthophanic", "orthophanic"}},
                                                             .properties = Projection::kHasInverse})});
     }},
    {188, [] {
         return Describe({kit::AspectOf<SinusoidalEquatorial>(
             {.names = {{"sinusoidal", "sinusoidal"}, {"Sanson-Flamsteed", "Sanson-Flamsteed"}, {"Mercator equal-area", "Mercator equal-area"}},
              .properties = Projection::kHasInverse | Projection::kFlag1 | Projection::kEqualArea})});
     }},
    {189, [] {
         // The group can only be given through explicit descriptor names, so this row does not use
         // the shorter Describe. The group text is repeated at position 190 and must be spelled
         // alike in both for the two maps to share a group.
         return Describe({.name = "Snyder minimum-error flat-pole", .shortName = "flat-pole", .group = "Snyder minimum-error"},
                         {kit::AspectOf<SnyderFlatPole>({.names = {{"Snyder minimum-error flat-pole", "flat-pole"}}, .properties = kEqualArea})});
     }},
    {190, [] {
         return Describe({.name = "Snyder minimum-error pointed-pole", .shortName = "pointed-pole", .group = "Snyder minimum-error"},
                         {kit::AspectOf<SnyderPointedPole>({.names = {{"Snyder minimum-error pointed-pole", "pointed-pole"}}, .properties = kEqualArea})});
     }},
    {191, [] {
         // "Hufnagel I" is listed as a further name of this aspect, just as "Hufnagel VIII" is one
         // of Eckert IV, so neither numeral has a HufnagelPreset row below.
         return Describe({kit::AspectOf<MollweideEquatorial>({.names = {{"Mollweide", "Mollweide"},
                                                                        {"homolographic", "homolographic"},
                                                                        {"homalographic", "homalographic"},
                                                                        {"Babinet", "Babinet"},
                                                                        {"elliptical", "elliptical"},
                                                                        {"Hufnagel/Hufnagel I", "I"}},
                                                              .properties = kInvertedEqualArea})});
     }},
    {192, [] {
         return Describe({.name = "Kavrayskiy V", .shortName = "V", .group = "Kavrayskiy"},
                         {kit::AspectOf<KavrayskiyVEquatorial>({.names = {{"Kavrayskiy V", "V"}}, .properties = kEqualArea})});
     }},
    {193, [] {
         // Unlike Kavrayskiy V this map is not equal-area, and the row leaves the properties at
         // their default.
         return Describe({.name = "Kavrayskiy VII", .shortName = "VII", .group = "Kavrayskiy"},
                         {kit::AspectOf<KavrayskiyVIIEquatorial>({.names = {{"Kavrayskiy VII", "VII"}}})});
     }},
    {194, [] { return Eckert<EckertVIEquatorial>("Eckert VI", "VI", kEqualArea); }},
    {195, [] { return Eckert<EckertVEquatorial>("Eckert V", "V", 0); }},
    {196, [] { return Eckert<EckertIVEquatorial>("Eckert IV", "IV", kInvertedEqualArea, {{"Hufnagel/Hufnagel VIII", "VIII"}}); }},
    {197, [] { return Eckert<EckertIIIpIVEquatorial>("Eckert III+IV", "III+IV", 0); }},
    {198, [] { return Eckert<EckertIIIEquatorial>("Eckert III", "III", 0); }},
    {199, [] { return Eckert<EckertIIEquatorial>("Eckert II", "II", kEqualArea); }},
    {200, [] { return Eckert<EckertIEquatorial>("Eckert I", "I", 0); }},
    {201, [] {
         // The centre is given in degrees through FromDegrees; the plain constructor, used for
         // Atlantis, takes radians, so the two forms cannot be swapped without converting the
         // numbers.
         return Describe({.name = "Philbrick Sinu-Mollweide", .shortName = "Sinu-Mollweide"},
                         {kit::AspectOf<PhilbrickEquatorial>({.names = {{"Philbrick Sinu-Mollweide", "Sinu-Mollweide"}},
                                                              .properties = kEqualArea,
                                                              .center = ProjectionCenter::FromDegrees(55, 20, 0),
                                                              .interruption = IInterruption::MakePhilbrick()})});
     }},
    {202, [] {
         // The number of peaks is a whole number that starts at 4 and has a filter of its own,
         // HEALPixFilter.
         return Describe({kit::AspectOf<HEALPixEquatorial>(
             {.parameters = Parameters({std::make_shared<WholeParameterValue>(UTF8String(HEALPix::kPeaks), 4, std::make_shared<HEALPixFilter>())}),
              .names = {{"HEALPix", "HEALPix"}},
              .properties = kEqualArea})});
     }},
    {203, [] {
         // The centre's angles are in radians: pi/4, -pi/6 and pi/2, that is 45, -30 and 90
         // degrees.
         return Describe({kit::AspectOf<AtlantisEquatorial>({.names = {{"Atlantis", "Atlantis"}},
                                                             .properties = kInvertedEqualArea,
                                                             .center = ProjectionCenter(kQuarterPi, -0.5235987755982988, kHalfPi),
                                                             .flags = AspectFlags::Make(false, true, true, nullptr, {})})});
     }},
    {204, [] {
         // The variant starts at "As inferred (3:4)", the first choice. No properties are set, so
         // the map is not declared equal-area.
         return Describe({kit::AspectOf<CabotEquatorial>(
             {.parameters = Parameters({Choices(Cabot::kVariant, {"As inferred (3:4)", "As appears in Tarnwel"})}), .names = {{"Cabot", "Cabot"}}})});
     }},
    {205, [] {
         // The flags differ from those of Atlantis in the third argument only, and the centre is
         // left at its default.
         return Describe({kit::AspectOf<BromleyEquatorial>(
             {.names = {{"Bromley", "Bromley"}}, .properties = kInvertedEqualArea, .flags = AspectFlags::Make(false, true, false, nullptr, {})})});
     }},
    {206, [] {
         // The static text shows the formula above its coefficients. The starting values a = 1 and
         // b = c = d = e = 0 give y = φ; on an equal-area map x must then be λ cos φ, up to scale,
         // so the projection starts out as the sinusoidal. Each coefficient gets its own
         // RealFilter, which is why Real is not used.
         return Describe({kit::AspectOf<PolynomialEquatorial>(
             {.parameters = Parameters({std::make_shared<StaticTextParameterValue>(
                                            UTF8String(EqualAreaPolynomial::kNote),
                                            UTF8String("y = a\u03C6 + b\u03C6\u00B2 + c\u03C6\u00B3 + d\u03C6\u2074 + e\u03C6\u2075")),
                                        std::make_shared<RealParameterValue>(UTF8String(EqualAreaPolynomial::kA), 1.0, std::make_shared<RealFilter>()),
                                        std::make_shared<RealParameterValue>(UTF8String(EqualAreaPolynomial::kB), 0.0, std::make_shared<RealFilter>()),
                                        std::make_shared<RealParameterValue>(UTF8String(EqualAreaPolynomial::kC), 0.0, std::make_shared<RealFilter>()),
                                        std::make_shared<RealParameterValue>(UTF8String(EqualAreaPolynomial::kD), 0.0, std::make_shared<RealFilter>()),
                                        std::make_shared<RealParameterValue>(UTF8String(EqualAreaPolynomial::kE), 0.0, std::make_shared<RealFilter>())}),
              .names = {{"equal-area polynomial", "equal-area polynomial"}},
              .properties = kEqualArea})});
     }},
    {207, [] {
         // The starting values are those of Hufnagel II below: psi_max 90, A = 1/18, B = -1/18 and
         // ratio 0.5. Here they can be changed, while the presets hold theirs fixed. The presets
         // find this entry by its name.
         return Describe({.name = kHufnagel, .group = kHufnagel},
                         {kit::AspectOf<HufnagelEquatorial>({.parameters = HufnagelParameters(90, 0.05555555555555555, -0.05555555555555555, 0.5),
                                                             .names = {{kHufnagel, kHufnagel}},
                                                             .properties = kInvertedEqualArea})});
     }},
    {208, [] { return HufnagelPreset("Hufnagel II", "II", 90, 0.05555555555555555, -0.05555555555555555); }},
    {209, [] { return HufnagelPreset("Hufnagel III", "III", 90, 0.5, 0.05555555555555555); }},
    {210, [] { return HufnagelPreset("Hufnagel IV", "IV", 90, 0.08333333333333333, -0.08333333333333333); }},
    {211, [] { return HufnagelPreset("Hufnagel VII", "VII", 60, 0.08333333333333333, -0.08333333333333333); }},
    {212, [] { return HufnagelPreset("Hufnagel IX", "IX", 45, 0.6666666666666666, 0.3333333333333333); }},
    {213, [] { return HufnagelPreset("Hufnagel X", "X", 30, -0.6666666666666666, 0.6666666666666666); }},
    {214, [] { return HufnagelPreset("Hufnagel XI", "XI", 90, 0, -0.1111111111111111); }},
    {215, [] { return HufnagelPreset("Hufnagel XII", "XII", 40, 0, -0.1111111111111111, 0.4098360655737705); }},
    {216, [] {
         // Kept in a local variable because Choices leaves the first entry, "Horizontal", selected
         // and this row has to start on another one.
         auto axis = Choices(SinuCyli::kAxis, {"Horizontal", "Vertical"});
         // Index 1 is "Vertical", the second of the two choices.
         axis->SetSelection(1);
         // Starts with weight 0.5, parallel 29.5 degrees and stretch 1. The parallel's filter is a
         // different class from the one the homotopy at position 218 uses, so the two are not
         // interchangeable.
         return Describe({kit::AspectOf<SinuCyliEquatorial>(
             {.parameters = Parameters({std::make_shared<RealParameterValue>(UTF8String(SinuCyli::kWeight), 0.5, std::make_shared<ParametricFilter>()),
                                        axis,
                                        std::make_shared<LatitudeParameterValue>(UTF8String(SinuCyli::kParallel), 29.5,
                                                                                 std::make_shared<StandardParallelWithPolesFilter>()),
                                        Real(SinuCyli::kStretch, 1)}),
              .names = {{"sinucyli", "sinucyli"}}})});
     }},
    {217, [] {
         // About 85.0511 degrees: e^pi is 23.1407, twice its arc tangent is 3.0552, and less pi/2
         // that leaves 1.4844 radians. Taken once, so that the northern and southern edges are
         // exact opposites.
         const double limit = ToblerMercatorLimit();
         // The extent stops short of the poles because the Mercator ordinate grows without bound
         // there. Its corners are in degrees, latitudes first and then longitudes, which is why
         // the limit is converted from radians.
         return Describe({kit::AspectOf<ToblerMercatorEquatorial>({.names = {{"Tobler-Mercator", "Tobler-Mercator"}},
                                                                   .properties = kInvertedEqualArea,
                                                                   .extent = std::make_shared<CornersUserPathSpec>(limit, -limit, -180.0, 180.0)})});
     }},
    {218, [] {
         // The initial map starts at "cylindric equal-area", the first choice, with weight 0.5 and
         // a parallel of 30 degrees. The weight has the same kind of filter as sinucyli's, but
         // this row declares its map equal-area and sinucyli's does not.
         return Describe({kit::AspectOf<CylindricSinusoidal>(
             {.parameters = Parameters({Choices(EqualAreaHomotopy::kInitial, {"cylindric equal-area", "sinusoidal"}),
                                        std::make_shared<RealParameterValue>(UTF8String(EqualAreaHomotopy::kWeight), 0.5,
                                                                             std::make_shared<ParametricFilter>()),
                                        std::make_shared<LatitudeParameterValue>(UTF8String(EqualAreaHomotopy::kParallel), 30.0,
                                                                                 std::make_shared<StandardParallelFilter>())}),
              .names = {{"simple equal-area homotopy", "simple equal-area homotopy"}},
              .properties = kEqualArea})});
     }},
    {219, [] { return Describe({kit::AspectOf<EqualEarthEquatorial>({.names = {{"Equal Earth", "Equal Earth"}}, .properties = kInvertedEqualArea})}); }},
    {220, [] { return Describe({kit::AspectOf<HoelzelEquatorial>({.names = {{"H\u00F6lzel", "H\u00F6lzel"}}})}); }},
    {221, [] {
         // The second name pairs a long form with a shorter one that differs from it, whereas the
         // first uses the same text twice. The entry itself is called "Gall-Bomford", after the
         // first pair. It declares an inverse but not equal area.
         return Describe({kit::AspectOf<GallBomfordEquatorial>(
             {.names = {{"Gall-Bomford", "Gall-Bomford"}, {"Bomford modified Gall", "modified Gall"}}, .properties = Projection::kHasInverse})});
     }},
    {222, [] { return HufnagelPreset("Hufnagel V", "V", 60, -0.09523809523809523, 0.09523809523809523); }},
});

}  // namespace
