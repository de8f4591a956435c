// The pseudocylindric family's catalogue: its descriptors and the Hufnagel presets at positions
// 145 to 222, one row each, in the order of the family's registrations. The positions of the
// family's second half (marked so) are filled by the rows of its projections as they join.

#include "catalogue/kit/FamilyKit.h"
#include "evaluation/interruption/Philbrick.h"
#include "evaluation/interruption/Presets.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/IntegerParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projections/pseudocylindric/ClassicPseudocylindrics.h"
#include "projections/pseudocylindric/Eckert.h"
#include "projections/pseudocylindric/EqualAreaHomotopy.h"
#include "projections/pseudocylindric/EqualEarth.h"
#include "projections/pseudocylindric/FoucautEqualArea.h"
#include "projections/pseudocylindric/GoodeHomolosine.h"
#include "projections/pseudocylindric/HEALPix.h"
#include "projections/pseudocylindric/Hatano.h"
#include "projections/pseudocylindric/Hufnagel.h"
#include "projections/pseudocylindric/Hyperelliptical.h"
#include "projections/pseudocylindric/Kavrayskiy.h"
#include "projections/pseudocylindric/Loximuthal.h"
#include "projections/pseudocylindric/McBrydeThomas.h"
#include "projections/pseudocylindric/NellHammerCollignon.h"
#include "projections/pseudocylindric/PseudocylindricFilters.h"
#include "projections/pseudocylindric/SmallWorldMaps.h"

using namespace PseudocylindricFamily;

namespace {

constexpr std::uint8_t kEqualArea = Projection::kEqualArea;
constexpr std::uint8_t kInvertedEqualArea = Projection::kHasInverse | Projection::kEqualArea;

// A parameter array of the given values, each with both state flags set.
std::shared_ptr<ProjectionParameterArray> Parameters(std::initializer_list<std::shared_ptr<ProjectionParameterValue>> values) {
    auto parameters = std::make_shared<ProjectionParameterArray>();
    for (const auto& value : values) parameters->Append(value, 1, 1);
    return parameters;
}

std::shared_ptr<EnumerationParameterValue> Choices(const char* label, std::initializer_list<const char*> choices) {
    auto value = std::make_shared<EnumerationParameterValue>(UTF8String(label));
    for (const char* choice : choices) value->AddChoice(UTF8String(choice));
    value->SetSelection(0);
    return value;
}

std::shared_ptr<RealParameterValue> Real(const char* label, double value) {
    return std::make_shared<RealParameterValue>(UTF8String(label), value);
}

// Four Hufnagel parameters: psi_max in degrees, A, B and the aspect ratio.
std::shared_ptr<ProjectionParameterArray> HufnagelParameters(double psiMax, double a, double b, double ratio) {
    return Parameters({std::make_shared<LatitudeParameterValue>(UTF8String(Hufnagel::kPsiMax), psiMax), Real(Hufnagel::kA, a),
                       Real(Hufnagel::kB, b), Real(Hufnagel::kRatio, ratio)});
}

constexpr const char* kHufnagel = "Hufnagel";

// A Hufnagel preset: every parameter fixed, equal-area (the inverse bit withheld: full
// projections invert it numerically), named "Hufnagel <short name>".
std::unique_ptr<IProjectionDescriptor> HufnagelPreset(const char* name, const char* shortName, double psiMax, double a, double b,
                                                      double ratio = 0.5) {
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
    std::vector<AspectName> names{{name, numeral}};
    names.insert(names.end(), more.begin(), more.end());
    return Describe({.name = name, .shortName = numeral, .group = "Eckert"},
                    {kit::AspectOf<T>({.names = std::move(names), .properties = properties})});
}

constexpr const char* kMcBrydeThomas = "McBryde-Thomas";

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gRegistered = kit::Register({
    // 145 trapezoidal, 146 The Times: the family's second half.
    {147, [] { return Describe({kit::AspectOf<FournierIIEquatorial>({.names = {{"Fournier II", "Fournier II"}}})}); }},
    {148, [] { return Describe({kit::AspectOf<CollignonEquatorial>({.names = {{"Collignon", "Collignon"}}, .properties = kEqualArea})}); }},
    {149, [] { return Describe({kit::AspectOf<NellHammerEquatorial>({.names = {{"Nell-Hammer", "Nell-Hammer"}}, .properties = kEqualArea})}); }},
    {150, [] { return Describe({kit::AspectOf<NellEquatorial>({.names = {{"Nell", "Nell"}}, .properties = kEqualArea})}); }},
    {151, [] { return Describe({kit::AspectOf<ApianusIIEquatorial>({.names = {{"Apian II", "Apian II"}, {"Apianus II", "Apianus II"}}})}); }},
    {152, [] {
         return Describe({kit::AspectOf<LoximuthalEquatorial>(
             {.parameters = Parameters({std::make_shared<LatitudeParameterValue>(UTF8String(Loximuthal::kOrigin), 30.0,
                                                                                 std::make_shared<StandardParallelFilter>())}),
              .names = {{"loximuthal", "loximuthal"}}})});
     }},
    {153, [] {
         return Describe({.name = "Hatano asymmetric", .shortName = "Hatano"},
                         {kit::AspectOf<HatanoEquatorial>({.names = {{"Hatano asymmetric", "Hatano"}}, .properties = kEqualArea})});
     }},
    // 154 McBryde S3, 155 quartic authalic: the family's second half.
    {156, [] {
         return Describe({.name = "Foucaut equal-area", .shortName = "equal-area", .group = "Foucaut"},
                         {kit::AspectOf<FoucautEqualAreaEquatorial>(
                             {.parameters = Parameters({std::make_shared<RealParameterValue>(UTF8String(FoucautEqualArea::kWeight), 0.5,
                                                                                            std::make_shared<FoucautFilter>())}),
                              .names = {{"Foucaut equal-area", "equal-area"}},
                              .properties = kEqualArea})});
     }},
    {157, [] {
         return Describe({.name = "Foucaut stereographic", .shortName = "stereographic", .group = "Foucaut"},
                         {kit::AspectOf<FoucautStereographicEquatorial>(
                             {.names = {{"Foucaut stereographic", "stereographic"}, {"stereographic equivalent", "stereographic equivalent"}},
                              .properties = kEqualArea})});
     }},
    // 158 Winkel I, 159 Winkel II, 160 to 165 Wagner VI to I: the family's second half.
    {166, [] {
         return Describe({.name = "McBryde-Thomas I", .shortName = "I", .group = kMcBrydeThomas},
                         {kit::AspectOf<McBrydeThomasIEquatorial>({.names = {{"McBryde-Thomas I", "I"}}, .properties = kEqualArea})});
     }},
    {167, [] {
         return Describe({.name = "McBryde-Thomas II", .shortName = "II", .group = kMcBrydeThomas},
                         {kit::AspectOf<McBrydeThomasIIEquatorial>({.names = {{"McBryde-Thomas II", "II"}}, .properties = kInvertedEqualArea})});
     }},
    // 168 Urmayev I, 169 Urmayev II: the family's second half.
    {170, [] {
         return Describe({.name = "McBryde-Thomas flat-pole sinusoidal", .shortName = "flat-pole sinusoidal", .group = kMcBrydeThomas},
                         {kit::AspectOf<McBrydeThomasFPSEquatorial>(
                             {.names = {{"McBryde-Thomas flat-pole sinusoidal", "flat-pole sinusoidal"}, {"III", "III"}}, .properties = kEqualArea})});
     }},
    {171, [] {
         return Describe({.name = "McBryde-Thomas flat-pole parabolic", .shortName = "flat-pole parabolic", .group = kMcBrydeThomas},
                         {kit::AspectOf<McBrydeThomasFPPEquatorial>(
                             {.names = {{"McBryde-Thomas flat-pole parabolic", "flat-pole parabolic"}, {"V", "V"}}, .properties = kEqualArea})});
     }},
    {172, [] {
         return Describe({.name = "McBryde-Thomas flat-pole quartic", .shortName = "flat-pole quartic", .group = kMcBrydeThomas},
                         {kit::AspectOf<McBrydeThomasFPQEquatorial>(
                             {.names = {{"McBryde-Thomas flat-pole quartic", "flat-pole quartic"}, {"IV", "IV"}}, .properties = kEqualArea})});
     }},
    // 173 to 181 Putniṇš P1, P3, P5, P3´, P5´, P2, P4´, P6´, P6: the family's second half.
    {182, [] {
         return Describe({kit::AspectOf<HyperellipticalEquatorial>(
             {.parameters = Parameters({Real(Hyperelliptical::kAlpha, 0), Real(Hyperelliptical::kGamma, 1.183136), Real(Hyperelliptical::kK, 2.5)}),
              .names = {{"hyperelliptical", "hyperelliptical"}},
              .properties = kInvertedEqualArea})});
     }},
    {183, [] {
         return Describe({kit::AspectOf<CrasterParabolicEquatorial>(
             {.names = {{"Craster parabolic", "Craster parabolic"}, {"Putni\u1E47\u0161/Putni\u1E47\u0161 P4", "P4"}}, .properties = kEqualArea})});
     }},
    // 184 Putniṇš P1´: the family's second half.
    {185, [] {
         return Describe({kit::AspectOf<BoggsEquatorial>(
             {.names = {{"Boggs eumorphic", "Boggs eumorphic"}}, .properties = kEqualArea, .interruption = IInterruption::MakeBoggs()})});
     }},
    {186, [] {
         return Describe({kit::AspectOf<GoodeEquatorial>({.names = {{"Goode homolosine", "Goode homolosine"}, {"homolosine", "homolosine"}},
                                                          .properties = kEqualArea,
                                                          .interruption = IInterruption::MakeGoodeContinental()})});
     }},
    // 187 Robinson, 188 sinusoidal, 189 and 190 Snyder minimum-error, 191 Mollweide (with
    // "Hufnagel/Hufnagel I"): the family's second half.
    {192, [] {
         return Describe({.name = "Kavrayskiy V", .shortName = "V", .group = "Kavrayskiy"},
                         {kit::AspectOf<KavrayskiyVEquatorial>({.names = {{"Kavrayskiy V", "V"}}, .properties = kEqualArea})});
     }},
    {193, [] {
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
         return Describe({.name = "Philbrick Sinu-Mollweide", .shortName = "Sinu-Mollweide"},
                         {kit::AspectOf<PhilbrickEquatorial>({.names = {{"Philbrick Sinu-Mollweide", "Sinu-Mollweide"}},
                                                              .properties = kEqualArea,
                                                              .center = ProjectionCenter::FromDegrees(55, 20, 0),
                                                              .interruption = IInterruption::MakePhilbrick()})});
     }},
    {202, [] {
         return Describe({kit::AspectOf<HEALPixEquatorial>(
             {.parameters = Parameters({std::make_shared<WholeParameterValue>(UTF8String(HEALPix::kPeaks), 4, std::make_shared<HEALPixFilter>())}),
              .names = {{"HEALPix", "HEALPix"}},
              .properties = kEqualArea})});
     }},
    // 203 Atlantis: the family's second half.
    {204, [] {
         return Describe({kit::AspectOf<CabotEquatorial>(
             {.parameters = Parameters({Choices(Cabot::kVariant, {"As inferred (3:4)", "As appears in Tarnwel"})}), .names = {{"Cabot", "Cabot"}}})});
     }},
    // 205 Bromley, 206 equal-area polynomial: the family's second half.
    {207, [] {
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
    // 216 sinucyli, 217 Tobler-Mercator: the family's second half.
    {218, [] {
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
         return Describe({kit::AspectOf<GallBomfordEquatorial>(
             {.names = {{"Gall-Bomford", "Gall-Bomford"}, {"Bomford modified Gall", "modified Gall"}}, .properties = Projection::kHasInverse})});
     }},
    {222, [] { return HufnagelPreset("Hufnagel V", "V", 60, -0.09523809523809523, 0.09523809523809523); }},
});

}  // namespace
