// Blending two maps setting by setting: each pair that cannot blend gives its code, whole maps
// included (never a half-blended map), and the settings that can blend follow their rules.

#include "framework/tests/support/map/MapTestSupport.h"

#include "map/blend/MapBlend.h"
#include "map/blend/SettingsBlend.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "earth/Datum.h"
#include "evaluation/interruption/IInterruption.h"
#include "evaluation/interruption/Presets.h"
#include "numerics/graticule/Graticule.h"
#include "projection/kit/ParameterReader.h"
#include "projection/parameters/DistortionSpec.h"
#include "projection/parameters/ParameterValues.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;
using BlendedProjection::Error;

// Puts the values in the array in the order given, so the first one is read back as Value(0), the
// next as Value(1) and so on. The tests rely on this when they look at a blended array by index.
std::shared_ptr<ProjectionParameterArray> Array(std::initializer_list<std::shared_ptr<ProjectionParameterValue>> values) {
    auto array = std::make_shared<ProjectionParameterArray>();
    for (const auto& v : values) array->Append(v, 1, 1);
    return array;
}

// The flag is set after construction, as the constructor here takes only the name. All the
// helper's values share one name, so two arrays made from it differ in value alone.
std::shared_ptr<ProjectionParameterValue> Boolean(bool value) {
    auto v = std::make_shared<BooleanParameterValue>(UTF8String("flag"));
    v->SetValue(value);
    return v;
}

std::shared_ptr<ProjectionParameterValue> Integer(std::int32_t value) {
    return std::make_shared<IntegerParameterValue>(UTF8String("count"), value);
}

std::shared_ptr<ProjectionParameterValue> Real(double value) {
    return std::make_shared<RealParameterValue>(UTF8String("real"), value);
}

// Turns the tropics setting to the opposite of what the record came with, so the map differs from
// a plain one whatever the default is. The change is made on a clone that then replaces the map's
// graticule, which leaves the original graticule as it was. Rebuild comes last, after the setting
// has changed.
Descriptor WithTropics(const char* projection) {
    Descriptor map = MapTest::Record(projection);
    auto graticule = map.fGraticule->Clone();
    graticule->SetDrawTropics(!graticule->GetDrawTropics());
    map.fGraticule = graticule;
    map.Rebuild();
    return map;
}

// The plain records have no cropping of their own as far as these tests go, so pairing this map
// with one of them gives a blend with cropping on one side only. The rectangle's size plays no
// part in that.
Descriptor Cropped(const char* projection) {
    Descriptor map = MapTest::Record(projection);
    auto cropping = std::make_shared<PostProjectionCropping>();
    cropping->fCropRectangle = Rect2(-1, -1, 1, 1);
    map.fCropping = cropping;
    map.Rebuild();
    return map;
}

Descriptor Bounded(const char* projection, std::shared_ptr<const UserPathSpec> boundary) {
    return MapTest::Built(projection, 2, 1, nullptr, std::move(boundary));
}

// Runs the blend and turns its outcome into a number. A blend that succeeds gives 0, which is none
// of the codes expected in the tables, so a pair that wrongly blends shows up as a mismatch. Only
// the blend's own Error is caught; another exception leaves the function and fails the test.
std::int32_t CodeOf(const std::function<void()>& blend) {
    try {
        blend();
    } catch (const Error& e) {
        return e.GetCode();
    }
    return 0;
}

TEST(SettingsBlend, EveryCodeHasItsText) {
    struct Row {
        std::int32_t code;
        const char* text;
    };
    // The codes with a text of their own run from 2 to 15. The rows for -1, 0, 1 and 16 lie just
    // outside that range at both ends and must fall back to the unknown text instead of reading
    // past a table.
    for (const Row row : {
             Row{-1, "unknown error"}, Row{0, "unknown error"}, Row{1, "unknown error"},
             Row{2, "The two projections are incompatible."},
             Row{3, "The boundaries of the two projections are incompatible."},
             Row{4, "The auxiliary latitudes of the two projections differ."},
             Row{5, "The databases of the two projections differ."},
             Row{6, "The linestyles of the two projections differ."},
             Row{7, "The interruption schemes of the two projections differ."},
             Row{8, "The raster versus distortion schemes of the two projections differ."},
             Row{9, "The render quality settings of the two projections differ."},
             Row{10, "The Tissot settings of the two projections differ."},
             Row{11, "The parameters of the two projections are incompatible in count, type, or value."},
             Row{12, "The blend proportion results in non-integer values for integer parameters."},
             Row{13, "The graticules of the two projections have incompatible settings."},
             Row{14, "The distortion settings of the two projections are incompatible."},
             Row{15, "The cropping settings of the two projections are incompatible."},
             Row{16, "unknown error"},
         }) {
        EXPECT_EQ(std::string(Error(row.code).what()), std::string("Blended projection: ") + row.text) << row.code;
    }
    const Error copy = Error(13);
    // Copying an Error must keep its code, since C++ may copy an exception object when it is
    // thrown or caught by value.
    EXPECT_EQ(Error(copy).GetCode(), 13);
}

// Every code a blend throws, by one pair each; whole maps wherever a map shows it.
TEST(SettingsBlend, EachIncompatiblePairGivesItsCode) {
    // The blend is held as a function so that it runs inside CodeOf. If it ran while the table was
    // being built, its exception would end the test before a row was compared.
    struct Row {
        const char* what;
        std::function<void()> blend;
        std::int32_t code;
    };
    // The same two boundaries serve a pair with one projection and a pair with two, so those rows
    // differ only in the projections and show that both routes through BlendMaps give code 3.
    const auto circle = std::make_shared<SmallCircleUserPathSpec>(SphericalDegrees(10, 20), 40);
    const auto corners = std::make_shared<CornersUserPathSpec>(50, -50, -100, 100);
    // Integers 2 and 3 at a half would give 2.5, hence code 12. Booleans give 12 between the ends
    // even when both are true, so equality does not rescue them. The row with weights 0 and 1
    // calls BlendGraticules directly and still throws, whereas BlendMaps at 0 or 1 returns a copy
    // of that end. One-sided cropping is tried on either side, since the check must not depend on
    // which map comes first.
    const Row rows[] = {
        // A band round the globe draws two open parallels, which join into no ring.
        {"an outline of no ring against one",
         [] { BlendedProjection::BlendMaps(Bounded("Marinus", std::make_shared<CornersUserPathSpec>(60, -60, -180, 180)),
                                           MapTest::Built("Miller cylindric"), 0.5); }, 2},
        {"corners against a small circle, one projection",
         [&] { BlendedProjection::BlendMaps(Bounded("Marinus", corners), Bounded("Marinus", circle), 0.5); }, 3},
        {"corners against a small circle, two projections",
         [&] { BlendedProjection::BlendMaps(Bounded("Marinus", corners), Bounded("Miller cylindric", circle), 0.5); }, 3},
        {"an empty boundary against the globe",
         [] { BlendedProjection::BlendUserPathSpecs(NullUserPathSpec(), 0.5, GlobalUserPathSpec(), 0.5); }, 3},
        {"two unequal boundary texts",
         [] { BlendedProjection::BlendUserPathSpecs(XMLUserPathSpec(UTF8String("<a/>")), 0.5, XMLUserPathSpec(UTF8String("<b/>")), 0.5); }, 3},
        {"parameter counts",
         [] { BlendedProjection::BlendParameters(*Array({Real(1)}), 0.5, *Array({Real(1), Real(2)}), 0.5); }, 11},
        {"parameter kinds",
         [] { BlendedProjection::BlendParameters(*Array({Real(1)}), 0.5, *Array({Integer(1)}), 0.5); }, 11},
        {"equal booleans between the ends",
         [] { BlendedProjection::BlendParameters(*Array({Boolean(true)}), 0.25, *Array({Boolean(true)}), 0.75); }, 12},
        {"integers 2 and 3 at a half",
         [] { BlendedProjection::BlendParameters(*Array({Integer(2)}), 0.5, *Array({Integer(3)}), 0.5); }, 12},
        {"graticules drawing the tropics or not",
         [] { BlendedProjection::BlendMaps(MapTest::Built("Marinus"), WithTropics("Miller cylindric"), 0.5); }, 13},
        {"the tropics at the very end",
         [] { BlendedProjection::BlendGraticules(*MapTest::Built("Marinus").fGraticule, 0, *WithTropics("Marinus").fGraticule, 1); }, 13},
        {"cropping on one side",
         [] { BlendedProjection::BlendMaps(Cropped("Marinus"), MapTest::Built("Marinus"), 0.5); }, 15},
        {"cropping on the other side, two projections",
         [] { BlendedProjection::BlendMaps(MapTest::Built("Marinus"), Cropped("Miller cylindric"), 0.5); }, 15},
    };
    for (const Row& row : rows) EXPECT_EQ(CodeOf(row.blend), row.code) << row.what;
}

// At a proportion strictly between the ends this pair could not blend: the maps differ both in
// cropping and in drawing the tropics. At exactly 0 and 1 no setting may be compared, or the call
// would throw.
TEST(SettingsBlend, TheEndsAreCopiesEvenOfMapsThatCannotBlend) {
    const Descriptor a = Cropped("Marinus"), b = WithTropics("Miller cylindric");
    const auto at0 = BlendedProjection::BlendMaps(a, b, 0);
    const auto at1 = BlendedProjection::BlendMaps(a, b, 1);
    EXPECT_EQ(at0->fProjectionName, a.fProjectionName);
    // This compares the pointers, so the copy shares the cropping object with its source map. The
    // same holds for the graticule at the other end.
    EXPECT_EQ(at0->fCropping, a.fCropping);
    EXPECT_EQ(at1->fProjectionName, b.fProjectionName);
    EXPECT_EQ(at1->fGraticule, b.fGraticule);
}

TEST(SettingsBlend, WholeNumbersMixOnlyToWholeNumbers) {
    // The integer gives 4 * 0.75 + 8 * 0.25 = 5, a whole number, so it passes. The real gives 1 *
    // 0.75 + 3 * 0.25 = 1.5 and has no such condition. These weights are exact in binary, which is
    // why the results can be compared without a tolerance.
    const auto blended = BlendedProjection::BlendParameters(*Array({Integer(4), Real(1)}), 0.75, *Array({Integer(8), Real(3)}), 0.25);
    // Casting to a reference throws when the class is wrong, so this checks the class of the
    // blended value as well as its number.
    EXPECT_EQ(dynamic_cast<const IntegerParameterValue&>(*blended->Value(0)).GetValue(), 5);
    EXPECT_EQ(dynamic_cast<const RealParameterValue&>(*blended->Value(1)).GetValue(), 1.5);
    // A boolean at an end takes that end's value.
    const auto atB = BlendedProjection::BlendParameters(*Array({Boolean(false)}), 0, *Array({Boolean(true)}), 1);
    EXPECT_TRUE(dynamic_cast<const BooleanParameterValue&>(*atB->Value(0)).GetValue());
}

// Each class of value blends its own way into a copy; texts stay the first map's, and a value of
// another class than its partner's (a nil value of the same kind, say) cannot blend.
TEST(SettingsBlend, EachClassOfParameterValueBlendsItsOwnWay) {
    using V = std::shared_ptr<ProjectionParameterValue>;
    // Nine choices make the selections 0 to 8 available, so both ends used below, 0 and 8, are
    // valid. Their mix at a quarter is 2, which is again a selection in range.
    const auto choice = [](std::uint16_t selection) {
        auto value = std::make_shared<EnumerationParameterValue>(UTF8String("form"));
        for (int i = 0; i < 9; ++i) value->AddChoice(UTF8String("choice"));
        value->SetSelection(selection);
        return value;
    };
    const auto text = [](const char* t) {
        return std::make_shared<StringParameterValue>(UTF8String("zone"), UTF8String(t), std::make_shared<StringFilter>());
    };
    // A null text form means the row checks only identity and class; the numbers of such rows are
    // checked after the loop. The kept flag separates values that are mixed into a new object from
    // those where the first map's own object is passed on. The two nil values carry different
    // names but the same kind, and that is enough for them to count as equal.
    const struct {
        const char* what;
        V a, b;
        const char* blended;  // the copy's text form, where the test reads it so
        bool kept;            // the first map's value itself, not a copy
    } cases[] = {
        {"a real", Real(1), Real(5), "2.0", false},
        {"a latitude", std::make_shared<LatitudeParameterValue>(UTF8String("lat"), 20), std::make_shared<LatitudeParameterValue>(UTF8String("lat"), 60),
         nullptr, false},
        {"a point", std::make_shared<SphericalPointParameterValue>(UTF8String("p"), SphericalDegrees(0, 170)),
         std::make_shared<SphericalPointParameterValue>(UTF8String("p"), SphericalDegrees(40, -170)), nullptr, false},
        {"a character", std::make_shared<CharacterParameterValue>(UTF8String("c"), 64u), std::make_shared<CharacterParameterValue>(UTF8String("c"), 68u),
         nullptr, false},
        {"a whole number", std::make_shared<WholeParameterValue>(UTF8String("w"), 4u), std::make_shared<WholeParameterValue>(UTF8String("w"), 8u), "5", false},
        {"an integer", Integer(-4), Integer(4), "-2", false},
        {"a plane point", std::make_shared<CartesianParameterValue>(UTF8String("x"), Vector2(0, 4)),
         std::make_shared<CartesianParameterValue>(UTF8String("x"), Vector2(4, 8)), nullptr, false},
        {"a choice", choice(0), choice(8), nullptr, false},
        {"a text", text("10T"), text("33U"), nullptr, true},
        {"a note", std::make_shared<StaticTextParameterValue>(UTF8String("n"), UTF8String("one")),
         std::make_shared<StaticTextParameterValue>(UTF8String("n"), UTF8String("two")), nullptr, true},
        {"two equal nil values", std::make_shared<NilParameterValue>(ProjectionParameterValue::kReal, UTF8String("n")),
         std::make_shared<NilParameterValue>(ProjectionParameterValue::kReal, UTF8String("m")), nullptr, true},
    };
    for (const auto& c : cases) {
        // With three quarters of the first and one quarter of the second, the real 1 and 5 give 2,
        // the whole numbers 4 and 8 give 5, and the integers -4 and 4 give -3 + 1 = -2.
        const auto blended = BlendedProjection::BlendParameters(*Array({c.a}), 0.75, *Array({c.b}), 0.25);
        const V& value = blended->Value(0);
        if (c.blended) {
            EXPECT_EQ(value->Format().s, c.blended) << c.what;
        }
        // Pointer equality is meant here, not equal contents: a blended value must be a new object
        // so that the first map's array is left alone.
        EXPECT_EQ(value == c.a, c.kept) << c.what;
        EXPECT_EQ(c.a->GetClassID(), value->GetClassID()) << c.what;
    }
    // The mixed values themselves.
    const auto mixed = BlendedProjection::BlendParameters(
        *Array({cases[1].a, cases[2].a, cases[3].a, cases[6].a, cases[7].a}), 0.75,
        *Array({cases[1].b, cases[2].b, cases[3].b, cases[6].b, cases[7].b}), 0.25);
    // The indices here are places in the five-value array just built, not in the cases table,
    // where the same values sit at 1, 2, 3, 6 and 7. A row inserted in that table shifts those
    // numbers. The latitude is 20 * 0.75 + 60 * 0.25 = 30.
    EXPECT_EQ(kit::ParameterReader::At<LatitudeParameterValue>(*mixed, 0)->GetValue(), 30);
    const SphericalDegrees point = kit::ParameterReader::At<SphericalPointParameterValue>(*mixed, 1)->GetValue();
    EXPECT_EQ(point.latitude, 10);
    // 170 * 0.75 - 170 * 0.25 = 127.5 - 42.5 = 85.
    EXPECT_EQ(point.longitude, 85);  // the mean of 170 and -170 as numbers, not across the antimeridian
    EXPECT_EQ(kit::ParameterReader::At<CharacterParameterValue>(*mixed, 2)->GetValue(), 65u);
    // Each coordinate mixes by itself: 0 and 4 give 1, and 4 and 8 give 5.
    EXPECT_EQ(kit::ParameterReader::At<CartesianParameterValue>(*mixed, 3)->GetValue(), Vector2(1, 5));
    EXPECT_EQ(kit::ParameterReader::At<EnumerationParameterValue>(*mixed, 4)->GetSelection(), 2);

    // A nil value of kind real stands against an actual real. Kind and even name agree, so only
    // the class tells them apart. Both orders are tried because the check has to hold whichever
    // side is nil.
    const V nilReal = std::make_shared<NilParameterValue>(ProjectionParameterValue::kReal, UTF8String("real"));
    EXPECT_EQ(CodeOf([&] { BlendedProjection::BlendParameters(*Array({Real(1)}), 0.5, *Array({nilReal}), 0.5); }), 11);
    EXPECT_EQ(CodeOf([&] { BlendedProjection::BlendParameters(*Array({nilReal}), 0.5, *Array({Real(1)}), 0.5); }), 11);
    const V nilBoolean = std::make_shared<NilParameterValue>(ProjectionParameterValue::kBoolean, UTF8String("flag"));
    // The proportion is a half, at which two booleans would give code 12. Getting 11 shows that
    // the mismatch of classes is what gets reported.
    EXPECT_EQ(CodeOf([&] { BlendedProjection::BlendParameters(*Array({nilBoolean}), 0.5, *Array({Boolean(true)}), 0.5); }), 11);
}

TEST(SettingsBlend, Centres) {
    const double d = lum::kRadiansPerDegree;
    // The weight p belongs to the second centre and the first gets 1 - p. Angles are in radians,
    // in the order latitude, longitude, rotation.
    struct Row {
        ProjectionCenter a, b;
        double p;
        ProjectionCenter expected;
    };
    // In the first row 170 and -170 degrees average to 0, although the short way round would meet
    // at 180. In the second the rotation 3.5 lies beyond pi and must stay so. In the third both
    // centres share a meridian, so halfway from 0 to 60 degrees is 30 with the longitude
    // unchanged.
    for (const Row& row : {
             // On one parallel with one rotation: the plain mix, not the short way round.
             Row{ProjectionCenter(0.2, 170 * d, 0.1), ProjectionCenter(0.2, -170 * d, 0.1), 0.5, ProjectionCenter(0.2, 0, 0.1)},
             // One point: the rotation mixed, not wrapped.
             Row{ProjectionCenter(0.2, 0.3, 3), ProjectionCenter(0.2, 0.3, 4), 0.5, ProjectionCenter(0.2, 0.3, 3.5)},
             // Along the meridian through both.
             Row{ProjectionCenter(0, 0.5, 0), ProjectionCenter(60 * d, 0.5, 0), 0.5, ProjectionCenter(30 * d, 0.5, 0)},
         }) {
        const ProjectionCenter c = BlendedProjection::BlendCenters(row.a, 1 - row.p, row.b, row.p);
        EXPECT_NEAR(c.GetLatitude(), row.expected.GetLatitude(), 1e-14);
        EXPECT_NEAR(c.GetLongitude(), row.expected.GetLongitude(), 1e-14);
        EXPECT_NEAR(c.GetRotation(), row.expected.GetRotation(), 1e-14);
    }
}

TEST(SettingsBlend, Boundaries) {
    // A small circle with the globe keeps its centre; the radius goes halfway to 180.
    const auto circle = BlendedProjection::BlendUserPathSpecs(SmallCircleUserPathSpec(SphericalDegrees(10, 20), 40), 0.5,
                                                              GlobalUserPathSpec(), 0.5);
    const auto& c = dynamic_cast<const SmallCircleUserPathSpec&>(*circle);
    EXPECT_EQ(c.Center().latitude, 10);
    // The globe counts as a circle of radius 180, so the result is (40 + 180) / 2 = 110. The cast
    // above also requires the blend to be a small circle and not a global boundary.
    EXPECT_EQ(c.Radius(), 110);
    // An east edge west of the west edge counts a turn further on.
    const auto corners = BlendedProjection::BlendUserPathSpecs(CornersUserPathSpec(40, -40, 170, -170), 0.5,
                                                               CornersUserPathSpec(40, -40, 170, 170), 0.5);
    // The first east edge, -170, lies west of the west edge 170 and so counts as 190; the mean
    // with 170 is 180. In the second boundary the two edges are equal, and its east edge must stay
    // at 170: a turn added there too would give 360.
    EXPECT_EQ(dynamic_cast<const CornersUserPathSpec&>(*corners).East(), 180);
}

TEST(SettingsBlend, GraticulesMixTheirSpacingsOriginsAndPrunings) {
    const auto a = Graticule::Create(10, 10);
    const auto b = Graticule::Create(30, 20);
    // These two origins lie 20 degrees apart across the antimeridian, so a plain mean would give
    // 0, the far side of the globe. The check below takes the absolute value because 180 and -180
    // name the same meridian.
    a->SetPrimeMeridian(170);
    b->SetPrimeMeridian(-170);
    // Only the first graticule prunes here. The second is left without it, so the blend has to
    // make up a partner for the count and the degrees.
    a->SetNorthPrimaryPruning(true, 3, 30);
    const auto g = BlendedProjection::BlendGraticules(*a, 0.5, *b, 0.5);
    EXPECT_EQ(g->GetParallelSpacing(), 20);
    EXPECT_EQ(g->GetMeridianSpacing(), 15);
    // 170 goes a turn down to lie below -170: the mean is the meridian between them, 180.
    EXPECT_EQ(std::fabs(g->GetPrimeMeridian()), 180);
    // B's pruning, off, counts as A's count with 0 degrees.
    std::uint32_t count = 0;
    double degrees = 0;
    // The call reports whether pruning is on and writes the count and degrees through its
    // arguments, so the two checks after it mean something only if it returned true.
    ASSERT_TRUE(g->GetNorthPrimaryPruning(count, degrees));
    EXPECT_EQ(count, 3u);
    // (30 + 0) / 2 = 15, while the count stays 3 because it is mixed with itself.
    EXPECT_EQ(degrees, 15);
    // Counts that mix to no whole number.
    b->SetNorthPrimaryPruning(true, 4, 30);
    // Counts 3 and 4 at a half give 3.5. Now that pruning is on in both graticules, neither count
    // can be borrowed from the other, and the pair is refused rather than rounded.
    EXPECT_EQ(CodeOf([&] { BlendedProjection::BlendGraticules(*a, 0.5, *b, 0.5); }), Error::kIncompatibleGraticules);
    EXPECT_EQ(a->GetParallelSpacing(), 10);  // the inputs are only read
}

TEST(SettingsBlend, DistortionSpecificationsKeepTheFirstsKinds) {
    // The two specifications differ in measure, mapping and colour scheme as well as in their
    // amounts, yet this call does not throw. The kinds come from the first, since a mean would
    // name something else: measures 0 and 2 would turn into 1. The amounts are mixed.
    const DistortionSpec a(0, 1, 10, 0, 0, 1, 1, 2), b(2, 2, 15, 1, 1, 3, 2, 4);
    const auto d = BlendedProjection::BlendDistortionSpecs(a, 0.5, b, 0.5);
    EXPECT_EQ(d->GetMeasure(), 0);
    EXPECT_EQ(d->GetMapping(), 1);
    EXPECT_EQ(d->GetColourScheme(), 0);
    EXPECT_EQ(d->GetGradations(), 12);  // 12.5 truncated
    // Maximum angular is (1 + 3) / 2 = 2 and maximum area (2 + 4) / 2 = 3, so these do blend while
    // the kinds do not.
    EXPECT_EQ(d->GetMaximumAngular(), 2);
    EXPECT_EQ(d->GetMaximumArea(), 3);
}

TEST(SettingsBlend, CroppingsBlendToTheFirstOnly) {
    auto a = std::make_shared<PostProjectionCropping>();
    a->fCropRectangle = Rect2(-1, -1, 1, 1);
    auto b = std::make_shared<PostProjectionCropping>();
    b->fCropRectangle = Rect2(-2, -2, 2, 2);
    const auto both = BlendedProjection::BlendCropping(a, 0.5, b);
    ASSERT_TRUE(both);
    // The rectangle is taken whole from the first cropping. A mix at a half would have put this
    // edge at -1.5.
    EXPECT_EQ(both->fCropRectangle.x0, -1);
    // The second cropping is now constrained to a width ratio while the first is not, which makes
    // the two incompatible.
    b->fConstrained = true;
    b->fWidthRatio = 1.5;
    // BlendCropping answers with null instead of throwing. Null is also the answer when neither
    // side has a cropping, so a caller has to look at its inputs to tell a failed blend from one
    // with nothing to crop.
    EXPECT_EQ(BlendedProjection::BlendCropping(a, 0.5, b), nullptr);
    EXPECT_EQ(BlendedProjection::BlendCropping(nullptr, 0.5, nullptr), nullptr);
}

TEST(SettingsBlend, MapsOfTwoProjectionsGetABlendedProjection) {
    // The first map gets an interruption and a scaling by 2 so that the nil interruption and
    // identity matrix expected below are the blend's doing: a blend that simply copied the first
    // map would fail those checks.
    Descriptor a = MapTest::Record("Marinus");
    a.fInterruption = IInterruption::MakeGoodeContinental();
    a.fAffineTransformation = Matrix22(2, 0, 0, 2);
    a.Rebuild();
    const Descriptor b = MapTest::Built("Miller cylindric");
    const auto n = BlendedProjection::BlendMaps(a, b, 0.5);
    EXPECT_EQ(n->fProjectionName, UTF8String("Blended projection: Marinus+Miller cylindric"));
    EXPECT_TRUE(n->fInterruption->IsNil());
    EXPECT_TRUE(n->fAffineTransformation == Matrix22::Identity());
    EXPECT_EQ(n->fProjectionVersion, 768);
    EXPECT_EQ(n->fAuxiliaryLatitude, ProjectionSpec::kUnspecified);
    EXPECT_EQ(n->fBlendFraction, 0.5);
    ASSERT_NE(n->fFullProjection, nullptr);
    // The pointer cast gives null both for a missing projection and for one of another class, so
    // this one check covers the two.
    ASSERT_NE(dynamic_cast<const BlendedProjection::Class*>(n->fBlendedProjection.get()), nullptr);
    EXPECT_GT(n->fWidth, 0u);
}

TEST(SettingsBlend, MapsOfOneProjectionBlendTheirSettings) {
    // The two maps share a projection and an undistorted location but differ in the longitude of
    // their centres, 0.2 and 0.4, which should meet at 0.3.
    Descriptor a = MapTest::Record("Miller cylindric", 2);
    a.fCenter = ProjectionCenter(0, 0.2, 0);
    a.fHasUndistortedLocation = true;
    a.fUndistortedLatitude = 10;
    a.fUndistortedLongitude = 20;
    a.Rebuild();
    Descriptor b = MapTest::Record("Miller cylindric", 4);
    b.fCenter = ProjectionCenter(0, 0.4, 0);
    b.fHasUndistortedLocation = true;
    b.fUndistortedLatitude = 10;
    b.fUndistortedLongitude = 20;
    b.Rebuild();
    const auto n = BlendedProjection::BlendMaps(a, b, 0.5);
    EXPECT_EQ(n->fProjectionName, a.fProjectionName);
    // With one projection on both sides there is nothing to blend between projections, so the
    // result keeps the plain projection and only its settings are mixed.
    EXPECT_EQ(n->fBlendedProjection, nullptr);
    EXPECT_NEAR(n->fCenter.GetLongitude(), 0.3, 1e-15);
    EXPECT_TRUE(n->fHasUndistortedLocation);
    EXPECT_EQ(n->fUndistortedLongitude, 20);
    EXPECT_EQ(n->fInterruption, a.fInterruption);
    EXPECT_NE(n->fFullProjection, nullptr);
}

TEST(SettingsBlend, UndistortedLocationsMoveAlongTheGreatCircle) {
    // Two different locations meet on the great circle between them, at the weight's share of the
    // arc; a map without one gives a blend without one.
    const auto located = [](double latitude, double longitude, bool has = true) {
        Descriptor m = MapTest::Record("Miller cylindric", 2);
        m.fHasUndistortedLocation = has;
        m.fUndistortedLatitude = latitude;
        m.fUndistortedLongitude = longitude;
        m.Rebuild();
        return m;
    };
    struct Row {
        Descriptor a, b;
        double p;
        bool has;
        double latitude, longitude;
    };
    // The midpoint of (60, -30) and (60, 30): the normalised sum of the two unit vectors (the
    // antimeridian row likewise, worked out in double precision by the same sum).
    const double northOfSixty = std::atan2(std::sin(lum::kPi / 3), std::cos(lum::kPi / 3) * std::cos(lum::kPi / 6)) *
                                lum::kDegreesPerRadian;
    // Along the equator 0.2 of a 90 degree arc is 18. The row at 170 and -170 must meet at 180,
    // unlike the centres above, where such longitudes average to 0. Equal locations form an arc of
    // no length and must come back unchanged at any proportion. In the last row only the second
    // map lacks a location, and the blend then has none.
    const Row rows[] = {
        {located(0, 0), located(0, 90), 0.5, true, 0, 45},
        {located(0, 0), located(0, 90), 0.2, true, 0, 18},
        {located(60, -30), located(60, 30), 0.5, true, northOfSixty, 0},
        {located(-10, 170), located(-10, -170), 0.5, true, -10.151081711048134, 180},
        {located(10, 20), located(10, 20), 0.7, true, 10, 20},
        {located(10, 20), located(10, 20, false), 0.5, false, 0, 0},
    };
    for (const Row& row : rows) {
        const auto n = BlendedProjection::BlendMaps(row.a, row.b, row.p);
        EXPECT_EQ(n->fHasUndistortedLocation, row.has) << row.latitude << ", " << row.longitude;
        // The zeros in a row without a location are fillers, so the coordinates are not compared.
        if (!row.has) continue;
        EXPECT_NEAR(n->fUndistortedLatitude, row.latitude, 1e-9) << row.latitude << ", " << row.longitude;
        // The remainder folds the difference into -180 to 180, so a longitude of -180 matches an
        // expected 180.
        EXPECT_NEAR(std::remainder(n->fUndistortedLongitude - row.longitude, 360.0), 0, 1e-9)
            << row.latitude << ", " << row.longitude;
    }
}

}  // namespace
