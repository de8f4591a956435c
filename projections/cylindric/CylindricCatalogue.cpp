// The cylindric family's catalogue: its descriptors, its presets and their positions 60 to 82.
// The equal-area presets stand before their base and are built in the registry's second pass.

#include "projections/cylindric/CylindricCatalogue.h"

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

constexpr std::uint8_t kInverse = Projection::kHasInverse;
constexpr std::uint8_t kPlateCarree = Projection::kHasInverse | Projection::kFlag1 | Projection::kEquidistant;

// A standard parallel written in degrees, minutes and seconds, as the parameter stores it.
double ParallelFromDMS(double d, double m, double s) { return AngleFromDMS(d, m, s) * kDegreesPerRadian; }

std::shared_ptr<ProjectionParameterArray> PerspectiveParameter() {
    auto perspective = std::make_shared<EnumerationParameterValue>(UTF8String(Braun::kPerspective));
    perspective->AddChoice(UTF8String("Antipodal"));
    perspective->AddChoice(UTF8String("From ⅖R"));
    perspective->SetSelection(0);
    auto parameters = std::make_shared<ProjectionParameterArray>();
    parameters->Append(std::move(perspective), 1, 1);
    return parameters;
}

constexpr const char* kEqualArea = "cylindric equal-area";
constexpr const char* kEquidistant = "equidistant cylindric";

// The equal-area presets: a standard parallel of the spherical aspect, equal-area only.
kit::PresetDeclaration EqualAreaPreset(kit::PresetDeclaration preset, double parallel) {
    preset.group = kEqualArea;
    preset.base = kEqualArea;
    preset.values = {{kStandardParallel, parallel}};
    preset.properties = Projection::kEqualArea;
    return preset;
}

}  // namespace

// ---- descriptors ----

// Each class adds nothing but its name; the constructors it inherits are public as the base's are.

class UrmayevIIIDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class PlateCarreeDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class PavlovDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class MillerDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class KarchenkoShabanovaDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class GallStereographicDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class EquirectangularDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class EqualAreaCylindricDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class CentralCylindricDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class BSAMDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class BraunDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class GetGeographicDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };
class PattersonDescriptor final : public kit::Descriptor { using Descriptor::Descriptor; };

class BalthasartDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class BehrmannEADescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class CrasterRectangularDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class GallOrthographicDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class HoboDyerDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class LambertEACylindricDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class TrystanEdwardsDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class GallIsographicDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class ToblerDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };
class VetchDescriptor final : public kit::PresetDescriptor { using PresetDescriptor::PresetDescriptor; };

// ---- creators ----

std::unique_ptr<IProjectionDescriptor> MakeUrmayevIIIDescriptor() {
    return Describe<UrmayevIIIDescriptor>(
        {.name = "Urmayev III"},
        {kit::AspectOf<UrmayevIIIEquatorial>({.names = {{"Urmayev III", "Urmayev III"}, {"Урмаева III", "Урмаева III"}}})});
}

std::unique_ptr<IProjectionDescriptor> MakePlateCarreeDescriptor() {
    return Describe<PlateCarreeDescriptor>(
        {.name = "plate carrée"},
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
}

std::unique_ptr<IProjectionDescriptor> MakePavlovDescriptor() {
    // The second label ends in a Latin a (U+0061) after the Cyrillic letters, as it is shown.
    return Describe<PavlovDescriptor>(
        {.name = "Pavlov cylindric", .shortName = "Pavlov"},
        {kit::AspectOf<PavlovEquatorial>(
            {.names = {{"Pavlov cylindric", "Pavlov"}, {"цилиндрическая Павлова", "Павлов" "a"}}})});
}

std::unique_ptr<IProjectionDescriptor> MakeMillerDescriptor() {
    return Describe<MillerDescriptor>(
        {.name = "Miller cylindric", .shortName = "Miller"},
        {kit::AspectOf<MillerEquatorial>({.names = {{"Miller cylindric", "Miller"}}, .properties = kInverse})});
}

std::unique_ptr<IProjectionDescriptor> MakeKarchenkoShabanovaDescriptor() {
    return Describe<KarchenkoShabanovaDescriptor>(
        {.name = "Karchenko-Shabanova"},
        {kit::AspectOf<KarchenkoShabanovaEquatorial>(
            {.names = {{"Karchenko-Shabanova", "Karchenko-Shabanova"}, {"Карченко-Шабанова", "Карченко-Шабанова"}}})});
}

std::unique_ptr<IProjectionDescriptor> MakeGallStereographicDescriptor() {
    return Describe<GallStereographicDescriptor>(
        {.name = "Gall stereographic"},
        {kit::AspectOf<GallStereographicEquatorial>({.names = {{"Gall stereographic", "Gall stereographic"}}, .properties = kInverse})});
}

std::unique_ptr<IProjectionDescriptor> MakeEquirectangularDescriptor() {
    return Describe<EquirectangularDescriptor>(
        {.name = kEquidistant, .shortName = "equidistant"},
        {kit::AspectOf<EquirectangularEquatorial>({.parameters = StandardParallelParameters(),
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
}

std::unique_ptr<IProjectionDescriptor> MakeBalthasartDescriptor() {
    return kit::MakePreset<BalthasartDescriptor>(
        EqualAreaPreset({.name = "Balthasart", .names = {{"Balthasart", "Balthasart"}}}, ParallelFromDMS(50, 0, 0)));
}

std::unique_ptr<IProjectionDescriptor> MakeBehrmannEADescriptor() {
    return kit::MakePreset<BehrmannEADescriptor>(EqualAreaPreset(
        {.name = "Behrmann equal-area", .names = {{"Behrmann equal-area", "Behrmann equal-area"}}}, ParallelFromDMS(30, 0, 0)));
}

std::unique_ptr<IProjectionDescriptor> MakeCrasterRectangularDescriptor() {
    return kit::MakePreset<CrasterRectangularDescriptor>(EqualAreaPreset(
        {.name = "Smyth equal-surface",
         .names = {{"Smyth equal-surface", "Smyth equal-surface"}, {"Craster rectangular equal-area", "Craster equal-area"}}},
        ParallelFromDMS(37, 4, 17.166)));
}

std::unique_ptr<IProjectionDescriptor> MakeGallOrthographicDescriptor() {
    return kit::MakePreset<GallOrthographicDescriptor>(EqualAreaPreset(
        {.name = "Gall orthographic",
         .names = {{"Gall orthographic", "Gall orthographic"}, {"Gall-Peters", "Gall-Peters"}, {"Peters", "Peters"}}},
        45.0));
}

std::unique_ptr<IProjectionDescriptor> MakeHoboDyerDescriptor() {
    // Only the parallel is fixed, and the map opens turned by 180 degrees.
    kit::PresetDeclaration hoboDyer = EqualAreaPreset({.name = "Hobo-Dyer", .names = {{"Hobo-Dyer", "Hobo-Dyer"}}},
                                                      ParallelFromDMS(37, 30, 0));
    hoboDyer.center = ProjectionCenter(0, 0, kPi);
    hoboDyer.flags = AspectFlags::Make(false, false, false, nullptr, {true});
    return kit::MakePreset<HoboDyerDescriptor>(hoboDyer);
}

std::unique_ptr<IProjectionDescriptor> MakeLambertEACylindricDescriptor() {
    return kit::MakePreset<LambertEACylindricDescriptor>(EqualAreaPreset(
        {.name = "Lambert equal-area cylindric",
         .shortName = "Lambert equal-area",
         .names = {{"Lambert equal-area cylindric", "Lambert equal-area"}}},
        0.0));
}

std::unique_ptr<IProjectionDescriptor> MakeTrystanEdwardsDescriptor() {
    return kit::MakePreset<TrystanEdwardsDescriptor>(EqualAreaPreset(
        {.name = "Trystan Edwards", .names = {{"Trystan Edwards", "Trystan Edwards"}}}, ParallelFromDMS(37, 24, 0)));
}

std::unique_ptr<IProjectionDescriptor> MakeEqualAreaCylindricDescriptor() {
    return Describe<EqualAreaCylindricDescriptor>(
        {.name = kEqualArea, .shortName = "equal-area", .group = kEqualArea},
        {kit::AspectOf<EqualAreaEquatorial>({.parameters = StandardParallelParameters(),
                                             .names = {{kEqualArea, "equal-area"}},
                                             .properties = kInverse | Projection::kEqualArea}),
         kit::AspectOf<EqualAreaEllipsoidal>({.datum = AspectDatum::kEllipsoid,
                                              .parameters = StandardParallelParameters(),
                                              .names = {{kEqualArea, "equal-area"}},
                                              .properties = Projection::kEqualArea})});
}

std::unique_ptr<IProjectionDescriptor> MakeCentralCylindricDescriptor() {
    return Describe<CentralCylindricDescriptor>(
        {.name = "central cylindric", .shortName = "central"},
        {kit::AspectOf<CentralEquatorial>({.names = {{"central cylindric", "central"},
                                                     {"perspective cylindric", "perspective"},
                                                     {"simple perspective cylindric", "simple perspective"}},
                                           .extent = std::make_shared<CornersUserPathSpec>(75.0, -75.0, -180.0, 180.0)})});
}

std::unique_ptr<IProjectionDescriptor> MakeBSAMDescriptor() {
    return Describe<BSAMDescriptor>({.name = "BSAM"},
                                    {kit::AspectOf<BSAMEquatorial>({.names = {{"BSAM", "BSAM"}, {"БСАМ", "БСАМ"}}})});
}

std::unique_ptr<IProjectionDescriptor> MakeBraunDescriptor() {
    return Describe<BraunDescriptor>(
        {.name = "Braun cylindric", .shortName = "Braun"},
        {kit::AspectOf<BraunEquatorial>({.parameters = PerspectiveParameter(), .names = {{"Braun cylindric", "Braun"}}})});
}

std::unique_ptr<IProjectionDescriptor> MakeGeographicDescriptor() {
    // "lat⁄lon" is written with the fraction slash U+2044.
    return Describe<GetGeographicDescriptor>(
        {.name = "geographic projection", .shortName = "geographic"},
        {kit::AspectOf<GeographicProjection>(
            {.datum = AspectDatum::kEllipsoid,
             .names = {{"geographic projection", "geographic"}, {"plane chart", "plane chart"}, {"lat⁄lon", "lat⁄lon"}},
             .properties = kInverse,
             .flags = AspectFlags::Make(false, true, false, nullptr, {})})});
}

std::unique_ptr<IProjectionDescriptor> MakeGallIsographicDescriptor() {
    return kit::MakePreset<GallIsographicDescriptor>({.name = "Gall isographic",
                                                      .base = kEquidistant,
                                                      .names = {{"Gall isographic", "Gall isographic"}},
                                                      .values = {{kStandardParallel, ParallelFromDMS(45, 0, 0)}}});
}

std::unique_ptr<IProjectionDescriptor> MakeToblerDescriptor() {
    // cos^2 phi0 = 1/pi: the map of the whole sphere is as wide as it is high.
    const double degrees = lum::Acos(lum::Sqrt(1 / kPi)).ToScalar() * kDegreesPerRadian;
    return kit::MakePreset<ToblerDescriptor>(EqualAreaPreset(
        {.name = "Tobler world in a square", .shortName = "Tobler", .names = {{"Tobler world in a square", "Tobler"}}},
        ParallelFromDMS(degrees, 0, 0)));
}

std::unique_ptr<IProjectionDescriptor> MakePattersonDescriptor() {
    return Describe<PattersonDescriptor>({.name = "Patterson"},
                                         {kit::AspectOf<PattersonEquatorial>({.names = {{"Patterson", "Patterson"}}})});
}

std::unique_ptr<IProjectionDescriptor> MakeVetchDescriptor() {
    return kit::MakePreset<VetchDescriptor>({.name = "Vetch",
                                             .base = "central cylindric",
                                             .names = {{"Vetch", "Vetch"}},
                                             .center = ProjectionCenter(0, 0, kHalfPi)});
}

// ---- the catalogue's rows ----

namespace {

[[maybe_unused]] const bool gRegistered = kit::Register({
    {60, MakeUrmayevIIIDescriptor},
    {61, MakePlateCarreeDescriptor},
    {62, MakePavlovDescriptor},
    {63, MakeMillerDescriptor},
    {64, MakeKarchenkoShabanovaDescriptor},
    {65, MakeGallStereographicDescriptor},
    {66, MakeEquirectangularDescriptor},
    {67, MakeBalthasartDescriptor},
    {68, MakeBehrmannEADescriptor},
    {69, MakeCrasterRectangularDescriptor},
    {70, MakeGallOrthographicDescriptor},
    {71, MakeHoboDyerDescriptor},
    {72, MakeLambertEACylindricDescriptor},
    {73, MakeTrystanEdwardsDescriptor},
    {74, MakeEqualAreaCylindricDescriptor},
    {75, MakeCentralCylindricDescriptor},
    {76, MakeBSAMDescriptor},
    {77, MakeBraunDescriptor},
    {78, MakeGeographicDescriptor},
    {79, MakeGallIsographicDescriptor},
    {80, MakeToblerDescriptor},
    {81, MakePattersonDescriptor},
    {82, MakeVetchDescriptor},
});

}  // namespace
