// The pseudoconic family's catalogue: its descriptors and presets at their positions 133 to 144,
// one row each. Werner stands before its base, Bonne, and is built in the registry's second pass.

#include "catalogue/kit/FamilyKit.h"
#include "evaluation/interruption/Presets.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projections/pseudoconic/Bonne.h"
#include "projections/pseudoconic/Polyconic.h"
#include "projections/pseudoconic/PseudoconicBlends.h"
#include "projections/pseudoconic/PseudoconicFilters.h"

using namespace PseudoconicFamily;

namespace {

// Flags are joined with |, as in the Bottomley and Bonne rows, the two that set this one. A row
// that sets neither flag, such as the polyconics or the gores, leaves its properties at their
// default.
constexpr std::uint8_t kInverse = Projection::kHasInverse;
constexpr std::uint8_t kEqualArea = Projection::kEqualArea;

// The parameters of a single real value guarded by a filter of class F.
template <class F>
std::shared_ptr<ProjectionParameterArray> WithReal(std::shared_ptr<ProjectionParameterArray> parameters, const char* label, double value) {
    // The value goes into the caller's own array and the same pointer comes back, so the call can
    // be nested in a row's initializer or stand alone with its result dropped, as the two homotopy
    // builders do. Each value gets a new filter object.
    parameters->Append(std::make_shared<RealParameterValue>(UTF8String(label), value, std::make_shared<F>()), 1, 1);
    return parameters;
}

// The parallel whose sine is the Albers cone constant of 29.5 and 45.5 degrees, in degrees.
double MeanSineParallel() {
    // The sines are averaged, not the angles: (0.7133 + 0.4924) / 2 = 0.6028, whose arc sine is
    // about 37.07 degrees, where the plain mean of the parallels would be 37.5. The two angles
    // repeat the Albers defaults given below and in row 135, so they must change together.
    return lum::Asin((lum::Sin(45.5 * kRadiansPerDegree) + lum::Sin(29.5 * kRadiansPerDegree)) / 2).ToScalar() * kDegreesPerRadian;
}

// The array's order is the choice, the weight, the two Albers parallels and last the Bonne
// parallel, which starts at the parallel matching the Albers cone.
std::shared_ptr<ProjectionParameterArray> AlbersBonneParameters() {
    auto initial = std::make_shared<EnumerationParameterValue>(UTF8String(PseudoconicFamily::AlbersBonne::kInitial));
    initial->AddChoice(UTF8String("Albers"));
    initial->AddChoice(UTF8String("Bonne"));
    // The selection is an index from 0 in the order the choices were added, so 1 is "Bonne".
    // Inserting a choice before it would shift what the index means.
    initial->SetSelection(1);
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(initial, 1, 1);
    // The returned pointer is the array already held here, so it can be ignored.
    WithReal<ParametricFilter>(parameters, PseudoconicFamily::AlbersBonne::kWeight, 0.5);
    // No entry names a Poles value, so each takes the default kIncluded and its filter admits the
    // poles.
    const auto latitudes = LatitudeParameters(
        {{"Albers standard parallel 1", 29.5}, {"Albers standard parallel 2", 45.5}, {"Bonne standard parallel", MeanSineParallel()}});
    // LatitudeParameters always makes a new array, so its entries are moved over one by one to
    // stand after the choice and the weight.
    for (std::uint64_t i = 0; i < latitudes->Count(); ++i) parameters->Append(latitudes->Value(i), 1, 1);
    return parameters;
}

// Same layout as the Albers-Bonne array, with a third choice and without a third parallel; index 0
// selects "Albers".
std::shared_ptr<ProjectionParameterArray> AlbersLambertParameters() {
    auto initial = std::make_shared<EnumerationParameterValue>(UTF8String(PseudoconicFamily::AlbersLambertHomotopy::kInitial));
    initial->AddChoice(UTF8String("Albers"));
    initial->AddChoice(UTF8String("Lambert azimuthal"));
    initial->AddChoice(UTF8String("Round-trip"));
    initial->SetSelection(0);
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(initial, 1, 1);
    WithReal<ParametricFilter>(parameters, PseudoconicFamily::AlbersLambertHomotopy::kWeight, 0.5);
    const auto latitudes = LatitudeParameters({{"Standard parallel 1", 29.5}, {"Standard parallel 2", 45.5}});
    for (std::uint64_t i = 0; i < latitudes->Count(); ++i) parameters->Append(latitudes->Value(i), 1, 1);
    return parameters;
}

// Both polyconic aspects take their names from here, so that the spherical and ellipsoidal forms
// cannot drift apart in naming.
std::vector<AspectName> Polyconics() {
    return {{"American polyconic", "American polyconic"}, {"polyconic", "polyconic"}, {"ordinary polyconic", "ordinary polyconic"}};
}

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gRegistered = kit::Register({
    {133, [] {
         // The leading :: picks the class at global scope. With the using directive above, the
         // bare name would also find the struct of the same name in PseudoconicFamily, whose
         // labels the parameter builder uses.
         return Describe({kit::AspectOf<::AlbersLambertHomotopy>({.parameters = AlbersLambertParameters(),
                                                                 .names = {{"Albers-Lambert homotopy", "Albers-Lambert homotopy"}},
                                                                 .properties = kEqualArea})});
     }},
    {134, [] {
         return Describe({kit::AspectOf<::AlbersBonne>({.parameters = AlbersBonneParameters(),
                                                      .names = {{"Albers-Bonne homotopy", "Albers-Bonne homotopy"}},
                                                      .properties = kEqualArea})});
     }},
    {135, [] {
         // WithReal appends after the four latitudes, so the weight comes last here, while in the
         // two homotopies it stands second.
         return Describe({kit::AspectOf<PseudoconicEAEquatorial>(
             {.parameters = WithReal<ParametricFilter>(LatitudeParameters({{kLatitudeOfOrigin, 0},
                                                                           {PseudoconicEA::kPhi1, 29.5},
                                                                           {PseudoconicEA::kPhi2, 45.5},
                                                                           {PseudoconicEA::kPhi3, MeanSineParallel()}}),
                                                       PseudoconicEA::kWeight, 0.5),
              .names = {{"equal-area pseudoconic", "equal-area pseudoconic"}},
              .properties = kEqualArea})});
     }},
    {136, [] {
         return Describe({kit::AspectOf<BottomleyEquatorial>({.parameters = LatitudeParameters({{kStandardParallel, 30}}),
                                                              .names = {{"Bottomley", "Bottomley"}},
                                                              .properties = kInverse | kEqualArea})});
     }},
    {137, [] {
         // The base is found by its name, so this string must agree with the name in row 143, and
         // the two value labels with that row's parameters. Both values are 90, which Bonne's
         // filters accept because its latitudes include the poles.
         return kit::MakePreset({.name = "Werner",
                                 .base = "Bonne",
                                 .names = {{"Werner", "Werner"}, {"Stab-Werner", "Stab-Werner"}},
                                 .values = {{kLatitudeOfOrigin, 90}, {kStandardParallel, 90}},
                                 .properties = kEqualArea});
     }},
    {138, [] {
         // The pole itself is refused here: kExcluded selects the filter for latitudes strictly
         // between the poles.
         return Describe({kit::AspectOf<ShieldEquatorial>({.parameters = LatitudeParameters({{kStandardParallel, 70, Poles::kExcluded}}),
                                                           .names = {{"shield", "shield"}},
                                                           .properties = kEqualArea})});
     }},
    {139, [] {
         return Describe({kit::AspectOf<RectangularPolyconicEquatorial>(
             {.parameters = LatitudeParameters({{kLatitudeOfOrigin, 0, Poles::kExcluded}, {kStandardParallel, 45, Poles::kExcluded}}),
              .names = {{"rectangular polyconic", "rectangular polyconic"}, {"War Office", "War Office"}}})});
     }},
    {140, [] {
         // One descriptor carries two aspects, the second for the ellipsoid. Each builds its own
         // latitude array, with equal label, default and filter; a change to one should be made to
         // the other.
         return Describe({kit::AspectOf<PolyconicEquatorial>(
                              {.parameters = LatitudeParameters({{kLatitudeOfOrigin, 0, Poles::kExcluded}}), .names = Polyconics()}),
                          kit::AspectOf<EllipsoidalPolyconicEquatorial>({.datum = AspectDatum::kEllipsoid,
                                                                         .parameters = LatitudeParameters({{kLatitudeOfOrigin, 0, Poles::kExcluded}}),
                                                                         .names = Polyconics()})});
     }},
    {141, [] {
         // Starting from an empty array leaves the warpage as the sole parameter. Its default 2.0
         // lies within the filter's range of 1 to 3 and equals the value the filter substitutes
         // for a refused one.
         return Describe({kit::AspectOf<GlobeGoresEquatorial>(
             {.parameters = WithReal<GoresKFilter>(std::make_shared<ProjectionParameterArray>(), GlobeGores::kWarpage, 2.0),
              .names = {{"globe gores", "globe gores"}},
              .interruption = IInterruption::MakeGlobeGores(12)})});
     }},
    {142, [] {
         // The default 1.2 is also HeartFittingFilter's substitute, so a refused factor falls back
         // to the initial one.
         return Describe({kit::AspectOf<HeartEquatorial>(
             {.parameters = WithReal<HeartFittingFilter>(LatitudeParameters({{kStandardParallel, 85, Poles::kExcluded}}),
                                                         "Meridian duplication factor x >> 0", 1.2),
              .names = {{"heart", "heart"}},
              .properties = kEqualArea})});
     }},
    {143, [] {
         // The escapes spell the accented letters as UTF-8 bytes. A hex escape runs on through any
         // hex digits after it; here p and t end it.
         return Describe({kit::AspectOf<BonneEquatorial>({.parameters = LatitudeParameters({{kLatitudeOfOrigin, 45}, {kStandardParallel, 45}}),
                                                          .names = {{"Bonne", "Bonne"},
                                                                    {"d\xC3\xA9p\xC3\xB4t de la guerre", "d\xC3\xA9p\xC3\xB4t de la guerre"},
                                                                    {"modified Flamsteed", "modified Flamsteed"}},
                                                          .properties = kInverse | kEqualArea})});
     }},
    {144, [] {
         // The default is Bonne's 45 degrees, but with the poles excluded.
         return Describe({kit::AspectOf<AmuletEquatorial>({.parameters = LatitudeParameters({{kStandardParallel, 45, Poles::kExcluded}}),
                                                           .names = {{"amulet", "amulet"}},
                                                           .properties = kEqualArea})});
     }},
});

}  // namespace
