// The cylindric family's catalogue: its descriptors and presets at their positions 60 to 82, one
// row each. The equal-area presets stand before their base and are built in the registry's second
// pass.

#include "catalogue/kit/FamilyKit.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projectionbase/AngleFromDMS.h"
#include "projections/cylindric/BSAM.h"
#include "projections/cylindric/Braun.h"
#include "projections/cylindric/Cassini.h"
#include "projections/cylindric/CentralCylindric.h"
#include "projections/cylindric/EqualAreaCylindric.h"
#include "projections/cylindric/Equirectangular.h"
#include "projections/cylindric/GallStereographic.h"
#include "projections/cylindric/Geographic.h"
#include "projections/cylindric/KarchenkoShabanova.h"
#include "projections/cylindric/Miller.h"
#include "projections/cylindric/Patterson.h"
#include "projections/cylindric/Pavlov.h"
#include "projections/cylindric/PlateCarree.h"
#include "projections/cylindric/UrmayevIII.h"

using namespace CylindricFamily;

namespace {

// The mark for aspects whose formulas carry their own inverse, such as the Cassini's geodesic
// walk. BSAM, Braun and the central cylindric provide the search hook and no inverse hook, and
// their rows below name no properties.
constexpr std::uint8_t kInverse = Projection::kHasInverse;
// Shared by the spherical and the ellipsoidal plate carrée of row 61. The Cassini in the same row
// takes plain kInverse, without the equidistant bit.
constexpr std::uint8_t kPlateCarree = Projection::kHasInverse | Projection::kFlag1 | Projection::kEquidistant;

// A standard parallel written in degrees, minutes and seconds, as the parameter stores it.
double ParallelFromDMS(double d, double m, double s) { return AngleFromDMS(d, m, s) * kDegreesPerRadian; }

// Builds a new array at each call, with the one enumeration that Braun's constructor reads.
// Because the array is not empty, a Braun made from it reads the choice and reports version 769,
// where an empty array leaves it at 768.
std::shared_ptr<ProjectionParameterArray> PerspectiveParameter() {
    // Braun asks for the choice by this same constant, so the parameter and its reader cannot
    // drift apart in spelling.
    auto perspective = std::make_shared<EnumerationParameterValue>(UTF8String(Braun::kPerspective));
    // The order of the two calls fixes the numbers: Braun tests the choice against 0 for the
    // antipodal form and takes anything else as the second. Swapping them would exchange the
    // formulas under the labels.
    perspective->AddChoice(UTF8String("Antipodal"));
    perspective->AddChoice(UTF8String("From ⅖R"));
    // Choice 0 agrees with what Braun does for an empty array, so both give the poles at +-2 tan
    // 45 = +-2; choice 1 would put them at 1.4 / 0.4 = 3.5.
    perspective->SetSelection(0);
    auto parameters = std::make_shared<ProjectionParameterArray>();
    // The pointer is moved into the array, so the enumeration has to be complete by here;
    // perspective is empty afterwards.
    parameters->Append(std::move(perspective), 1, 1);
    return parameters;
}

// These strings are both the names under which rows 74 and 66 describe their aspects and the base
// that presets refer to, so the two uses must stay equal. Mind the like-named
// Projection::kEqualArea, which is a property bit and not a text.
constexpr const char* kEqualArea = "cylindric equal-area";
constexpr const char* kEquidistant = "equidistant cylindric";

// The equal-area presets: a standard parallel of the spherical aspect, equal-area only.
kit::PresetDeclaration EqualAreaPreset(kit::PresetDeclaration preset, double parallel) {
    // The preset comes in by value and four of its fields are overwritten here: group, base,
    // values and properties. A caller's own setting of these is lost, while name, shortName,
    // names, centre and flags pass through untouched.
    preset.group = kEqualArea;
    preset.base = kEqualArea;
    // The parallel is in degrees, whether it comes from ParallelFromDMS or is written as a plain
    // number, as in rows 70 and 72.
    preset.values = {{kStandardParallel, parallel}};
    // An assignment and not an added bit: the presets do not name kInverse, although the spherical
    // aspect of row 74 does.
    preset.properties = Projection::kEqualArea;
    return preset;
}

// ---- the catalogue's rows ----

[[maybe_unused]] const bool gRegistered = kit::Register({
    {60, [] {
         return Describe({kit::AspectOf<UrmayevIIIEquatorial>({.names = {{"Urmayev III", "Urmayev III"}, {"Урмаева III", "Урмаева III"}}})});
     }},
    {61, [] {
         // One descriptor with three aspects, two of them on the ellipsoid. Of the three, the
         // Cassini alone gives a centre, with a quarter turn as its third component: its forward
         // lays the central meridian along x, the north pole at x = -M.
         return Describe(
             {kit::AspectOf<PlateCarreeEquatorial>(
                  {.names = {{"plate carrée", "plate carrée"}, {"simple cylindric", "simple cylindric"}}, .properties = kPlateCarree}),
              kit::AspectOf<PlateCarreeEllipsoidalEquatorial>(
                  {.datum = AspectDatum::kEllipsoid, .names = {{"plate carrée", "plate carrée"}}, .properties = kPlateCarree}),
              kit::AspectOf<PlateCarreeCassini>({.datum = AspectDatum::kEllipsoid,
                                                 .names = {{"transverse plate carrée", "transverse plate carrée"},
                                                           {"Cassini-Soldner", "Cassini-Soldner"},
                                                           {"Cassini", "Cassini"}},
                                                 .properties = kInverse,
                                                 .center = {0, 0, kHalfPi}})});
     }},
    {62, [] {
         // The second label ends in a Latin a (U+0061) after the Cyrillic letters, as it is shown.
         return Describe(
             {kit::AspectOf<PavlovEquatorial>({.names = {{"Pavlov cylindric", "Pavlov"}, {"цилиндрическая Павлова", "Павлов" "a"}}})});
     }},
    {63, [] {
         return Describe({kit::AspectOf<MillerEquatorial>({.names = {{"Miller cylindric", "Miller"}}, .properties = kInverse})});
     }},
    {64, [] {
         return Describe({kit::AspectOf<KarchenkoShabanovaEquatorial>(
             {.names = {{"Karchenko-Shabanova", "Karchenko-Shabanova"}, {"Карченко-Шабанова", "Карченко-Шабанова"}}})});
     }},
    {65, [] {
         return Describe(
             {kit::AspectOf<GallStereographicEquatorial>({.names = {{"Gall stereographic", "Gall stereographic"}}, .properties = kInverse})});
     }},
    {66, [] {
         // The first name is the one row 79 refers to as its base. The synonyms stand on the
         // spherical aspect; the ellipsoidal one repeats just the first name and names no inverse.
         return Describe({kit::AspectOf<EquirectangularEquatorial>({.parameters = StandardParallelParameters(),
                                                                    .names = {{kEquidistant, "equidistant"},
                                                                              {"equirectangular", "equirectangular"},
                                                                              {"rectangular", "rectangular"},
                                                                              {"Marinus", "Marinus"},
                                                                              {"la carte parallélogrammatique", "parallélogrammatique"}},
                                                                    .properties = kInverse | Projection::kEquidistant}),
                          kit::AspectOf<EquirectangularEllipsoidal>({.datum = AspectDatum::kEllipsoid,
                                                                     .parameters = StandardParallelParameters(),
                                                                     .names = {{kEquidistant, "equidistant"}},
                                                                     .properties = Projection::kEquidistant})});
     }},
    {67, [] {
         // On the sphere an equal-area cylindric is 2 pi cos phi0 wide and 2 / cos phi0 high, so
         // the parallel sets the ratio pi cos^2 phi0: about 1.30 for 50 degrees here, 2.36 for
         // Behrmann's 30.
         return kit::MakePreset(
             EqualAreaPreset({.name = "Balthasart", .names = {{"Balthasart", "Balthasart"}}}, ParallelFromDMS(50, 0, 0)));
     }},
    {68, [] {
         return kit::MakePreset(EqualAreaPreset(
             {.name = "Behrmann equal-area", .names = {{"Behrmann equal-area", "Behrmann equal-area"}}}, ParallelFromDMS(30, 0, 0)));
     }},
    {69, [] {
         // 37 + 4/60 + 17.166/3600 = 37.07144 degrees, where cos^2 phi0 = 2/pi: the map is twice
         // as wide as it is high. Rounding the seconds away would spoil that ratio.
         return kit::MakePreset(EqualAreaPreset(
             {.name = "Smyth equal-surface",
              .names = {{"Smyth equal-surface", "Smyth equal-surface"}, {"Craster rectangular equal-area", "Craster equal-area"}}},
             ParallelFromDMS(37, 4, 17.166)));
     }},
    {70, [] {
         // Whole degrees need no conversion, so 45.0 goes in directly; the ratio is pi/2, about
         // 1.57.
         return kit::MakePreset(EqualAreaPreset(
             {.name = "Gall orthographic",
              .names = {{"Gall orthographic", "Gall orthographic"}, {"Gall-Peters", "Gall-Peters"}, {"Peters", "Peters"}}},
             45.0));
     }},
    {71, [] {
         // Only the parallel is fixed, and the map opens turned by 180 degrees.
         kit::PresetDeclaration hoboDyer =
             EqualAreaPreset({.name = "Hobo-Dyer", .names = {{"Hobo-Dyer", "Hobo-Dyer"}}}, ParallelFromDMS(37, 30, 0));
         // Set after the helper, which leaves centre and flags alone. The centre is in radians,
         // while the parallel above is stored in degrees (37.5).
         hoboDyer.center = ProjectionCenter(0, 0, kPi);
         hoboDyer.flags = AspectFlags::Make(false, false, false, nullptr, {true});
         return kit::MakePreset(hoboDyer);
     }},
    {72, [] {
         // With the parallel at the equator cos phi0 is 1, so x is not compressed and the map is
         // pi times as wide as it is high.
         return kit::MakePreset(EqualAreaPreset({.name = "Lambert equal-area cylindric",
                                                 .shortName = "Lambert equal-area",
                                                 .names = {{"Lambert equal-area cylindric", "Lambert equal-area"}}},
                                                0.0));
     }},
    {73, [] {
         // 24 minutes are 0.4 of a degree, so 37.4 is stored, a tenth of a degree from Hobo-Dyer's
         // 37.5.
         return kit::MakePreset(EqualAreaPreset({.name = "Trystan Edwards", .names = {{"Trystan Edwards", "Trystan Edwards"}}},
                                                ParallelFromDMS(37, 24, 0)));
     }},
    {74, [] {
         // The base of rows 67 to 73 and of row 80, found through the name kEqualArea; renaming it
         // here alone would leave those presets without their base.
         return Describe({.group = kEqualArea},
                         {kit::AspectOf<EqualAreaEquatorial>({.parameters = StandardParallelParameters(),
                                                              .names = {{kEqualArea, "equal-area"}},
                                                              .properties = kInverse | Projection::kEqualArea}),
                          kit::AspectOf<EqualAreaEllipsoidal>({.datum = AspectDatum::kEllipsoid,
                                                               .parameters = StandardParallelParameters(),
                                                               .names = {{kEqualArea, "equal-area"}},
                                                               .properties = Projection::kEqualArea})});
     }},
    {75, [] {
         // The extent's corners are in degrees and lie inside the domain, which ends at pi/2 -
         // 0.1, about 84.27 degrees: y reaches tan 75 = 3.73 in the default view, against 9.97 at
         // the outline.
         return Describe({kit::AspectOf<CentralEquatorial>({.names = {{"central cylindric", "central"},
                                                                      {"perspective cylindric", "perspective"},
                                                                      {"simple perspective cylindric", "simple perspective"}},
                                                            .extent = std::make_shared<CornersUserPathSpec>(75.0, -75.0, -180.0, 180.0)})});
     }},
    {76, [] { return Describe({kit::AspectOf<BSAMEquatorial>({.names = {{"BSAM", "BSAM"}, {"БСАМ", "БСАМ"}}})}); }},
    {77, [] {
         // The array has to hold the "Perspective" parameter, since Braun looks it up in whatever
         // array is not empty.
         return Describe({kit::AspectOf<BraunEquatorial>({.parameters = PerspectiveParameter(), .names = {{"Braun cylindric", "Braun"}}})});
     }},
    {78, [] {
         // "lat⁄lon" is written with the fraction slash U+2044.
         return Describe({kit::AspectOf<GeographicProjection>(
             {.datum = AspectDatum::kEllipsoid,
              .names = {{"geographic projection", "geographic"}, {"plane chart", "plane chart"}, {"lat⁄lon", "lat⁄lon"}},
              .properties = kInverse,
              .flags = AspectFlags::Make(false, true, false, nullptr, {})})});
     }},
    {79, [] {
         // Built on the equidistant base, so it bypasses EqualAreaPreset, which would force the
         // equal-area base and property on it.
         return kit::MakePreset({.name = "Gall isographic",
                                 .base = kEquidistant,
                                 .names = {{"Gall isographic", "Gall isographic"}},
                                 .values = {{kStandardParallel, ParallelFromDMS(45, 0, 0)}}});
     }},
    {80, [] {
         // cos^2 phi0 = 1/pi: the map of the whole sphere is as wide as it is high.
         const double degrees = lum::Acos(lum::Sqrt(1 / kPi)).ToScalar() * kDegreesPerRadian;
         // The angle is about 55.654 degrees, passed as fractional degrees with no minutes or
         // seconds. Width 2 pi cos phi0 and height 2 / cos phi0 then both come to 2 sqrt(pi),
         // about 3.545.
         return kit::MakePreset(EqualAreaPreset(
             {.name = "Tobler world in a square", .shortName = "Tobler", .names = {{"Tobler world in a square", "Tobler"}}},
             ParallelFromDMS(degrees, 0, 0)));
     }},
    {81, [] { return Describe({kit::AspectOf<PattersonEquatorial>({.names = {{"Patterson", "Patterson"}}})}); }},
    {82, [] {
         // The base is spelled out and must match the first name in row 75. No values are given,
         // as the central cylindric has no standard parallel; the preset differs by its centre, a
         // quarter turn in radians.
         return kit::MakePreset(
             {.name = "Vetch", .base = "central cylindric", .names = {{"Vetch", "Vetch"}}, .center = ProjectionCenter(0, 0, kHalfPi)});
     }},
});

}  // namespace
