// The azimuthal family's first part in the catalogue: its rows (checked by the catalogue frame),
// names that find nothing, and presets that map as their base with their values.

#include "AzimuthalTestSupport.h"
#include "projections/tests/catalogue/CatalogueRows.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/factories/Aspect.h"
#include "catalogue/registry/ProjectionManagerError.h"
#include "projections/azimuthal/AzimuthalEquidistant.h"
#include "projections/azimuthal/Gnomonic.h"
#include "projections/azimuthal/LambertAzimuthal.h"
#include "projections/azimuthal/Orthographic.h"
#include "projections/azimuthal/Perspective.h"
#include "projections/azimuthal/Stereographic.h"
#include "projections/azimuthal/TiltedPerspective.h"
#include "projections/azimuthal/TwoPoint.h"
#include "projections/azimuthal/Wiechel.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

using namespace AzimuthalTest;

// Describes the azimuthal projections as the catalogue should hold them and checks how presets
// relate to their base projections. Rows builds the expected entries once, and the instantiation
// below hands them to the shared CatalogueRow suite, which runs on each entry. Two further tests
// ask the catalogue directly: one with names that must not be found, one comparing presets with
// their bases. The preset distances stand both in Rows and in that last test, so a changed value
// has to be changed in both places.
constexpr const char* kPerspective = "perspective";
// Serves both as the name of row 17 and as the base of the five presets that fix its distance, so
// the row and the references to it can't drift apart. The last test spells the same name out in
// its call to Make.
constexpr const char* kFarside = "far-side perspective";
// Latitude pi/2 in radians, longitude 0 and no rotation: the centre expected of most polar aspects
// here.
const ProjectionCenter kNorth(kHalfPi, 0, 0);
// The far-side presets fix their distance only.
const CatalogueRows::Restrictions kDistanceOnly{.fixed = {true}};

// Entries stand in ascending catalogue position, with gaps such as 18 and 23 to 26. Aspects are
// listed in index order: gnomonic has the sphere at 0, the polar ellipsoid at 1 and the oblique
// ellipsoid at 2. Each name pair holds the full name and then the short one, the same text twice
// where there is no shorter form. James states one parameter but no default number because its
// parameter is an enumeration, not a real value.
std::vector<CatalogueRows::Entry> Rows() {
    using CatalogueRows::Circle;
    // Radians: 0.41015 is 23.5 degrees and 0.26180 is 15 degrees, so the two centres share a
    // latitude and differ only in longitude.
    const ProjectionCenter james(0.41015237421866746, 0.2617993877991494, 0), twilight(0.41015237421866746, 0, 0);
    return CatalogueRows::Family("Azimuthal", {
        {.position = 11, .name = "AMS lunar", .group = kPerspective, .base = kFarside,
         .aspects = {{.makes = typeid(FarsidePerspectivePolar), .names = {{"AMS lunar", "AMS lunar"}}, .code = 1, .restrictions = kDistanceOnly,
                      .parameters = 1, .defaults = {1.53748}}}},
        {.position = 12, .name = "James far-side perspective", .shortName = "James", .group = kPerspective,
         .aspects = {{.makes = typeid(JamesPerspectivePolar), .names = {{"James far-side perspective", "James"}}, .code = 1, .properties = 1,
                      .centre = james, .parameters = 1, .extent = Circle(113.5)}}},
        {.position = 13, .name = "Fischer far-side perspective", .shortName = "Fischer", .group = kPerspective, .base = kFarside,
         .aspects = {{.makes = typeid(FarsidePerspectivePolar), .names = {{"Fischer far-side perspective", "Fischer"}}, .code = 1,
                      .restrictions = kDistanceOnly, .centre = kNorth, .parameters = 1, .defaults = {1.7519383938841089}}}},
        {.position = 14, .name = "Lowry", .group = kPerspective, .base = kFarside,
         .aspects = {{.makes = typeid(FarsidePerspectivePolar), .names = {{"Lowry", "Lowry"}}, .code = 1, .restrictions = kDistanceOnly,
                      .centre = kNorth, .parameters = 1, .defaults = {1.6858}}}},
        {.position = 15, .name = "Gretschel", .group = kPerspective, .base = kFarside,
         .aspects = {{.makes = typeid(FarsidePerspectivePolar), .names = {{"Gretschel", "Gretschel"}}, .code = 1, .restrictions = kDistanceOnly,
                      .centre = kNorth, .parameters = 1, .defaults = {(std::sqrt(5.0) + 1) / 2}}}},
        {.position = 16, .name = "Clarke twilight", .group = kPerspective, .base = kFarside,
         .aspects = {{.makes = typeid(FarsidePerspectivePolar), .names = {{"Clarke twilight", "Clarke twilight"}}, .code = 1,
                      .restrictions = kDistanceOnly, .centre = twilight, .parameters = 1, .defaults = {1.4}, .extent = Circle(108)}}},
        {.position = 17, .name = kFarside, .group = kPerspective,
         .aspects = {{.makes = typeid(FarsidePerspectivePolar), .names = {{kFarside, kFarside}}, .code = 1, .properties = 1, .centre = kNorth,
                      .parameters = 1, .defaults = {1.4}}}},
        {.position = 19, .name = "Lambert azimuthal equal-area", .shortName = "Lambert equal-area",
         .aspects = {{.makes = typeid(LambertAzimuthalPolar),
                      .names = {{"Lambert azimuthal equal-area", "Lambert equal-area"}, {"zenithal equal-area", "zenithal equal-area"},
                                {"zenithal equivalent", "zenithal equivalent"}},
                      .properties = 9, .centre = kNorth}}},
        {.position = 20, .name = "Wiechel",
         .aspects = {{.makes = typeid(WeichelPolar), .names = {{"Wiechel", "Wiechel"}}, .properties = 8, .centre = kNorth}}},
        {.position = 21, .name = "stereographic", .group = kPerspective,
         .aspects = {{.makes = typeid(StereographicPolar), .names = {{"stereographic", "stereographic"}, {"planisph\xC3\xA6rium", "planisph\xC3\xA6rium"}},
                      .code = 1, .properties = 4, .centre = kNorth, .extent = Circle(120)}}},
        {.position = 22, .name = "Lorgna", .base = "Lambert azimuthal equal-area",
         .aspects = {{.makes = typeid(LambertAzimuthalPolar), .names = {{"Lorgna", "Lorgna"}}, .properties = 8,
                      .restrictions = CatalogueRows::Restrictions{.datum = true, .centre = true}, .centre = kNorth}}},
        {.position = 27, .name = "azimuthal equidistant", .shortName = "equidistant",
         .aspects = {{.makes = typeid(AzimuthalEquidistantPolar),
                      .names = {{"azimuthal equidistant", "equidistant"}, {"Postel", "Postel"}, {"zenithal equidistant", "zenithal equidistant"}},
                      .properties = 17, .centre = kNorth}}},
        {.position = 28, .name = "Airy",
         .aspects = {{.makes = typeid(AiryPolar), .names = {{"Airy", "Airy"}}, .code = 1, .centre = kNorth, .parameters = 1, .defaults = {90},
                      .extent = Circle(120)}}},
        {.position = 29, .name = "orthographic", .group = kPerspective,
         .aspects = {{.makes = typeid(OrthographicPolar), .names = {{"orthographic", "orthographic"}, {"analemma", "analemma"}}, .properties = 1,
                      .centre = kNorth}}},
        {.position = 30, .name = "gnomonic", .group = kPerspective,
         .aspects = {{.makes = typeid(GnomonicPolar),
                      .names = {{"gnomonic", "gnomonic"}, {"gnomic", "gnomic"}, {"horologium", "horologium"}, {"central", "central"}}, .code = 1,
                      .centre = kNorth, .extent = Circle(60)},
                     {.makes = typeid(GnomonicEllipsoidalPolar), .names = {{"gnomonic", "gnomonic"}}, .code = 1, .datum = 1, .properties = 1,
                      .centre = kNorth, .extent = Circle(60)},
                     {.makes = typeid(GnomonicEllipsoidalOblique), .names = {{"gnomonic", "gnomonic"}}, .kind = 3, .code = 1, .datum = 1,
                      .properties = 1, .centre = ProjectionCenter(0.8984726962000035, 0, 0), .extent = Circle(60)}}},
        // The two-point maps' centres are imposed by their anchors.
        {.position = 31, .name = "two-point equidistant",
         .aspects = {{.makes = typeid(TwoPointEquidistant),
                      .names = {{"two-point equidistant", "two-point equidistant"}, {"doubly equidistant", "doubly equidistant"}}, .kind = 6,
                      .code = 1, .properties = 16, .centre = std::nullopt, .parameters = 2}}},
        {.position = 32, .name = "two-point azimuthal",
         .aspects = {{.makes = typeid(TwoPointAzimuthal),
                      .names = {{"two-point azimuthal", "two-point azimuthal"}, {"doubly azimuthal", "doubly azimuthal"}, {"orthodromic", "orthodromic"},
                                {"Close", "Close"}, {"McCaw", "McCaw"}, {"Immler", "Immler"}},
                      .kind = 6, .code = 1, .centre = std::nullopt, .parameters = 2, .extent = Circle(60)}}},
        {.position = 34, .name = "vertical perspective", .group = kPerspective,
         .aspects = {{.makes = typeid(PerspectivePolar), .names = {{"vertical perspective", "vertical perspective"}}, .code = 1, .properties = 1,
                      .centre = kNorth, .parameters = 1, .defaults = {15000}}}},
        {.position = 36, .name = "tilted perspective", .group = kPerspective,
         .aspects = {{.makes = typeid(TiltedPerspective), .names = {{"tilted perspective", "tilted perspective"}}, .properties = 1, .centre = kNorth,
                      .parameters = 3, .defaults = {30, 15000, 50}}}},
    });
}

// GoogleTest copies the entries when the suite is registered, so a new entry in Rows becomes a
// test without further code. RowName supplies the test name's suffix, which must be unique within
// the suite.
INSTANTIATE_TEST_SUITE_P(Azimuthal, CatalogueRow, testing::ValuesIn(Rows()), CatalogueRows::RowName);

TEST(AzimuthalCatalogue, MenuOnlyNamesAndNearMissesFindNothing) {
    // The first four are short names from the rows above, which label a projection but are no
    // lookup keys. The others each miss a registered name narrowly: "ae" for the single letter in
    // the UTF-8 name, the spelling of the class WeichelPolar for "Wiechel", and a capital T, which
    // shows that lookup minds case.
    CatalogueRows::ExpectUnregistered({"James", "Fischer", "equidistant", "Lambert equal-area", "planisphaerium", "Weichel", "Two-point azimuthal"});
}

TEST(AzimuthalCatalogue, PresetsFixTheirValuesOverTheirBase) {
    // Only presets based on the far-side perspective belong here. James is left out because it has
    // no base and its parameter is a choice of variant.
    const struct {
        const char* preset;
        double distance;
    } farside[] = {{"AMS lunar", 1.53748}, {"Fischer far-side perspective", 1.7519383938841089}, {"Lowry", 1.6858},
                   {"Gretschel", (std::sqrt(5.0) + 1) / 2}, {"Clarke twilight", 1.4}};
    for (const auto& f : farside) {
        // Value 0 is the preset's only parameter. The cast gives null if it is not a real number.
        const auto* value = dynamic_cast<const RealParameterValue*>(FactoryOf(f.preset)->GetDefaultValues()->Value(0).get());
        // Must be fatal, since the lines below dereference the pointer. A failure here ends the
        // whole test, including the Lorgna check.
        ASSERT_TRUE(value) << f.preset;
        // The label matters as well as the number, because Make finds the base's parameter by this
        // same label.
        EXPECT_EQ(value->GetLabel(), UTF8String(AzimuthalFamily::Perspective::kCentreDistance));
        EXPECT_DOUBLE_EQ(value->GetValue(), f.distance) << f.preset;
        // The preset maps as its base does with that distance.
        const auto base = Make("far-side perspective", {{AzimuthalFamily::Perspective::kCentreDistance, f.distance}});
        // No settings are passed, so the distance can come only from the preset's own defaults.
        const auto preset = Make(f.preset);
        // Exact equality is meant: both objects are the same class with the same distance, so they
        // do the same arithmetic. The points must stay visible for every preset. The tightest
        // limit is Fischer's, asin(-1/1.7519) or about -34.8 degrees, well below both latitudes.
        for (const Spherical& p : {Spherical(1.2, 0.3, 0), Spherical(0.9, -2.0, 0)}) EXPECT_EQ(preset->Forward(p), base->Forward(p)) << f.preset;
    }
    // Lorgna has no parameter to fix. It differs from its base in its restrictions, not in its
    // formulas.
    const auto lorgna = Make("Lorgna"), lambert = Make("Lambert azimuthal equal-area");
    // Both should give about (0.9988, -0.6413): the radius is 2 sin((pi/2 - 0.3)/2) = 1.18700,
    // with x = rho sin 1 and y = -rho cos 1.
    EXPECT_EQ(lorgna->Forward({0.3, 1.0, 0}), lambert->Forward({0.3, 1.0, 0}));
}

}  // namespace
