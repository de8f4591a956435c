// The pseudocylindric family in the catalogue: its rows (checked by the catalogue frame), the
// entries listed a second time in another group, the Hufnagel presets built from their base, the
// default interruptions, and the factories' refusals (errors 3 to 7) with their exact texts.

#include "PseudocylindricTestSupport.h"
#include "projections/tests/catalogue/CatalogueRows.h"

#include "evaluation/interruption/IInterruption.h"
#include "evaluation/interruption/Presets.h"
#include "projectionbase/ProjectionError.h"
#include "projection/classes/ProjectionClass.h"
#include "projection/parameters/ParameterFilters.h"
#include "projectionbase/ProjectionFactoryError.h"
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
#include "projections/pseudocylindric/Mollweide.h"
#include "projections/pseudocylindric/NellHammerCollignon.h"
#include "projections/pseudocylindric/Putnins.h"
#include "projections/pseudocylindric/QuarticTimesSnyder.h"
#include "projections/pseudocylindric/Robinson.h"
#include "projections/pseudocylindric/Sinusoidal.h"
#include "projections/pseudocylindric/SmallWorldMaps.h"
#include "projections/pseudocylindric/ToblerTrapezoidal.h"
#include "projections/pseudocylindric/Urmayev.h"
#include "projections/pseudocylindric/Wagner.h"
#include "projections/pseudocylindric/Winkel.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace {

using namespace PseudocylindricTest;
using CatalogueRows::AspectRow;
using CatalogueRows::Entry;

// One plain entry of one aspect, named after its first name.
template <class T>
Entry One(std::uint32_t position, const char* name, std::vector<AspectName> names, std::uint8_t properties = 0, std::size_t parameters = 0,
          const char* shortName = nullptr, const char* group = "") {
    // The entry gets exactly one aspect, and the helpers below rely on that: they reach into
    // aspects[0] to add a centre, defaults, restrictions or an extent. Fields not named here keep
    // the defaults of their structs. The class is recorded as typeid(T), so a row states which
    // class the factory has to make, not merely a base of it.
    return {.position = position, .name = name, .shortName = shortName, .group = group,
            .aspects = {{.makes = typeid(T), .names = std::move(names), .kind = 1, .properties = properties, .parameters = parameters}}};
}

// Takes the entry by value and returns it marked, so it can wrap One directly inside the list. The
// centre goes with the flag because an interrupted map may have its own default: Boggs and Goode
// take 0, 0, 0, while McBryde S3 passes -kPi as the second value and Philbrick passes 55, 20, 0
// through FromDegrees. The constructor itself takes radians.
Entry Interrupted(Entry entry, std::optional<ProjectionCenter> centre = ProjectionCenter(0, 0, 0)) {
    entry.aspects[0].interrupted = true;
    entry.aspects[0].centre = centre;
    return entry;
}

// A preset is a row of its own that names the entry "Hufnagel" as its base and makes the same
// class, HufnagelEquatorial, with the same count of four parameters. What sets one preset apart
// from another is the values it fixes, which HufnagelPresetsFixTheirFourValues checks; here they
// show only as a count.
Entry HufnagelPreset(std::uint32_t position, const char* name, const char* numeral) {
    // The numeral is the short name of the entry alone; the aspect's name pair repeats the full
    // name in both places. Member differs in this, as it puts the short name in the pair too, so a
    // preset can't be written as a Member without changing what the row expects.
    return {.position = position, .name = name, .shortName = numeral, .group = "Hufnagel", .base = "Hufnagel",
            .aspects = {{.makes = typeid(HufnagelEquatorial), .names = {{name, name}}, .kind = 1, .properties = 8, .parameters = 4}}};
}

// An entry of a group, listed there under its short name.
template <class T>
Entry Member(std::uint32_t position, const char* group, const char* name, const char* shortName, std::uint8_t properties,
             std::vector<AspectName> more = {}, std::vector<double> defaults = {}) {
    // The entry's own name has to come first, with the further listings after it in the order
    // given. A further name may carry a group before a slash: Wagner IV adds "Hufnagel/Hufnagel
    // VI" with the short name "VI", which stands for a second listing in that other group.
    std::vector<AspectName> names{{name, shortName}};
    names.insert(names.end(), more.begin(), more.end());
    Entry entry = One<T>(position, name, std::move(names), properties, defaults.size(), shortName, group);
    entry.aspects[0].defaults = std::move(defaults);
    return entry;
}

// Sets the values but leaves the parameter count alone, unlike Member, so the count passed to One
// must be kept in step by hand: the trapezoidal states 2 and gives {20, 60}. With an empty list,
// as for the equal-area polynomial (6) and sinucyli (4), the row states a count and no values.
Entry WithDefaults(Entry entry, std::vector<double> defaults) {
    entry.aspects[0].defaults = std::move(defaults);
    return entry;
}

// Written with escapes so that the source stays ASCII: U+1E47 is n with a dot below, U+0161 is s
// with a caron. The same spelling must be used in the names, in the group part before a slash and
// in the lookups below, since a letter that looks alike but has another code point makes another
// string.
constexpr const char* kPutninsGroup = "Putni\u1E47\u0161";

// Builds the expected rows of the family. Those that need a field the helpers don't set are made
// first as named locals and then put into the list. The number at the front of each row is its
// position in the catalogue; the list itself isn't sorted by it (154 follows 146 here), so a new
// row needs its number written out, not just the right place.
std::vector<Entry> Rows() {
    const char* eckert = "Eckert";
    const char* mbt = "McBryde-Thomas";
    const double winkel = 50.459776252189805;
    // The latitude in degrees where the spherical Mercator's y reaches pi, that is atan(sinh(pi)),
    // which makes the Mercator's world a square. It serves below as both the north and, negated,
    // the south limit of the Tobler-Mercator's extent.
    const double toblerLimit = 85.0511287798066;
    // The centre's second value is -kPi, half a turn from the 0, 0, 0 that Interrupted assumes, so
    // it has to be passed explicitly.
    Entry s3 = Interrupted(One<McBrydeS3Equatorial>(154, "McBryde S3", {{"McBryde S3", "McBryde S3"}}, 8), ProjectionCenter(0, -kPi, 0));
    Entry atlantis = One<AtlantisEquatorial>(203, "Atlantis", {{"Atlantis", "Atlantis"}}, 9);
    // In radians, as the constructor wants: 45, -30 and 90 degrees. The middle one is -pi/6
    // written out, as there is no named constant for it here. This replaces the centre the row
    // would have by default, without marking the map as interrupted.
    atlantis.aspects[0].centre = ProjectionCenter(kQuarterPi, -0.5235987755982988, kHalfPi);
    // Atlantis restricts both the centre and the longitude, Bromley below only the centre. A
    // restriction that isn't named keeps the struct's default, so adding one to a map means naming
    // it here as well.
    atlantis.aspects[0].restrictions = CatalogueRows::Restrictions{.centre = true, .longitude = true};
    Entry bromley = One<BromleyEquatorial>(205, "Bromley", {{"Bromley", "Bromley"}}, 9);
    bromley.aspects[0].restrictions = CatalogueRows::Restrictions{.centre = true};
    Entry tobler = One<ToblerMercatorEquatorial>(217, "Tobler-Mercator", {{"Tobler-Mercator", "Tobler-Mercator"}}, 9);
    // The corners are in degrees, unlike the centres above: north, south, west, east. The poles
    // are left out, since the latitudes stop at the limit while the longitudes run the full -180
    // to 180.
    tobler.aspects[0].extent = CatalogueRows::Corners(toblerLimit, -toblerLimit, -180, 180);
    return CatalogueRows::Family("Pseudocylindric", {
        WithDefaults(One<TrapezoidalEquatorial>(145, "trapezoidal", {{"trapezoidal", "trapezoidal"}}, 0, 2), {20, 60}),
        One<TheTimesEquatorial>(146, "The Times", {{"The Times", "The Times"}}),
        s3,
        One<QuarticAuthalicEquatorial>(155, "quartic authalic", {{"quartic authalic", "quartic authalic"}}, 8),
        Member<WinkelIEquatorial>(158, "Winkel", "Winkel I", "I", 0, {}, {winkel}),
        Member<WinkelIIEquatorial>(159, "Winkel", "Winkel II", "II", 0, {}, {winkel}),
        Member<WagnerVIEquatorial>(160, "Wagner", "Wagner VI", "VI", 0),
        Member<WagnerVEquatorial>(161, "Wagner", "Wagner V", "V", 0),
        Member<WagnerIVEquatorial>(162, "Wagner", "Wagner IV", "IV", 8,
                                   {{"Putni\u1E47\u0161/Putni\u1E47\u0161 P2\u00B4", "P2\u00B4"}, {"Hufnagel/Hufnagel VI", "VI"}}),
        Member<WagnerIIIEquatorial>(163, "Wagner", "Wagner III", "III", 0, {}, {30}),
        Member<WagnerIIEquatorial>(164, "Wagner", "Wagner II", "II", 0),
        Member<WagnerIEquatorial>(165, "Wagner", "Wagner I", "I", 8, {{"Kavrayskiy/Kavrayskiy VI", "VI"}}),
        Member<UrmayevIEquatorial>(168, "Urmayev", "Urmayev I", "I", 8,
                                   {{"\u0423\u0440\u043C\u0430\u0435\u0432\u0430 I", "\u0423\u0440\u043C\u0430\u0435\u0432\u0430 I"}}, {0.5}),
        Member<UrmayevIIEquatorial>(169, "Urmayev", "Urmayev II", "II", 0,
                                    {{"\u0423\u0440\u043C\u0430\u0435\u0432\u0430 II", "\u0423\u0440\u043C\u0430\u0435\u0432\u0430 II"}},
                                    {0.8, 0.41421356237309515}),
        Member<PutninsP1Equatorial>(173, kPutninsGroup, "Putni\u1E47\u0161 P1", "P1", 0),
        Member<PutninsP3Equatorial>(174, kPutninsGroup, "Putni\u1E47\u0161 P3", "P3", 0),
        Member<PutninsP5Equatorial>(175, kPutninsGroup, "Putni\u1E47\u0161 P5", "P5", 0),
        Member<PutninsP3PEquatorial>(176, kPutninsGroup, "Putni\u1E47\u0161 P3\u00B4", "P3\u00B4", 0),
        Member<PutninsP5PEquatorial>(177, kPutninsGroup, "Putni\u1E47\u0161 P5\u00B4", "P5\u00B4", 0),
        Member<PutninsP2Equatorial>(178, kPutninsGroup, "Putni\u1E47\u0161 P2", "P2", 8),
        Member<PutninsP4PEquatorial>(179, kPutninsGroup, "Putni\u1E47\u0161 P4\u00B4", "P4\u00B4", 8),
        Member<PutninsP6PEquatorial>(180, kPutninsGroup, "Putni\u1E47\u0161 P6\u00B4", "P6\u00B4", 8),
        Member<PutninsP6Equatorial>(181, kPutninsGroup, "Putni\u1E47\u0161 P6", "P6", 8),
        Member<PutninsP1PEquatorial>(184, kPutninsGroup, "Putni\u1E47\u0161 P1\u00B4", "P1\u00B4", 0),
        One<RobinsonEquatorial>(187, "Robinson", {{"Robinson", "Robinson"}, {"orthophanic", "orthophanic"}}, 1, 1),
        One<SinusoidalEquatorial>(188, "sinusoidal",
                                  {{"sinusoidal", "sinusoidal"}, {"Sanson-Flamsteed", "Sanson-Flamsteed"}, {"Mercator equal-area", "Mercator equal-area"}}, 11),
        One<SnyderFlatPole>(189, "Snyder minimum-error flat-pole", {{"Snyder minimum-error flat-pole", "flat-pole"}}, 8, 0, "flat-pole",
                            "Snyder minimum-error"),
        One<SnyderPointedPole>(190, "Snyder minimum-error pointed-pole", {{"Snyder minimum-error pointed-pole", "pointed-pole"}}, 8, 0,
                               "pointed-pole", "Snyder minimum-error"),
        One<MollweideEquatorial>(191, "Mollweide",
                                 {{"Mollweide", "Mollweide"}, {"homolographic", "homolographic"}, {"homalographic", "homalographic"},
                                  {"Babinet", "Babinet"}, {"elliptical", "elliptical"}, {"Hufnagel/Hufnagel I", "I"}}, 9),
        atlantis,
        bromley,
        WithDefaults(One<PolynomialEquatorial>(206, "equal-area polynomial", {{"equal-area polynomial", "equal-area polynomial"}}, 8, 6),
                     {}),
        WithDefaults(One<SinuCyliEquatorial>(216, "sinucyli", {{"sinucyli", "sinucyli"}}, 0, 4), {}),
        tobler,
        One<FournierIIEquatorial>(147, "Fournier II", {{"Fournier II", "Fournier II"}}),
        One<CollignonEquatorial>(148, "Collignon", {{"Collignon", "Collignon"}}, 8),
        One<NellHammerEquatorial>(149, "Nell-Hammer", {{"Nell-Hammer", "Nell-Hammer"}}, 8),
        One<NellEquatorial>(150, "Nell", {{"Nell", "Nell"}}, 8),
        One<ApianusIIEquatorial>(151, "Apian II", {{"Apian II", "Apian II"}, {"Apianus II", "Apianus II"}}),
        One<LoximuthalEquatorial>(152, "loximuthal", {{"loximuthal", "loximuthal"}}, 0, 1),
        One<HatanoEquatorial>(153, "Hatano asymmetric", {{"Hatano asymmetric", "Hatano"}}, 8, 0, "Hatano"),
        One<FoucautEqualAreaEquatorial>(156, "Foucaut equal-area", {{"Foucaut equal-area", "equal-area"}}, 8, 1, "equal-area", "Foucaut"),
        One<FoucautStereographicEquatorial>(157, "Foucaut stereographic",
                                            {{"Foucaut stereographic", "stereographic"}, {"stereographic equivalent", "stereographic equivalent"}}, 8, 0,
                                            "stereographic", "Foucaut"),
        One<McBrydeThomasIEquatorial>(166, "McBryde-Thomas I", {{"McBryde-Thomas I", "I"}}, 8, 0, "I", mbt),
        One<McBrydeThomasIIEquatorial>(167, "McBryde-Thomas II", {{"McBryde-Thomas II", "II"}}, 9, 0, "II", mbt),
        One<McBrydeThomasFPSEquatorial>(170, "McBryde-Thomas flat-pole sinusoidal",
                                        {{"McBryde-Thomas flat-pole sinusoidal", "flat-pole sinusoidal"}, {"III", "III"}}, 8, 0, "flat-pole sinusoidal", mbt),
        One<McBrydeThomasFPPEquatorial>(171, "McBryde-Thomas flat-pole parabolic",
                                        {{"McBryde-Thomas flat-pole parabolic", "flat-pole parabolic"}, {"V", "V"}}, 8, 0, "flat-pole parabolic", mbt),
        One<McBrydeThomasFPQEquatorial>(172, "McBryde-Thomas flat-pole quartic",
                                        {{"McBryde-Thomas flat-pole quartic", "flat-pole quartic"}, {"IV", "IV"}}, 8, 0, "flat-pole quartic", mbt),
        One<HyperellipticalEquatorial>(182, "hyperelliptical", {{"hyperelliptical", "hyperelliptical"}}, 9, 3),
        One<CrasterParabolicEquatorial>(183, "Craster parabolic",
                                        {{"Craster parabolic", "Craster parabolic"}, {"Putni\u1E47\u0161/Putni\u1E47\u0161 P4", "P4"}}, 8),
        Interrupted(One<BoggsEquatorial>(185, "Boggs eumorphic", {{"Boggs eumorphic", "Boggs eumorphic"}}, 8)),
        Interrupted(One<GoodeEquatorial>(186, "Goode homolosine", {{"Goode homolosine", "Goode homolosine"}, {"homolosine", "homolosine"}}, 8)),
        One<KavrayskiyVEquatorial>(192, "Kavrayskiy V", {{"Kavrayskiy V", "V"}}, 8, 0, "V", "Kavrayskiy"),
        One<KavrayskiyVIIEquatorial>(193, "Kavrayskiy VII", {{"Kavrayskiy VII", "VII"}}, 0, 0, "VII", "Kavrayskiy"),
        One<EckertVIEquatorial>(194, "Eckert VI", {{"Eckert VI", "VI"}}, 8, 0, "VI", eckert),
        One<EckertVEquatorial>(195, "Eckert V", {{"Eckert V", "V"}}, 0, 0, "V", eckert),
        One<EckertIVEquatorial>(196, "Eckert IV", {{"Eckert IV", "IV"}, {"Hufnagel/Hufnagel VIII", "VIII"}}, 9, 0, "IV", eckert),
        One<EckertIIIpIVEquatorial>(197, "Eckert III+IV", {{"Eckert III+IV", "III+IV"}}, 0, 0, "III+IV", eckert),
        One<EckertIIIEquatorial>(198, "Eckert III", {{"Eckert III", "III"}}, 0, 0, "III", eckert),
        One<EckertIIEquatorial>(199, "Eckert II", {{"Eckert II", "II"}}, 8, 0, "II", eckert),
        One<EckertIEquatorial>(200, "Eckert I", {{"Eckert I", "I"}}, 0, 0, "I", eckert),
        Interrupted(One<PhilbrickEquatorial>(201, "Philbrick Sinu-Mollweide", {{"Philbrick Sinu-Mollweide", "Sinu-Mollweide"}}, 8, 0, "Sinu-Mollweide"),
                    ProjectionCenter::FromDegrees(55, 20, 0)),
        One<HEALPixEquatorial>(202, "HEALPix", {{"HEALPix", "HEALPix"}}, 8, 1),
        One<CabotEquatorial>(204, "Cabot", {{"Cabot", "Cabot"}}, 0, 1),
        One<HufnagelEquatorial>(207, "Hufnagel", {{"Hufnagel", "Hufnagel"}}, 9, 4, nullptr, "Hufnagel"),
        HufnagelPreset(208, "Hufnagel II", "II"),
        HufnagelPreset(209, "Hufnagel III", "III"),
        HufnagelPreset(210, "Hufnagel IV", "IV"),
        HufnagelPreset(211, "Hufnagel VII", "VII"),
        HufnagelPreset(212, "Hufnagel IX", "IX"),
        HufnagelPreset(213, "Hufnagel X", "X"),
        HufnagelPreset(214, "Hufnagel XI", "XI"),
        HufnagelPreset(215, "Hufnagel XII", "XII"),
        One<CylindricSinusoidal>(218, "simple equal-area homotopy", {{"simple equal-area homotopy", "simple equal-area homotopy"}}, 8, 3),
        One<EqualEarthEquatorial>(219, "Equal Earth", {{"Equal Earth", "Equal Earth"}}, 9),
        One<HoelzelEquatorial>(220, "H\u00F6lzel", {{"H\u00F6lzel", "H\u00F6lzel"}}),
        One<GallBomfordEquatorial>(221, "Gall-Bomford", {{"Gall-Bomford", "Gall-Bomford"}, {"Bomford modified Gall", "modified Gall"}}, 1),
        HufnagelPreset(222, "Hufnagel V", "V"),
    });
}

// Runs the shared CatalogueRow tests once for each row. Rows() is evaluated while the tests are
// being registered, before any of them runs. GoogleTest accepts only unique names of letters,
// digits and underscores, so RowName has to turn entries such as "Eckert III+IV" into that form.
INSTANTIATE_TEST_SUITE_P(Pseudocylindric, CatalogueRow, testing::ValuesIn(Rows()), CatalogueRows::RowName);

// A second listing is found by its own name without the group prefix: the row writes
// "Hufnagel/Hufnagel VIII", the lookup asks for "Hufnagel VIII".
TEST(PseudocylindricCatalogue, SecondListingsFileUnderTheirOwnGroup) {
    // Eckert IV is Hufnagel VIII in the group "Hufnagel"; Craster parabolic is Putniṇš P4.
    const auto hufnagelVIII = ProjectionManager::FindEntry(UTF8String("Hufnagel VIII"));
    // An equal descriptor shows that the two names lead to one projection rather than to two
    // copies of it; the group is what the listing has of its own.
    EXPECT_EQ(hufnagelVIII->descriptor, ProjectionManager::FindEntry(UTF8String("Eckert IV"))->descriptor);
    EXPECT_EQ(std::string(hufnagelVIII->group.s), "Hufnagel");
    // typeid of the dereferenced object gives its dynamic type, so this checks the class really
    // made through the second name and not just the catalogue's record of it.
    EXPECT_EQ(typeid(*Make("Hufnagel VIII")), typeid(EckertIVEquatorial));
    const auto p4 = ProjectionManager::FindEntry(UTF8String("Putni\u1E47\u0161 P4"));
    EXPECT_EQ(p4->descriptor, ProjectionManager::FindEntry(UTF8String("Craster parabolic"))->descriptor);
    EXPECT_EQ(std::string(p4->group.s), "Putni\u1E47\u0161");
}

// Two things are checked for each preset: that the made projection carries the expected values,
// and that its factory turns down a different one.
TEST(PseudocylindricCatalogue, HufnagelPresetsFixTheirFourValues) {
    struct Case {
        const char* name;
        // psiMax is in degrees here and is converted when compared; the other three are compared
        // as they stand, with ratio against the formulas' rho.
        double psiMax, a, b, ratio;
    };
    // The comparisons are exact, so the fractions are written as divisions: 1.0 / 18 gives the
    // nearest double, which a decimal cut short would miss. Hufnagel XII is the one preset here
    // whose ratio isn't 0.5.
    const Case cases[] = {{"Hufnagel II", 90, 1.0 / 18, -1.0 / 18, 0.5}, {"Hufnagel III", 90, 0.5, 1.0 / 18, 0.5},
                          {"Hufnagel IV", 90, 1.0 / 12, -1.0 / 12, 0.5},  {"Hufnagel V", 60, -2.0 / 21, 2.0 / 21, 0.5},
                          {"Hufnagel VII", 60, 1.0 / 12, -1.0 / 12, 0.5}, {"Hufnagel IX", 45, 2.0 / 3, 1.0 / 3, 0.5},
                          {"Hufnagel X", 30, -2.0 / 3, 2.0 / 3, 0.5},     {"Hufnagel XI", 90, 0, -1.0 / 9, 0.5},
                          {"Hufnagel XII", 40, 0, -1.0 / 9, 25.0 / 61}};
    for (const Case& c : cases) {
        const auto projection = Make(c.name);
        ASSERT_TRUE(projection) << c.name;
        // The cast to a reference throws if a preset makes another class, which fails the test
        // instead of reading the wrong object. The projection stays in its local variable, so the
        // formulas outlive the comparisons below.
        const auto& f = dynamic_cast<const HufnagelEquatorial&>(*projection).GetFormulas();
        EXPECT_EQ(f.psiMax, c.psiMax * kDegree) << c.name;
        EXPECT_EQ(f.a, c.a) << c.name;
        EXPECT_EQ(f.b, c.b) << c.name;
        EXPECT_EQ(f.rho, c.ratio) << c.name;
        // Every preset refuses a changed value: its parameters are invariant.
        std::shared_ptr<ProjectionParameterArray> parameters = FactoryOf(c.name)->GetDefaultValues()->Clone();
        // 0.25 occurs nowhere in the table above, so it is a changed value for each preset. The
        // edit goes to a clone, not to the array the factory hands out.
        dynamic_cast<ScalarParameterValue&>(*parameters->Value(1)).SetValue(0.25);
        try {
            // The datum is the sphere and both centres are zero, which the presets accept, so the
            // changed parameter is the only ground for a refusal. The failure after this line is
            // reached only if Create returns; an exception of another type isn't caught here and
            // fails the test too.
            FactoryOf(c.name)->Create(Sphere(), {0, 0, 0}, {0, 0, 0}, parameters);
            ADD_FAILURE() << c.name << " took a changed parameter";
        } catch (const ProjectionFactoryError& error) {
            EXPECT_EQ(error.Code(), 5) << c.name;
        }
    }
}

TEST(PseudocylindricCatalogue, DefaultInterruptionsAreTheNamedSchemes) {
    const auto kind = [](const char* name) {
        // Classify reports these two through references, so they must exist for the call; only the
        // kind it returns matters to this test.
        std::uint32_t count = 0;
        bool symmetric = false;
        return IInterruption::Classify(*FactoryOf(name)->GetDefaultInterruption(), count, symmetric);
    };
    EXPECT_EQ(kind("Boggs eumorphic"), IInterruption::kBoggs);
    EXPECT_EQ(kind("Goode homolosine"), IInterruption::kGoodeContinental);
    EXPECT_EQ(kind("Philbrick Sinu-Mollweide"), IInterruption::kPhilbrick);
}

// Each case starts from the factory's defaults and breaks one rule, so that the code it gets can
// be put down to that rule alone.
TEST(PseudocylindricCatalogue, FactoriesRefuseWhatTheyMustWithTheExactTexts) {
    // In the order of the error codes, starting at 3: code 3 is texts[0], the wrong number of
    // parameters, and code 7 is texts[4], the centre. A text moved or inserted here shifts the
    // lookup below.
    const char* const texts[] = {
        "ProjectionFactoryError: Wrong number of parameters supplied.",
        "ProjectionFactoryError: Incorrect parameter type supplied.",
        "ProjectionFactoryError: Parameter value is outside of legal range for projection.",
        "ProjectionFactoryError: This datum isn't allowed for projection.",
        "ProjectionFactoryError: This projection center is not allowed for this projection.",
    };
    struct Case {
        const char* what;
        const char* name;
        std::function<void(ProjectionParameterArray&)> change;
        std::shared_ptr<const Datum> datum;
        ProjectionCenter centre;
        int code;
    };
    // For the cases whose fault lies in the datum or the centre: the parameters stay at their
    // defaults, so they can't be refused first.
    const auto none = [](ProjectionParameterArray&) {};
    // The HEALPix case replaces the value by a real of the same name holding 4.0, a whole number,
    // so it is the type that is refused (4) and not the size. The Hufnagel IX case keeps the type
    // and moves the fourth value from 0.5 to 0.6, which gives 5.
    const Case cases[] = {
        {"a parameter too many", "Eckert IV",
         [](ProjectionParameterArray& p) { p.Append(std::make_shared<RealParameterValue>(UTF8String("x"), 1.0), 1, 1); }, Sphere(), {0, 0, 0}, 3},
        {"a real where a whole number goes", "HEALPix",
         [](ProjectionParameterArray& p) { p.Value(0) = std::make_shared<RealParameterValue>(UTF8String(PseudocylindricFamily::HEALPix::kPeaks), 4.0); },
         Sphere(), {0, 0, 0}, 4},
        {"a changed value of a preset", "Hufnagel IX", SetNumber(3, 0.6), Sphere(), {0, 0, 0}, 5},
        {"an ellipsoid for a preset", "Hufnagel III", none, WGS84(), {0, 0, 0}, 6},
        {"a moved centre of a preset", "Hufnagel II", none, Sphere(), ProjectionCenter::FromDegrees(10, 0, 0), 7},
    };
    for (const Case& c : cases) {
        const auto factory = FactoryOf(c.name);
        std::shared_ptr<ProjectionParameterArray> parameters = factory->GetDefaultValues()->Clone();
        c.change(*parameters);
        try {
            // The case's centre is passed for both centre arguments, so the two never disagree and
            // a moved centre is refused for being moved.
            factory->Create(c.datum, c.centre, c.centre, parameters);
            ADD_FAILURE() << c.what << ": made";
        } catch (const ProjectionFactoryError& error) {
            EXPECT_EQ(error.Code(), c.code) << c.what;
            // The index uses the expected code, not the one received: a wrong code then fails the
            // check above and can't read outside the array.
            EXPECT_STREQ(error.what(), texts[c.code - 3]) << c.what;
        }
    }
}

// These refusals come as a ProjectionError, not as the ProjectionFactoryError of the tests above:
// the general Hufnagel lets its values be changed, and what is turned down is a set of values that
// gives no map.
TEST(PseudocylindricCatalogue, HufnagelParametersThatCannotMakeAMapAreRefused) {
    // The first change sets the first value to -10; the second sets the second and third both to 1
    // and leaves the rest at their defaults. A braced list in a range-for needs elements of one
    // type, so the lambda is wrapped in the std::function type that SetNumber returns.
    for (const auto& change : {SetNumber(0, -10), std::function<void(ProjectionParameterArray&)>([](ProjectionParameterArray& p) {
                                   SetNumber(1, 1)(p);
                                   SetNumber(2, 1)(p);
                               })}) {
        try {
            MakeWith("Hufnagel", change);
            ADD_FAILURE() << "made";
        } catch (const ProjectionError& error) {
            EXPECT_EQ(error.Code(), ProjectionError::kIncompatibleParameters);
            EXPECT_STREQ(error.what(), "ProjectionError: Projection parameters are not compatible with each other.");
        }
    }
}

}  // namespace
