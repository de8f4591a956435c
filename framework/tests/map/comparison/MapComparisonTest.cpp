// The comparison of two maps for the blend dialog: the texts of the differing attributes and
// their split into the differences that block a blend and the others.

#include "framework/tests/support/map/MapTestSupport.h"

#include "map/comparison/MapComparison.h"
#include "map/settings/MapAttributes.h"

#include "catalogue/registry/ProjectionRegistry.h"

#include "earth/Datum.h"
#include "evaluation/blend/BlendedProjection.h"
#include "evaluation/interruption/Philbrick.h"
#include "evaluation/interruption/Presets.h"
#include "evaluation/interruption/Rosette.h"
#include "boundaries/boundaryutils/UserPathSpec.h"
#include "graphics/linestyles/LineStyles.h"
#include "mapdata/record/DatabaseAttr.h"
#include "projection/parameters/DistortionSpec.h"
#include "earth/DatumRecords.h"
#include "numerics/graticule/Graticule.h"
#include "projection/parameters/ParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;
namespace Key = MapAttribute;

// Both values travel as std::any, which gives its content back only as the exact type that was
// stored. That is why the calls below spell out types such as std::uint16_t(1) or a shared_ptr to
// const; a plain int or a pointer to a derived class would be a different type to the reader.
std::string Text(int key, const std::any& own, const std::any& other) { return MapComparison::TextOf(key, own, other).s; }

TEST(MapComparisonTexts, TheExamplesOfTheTexts) {
    // The text gives the reciprocal of the stored scale with commas between the thousands. 1 /
    // 12345.678 comes back as 12,345.7, rounded to one decimal; 1 / 100.0 keeps its decimal as
    // 100.0, while 50,000,000 is written without one.
    EXPECT_EQ(Text(Key::kNominalScale, 1 / 50000000.0, 1.0), "Nominal scale = 1: 50,000,000");
    EXPECT_EQ(Text(Key::kNominalScale, 1 / 12345.678, 1.0), "Nominal scale = 1: 12,345.7");
    EXPECT_EQ(Text(Key::kNominalScale, 1 / 100.0, 1.0), "Nominal scale = 1: 100.0");

    // The two centers differ in their third component alone, and only that component is named in
    // the text. It goes in as radians and comes out as degrees.
    const ProjectionCenter turned(0, 0, 30 * lum::kRadiansPerDegree), plain(0, 0, 0);
    EXPECT_EQ(Text(Key::kCenter, turned, plain), "Projection center: transversal = 30\u00b0\n");

    const auto sphere = MapTest::DefaultSphere();
    const GeodeticDatum geodetic = GeodeticDatum(GeodeticTransform(*sphere));
    // The two datums are built from the same arguments except for the three shifts, so the text
    // has nothing but 10, -20 and 30 to report.
    const auto shifted = std::make_shared<const Datum>(
        Datum::FromTransform(GeodeticTransform::FromParameters(UTF8String(), geodetic, 10, -20, 30, 0, 0, 0, 1, -1)));
    const auto unshifted = std::make_shared<const Datum>(
        Datum::FromTransform(GeodeticTransform::FromParameters(UTF8String(), geodetic, 0, 0, 0, 0, 0, 0, 1, -1)));
    EXPECT_EQ(Text(Key::kDatum, std::shared_ptr<const Datum>(shifted), std::shared_ptr<const Datum>(unshifted)),
              "Projection datum: \n\tDelta X = 10; Delta Y = -20; Delta Z = 30\n");

    struct Row {
        int key;
        std::any own;
        const char* text;
    };
    // Each value is compared with itself, so these texts depend on the own value and not on a
    // difference. Values outside the known range are handled by key: render quality 7 leaves the
    // bare label, generalization type 9 is written as Unknown. A null cropping yields no text at
    // all, not even a label. Whether a text ends in a newline also depends on the key, and the
    // expected strings pin that down.
    for (const Row& row : {
             Row{Key::kResolution, 1.5, "Map resolution in pixels per point: 1.5"},
             Row{Key::kRenderQuality, std::uint16_t(1), "Render quality: proof\n"},
             Row{Key::kRenderQuality, std::uint16_t(7), "Render quality: "},
             Row{Key::kBoundaryPolicy, std::int32_t(1), "Boundary policy: relative to projection center\n"},
             Row{Key::kAuxiliaryLatitude, std::int32_t(4), "Auxiliary latitude: authalic\n"},
             Row{Key::kKind, std::int32_t(2), "Raster versus distortion map: distortion map\n"},
             Row{Key::kGeneralizationKind, std::int32_t(9), "Generalization type: Unknown"},
             Row{Key::kTissotNetwork, std::uint16_t(3), "Display Tissot indicatrix network: yes"},
             Row{Key::kProjectionVersion, std::uint16_t(768), "Projection version: 768"},
             Row{Key::kConvertToBezier, false, "Convert to B\u00e9zier curves: no"},
             Row{Key::kCropping, std::shared_ptr<const PostProjectionCropping>(), ""},
         })
        EXPECT_EQ(Text(row.key, row.own, row.own), row.text) << row.key;
}

// Parameters are named by position, r0, r1 and so on, so two arrays built here agree in the names
// of their common leading entries and differ only in values or length.
std::shared_ptr<const ProjectionParameterArray> Reals(std::initializer_list<double> values) {
    auto array = std::make_shared<ProjectionParameterArray>();
    int i = 0;
    for (const double v : values)
        array->Append(std::make_shared<RealParameterValue>(UTF8String("r" + std::to_string(i++)), v), 1, 1);
    return array;
}

TEST(MapComparisonTexts, ParametersAreWrittenWholeOrNotAtAll) {
    using Array = std::shared_ptr<const ProjectionParameterArray>;
    // An own array without entries gives an empty string, without even the label, although the
    // other array holds a parameter.
    EXPECT_EQ(Text(Key::kParameters, Array(Reals({})), Array(Reals({1}))), "");
    // Only r1 differs, yet r0 is written too: once the arrays differ, the text lists the whole own
    // array and not just the changed entries.
    EXPECT_EQ(Text(Key::kParameters, Array(Reals({1, 2})), Array(Reals({1, 3}))), "Parameters:\n\tr0: 1\n\tr1: 2\n");
}

// Each class of value is written its own way, the angles by their kind; an enumeration whose
// selection names no choice, texts, nil and union values as nothing after their label (a nil
// value of a number's kind, which a document may hold, is no number to write).
TEST(MapComparisonTexts, EachClassOfParameterValueHasItsText) {
    using V = std::shared_ptr<ProjectionParameterValue>;
    // Selections count from zero. With two choices added, selection 1 is the second one, Wagner
    // VIII, as the table below expects.
    auto choice = std::make_shared<EnumerationParameterValue>(UTF8String("v"));
    choice->AddChoice(UTF8String("Wagner VII"));
    choice->AddChoice(UTF8String("Wagner VIII"));
    choice->SetSelection(1);
    // No choice is ever added here, so there is no name to write and the text stops after the
    // label.
    auto noChoice = std::make_shared<EnumerationParameterValue>(UTF8String("v"));
    // The same 12.5 shows how the class decides the form: a plain angle keeps its sign as -12°30',
    // while a latitude or longitude turns the sign into S or W. 0.123456 is rounded to 0.1235.
    // 4000000000 lies above 2147483647, the largest signed 32-bit number, so it would come out
    // negative if it were read as signed. The character value 0xE9 is a code point and is written
    // as the letter itself.
    const struct {
        V value;
        const char* text;
    } cases[] = {
        {std::make_shared<DegreesParameterValue>(UTF8String("v"), -12.5), "-12°30'"},
        {std::make_shared<ArcDistanceParameterValue>(UTF8String("v"), 12.5), "12°30'"},
        {std::make_shared<LatitudeParameterValue>(UTF8String("v"), -12.5), "12°30'S"},
        {std::make_shared<LongitudeParameterValue>(UTF8String("v"), -12.5), "12°30'W"},
        {std::make_shared<RadiansParameterValue>(UTF8String("v"), 0.123456), "0.1235"},
        {std::make_shared<RealParameterValue>(UTF8String("v"), 2.5), "2.5"},
        {std::make_shared<BooleanParameterValue>(UTF8String("v")), "false"},
        {std::make_shared<SphericalPointParameterValue>(UTF8String("v"), SphericalDegrees(-10.5, 20.25)), "(10°30'S, 20°15'E)"},
        {std::make_shared<CharacterParameterValue>(UTF8String("v"), 0xE9u), "\u00e9"},
        {std::make_shared<WholeParameterValue>(UTF8String("v"), 4000000000u), "4000000000"},
        {std::make_shared<IntegerParameterValue>(UTF8String("v"), -7), "-7"},
        {std::make_shared<CartesianParameterValue>(UTF8String("v"), Vector2(0.5, -1.25)), "[0.5, -1.25]"},
        {choice, "Wagner VIII"},
        {noChoice, ""},
        {std::make_shared<StringParameterValue>(UTF8String("v"), UTF8String("10T"), std::make_shared<StringFilter>()), ""},
        {std::make_shared<StaticTextParameterValue>(UTF8String("v"), UTF8String("a note")), ""},
        {std::make_shared<NilParameterValue>(ProjectionParameterValue::kReal, UTF8String("v")), ""},
        {std::make_shared<UnionParameterValue>(ProjectionParameterValue::kEnumeration, UTF8String("v")), ""},
    };
    // One real parameter called r0 serves as the other side for all cases. The own arrays hold a
    // parameter called v, so they differ from it whatever their value, and the text is not
    // suppressed for equality.
    const auto other = Reals({99});
    for (const auto& c : cases) {
        auto own = std::make_shared<ProjectionParameterArray>();
        own->Append(c.value, 1, 1);
        // Every value carries the name v, so the failure message adds the type name to tell which
        // case went wrong.
        EXPECT_EQ(Text(Key::kParameters, std::shared_ptr<const ProjectionParameterArray>(own), other),
                  std::string("Parameters:\n\tv: ") + c.text + "\n")
            << c.value->XmlTypeName().s;
    }
}

// Works on a clone, so the record's own graticule stays as it was. The settings that the texts
// below report are then fixed one by one, which keeps the expected strings independent of what the
// Marinus record holds.
std::shared_ptr<const Graticule::Class> Graticule30(const std::function<void(Graticule::Class&)>& change = {}) {
    auto g = MapTest::Record("Marinus").fGraticule->Clone();
    g->SetDrawLines(true, true);
    g->SetParallelSpacing(30);
    g->SetMeridianSpacing(30);
    g->SetDrawTropics(false);
    g->SetDrawPolarCircles(false);
    g->SetParallelOrigin(0);
    g->SetMeridianOrigin(0);
    // The four pruning setters share one signature, so a loop over member pointers can switch them
    // all off on the same object, with count and latitude 0.
    for (auto set : {&Graticule::Class::SetNorthPrimaryPruning, &Graticule::Class::SetNorthSecondaryPruning,
                     &Graticule::Class::SetSouthPrimaryPruning, &Graticule::Class::SetSouthSecondaryPruning})
        ((*g).*set)(false, 0, 0);
    // Runs last so that a test's change overrides the fixed settings above. The default argument
    // is an empty std::function, which tests as false; calling it would throw
    // std::bad_function_call.
    if (change) change(*g);
    return g;
}

TEST(MapComparisonTexts, GraticuleLinesOnlyWhereTheOwnSettingDiffers) {
    using G = std::shared_ptr<const Graticule::Class>;
    // All rows are measured against this one graticule. Comparing it with itself leaves only the
    // heading, so any further line in a row comes from that row's change.
    const G base = Graticule30();
    struct Row {
        G own;
        const char* text;
    };
    const Row rows[] = {
        {base, "Graticule:\n"},
        {Graticule30([](Graticule::Class& g) { g.SetDrawLines(false, true); }), "Graticule:\n\tDraw parallels: no\n"},
        // Parallel lines are described only for a graticule that draws parallels.
        {Graticule30([](Graticule::Class& g) {
             // Three settings differ from the base, but switching the parallels off drops the
             // lines for the tropics and the spacing. Only the switch itself is reported.
             g.SetDrawLines(false, true);
             g.SetDrawTropics(true);
             g.SetParallelSpacing(15);
         }),
         "Graticule:\n\tDraw parallels: no\n"},
        {Graticule30([](Graticule::Class& g) {
             // Spacings are written with the same latitude and longitude format as positions, so a
             // spacing of 15 reads 15°N and one of 7.5 reads 7°30'E.
             g.SetDrawTropics(true);
             g.SetDrawPolarCircles(true);
             g.SetParallelSpacing(15);
             g.SetMeridianSpacing(7.5);
         }),
         "Graticule:\n\tDraw tropics: yes\n\tDraw polar circles: yes\n\tParallel spacing: 15\u00b0N\n"
         "\tMeridian spacing: 7\u00b030'E\n"},
        // Prunings compare by their switch alone; the text of one that is on gives its rule.
        {Graticule30([](Graticule::Class& g) {
             // The arguments are the switch, the count of meridians to retain and the latitude.
             // The two prunings left off match the base and get no line.
             g.SetNorthPrimaryPruning(true, 3, 75);
             g.SetSouthSecondaryPruning(true, 2, 60);
         }),
         "Graticule:\n\tNorth primary pruning: on; retain every 3 meridians, pruning to 75\u00b0N from pole\n"
         "\tSouth secondary pruning: on; retain every 2 meridians, pruning to 60\u00b0N from pole\n"},
        {Graticule30([](Graticule::Class& g) {
             // Negative origins change hemisphere instead of showing a sign: -10 becomes 10°S and
             // -20.5 becomes 20°30'W.
             g.SetParallelOrigin(-10);
             g.SetMeridianOrigin(-20.5);
         }),
         "Graticule:\n\tParallel origin: 10\u00b0S\n\tMeridian origin: 20\u00b030'W\n"},
    };
    for (const Row& row : rows) EXPECT_EQ(Text(Key::kGraticule, row.own, base), row.text);
    // Pruning rules that differ in their count or latitude but not their switch are not listed.
    const G northOn = Graticule30([](Graticule::Class& g) { g.SetNorthPrimaryPruning(true, 3, 75); });
    // Both switches are on, so 3 against 5 meridians and 75 against 80 degrees leave only the
    // heading.
    const G northOnOther = Graticule30([](Graticule::Class& g) { g.SetNorthPrimaryPruning(true, 5, 80); });
    EXPECT_EQ(Text(Key::kGraticule, northOn, northOnOther), "Graticule:\n");
    // Seen from the other side the switch that is off is written alone.
    EXPECT_EQ(Text(Key::kGraticule, base, northOn), "Graticule:\n\tNorth primary pruning: off\n");
}

TEST(MapComparisonTexts, BoundaryInterruptionAndDistortionTexts) {
    using B = std::shared_ptr<const UserPathSpec>;
    using I = std::shared_ptr<const IInterruption::Base>;
    struct Row {
        int key;
        std::any own;
        std::any other;
        std::string text;
    };
    const B global = std::make_shared<GlobalUserPathSpec>();
    // Builds a specification from the settings the rows vary. The 60 degree and 0.5 arguments are
    // the same in every specification, so they never show up as a difference. Angles are passed in
    // radians, which is why a row writes -5 times the conversion factor and expects -5° in the
    // text.
    const auto distortion = [](std::int32_t measure, std::int32_t mapping, std::uint16_t gradations,
                               std::uint16_t scheme, double minAngular, double maxArea) {
        return std::shared_ptr<const DistortionSpec>(std::make_shared<DistortionSpec>(
            measure, mapping, gradations, scheme, minAngular, 60 * lum::kRadiansPerDegree, 0.5, maxArea));
    };
    // The baseline for the distortion rows; each of them changes only the settings its text is
    // expected to name.
    const auto plainSpec = distortion(0, 0, 10, 0, 0, 2);
    // The corner specification takes north, south, west, east, while its text runs north, east,
    // south, west: (60, -45.5, -30, 10) puts 10°E second. Interruptions are compared with a null
    // pointer, so their text needs no other value. In the distortion texts a line break closes the
    // settings in the heading before any limits; if only limits differ, they follow the heading
    // directly. A NaN limit is unequal to every number, so it is listed as a difference and
    // written as nan.
    const Row rows[] = {
        {Key::kBoundary, global, global, "User boundary: global extent\n"},
        {Key::kBoundary, B(std::make_shared<NullUserPathSpec>()), global, "User boundary: empty\n"},
        {Key::kBoundary, B(std::make_shared<CornersUserPathSpec>(60, -45.5, -30, 10)), global,
         "User boundary: north = 60\u00b0N; east = 10\u00b0E; south = 45\u00b030'S; west = 30\u00b0W\n"},
        {Key::kBoundary, B(std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(-20, 170), 35)), global,
         "User boundary: center = (20\u00b0S, 170\u00b0E); radius = 35\u00b0\n"},
        {Key::kBoundary, B(std::make_shared<XMLUserPathSpec>(UTF8String("<path/>"))), global, "User boundary: <path/>"},
        {Key::kInterruption, I(IInterruption::MakeBoggs()), I(), "Interruption: Boggs\n"},
        {Key::kInterruption, I(IInterruption::MakeGoodeOceanic()), I(), "Interruption: Goode oceanic\n"},
        {Key::kInterruption, I(IInterruption::MakeLegacyPreset()), I(), "Interruption: none\n"},
        {Key::kInterruption, I(IInterruption::MakeGlobeGores(12)), I(), "Interruption: globe gores with 12 lobes\n"},
        {Key::kInterruption, I(IInterruption::MakePhilbrick()), I(), "Interruption: Philbrick\n"},
        {Key::kInterruption, I(IInterruption::MakeRosette(5, true)), I(),
         "Interruption: rosette with 5 lobes symmetric about the equator\n"},
        {Key::kInterruption, I(IInterruption::MakeRosette(7, false)), I(),
         "Interruption: rosette with 7 lobes possibly asymmetric about the equator\n"},
        {Key::kInterruption, I(IInterruption::MakeSinoidal()), I(), "Interruption: sinoidal\n"},
        // Distortion: the head names S's differing settings, then the differing limits.
        {Key::kDistortionSpec, plainSpec, plainSpec, "Distortion specification: "},
        {Key::kDistortionSpec, distortion(1, 1, 10, 0, 0, 2), plainSpec,
         "Distortion specification: logarithmic mapping areal \n"},
        {Key::kDistortionSpec, distortion(0, 0, 12, 1, 0, 2), plainSpec,
         "Distortion specification: using blue/ochre with 12 gradations\n"},
        {Key::kDistortionSpec, distortion(0, 0, 10, 0, -5 * lum::kRadiansPerDegree, 2.25), plainSpec,
         "Distortion specification: \tMinimum angular = -5\u00b0; \tMaximum area = 2.25; \n"},
        {Key::kDistortionSpec, distortion(0, 2, 10, 0, NAN, 2), plainSpec,
         "Distortion specification: infinite mapping \n\tMinimum angular = nan; \n"},
    };
    for (const Row& row : rows) EXPECT_EQ(Text(row.key, row.own, row.other), row.text) << row.text;
}

// The four lists of one comparison, each joined with '|'.
struct Lists {
    // The order of the members matters, because Compare fills them by position: the texts of the
    // first map come before those of the second, and blocking before other within each.
    std::string blockingFirst, otherFirst, blockingSecond, otherSecond;
};

std::string Joined(const MapComparison::Texts& texts) {
    std::string out;
    // The separator goes in only when something has been written already, so one text stands
    // without a bar and an empty list gives an empty string. The tables below use that empty
    // string to mean that nothing is listed.
    for (const UTF8String& t : texts) out += (out.empty() ? "" : "|") + t.s;
    return out;
}

Lists Compare(const Descriptor& a, const Descriptor& b, double t = 0.5) {
    MapComparison::Texts lists[4];
    MapComparison::Write(a, b, lists[0], lists[1], lists[2], lists[3], t);
    return {Joined(lists[0]), Joined(lists[1]), Joined(lists[2]), Joined(lists[3])};
}

// Starts from a copy of the named record, so the record itself keeps its fields. The change comes
// before Rebuild so that whatever Rebuild derives from the fields is based on the new values.
Descriptor Changed(const char* projection, const std::function<void(Descriptor&)>& change) {
    Descriptor map = MapTest::Record(projection);
    change(map);
    map.Rebuild();
    return map;
}

// What two maps share is listed beside their differences: together every described attribute
// once, each under one of the two.
TEST(MapComparison, AgreementsAreTheDescribedAttributesThatDoNotDiffer) {
    // A map compared with itself has no differences, so the agreements then hold every attribute
    // described for it. The size of this list is the reference for the count at the end of the
    // test.
    const Descriptor marinus = MapTest::Built("Marinus");
    MapComparison::Texts sameFirst, sameSecond;
    MapComparison::WriteAgreements(marinus, marinus, sameFirst, sameSecond);
    EXPECT_EQ(Joined(sameFirst), Joined(sameSecond));
    EXPECT_NE(Joined(sameFirst).find("Marinus"), std::string::npos) << Joined(sameFirst);
    EXPECT_EQ(Joined(sameFirst).find("Distortion specification"), std::string::npos) << "a raster map has no distortion";

    // Quality 0 is draft, while the built Marinus map is final, so exactly one attribute is moved
    // from the agreements to the differences.
    const Descriptor quality = Changed("Marinus", [](Descriptor& m) { m.fRenderQuality = 0; });
    MapComparison::Texts first, second;
    MapComparison::WriteAgreements(marinus, quality, first, second);
    const Lists differing = Compare(marinus, quality);
    EXPECT_EQ(Joined(first).find("Render quality"), std::string::npos) << "a differing attribute is no agreement";
    // The two lists are joined because this test asks only that the difference is reported, not
    // whether it blocks the blend.
    EXPECT_NE((differing.blockingFirst + differing.otherFirst).find("Render quality"), std::string::npos);
    // The sizes count texts, not characters. One text fewer than in the self-comparison means the
    // changed quality dropped out and nothing else went with it.
    EXPECT_EQ(first.size() + 1, sameFirst.size()) << "every other attribute still agrees";
}

TEST(MapComparison, TheFourListsOfMapPairs) {
    const Descriptor marinus = MapTest::Built("Marinus");
    // The switch is flipped instead of being set to a fixed value, so the two maps differ whatever
    // the record holds. The setting is made on a clone that then replaces the pointer, which
    // leaves a graticule shared with the other maps unchanged.
    const Descriptor tropics = Changed("Marinus", [](Descriptor& m) {
        auto g = m.fGraticule->Clone();
        g->SetDrawTropics(!g->GetDrawTropics());
        m.fGraticule = g;
    });
    // This is the counterpart to the flipped tropics: both maps draw the same kinds of lines and
    // differ only in spacing, which is listed but does not block.
    const Descriptor spaced = Changed("Marinus", [](Descriptor& m) {
        auto g = m.fGraticule->Clone();
        g->SetParallelSpacing(15);
        m.fGraticule = g;
    });
    const Descriptor moving = Changed("Marinus", [](Descriptor& m) { m.fBoundaryPolicy = MapParameters::kMovesWithCenter; });
    // The same policy change as in the previous map, under another projection. Against Marinus the
    // policy then moves from the blocking lists to the others.
    const Descriptor millerMoving = Changed("Miller cylindric", [](Descriptor& m) { m.fBoundaryPolicy = MapParameters::kMovesWithCenter; });
    const Descriptor draft = Changed("Marinus", [](Descriptor& m) { m.fRenderQuality = 0; });
    // The cropping does differ from that of the plain map, but its text is empty, so the table
    // expects nothing in any of the four lists.
    const Descriptor cropped = Changed("Marinus", [](Descriptor& m) {
        auto c = std::make_shared<PostProjectionCropping>();
        c->fCropRectangle = Rect2(-1, -1, 1, 1);
        m.fCropping = c;
    });
    // Three settings of one attribute show that unspecified is compatible with conformal, while
    // disabled against conformal blocks.
    const Descriptor unspecified = Changed("Marinus", [](Descriptor& m) { m.fAuxiliaryLatitude = ProjectionSpec::kUnspecified; });
    const Descriptor conformal = Changed("Marinus", [](Descriptor& m) { m.fAuxiliaryLatitude = ProjectionSpec::kConformal; });
    const Descriptor disabled = Changed("Marinus", [](Descriptor& m) { m.fAuxiliaryLatitude = ProjectionSpec::kDisabled; });
    const Descriptor miller = MapTest::Built("Miller cylindric");

    // Each list is expected empty ("") or to hold the text given (among others when it is a part).
    struct Row {
        // The maps are held by reference to avoid copying them for each row. They are locals
        // declared above the table, so they outlive it.
        const char* what;
        const Descriptor& a;
        const Descriptor& b;
        const char* blockingFirst;
        const char* otherFirst;
        const char* blockingSecond;
        const char* otherSecond;
    };
    const Row rows[] = {
        {"the same map", marinus, marinus, "", "", "", ""},
        {"graticules that cannot blend", marinus, tropics, "\tDraw tropics: ", "", "\tDraw tropics: ", ""},
        {"graticules that can", marinus, spaced, "", "\tParallel spacing: ", "", "\tParallel spacing: 15\u00b0N\n"},
        {"boundary policy, one projection", marinus, moving, "Boundary policy: relative to graticule\n", "",
         "Boundary policy: relative to projection center\n", ""},
        {"boundary policy, two projections", marinus, millerMoving, "", "Boundary policy: relative to graticule\n", "",
         "Map projection: Miller cylindric"},
        {"render quality", marinus, draft, "Render quality: final\n", "", "Render quality: draft\n", ""},
        {"cropping alone", marinus, cropped, "", "", "", ""},
        {"an unspecified auxiliary latitude", unspecified, conformal, "", "", "", ""},
        {"disabled against conformal", disabled, conformal, "Auxiliary latitude: disabled\n", "",
         "Auxiliary latitude: conformal\n", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Lists lists = Compare(row.a, row.b);
        // Each list is paired with its expected text so that one loop can check all four. The
        // pairs refer to the strings in lists, which lives until the end of the pass.
        const std::pair<const std::string&, const char*> checks[] = {{lists.blockingFirst, row.blockingFirst},
                                                                     {lists.otherFirst, row.otherFirst},
                                                                     {lists.blockingSecond, row.blockingSecond},
                                                                     {lists.otherSecond, row.otherSecond}};
        for (const auto& [list, expected] : checks) {
            // An empty expectation is the strict one: the whole list must be empty. Any other
            // needs only to occur somewhere in the joined texts, which lets a row give just the
            // label, as in "Draw tropics: ", where yes or no depends on the record.
            if (*expected == 0)
                EXPECT_EQ(list, "");
            else
                EXPECT_NE(list.find(expected), std::string::npos) << list;
        }
    }
    // Texts keep ascending key order whatever the order of the reports: the render quality
    // (reported after the descriptor kind) comes first.
    const Descriptor draftDistortion = Changed("Marinus", [](Descriptor& m) {
        m.fRenderQuality = 0;
        m.fKind = MapPageItemChurnDescriptor::kDistortionMap;
    });
    // An exact comparison, because the order is what matters here. The bar after the newline is
    // the separator from Joined, not part of a text.
    EXPECT_EQ(Compare(marinus, draftDistortion).blockingSecond,
              "Render quality: draft\n|Raster versus distortion map: distortion map\n");
    // Full equality shows that the projection name is the only difference listed as not blocking,
    // with no line break after it.
    EXPECT_EQ(Compare(miller, marinus).otherFirst, "Map projection: Miller cylindric");
}

// The reasons the blend check gives: one pair for each code that only the check reports.
TEST(MapComparison, EachBlockingDifferenceHasItsReason) {
    using BlendedProjection::Error;
    // Records every report in the order it arrives, so the test can see a surplus reason as well
    // as a wrong one.
    class Reasons final : public BlendedProjection::DifferenceCallback {
    public:
        void Report(const BlendedProjection::AttributeEntry& entry, std::int32_t reason) override {
            // Keeps just the key of the entry and the reason; the attribute's value is not needed
            // and the entry is only lent for the call.
            fReasons.emplace_back(entry.first, reason);
        }
        std::vector<std::pair<int, std::int32_t>> fReasons;
    };
    const auto distortionMap = [](Descriptor& m) {
        m.fKind = MapPageItemChurnDescriptor::kDistortionMap;
    };
    // Here each row owns its two maps, because they are made in place as temporaries and would not
    // survive as references.
    struct Row {
        const char* what;
        Descriptor a, b;
        int key;
        std::int32_t reason;
    };
    const Row rows[] = {
        {"auxiliary latitudes", Changed("Marinus", [](Descriptor& m) { m.fAuxiliaryLatitude = ProjectionSpec::kDisabled; }),
         Changed("Marinus", [](Descriptor& m) { m.fAuxiliaryLatitude = ProjectionSpec::kConformal; }), Key::kAuxiliaryLatitude,
         Error::kAuxiliaryLatitudesDiffer},
        {"databases", MapTest::Built("Marinus"), Changed("Marinus", [](Descriptor& m) { m.fDatabases.emplace_back(); }),
         Key::kDatabases, Error::kDatabasesDiffer},
        {"line styles", MapTest::Built("Marinus"),
         Changed("Marinus", [](Descriptor& m) {
             // The clone gets one changed entry, a red line of width 3, before it replaces the
             // table, so the plain Marinus map keeps its own styles.
             auto styles = m.fLineStyles->Clone();
             styles->Set(Path::Intern(UTF8String("Graticule")), LineStyle(1, 0, 0, 3, 1));
             m.fLineStyles = styles;
         }),
         Key::kLineStyles,
         Error::kLineStylesDiffer},
        {"interruptions", MapTest::Built("Marinus"),
         Changed("Marinus", [](Descriptor& m) { m.fInterruption = IInterruption::MakeGoodeContinental(); }),
         Key::kInterruption, Error::kInterruptionsDiffer},
        {"raster against distortion", MapTest::Built("Marinus"), Changed("Marinus", distortionMap), Key::kKind,
         Error::kRasterVersusDistortionDiffer},
        {"render quality", MapTest::Built("Marinus"), Changed("Marinus", [](Descriptor& m) { m.fRenderQuality = 1; }),
         Key::kRenderQuality, Error::kRenderQualityDiffers},
        {"Tissot network", MapTest::Built("Marinus"), Changed("Marinus", [](Descriptor& m) { m.fShowTissotNetwork = 1; }),
         Key::kTissotNetwork, Error::kTissotDiffers},
        {"distortion under two projections", Changed("Marinus", distortionMap), Changed("Miller cylindric", [](Descriptor& m) {
             // Only the second map receives its own distortion specification; the first keeps the
             // one from its record. The maps also differ in projection, yet the distortion is the
             // only reason expected.
             m.fKind = MapPageItemChurnDescriptor::kDistortionMap;
             m.fDistortionSpec = std::make_shared<const DistortionSpec>(0, 0, 5, 1, 0, 1, 1, 2);
         }),
         Key::kDistortionSpec, Error::kIncompatibleDistortion},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Collecting must come first: it fills the two attribute maps that the blocking check then
        // takes as input.
        BlendedProjection::AttributeMap first, second;
        MapComparison::CollectDifferences(row.a, row.b, first, second);
        Reasons reasons;
        // The check is told separately whether the projections match. Only the last row pairs two
        // different ones, Marinus and Miller cylindric.
        bool same = ProjectionManager::NamesSameProjection(row.a.fProjectionName, row.b.fProjectionName);
        MapComparison::FindBlockingDifferences(first, second, 0.5, reasons, same);
        // An assertion that ends the test, since indexing an empty vector below would be
        // undefined. Requiring exactly one also rejects a change that triggers a second reason.
        ASSERT_EQ(reasons.fReasons.size(), 1u);
        EXPECT_EQ(reasons.fReasons[0].first, row.key);
        EXPECT_EQ(reasons.fReasons[0].second, row.reason);
    }
}

}  // namespace
