// The cylindric family in the catalogue: its rows (checked by the catalogue frame), menu labels
// that find nothing, the presets' parallels, the factories' refusals of what their restrictions
// refuse (with the exact texts), and the presets that stand before their base built in the
// registry's second pass.

#include "CylindricTestSupport.h"
#include "projections/tests/catalogue/CatalogueRows.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "catalogue/factories/Aspect.h"
#include "catalogue/aspects/AspectList.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/classes/ProjectionClass.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/ParameterFilters.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "projections/cylindric/Braun.h"
#include "projections/cylindric/BSAM.h"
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

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

namespace {

using namespace CylindricTest;

// The position in this array is the error code, since the tests look texts up as kTexts[code]. A
// refused parameter count is 3, a wrong parameter kind 4, a value off the fixed one 5, a datum 6
// and a centre 7. Inserting or reordering lines therefore shifts what the refusal tests compare.
// The code -1, which stands for no refusal here, must not be used as an index.
const char* const kTexts[] = {
    "ProjectionFactoryError: Unable to find base projection.",
    "ProjectionFactoryError: A projection aspect declared a different number of menu names than full names.",
    "ProjectionFactoryError: The parameter count and ProjectInvariant count do not match.",
    "ProjectionFactoryError: Wrong number of parameters supplied.",
    "ProjectionFactoryError: Incorrect parameter type supplied.",
    "ProjectionFactoryError: Parameter value is outside of legal range for projection.",
    "ProjectionFactoryError: This datum isn't allowed for projection.",
    "ProjectionFactoryError: This projection center is not allowed for this projection.",
};

// ---- the catalogue's rows ----

constexpr const char* kEqualArea = "cylindric equal-area";
// The three numbers are latitude, longitude and rotation, in radians. A quarter turn about a
// centre on the equator gives the transverse position that the plate carrée's third aspect and
// Vetch start from.
const ProjectionCenter kTransverse(0, 0, kHalfPi);
// In degrees, unlike the centres, which are in radians. The central cylindric's ordinate is
// tan(latitude) and runs to infinity at the poles, so its row and Vetch's expect a band cut at 75
// degrees north and south.
const CatalogueRows::Extent kBand = CatalogueRows::Corners(75, -75, -180, 180);
// The presets' restrictions but for their parallel, and the geographic projection's.
const CatalogueRows::Restrictions kParallelOnly{.fixed = {true}};
// Fixing the centre still leaves its longitude free: the geographic projection's refusal test
// accepts longitudes 3.0 and -1.0 but gets code 7 for a latitude or rotation of 0.5.
const CatalogueRows::Restrictions kCentreFixed{.centre = true};

// Positions run from 60 to 82 without a gap, 23 rows, and the second-pass test below relies on the
// same range and count. A field left out of an entry takes its default, and designated
// initialisers must keep the order in which the members are declared. Presets such as Balthasart
// name the projection they are derived from in .base. In a .names pair the long, registered name
// comes first and the short label second; the two are the same where there is no shorter label.
std::vector<CatalogueRows::Entry> Rows() {
    return CatalogueRows::Family("Cylindric", {
        {.position = 60, .name = "Urmayev III",
         .aspects = {{.makes = typeid(UrmayevIIIEquatorial), .names = {{"Urmayev III", "Urmayev III"}, {"Урмаева III", "Урмаева III"}}, .kind = 1}}},
        {.position = 61, .name = "plate carrée",
         .aspects = {{.makes = typeid(PlateCarreeEquatorial), .names = {{"plate carrée", "plate carrée"}, {"simple cylindric", "simple cylindric"}},
                      .kind = 1, .properties = 19},
                     {.makes = typeid(PlateCarreeEllipsoidalEquatorial), .names = {{"plate carrée", "plate carrée"}}, .kind = 1, .datum = 1,
                      .properties = 19},
                     {.makes = typeid(PlateCarreeCassini),
                      .names = {{"transverse plate carrée", "transverse plate carrée"}, {"Cassini-Soldner", "Cassini-Soldner"}, {"Cassini", "Cassini"}},
                      .kind = 2, .datum = 1, .properties = 1, .centre = kTransverse}}},
        {.position = 62, .name = "Pavlov cylindric", .shortName = "Pavlov",
         .aspects = {{.makes = typeid(PavlovEquatorial),
                      .names = {{"Pavlov cylindric", "Pavlov"}, {"цилиндрическая Павлова", "\xD0\x9F\xD0\xB0\xD0\xB2\xD0\xBB\xD0\xBE\xD0\xB2" "a"}},
                      .kind = 1}}},
        {.position = 63, .name = "Miller cylindric", .shortName = "Miller",
         .aspects = {{.makes = typeid(MillerEquatorial), .names = {{"Miller cylindric", "Miller"}}, .kind = 1, .properties = 1}}},
        {.position = 64, .name = "Karchenko-Shabanova",
         .aspects = {{.makes = typeid(KarchenkoShabanovaEquatorial),
                      .names = {{"Karchenko-Shabanova", "Karchenko-Shabanova"}, {"Карченко-Шабанова", "Карченко-Шабанова"}}, .kind = 1}}},
        {.position = 65, .name = "Gall stereographic",
         .aspects = {{.makes = typeid(GallStereographicEquatorial), .names = {{"Gall stereographic", "Gall stereographic"}}, .kind = 1,
                      .properties = 1}}},
        {.position = 66, .name = "equidistant cylindric", .shortName = "equidistant",
         .aspects = {{.makes = typeid(EquirectangularEquatorial),
                      .names = {{"equidistant cylindric", "equidistant"}, {"equirectangular", "equirectangular"}, {"rectangular", "rectangular"},
                                {"Marinus", "Marinus"}, {"la carte parallélogrammatique", "parallélogrammatique"}},
                      .kind = 1, .properties = 17, .parameters = 1, .defaults = {30}},
                     {.makes = typeid(EquirectangularEllipsoidal), .names = {{"equidistant cylindric", "equidistant"}}, .kind = 1, .datum = 1,
                      .properties = 16, .parameters = 1, .defaults = {30}}}},
        {.position = 67, .name = "Balthasart", .group = kEqualArea, .base = kEqualArea,
         .aspects = {{.makes = typeid(EqualAreaEquatorial), .names = {{"Balthasart", "Balthasart"}}, .kind = 1, .properties = 8, .parameters = 1}}},
        {.position = 68, .name = "Behrmann equal-area", .group = kEqualArea, .base = kEqualArea,
         .aspects = {{.makes = typeid(EqualAreaEquatorial), .names = {{"Behrmann equal-area", "Behrmann equal-area"}}, .kind = 1, .properties = 8,
                      .parameters = 1}}},
        {.position = 69, .name = "Smyth equal-surface", .group = kEqualArea, .base = kEqualArea,
         .aspects = {{.makes = typeid(EqualAreaEquatorial),
                      .names = {{"Smyth equal-surface", "Smyth equal-surface"}, {"Craster rectangular equal-area", "Craster equal-area"}}, .kind = 1,
                      .properties = 8, .parameters = 1}}},
        {.position = 70, .name = "Gall orthographic", .group = kEqualArea, .base = kEqualArea,
         .aspects = {{.makes = typeid(EqualAreaEquatorial),
                      .names = {{"Gall orthographic", "Gall orthographic"}, {"Gall-Peters", "Gall-Peters"}, {"Peters", "Peters"}}, .kind = 1,
                      .properties = 8, .parameters = 1}}},
        {.position = 71, .name = "Hobo-Dyer", .group = kEqualArea, .base = kEqualArea,
         .aspects = {{.makes = typeid(EqualAreaEquatorial), .names = {{"Hobo-Dyer", "Hobo-Dyer"}}, .kind = 1, .properties = 8,
                      .restrictions = kParallelOnly, .centre = ProjectionCenter(0, 0, kPi), .parameters = 1}}},
        {.position = 72, .name = "Lambert equal-area cylindric", .shortName = "Lambert equal-area", .group = kEqualArea, .base = kEqualArea,
         .aspects = {{.makes = typeid(EqualAreaEquatorial), .names = {{"Lambert equal-area cylindric", "Lambert equal-area"}}, .kind = 1,
                      .properties = 8, .parameters = 1}}},
        {.position = 73, .name = "Trystan Edwards", .group = kEqualArea, .base = kEqualArea,
         .aspects = {{.makes = typeid(EqualAreaEquatorial), .names = {{"Trystan Edwards", "Trystan Edwards"}}, .kind = 1, .properties = 8,
                      .parameters = 1}}},
        {.position = 74, .name = kEqualArea, .shortName = "equal-area", .group = kEqualArea,
         .aspects = {{.makes = typeid(EqualAreaEquatorial), .names = {{kEqualArea, "equal-area"}}, .kind = 1, .properties = 9, .parameters = 1,
                      .defaults = {30}},
                     {.makes = typeid(EqualAreaEllipsoidal), .names = {{kEqualArea, "equal-area"}}, .kind = 1, .datum = 1, .properties = 8,
                      .parameters = 1, .defaults = {30}}}},
        {.position = 75, .name = "central cylindric", .shortName = "central",
         .aspects = {{.makes = typeid(CentralEquatorial),
                      .names = {{"central cylindric", "central"}, {"perspective cylindric", "perspective"},
                                {"simple perspective cylindric", "simple perspective"}},
                      .kind = 1, .code = 1, .extent = kBand}}},
        {.position = 76, .name = "BSAM", .aspects = {{.makes = typeid(BSAMEquatorial), .names = {{"BSAM", "BSAM"}, {"БСАМ", "БСАМ"}}, .kind = 1}}},
        {.position = 77, .name = "Braun cylindric", .shortName = "Braun",
         .aspects = {{.makes = typeid(BraunEquatorial), .names = {{"Braun cylindric", "Braun"}}, .kind = 1, .parameters = 1,
                      .projectionVersion = 0x301}}},
        {.position = 78, .name = "geographic projection", .shortName = "geographic",
         .aspects = {{.makes = typeid(GeographicProjection),
                      .names = {{"geographic projection", "geographic"}, {"plane chart", "plane chart"}, {"lat\u2044lon", "lat\u2044lon"}},
                      .kind = 1, .datum = 1, .properties = 1, .restrictions = kCentreFixed}}},
        {.position = 79, .name = "Gall isographic", .base = "equidistant cylindric",
         .aspects = {{.makes = typeid(EquirectangularEquatorial), .names = {{"Gall isographic", "Gall isographic"}}, .kind = 1, .parameters = 1}}},
        {.position = 80, .name = "Tobler world in a square", .shortName = "Tobler", .group = kEqualArea, .base = kEqualArea,
         .aspects = {{.makes = typeid(EqualAreaEquatorial), .names = {{"Tobler world in a square", "Tobler"}}, .kind = 1, .properties = 8,
                      .parameters = 1}}},
        {.position = 81, .name = "Patterson", .aspects = {{.makes = typeid(PattersonEquatorial), .names = {{"Patterson", "Patterson"}}, .kind = 1}}},
        {.position = 82, .name = "Vetch", .base = "central cylindric",
         .aspects = {{.makes = typeid(CentralEquatorial), .names = {{"Vetch", "Vetch"}}, .kind = 1, .code = 1, .centre = kTransverse,
                      .extent = kBand}}},
    });
}

// GoogleTest evaluates the generator while it sets up its tests in InitGoogleTest, after static
// initialisation. Rows() can therefore read kTransverse, kBand and the restriction constants
// above, which would not be certain if another file's static initialiser called it.
INSTANTIATE_TEST_SUITE_P(Cylindric, CatalogueRow, testing::ValuesIn(Rows()), CatalogueRows::RowName);

// Spelling the bytes out makes this test independent of how the source file's own non-ASCII
// characters are encoded or normalised, which the literals in Rows() are not. It also tells apart
// letters that look the same on screen.
TEST(CylindricCatalogue, StoredNamesAreThoseBytesExactly) {
    // The fraction slash is U+2044; Pavlov's label ends in a Latin a.
    EXPECT_EQ(std::string(FactoryOf("geographic projection")->MenuName(2).s), "lat\xE2\x81\x84lon");
    // FullName yields the second string of a pair in Rows(), the short label, while MenuName
    // yields the first, the long name; the last test of this file reads MenuName(0) as "cylindric
    // equal-area". The literal is split before the a because a is a hexadecimal digit: written
    // together, the compiler would read \xB2a as one escape.
    EXPECT_EQ(std::string(FactoryOf("Pavlov cylindric")->FullName(1).s), "\xD0\x9F\xD0\xB0\xD0\xB2\xD0\xBB\xD0\xBE\xD0\xB2" "a");
}

// Lookup goes by the long names, byte for byte. "Tobler" and "equal-area" are short labels of
// existing rows, "cassini" and "Plate carrée" differ from registered names only in case, and
// "lat/lon" has the ASCII slash in place of U+2044. Registering one of these strings as a long
// name, or making the lookup ignore case, fails here.
TEST(CylindricCatalogue, MenuLabelsAndNearMissesFindNothing) {
    CatalogueRows::ExpectUnregistered({"Павловa", "Craster equal-area", "Tobler", "Lambert equal-area", "equal-area", "equidistant",
                                       "parallélogrammatique", "Miller", "Braun", "geographic", "lat/lon", "B.S.A.M.", "simple perspective",
                                       "cassini", "Plate carrée"});
}

// ---- parameters ----

double ParallelOf(const IProjectionFactory& factory) {
    // Returns degrees. The cast is to a reference, so a first parameter that is not a scalar
    // throws std::bad_cast and fails the calling test instead of yielding a meaningless number. It
    // needs a factory with at least one parameter.
    return dynamic_cast<const ScalarParameterValue&>(*factory.GetDefaultValues()->Value(0)).GetValue();
}

// Parallels that are plain decimal numbers are mostly compared exactly; those that come out of a
// calculation get a tolerance of 1e-12 degrees.
TEST(CylindricCatalogue, PresetsStoreTheirStandardParallels) {
    // This is the double directly below 30, one step of 2^-48 away. The exact comparison matters
    // because the preset's restriction tells the two apart: the refusal test further down passes
    // 30.0 and expects code 5.
    EXPECT_EQ(ParallelOf(*FactoryOf("Behrmann equal-area")), 29.999999999999996);
    EXPECT_EQ(ParallelOf(*FactoryOf("Balthasart")), 50.0);
    // The parallel is 37 degrees 4 minutes 17.166 seconds, about 37.071435 degrees. The divisor
    // 60.0 keeps the minutes from being lost to integer division, which would make 4 / 60 zero.
    EXPECT_NEAR(ParallelOf(*FactoryOf("Smyth equal-surface")), 37 + 4 / 60.0 + 17.166 / 3600, 1e-12);
    EXPECT_EQ(ParallelOf(*FactoryOf("Gall orthographic")), 45.0);
    EXPECT_EQ(ParallelOf(*FactoryOf("Hobo-Dyer")), 37.5);
    EXPECT_EQ(ParallelOf(*FactoryOf("Lambert equal-area cylindric")), 0.0);
    // For a square map the width 2 pi c0 must equal the height 2 / c0, where c0 is the cosine of
    // the parallel. That gives c0 squared = 1 / pi, so c0 is about 0.5642 and the parallel about
    // 55.65 degrees.
    EXPECT_NEAR(ParallelOf(*FactoryOf("Tobler world in a square")), std::acos(std::sqrt(1 / kPi)) / kDegree, 1e-12);
    EXPECT_NEAR(ParallelOf(*FactoryOf("Trystan Edwards")), 37.4, 1e-12);
    EXPECT_EQ(ParallelOf(*FactoryOf("Gall isographic")), 45.0);
    // The bases keep 30 degrees and their own filter.
    for (const char* base : {"cylindric equal-area", "equidistant cylindric"}) {
        // Aspect 0 is the spherical form and aspect 1 the ellipsoidal one. Both are checked
        // because each has its own row of defaults in the catalogue and could drift apart from the
        // other.
        for (std::uint64_t aspect : {0u, 1u}) {
            const auto factory = FactoryOf(base, aspect);
            EXPECT_EQ(ParallelOf(*factory), 30.0);
            const auto& value = dynamic_cast<const LatitudeParameterValue&>(*factory->GetDefaultValues()->Value(0));
            EXPECT_EQ(value.GetLabel(), UTF8String("Standard parallel"));
            EXPECT_NE(dynamic_cast<const StandardParallelFilter*>(value.GetFilter().get()), nullptr);
            EXPECT_TRUE(factory->GetDefaultValues()->IsVisible(0));
        }
    }
    // A fixed parallel is hidden in the preset's defaults.
    EXPECT_FALSE(FactoryOf("Peters")->GetDefaultValues()->IsVisible(0));
    // Tobler's map of the whole sphere is as wide as it is high.
    const auto tobler = Make("Tobler world in a square");
    // The stored parallel is in degrees and std::cos takes radians, hence the factor kDegree.
    const double c0 = std::cos(ParallelOf(*FactoryOf("Tobler world in a square")) * kDegree);
    // With c0 about 0.5642 both sides come to about 3.5449, which is 2 sqrt(pi). This checks the
    // stored parallel alone; the next line checks the projection that is built from it.
    EXPECT_NEAR(2 * kPi * c0, 2 / c0, 1e-12);
    // Longitude pi on the equidistant meridians gives half the width and the pole gives half the
    // height, so each is doubled to compare the full sides of the map.
    EXPECT_NEAR(tobler->Forward({kHalfPi, kPi, 0}).x * 2, tobler->Forward({kHalfPi, 0, 0}).y * 2, 1e-12);
}

TEST(CylindricCatalogue, BraunOffersItsTwoPerspectives) {
    // The cast names the expected parameter class, so a Braun factory whose first parameter is not
    // an enumeration throws here before a label is compared.
    const auto& perspective = dynamic_cast<const EnumerationParameterValue&>(*FactoryOf("Braun cylindric")->GetDefaultValues()->Value(0));
    EXPECT_EQ(perspective.GetLabel(), UTF8String("Perspective"));
    ASSERT_EQ(perspective.ChoiceCount(), 2u);
    // Selection 0 is the default and has to stay the antipodal form: the formula tests build Braun
    // from its defaults and expect 2 tan(latitude / 2), and they pick the other perspective by
    // setting 1.
    EXPECT_EQ(perspective.GetSelection(), 0);
    EXPECT_EQ(perspective.GetChoice(0), UTF8String("Antipodal"));
    EXPECT_EQ(perspective.GetChoice(1), UTF8String("From ⅖R"));
    for (const char* name : {"BSAM", "central cylindric", "Miller cylindric", "plate carrée", "Vetch"})
        EXPECT_EQ(FactoryOf(name)->GetDefaultValues()->Count(), 0u) << name;
}

// ---- factory refusals ----

struct Refusal {
    // The default means that the call did not throw. It lies outside the range of kTexts, so it
    // cannot be mistaken for a factory error code listed there.
    std::int32_t code = -1;
    std::string text;
};

// Runs the call and turns a ProjectionFactoryError into its code and text. Other exceptions pass
// through and fail the test, so a crash of another kind is not counted as a refusal.
Refusal RefusalOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ProjectionFactoryError& e) {
        // The text is copied into a std::string here because the exception, and the buffer behind
        // what(), may be gone once the handler ends.
        return {e.Code(), e.what()};
    }
    return {};
}

// Tries one creation and reports how it ended; the projection itself is thrown away. The same
// centre goes in as both centre arguments, so a test that needs them to differ calls the factory
// directly, as the next-but-one test does.
Refusal Create(const char* name, std::shared_ptr<const Datum> datum, const ProjectionCenter& center,
               std::shared_ptr<const ProjectionParameterArray> parameters = nullptr) {
    const auto factory = FactoryOf(name);
    // Null stands for the factory's own defaults, so a call without parameters tests the datum and
    // centre rules alone, with a count, kind and parallel that already fit.
    if (!parameters) parameters = factory->GetDefaultValues();
    return RefusalOf([&] { factory->Create(datum, center, center, parameters); });
}

// Builds the defaults of the named factory with another parallel, in degrees, leaving the
// factory's stored defaults as they were.
std::shared_ptr<ProjectionParameterArray> WithParallel(const char* name, double degrees) {
    auto parameters = FactoryOf(name)->GetDefaultValues()->Clone();
    // The value is cloned as well as the array, so the change below cannot reach the factory's
    // defaults even if the two arrays share their elements. The clone then takes the old value's
    // place in the new array.
    auto value = parameters->Value(0)->Clone();
    dynamic_cast<ScalarParameterValue&>(*value).SetValue(degrees);
    parameters->Value(0) = value;
    return parameters;
}

TEST(CylindricCatalogue, VetchRefusesParametersEllipsoidsAndOtherCentres) {
    auto oneMore = std::make_shared<ProjectionParameterArray>();
    // Vetch has no parameters, so an array with one is already one too many and must give code 3.
    oneMore->Append(std::make_shared<RealParameterValue>(UTF8String("extra"), 1.0), 1, 1);
    // A null parameters column means the defaults, and code -1 means accepted. Each refused case
    // breaks just one rule, so the expected codes do not depend on the order in which the factory
    // checks count, datum and centre. The accepted cases vary only the longitude; a rotation of
    // -pi/2 is refused although it is also a quarter turn.
    const struct {
        std::shared_ptr<const Datum> datum;
        ProjectionCenter center;
        std::shared_ptr<const ProjectionParameterArray> parameters;
        std::int32_t code;
    } cases[] = {
        {Sphere(), {0, 0, kHalfPi}, nullptr, -1},
        {Sphere(), {0, 2.5, kHalfPi}, nullptr, -1},
        {Sphere(), {0, -kPi, kHalfPi}, nullptr, -1},
        {Sphere(), {0, 0, kHalfPi}, oneMore, 3},
        {WGS84(), {0, 0, kHalfPi}, nullptr, 6},
        {Sphere(), {0.1, 0, kHalfPi}, nullptr, 7},
        {Sphere(), {0, 0, 0}, nullptr, 7},
        {Sphere(), {0, 0, -kHalfPi}, nullptr, 7},
    };
    for (const auto& c : cases) {
        const Refusal r = Create("Vetch", c.datum, c.center, c.parameters);
        EXPECT_EQ(r.code, c.code) << c.center.GetLatitude() << " " << c.center.GetRotation();
        // An accepted case has code -1 and no text to look up, so the index is taken only for real
        // codes.
        if (c.code >= 0) {
            EXPECT_EQ(r.text, kTexts[c.code]);
        }
    }
}

TEST(CylindricCatalogue, OnlyTheSecondCentreIsValidated) {
    // The map's own centre comes as the second centre; the first is the aspect's.
    const auto vetch = FactoryOf("Vetch");
    const auto parameters = vetch->GetDefaultValues();
    // The first centre breaks Vetch's rule in both latitude and rotation, yet the call succeeds
    // because the second one fits. The next line swaps the two and gets code 7.
    EXPECT_EQ(RefusalOf([&] { vetch->Create(Sphere(), {0.5, 1, 0}, {0, 1, kHalfPi}, parameters); }).code, -1);
    EXPECT_EQ(RefusalOf([&] { vetch->Create(Sphere(), {0, 1, kHalfPi}, {0.5, 1, 0}, parameters); }).code, 7);
    const auto geographic = FactoryOf("geographic projection");
    EXPECT_EQ(RefusalOf([&] { geographic->Create(WGS84(), {0.2, 0, 0.1}, {0, 2, 0}, geographic->GetDefaultValues()); }).code, -1);
}

// Hobo-Dyer is left out of the list because it restricts only its parallel and has a test of its
// own. Gall isographic is derived from the equidistant cylindric, not the equal-area one, but
// follows the same rules.
TEST(CylindricCatalogue, EqualAreaPresetsRefuseAnotherParallelAnEllipsoidAndAnotherCentre) {
    for (const char* name : {"Balthasart", "Behrmann equal-area", "Smyth equal-surface", "Gall orthographic",
                             "Lambert equal-area cylindric", "Tobler world in a square", "Trystan Edwards", "Gall isographic"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Create(name, Sphere(), {0, 0, 0}).code, -1);
        EXPECT_EQ(Create(name, Sphere(), {0, -2.0, 0}).code, -1);
        // 30.5 is the parallel of none of these presets, so one value serves the whole list. Datum
        // and centre are both acceptable here, which leaves the parallel as the only cause of the
        // refusal.
        const Refusal parallel = Create(name, Sphere(), {0, 0, 0}, WithParallel(name, 30.5));
        EXPECT_EQ(parallel.code, 5);
        EXPECT_EQ(parallel.text, kTexts[5]);
        const Refusal datum = Create(name, WGS84(), {0, 0, 0});
        EXPECT_EQ(datum.code, 6);
        EXPECT_EQ(datum.text, kTexts[6]);
        // One centre is off in latitude, two in rotation. A half turn is among them: it is the
        // centre Hobo-Dyer opens with, and these presets refuse it.
        for (const ProjectionCenter center : {ProjectionCenter(0.2, 0, 0), ProjectionCenter(0, 0, 0.3), ProjectionCenter(0, 0, kPi)}) {
            const Refusal r = Create(name, Sphere(), center);
            EXPECT_EQ(r.code, 7);
            EXPECT_EQ(r.text, kTexts[7]);
        }
    }
    // Behrmann's own value is 29.999999999999996: 30 itself is another parallel.
    EXPECT_EQ(Create("Behrmann equal-area", Sphere(), {0, 0, 0}, WithParallel("Behrmann equal-area", 30.0)).code, 5);
}

TEST(CylindricCatalogue, HoboDyerFixesOnlyItsParallelAndOpensTurnedRound) {
    // The first centre is the one in Hobo-Dyer's row. The second is oblique and the third
    // unrotated, and all three must be taken on the sphere and on the ellipsoid alike.
    for (const ProjectionCenter center : {ProjectionCenter(0, 0, kPi), ProjectionCenter(0.7, -1.2, 0.4), ProjectionCenter(0, 0, 0)}) {
        EXPECT_EQ(Create("Hobo-Dyer", Sphere(), center).code, -1);
        EXPECT_EQ(Create("Hobo-Dyer", WGS84(), center).code, -1);
    }
    const Refusal parallel = Create("Hobo-Dyer", Sphere(), {0, 0, kPi}, WithParallel("Hobo-Dyer", 37.0));
    EXPECT_EQ(parallel.code, 5);
    EXPECT_EQ(parallel.text, kTexts[5]);
}

TEST(CylindricCatalogue, TheGeographicProjectionTakesAnyCentralLongitudeOnly) {
    EXPECT_EQ(Create("geographic projection", WGS84(), {0, 0, 0}).code, -1);
    EXPECT_EQ(Create("geographic projection", WGS84(), {0, 3.0, 0}).code, -1);
    EXPECT_EQ(Create("geographic projection", Sphere(), {0, -1.0, 0}).code, -1);  // the datum is not restricted
    // The last centre has a permitted longitude of 1 together with a latitude of -0.1, which shows
    // that a free longitude does not excuse the rest.
    for (const ProjectionCenter center : {ProjectionCenter(0.5, 0, 0), ProjectionCenter(0, 0, 0.5), ProjectionCenter(-0.1, 1, 0)}) {
        const Refusal r = Create("geographic projection", WGS84(), center);
        EXPECT_EQ(r.code, 7);
        EXPECT_EQ(r.text, kTexts[7]);
    }
}

TEST(CylindricCatalogue, AspectsWithoutRestrictionsTakeAnyDatumAndCentreButCountAndKindTheirParameters) {
    // No restrictions means only that Create does not throw for these combinations; nothing is
    // projected here, so the results say nothing about the maps that come out.
    for (const char* name : {"Braun cylindric", "central cylindric", "cylindric equal-area", "Miller cylindric", "plate carrée"}) {
        EXPECT_EQ(Create(name, WGS84(), {0.3, 1.0, 0.2}).code, -1) << name;
        EXPECT_EQ(Create(name, Sphere(), {-0.3, -1.0, kPi}).code, -1) << name;
    }
    std::shared_ptr<ProjectionParameterArray> twoParallels = FactoryOf("cylindric equal-area")->GetDefaultValues()->Clone();
    // A second copy of a valid value keeps the kind right, so only the count of two against the
    // expected one can cause code 3.
    twoParallels->Append(twoParallels->Value(0)->Clone(), 1, 1);
    EXPECT_EQ(Create("cylindric equal-area", Sphere(), {0, 0, 0}, twoParallels).code, 3);
    auto real = std::make_shared<ProjectionParameterArray>();
    // Label and value match the real parameter, and only the class differs. The factory must
    // therefore judge the kind by type and answer 4, not 3 or 5.
    real->Append(std::make_shared<RealParameterValue>(UTF8String("Standard parallel"), 30.0), 1, 1);
    EXPECT_EQ(Create("equidistant cylindric", Sphere(), {0, 0, 0}, real).code, 4);
    EXPECT_EQ(Create("Braun cylindric", Sphere(), {0, 0, 0}, std::make_shared<ProjectionParameterArray>()).code, 3);
}

// ---- the registry's passes ----

TEST(CylindricCatalogue, TheEqualAreaPresetsAreBuiltInTheSecondPass) {
    // Each creator is wrapped in one that first records its position, so the order of calls shows
    // the registry's passes. The wrappers hold a reference to this vector, which is declared
    // before the registry and so outlives it.
    std::vector<std::uint32_t> calls;
    std::vector<ProjectionManager::PositionedCreator> family;
    for (const auto& c : ProjectionManager::RegisteredCreators()) {
        if (c.position < 60 || c.position > 82) continue;
        // Position and creator are copied into the wrapper because c is only the loop's variable.
        family.push_back({c.position, [&calls, position = c.position, create = c.create] {
                              calls.push_back(position);
                              return create();
                          }});
    }
    ASSERT_EQ(family.size(), 23u);
    ProjectionManager::Registry registry(family);
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
    // The call log is read only after all descriptors have been asked for, so the check holds
    // whether the registry runs its creators on construction or on first use.
    registry.GetAllDescriptors(entries);
    std::vector<std::uint32_t> expected;
    for (std::uint32_t p = 60; p <= 82; ++p) expected.push_back(p);
    // Presets 67 to 73 stand before their base at 74, so their first call fails and they are
    // called again after the full pass, which makes 30 calls. Tobler at 80, Gall isographic at 79
    // and Vetch at 82 stand after their bases and succeed the first time.
    for (std::uint32_t p = 67; p <= 73; ++p) expected.push_back(p);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(registry.FindDescriptor(UTF8String("Peters"))->GetNote(), UTF8String("cylindric equal-area"));
}

// The program's creator at `position`.
ProjectionCreator CreatorAt(std::uint32_t position) {
    for (const auto& c : ProjectionManager::RegisteredCreators())
        if (c.position == position) return c.create;
    // ADD_FAILURE does not end the function, so a creator still has to be returned; the one below
    // yields a null descriptor.
    ADD_FAILURE() << "no creator at " << position;
    return [] { return std::unique_ptr<IProjectionDescriptor>(); };
}

TEST(CylindricCatalogue, VetchBeforeItsBaseIsRegisteredAfterTheRetry) {
    // Vetch, the central cylindric, Gall isographic and the equidistant cylindric.
    ProjectionManager::Registry registry(std::vector<ProjectionManager::PositionedCreator>{
        {1, CreatorAt(82)}, {2, CreatorAt(75)}, {3, CreatorAt(79)}, {4, CreatorAt(66)}});
    // The creators are renumbered 1 to 4 so that each preset comes directly before its base, which
    // the catalogue's own positions never do for these two. The note of a preset carries its
    // base's name, which shows that the retry found it.
    const auto vetch = registry.FindDescriptor(UTF8String("Vetch"));
    EXPECT_EQ(vetch->GetNote(), UTF8String("central cylindric"));
    EXPECT_EQ(registry.FindDescriptor(UTF8String("Gall isographic"))->GetNote(), UTF8String("equidistant cylindric"));
    EXPECT_EQ(registry.FindDescriptor(UTF8String("simple perspective cylindric"))->GetName(), UTF8String("central cylindric"));
}

TEST(CylindricCatalogue, APresetIsAFreshFactoryThatLeavesItsBaseAlone) {
    const auto base = FactoryOf("cylindric equal-area");
    const auto peters = FactoryOf("Peters");
    // The first two checks compare addresses, and the later ones read the base again after the
    // preset was fetched. A preset built by changing its base in place would show up as another
    // name or a parallel of 45 instead of 30.
    EXPECT_NE(base, peters);
    EXPECT_NE(base->GetDefaultValues(), peters->GetDefaultValues());
    EXPECT_EQ(base->GetVersion(), 0);
    EXPECT_EQ(base->MenuName(0), UTF8String("cylindric equal-area"));
    EXPECT_EQ(ParallelOf(*base), 30.0);
    EXPECT_EQ(peters->GetAspect()->GetAspectDatum()->GetKind(), AspectDatum::kSphere);
}

}  // namespace
