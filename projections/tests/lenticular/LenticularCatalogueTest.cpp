// The lenticular family in the catalogue: its rows (checked by the catalogue frame), the fixed
// centre and curvature of the Briesemeister and the Eckert-Greifendorff preset, the composites'
// parameters, and the Wagner presets, whose factories rewrite the shape from the chosen variant.

#include "LenticularTestSupport.h"
#include "projections/tests/catalogue/CatalogueRows.h"

#include "catalogue/factories/Aspect.h"
#include "projection/parameters/ChoiceParameterValues.h"
#include "projection/parameters/SimpleParameterValues.h"
#include "projectionbase/ProjectionFactoryError.h"
#include "projections/lenticular/Aitoff.h"
#include "projections/lenticular/Dietrich.h"
#include "projections/lenticular/GeneralizedWagner.h"
#include "projections/lenticular/Ginzburg.h"
#include "projections/lenticular/Gott.h"
#include "projections/lenticular/Hammer.h"
#include "projections/lenticular/LenticularFilters.h"
#include "projections/lenticular/TriOptimal.h"
#include "projections/lenticular/Vessik.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <typeinfo>

namespace {

using namespace LenticularTest;
using CatalogueRows::Restrictions;
using lum::kQuarterPi;

// Builds one expected row for each catalogue position from 85 to 112, in order and without gaps.
// The two lambdas fill in what many rows share, and rows that need a centre, restrictions, a base
// or a class of their own are written out in full. A change to a projection's names, position or
// parameter count has to be repeated here.
std::vector<CatalogueRows::Entry> Rows() {
    // Shorthand for a row with a single aspect of kind 1 and no centre, restrictions or base. The
    // last two arguments are independent: the Dietrich-Hammer homotopy states 3 parameters and
    // gives no default values, while the kiss states 1 together with its default 0.65.
    const auto plain = [](std::uint32_t position, const char* name, const char* shortName, const char* group, std::type_index makes,
                          std::vector<AspectName> names, std::uint8_t properties, std::size_t parameters = 0,
                          std::vector<double> defaults = {}) {
        // Designated initializers must follow the order in which the struct declares its members,
        // so a new field has to be inserted at its declared place, not at the end. The name and
        // default lists arrive by value and are moved into the row.
        return CatalogueRows::Entry{.position = position, .name = name, .shortName = shortName, .group = group,
                                    .aspects = {{.makes = makes, .names = std::move(names), .kind = 1, .properties = properties,
                                                 .parameters = parameters, .defaults = std::move(defaults)}}};
    };
    // Vessik's maps stand at 11 degrees east; the bent ones, in the group "Vessik equal-areas",
    // carry "Interrupt?" and their curvature (whose defaults VessikTest reads), equal-area and
    // inverted numerically.
    const ProjectionCenter kVessikCentreRow(0, 0.19198621771937624, 0);
    // Captures the centre above by reference, which is sound because the lambda is called only
    // while this function runs.
    const auto bent = [&](std::uint32_t position, const char* name, const char* shortName, std::type_index makes, std::vector<AspectName> names,
                          double) {
        // The count of 2 is fixed here, which is why the Vessik-Hammer, with 3 parameters, is
        // written out below although it belongs to the same group and shares the centre.
        return CatalogueRows::Entry{.position = position, .name = name, .shortName = shortName, .group = "Vessik equal-areas",
                                    .aspects = {{.makes = makes, .names = std::move(names), .kind = 1, .properties = 8,
                                                 .centre = kVessikCentreRow, .parameters = 2}}};
    };
    // Where a row gives two name pairs, the second is an alias that must lead to the same map, as
    // "Hammer-Aitoff" does for the Hammer. Where the two strings of a pair differ, the second is
    // the short name, as in "Gott elliptical". A preset names the projection it derives from in
    // .base and carries Restrictions, even if empty as for the two Wagner presets.
    std::vector<CatalogueRows::Entry> rows = {
        plain(85, "Dietrich-Hammer homotopy", nullptr, "", typeid(DietrichHammer), {{"Dietrich-Hammer homotopy", "Dietrich-Hammer homotopy"}}, 8, 3),
        plain(86, "kiss", nullptr, "", typeid(KissEquatorial), {{"kiss", "kiss"}}, 8, 1, {0.65}),
        plain(87, "hamusoidal", nullptr, "", typeid(HamusoidalEquatorial), {{"hamusoidal", "hamusoidal"}}, 8, 2),
        {.position = 88, .name = "Wagner VIII", .group = "Wagner", .base = "generalized Wagner",
         .aspects = {{.makes = typeid(GeneralizedWagnerEquatorial), .names = {{"Wagner VIII", "Wagner VIII"}}, .kind = 1,
                      .restrictions = Restrictions{}, .parameters = 7}}},
        plain(89, "generalized Wagner", nullptr, "Wagner", typeid(GeneralizedWagnerEquatorial), {{"generalized Wagner", "generalized Wagner"}}, 0, 6),
        plain(90, "Ginzburg 1966", nullptr, "Ginzburg", typeid(Ginzburg1966Equatorial), {{"Ginzburg 1966", "Ginzburg 1966"}}, 0),
        plain(91, "Ginzburg V", nullptr, "Ginzburg", typeid(GinzburgVEquatorial), {{"Ginzburg V", "Ginzburg V"}}, 0),
        plain(92, "Ginzburg IV", nullptr, "Ginzburg", typeid(GinzburgIVEquatorial), {{"Ginzburg IV", "Ginzburg IV"}}, 0),
        plain(93, "Ginzburg BSE", nullptr, "Ginzburg", typeid(GinzburgBSEEquatorial), {{"Ginzburg BSE", "Ginzburg BSE"}, {"Ginzburg VI", "Ginzburg VI"}}, 0),
        {.position = 94, .name = "Vessik asymmetric",
         .aspects = {{.makes = typeid(VessikAsymmetric), .names = {{"Vessik asymmetric", "Vessik asymmetric"}}, .kind = 1, .properties = 9,
                      .centre = kVessikCentreRow, .parameters = 1, .defaults = {1.62}}}},
        plain(95, "Gott-Mugnolo equal-area elliptical", "Gott-Mugnolo elliptical", "", typeid(GottMugnoloEllipticalEquatorial),
              {{"Gott-Mugnolo equal-area elliptical", "Gott-Mugnolo elliptical"}}, 8),
        plain(96, "Gott equal-area elliptical", "Gott elliptical", "", typeid(GottEllipticalEquatorial),
              {{"Gott equal-area elliptical", "Gott elliptical"}}, 8),
        bent(97, "Vessik-Snyder flat-pole", "Snyder flat-pole", typeid(VessikSnyderFlat), {{"Vessik-Snyder flat-pole", "Snyder flat-pole"}}, 20),
        bent(98, "Vessik-Snyder pointed-pole", "Snyder pointed-pole", typeid(VessikSnyderPointed),
             {{"Vessik-Snyder pointed-pole", "Snyder pointed-pole"}}, 22),
        bent(99, "Vessik-sinusoidal", "sinusoidal", typeid(VessikSinusoidal), {{"Vessik-sinusoidal", "sinusoidal"}, {"cartouche", "cartouche"}},
             25.73775),
        bent(100, "Vessik-Kavrayskiy V", "Kavrayskiy V", typeid(VessikKavrayskiy), {{"Vessik-Kavrayskiy V", "Kavrayskiy V"}}, 16.45),
        {.position = 101, .name = "Vessik-Hammer", .shortName = "Hammer", .group = "Vessik equal-areas",
         .aspects = {{.makes = typeid(VessikHammer), .names = {{"Vessik-Hammer", "Hammer"}}, .kind = 1, .properties = 8,
                      .centre = kVessikCentreRow, .parameters = 3}}},
        bent(102, "Vessik-Mollweide", "Mollweide", typeid(VessikMollweide), {{"Vessik-Mollweide", "Mollweide"}}, 16),
        plain(103, "Winkel tripel", nullptr, "", typeid(WinkelTripelEquatorial), {{"Winkel tripel", "Winkel tripel"}}, 0, 1),
        {.position = 104, .name = "Wagner VII", .group = "Wagner", .base = "generalized Wagner",
         .aspects = {{.makes = typeid(GeneralizedWagnerEquatorial), .names = {{"Wagner VII", "Wagner VII"}, {"Hammer-Wagner", "Hammer-Wagner"}},
                      .kind = 1, .restrictions = Restrictions{}, .parameters = 7}}},
        {.position = 105, .name = "tri-optimal", .projectionClass = "Miscellaneous",
         .aspects = {{.makes = typeid(TriOptimalEquatorial), .names = {{"tri-optimal", "tri-optimal"}}, .kind = 1}}},
        {.position = 106, .name = "Vessik 1995",
         .aspects = {{.makes = typeid(VessikEquatorial), .names = {{"Vessik 1995", "Vessik 1995"}, {"Vessik", "Vessik"}}, .kind = 1,
                      .properties = 9, .centre = kVessikCentreRow, .parameters = 1, .defaults = {1.35}}}},
        plain(107, "Hammer", nullptr, "", typeid(HammerEquatorial), {{"Hammer", "Hammer"}, {"Hammer-Aitoff", "Hammer-Aitoff"}}, 9, 1, {0.5}),
        {.position = 108, .name = "Eckert-Greifendorff", .base = "Hammer",
         .aspects = {{.makes = typeid(HammerEquatorial), .names = {{"Eckert-Greifendorff", "Eckert-Greifendorff"}}, .kind = 1, .properties = 8,
                      .restrictions = Restrictions{.fixed = {true}}, .parameters = 1, .defaults = {0.25}}}},
        plain(109, "Dietrich-Kitada", nullptr, "", typeid(DietrichKitada), {{"Dietrich-Kitada", "Dietrich-Kitada"}}, 8),
        {.position = 110, .name = "Briesemeister",
         .aspects = {{.makes = typeid(BriesemeisterEquatorial), .names = {{"Briesemeister", "Briesemeister"}}, .kind = 1, .properties = 9,
                      .restrictions = Restrictions{.centre = true, .longitude = true, .fixed = {true}},
                      .centre = ProjectionCenter(0.7853981633974483, 0.17453292519943295, 0), .parameters = 1, .defaults = {0.5}}}},
        plain(111, "Aitoff-Wagner", nullptr, "Wagner", typeid(AitoffWagnerEquatorial), {{"Aitoff-Wagner", "Aitoff-Wagner"}, {"Wagner IX", "Wagner IX"}}, 0),
        plain(112, "Aitoff", nullptr, "", typeid(AitoffEquatorial), {{"Aitoff", "Aitoff"}}, 0),
    };
    // The family name is passed once for the whole list; tri-optimal is the one row that sets a
    // projectionClass itself.
    return CatalogueRows::Family("Lenticular", std::move(rows));
}

// Makes a separate test of every row, with RowName supplying the test's name, so a failure points
// at its projection. The CatalogueRow fixture is not declared here but comes in through the
// includes.
INSTANTIATE_TEST_SUITE_P(Lenticular, CatalogueRow, testing::ValuesIn(Rows()), CatalogueRows::RowName);

// Turns a refusal into a number that EXPECT_EQ can compare. Just ProjectionFactoryError is caught:
// an exception of another type passes through and fails the calling test instead of being mistaken
// for a refusal. Whatever the callable makes is discarded.
int ErrorCode(const std::function<void()>& make) {
    try {
        make();
    } catch (const ProjectionFactoryError& e) {
        return e.Code();
    }
    // Reached when nothing was thrown, so a creation that wrongly succeeds shows up as -1 in the
    // failure message.
    return -1;
}

TEST(LenticularCatalogue, BriesemeisterRefusesAnotherCentreAndAnotherCurvature) {
    const auto factory = FactoryOf("Briesemeister");
    // The row above gives this centre as latitude pi/4 and longitude pi/18, that is 45 and 10
    // degrees.
    const ProjectionCenter own = factory->GetDefaultCenter();
    const auto defaults = factory->GetDefaultValues();
    // The control case: with its own centre and values the factory must succeed, so that the
    // refusals below can be put down to the one thing each of them changes. Every call gets a
    // fresh clone of the defaults.
    EXPECT_NO_THROW(factory->Create(Sphere(), own, own, defaults->Clone()));
    // Not even its longitude may move.
    for (const ProjectionCenter& other : {ProjectionCenter(0, 0, 0), ProjectionCenter(own.GetLatitude(), 0.5, 0),
                                          ProjectionCenter(own.GetLatitude(), own.GetLongitude(), 0.1)})
        EXPECT_EQ(ErrorCode([&] { factory->Create(Sphere(), other, other, defaults->Clone()); }), ProjectionFactoryError::kCenterNotAllowed);
    // The centre is the permitted one here, so the curvature alone can cause the refusal. A fixed
    // parameter is reported as out of range even for a value such as 0.4, which the Hammer's
    // fitting filter, tested below, would accept.
    EXPECT_EQ(ErrorCode([&] { factory->Create(Sphere(), own, own, Parameters("Briesemeister", {{"Parallel curvature W", 0.4}})); }),
              ProjectionFactoryError::kParameterOutOfRange);
}

// The counterpart of the Briesemeister test: this preset's restrictions fix the curvature but not
// the centre.
TEST(LenticularCatalogue, EckertGreifendorffKeepsItsCurvatureAndLetsTheCentreMove) {
    const auto factory = FactoryOf("Eckert-Greifendorff");
    const ProjectionCenter elsewhere(0.3, -1.2, 0.1);
    const auto made = factory->Create(Sphere(), elsewhere, elsewhere, factory->GetDefaultValues()->Clone());
    // W = 1/4: the end of the equator.
    EXPECT_NEAR(made->Forward({0, kPi, 0}).x, 3.0614674589207183, 1e-15);
    // 0.5 is the plain Hammer's default, so this also shows that the preset does not fall back on
    // the rules of its base.
    EXPECT_EQ(ErrorCode([&] { factory->Create(Sphere(), elsewhere, elsewhere, Parameters("Eckert-Greifendorff", {{"Parallel curvature W", 0.5}})); }),
              ProjectionFactoryError::kParameterOutOfRange);
}

TEST(LenticularCatalogue, ComponentsAreMadeWithTheCompositesParameters) {
    // The homotopy's curvature reaches its Hammer: at weight 1 the homotopy is that Hammer.
    auto parameters = Parameters("Dietrich-Hammer homotopy", {{"Weight of terminal projection", 1}, {LenticularFamily::kHammerCurvature, 0.25}});
    const auto homotopy = FactoryOf("Dietrich-Hammer homotopy")->Create(Sphere(), {0, 0, 0}, {0, 0, 0}, parameters);
    // The number tells which curvature arrived: (2/W) sin(W pi / 2) gives 3.061 for the 0.25 set
    // here, but 2.828 for the Hammer's own default of 0.5.
    EXPECT_NEAR(homotopy->Forward({0, kPi, 0}).x, 3.0614674589207183, 1e-15);
}

// The presets take the generalized Wagner's six shape parameters, hide them, and append the
// variant as a seventh at index 6.
TEST(LenticularCatalogue, WagnerPresetsOfferOnlyTheVariantAndRewriteTheShapeFromIt) {
    for (const char* preset : {"Wagner VII", "Wagner VIII"}) {
        SCOPED_TRACE(preset);
        const auto defaults = FactoryOf(preset)->GetDefaultValues();
        // An ASSERT, because the lines below index up to 6 and must not run on a shorter array.
        ASSERT_EQ(defaults->Count(), 7u);
        for (std::uint16_t i = 0; i < 6; ++i) EXPECT_FALSE(defaults->IsVisible(i)) << i;
        EXPECT_TRUE(defaults->IsVisible(6));
        // The cast to a reference throws std::bad_cast if the first value is of another type, so
        // the line checks the type as well as the text.
        EXPECT_EQ(dynamic_cast<const StaticTextParameterValue&>(*defaults->Value(0)).GetText(), UTF8String(""));
        EXPECT_EQ(defaults->Value(6)->GetLabel(), UTF8String("Variant"));
    }
    const auto& variants = dynamic_cast<const EnumerationParameterValue&>(*FactoryOf("Wagner VIII")->GetDefaultValues()->Value(6));
    ASSERT_EQ(variants.ChoiceCount(), 6u);
    // The order is part of the contract, because a variant is chosen by its index: elsewhere in
    // these tests 0 means "Wagner", 1 "Canters", 3 "meta-TsNIIGAiK" and 5 "Eurasia map".
    const char* names[] = {"Wagner", "Canters", "meta-Canters", "meta-TsNIIGAiK", "batwing", "Eurasia map"};
    for (std::uint16_t i = 0; i < 6; ++i) EXPECT_EQ(variants.GetChoice(i), UTF8String(names[i]));

    // Wagner VII as Wagner drew it: its injected a and b.
    const auto vii = FactoryOf("Wagner VII")->Create(Sphere(), {0, 0, 0}, {0, 0, 0}, Configured("Wagner VII", {{"Variant", double(0)}}));
    const auto& wagner = dynamic_cast<const GeneralizedWagnerEquatorial&>(*vii).GetFormulas();
    // Neighbouring doubles between 2 and 4 lie about 4.4e-16 apart, so this tolerance demands the
    // exact value of a. For b, between 1 and 2, it still allows one step of 2.2e-16.
    EXPECT_NEAR(wagner.a, 2.6672334514633227, 4e-16);
    EXPECT_NEAR(wagner.b, 1.241036383624929, 4e-16);
    // Checks a point off both axes, where the shape parameters act together and not just a and b
    // as stored.
    EXPECT_NEAR(vii->Forward({kQuarterPi, kQuarterPi, 0}).x, 0.5679099237889041, 1e-15);
    EXPECT_NEAR(vii->Forward({kQuarterPi, kQuarterPi, 0}).y, 0.8523109411203004, 1e-15);
}

TEST(LenticularCatalogue, EqualAreaVariantsHaveUnitProductAndMismatchedArraysTakeThePresetsDefaults) {
    // The first element is spelled std::pair to fix the type of the list; the bare braces after it
    // are converted to that type.
    for (const auto& [preset, choice] : {std::pair{"Wagner VIII", 3}, {"Wagner VIII", 5}, {"Wagner VII", 0}, {"Wagner VII", 1}}) {
        // The explicit conversion is needed because braces refuse to narrow an int variable to
        // double.
        const auto made = FactoryOf(preset)->Create(Sphere(), {0, 0, 0}, {0, 0, 0}, Configured(preset, {{"Variant", double(choice)}}));
        const auto& f = dynamic_cast<const GeneralizedWagnerEquatorial&>(*made).GetFormulas();
        EXPECT_EQ(f.m2, 1) << preset << " " << choice;
        // The equal-area condition, given m2 = 1. For the Wagner VII as Wagner drew it, a b is
        // about 2.66723 * 1.24104 = 3.3101, so m n has to be about 0.3021.
        EXPECT_NEAR(f.a * f.b * f.m * f.n, 1, 1e-15) << preset << " " << choice;
    }
    // A variant the table lacks is Wagner's own.
    auto parameters = FactoryOf("Wagner VIII")->GetDefaultValues()->Clone();
    const auto canters = FactoryOf("Wagner VIII")->Create(Sphere(), {0, 0, 0}, {0, 0, 0}, Configured("Wagner VIII", {{"Variant", double(1)}}));
    // Compared exactly: the variant's n must reach the formulas without any rounding on the way.
    EXPECT_EQ(dynamic_cast<const GeneralizedWagnerEquatorial&>(*canters).GetFormulas().n, 0.6603);
    // Six values (the generalized Wagner's array): the preset's stored defaults, not injected ones.
    const auto six = FactoryOf("Wagner VIII")->Create(Sphere(), {0, 0, 0}, {0, 0, 0}, FactoryOf("generalized Wagner")->GetDefaultValues()->Clone());
    const auto& stored = dynamic_cast<const GeneralizedWagnerEquatorial&>(*six).GetFormulas();
    // Exact again, since a tolerance could not tell the stored numbers from recomputed ones that
    // differ in the last digits.
    EXPECT_EQ(stored.a, 2.811481094659256);
    EXPECT_EQ(stored.b, 1.3081533333467745);
}

// A fitting filter returns whether it accepts the value and writes a usable number in either case:
// the value itself, or a replacement when it refuses.
TEST(LenticularCatalogue, CurvatureFiltersReplaceWhatTheyRefuse) {
    struct Case {
        std::shared_ptr<const RealFilter> filter;
        double value;
        bool valid;
        double stored;
    };
    const auto eckert = std::make_shared<EckertFittingFilter>();
    const auto hammer = std::make_shared<HammerFittingFilter>();
    // The arguments are lower limit, replacement, upper limit. VessikCurvatureFilter below takes
    // them in another order: lower limit, upper limit, replacement.
    const auto vessik = std::make_shared<VessikFittingFilter>(0.963, 1.35, 2.0);
    // Both limits belong to each range, so 0 and 0.5, 0 and 1, and 0.963 and 2.0 are accepted as
    // they are. NaN gets its own case because a test of the form "below the minimum or above the
    // maximum" is false for it and would let it through.
    for (const Case& c : {Case{eckert, 0, true, 0}, {eckert, 0.5, true, 0.5}, {eckert, 0.6, false, 0.25}, {eckert, -0.1, false, 0.25},
                          {eckert, lum::kNaN, false, 0.25}, {hammer, 0, true, 0}, {hammer, 1, true, 1}, {hammer, -0.1, false, 0.25},
                          {hammer, 1.5, false, 0.25}, {hammer, lum::kNaN, false, 0.25}, {vessik, 0.963, true, 0.963}, {vessik, 2.0, true, 2.0},
                          {vessik, 0.962, false, 1.35}, {vessik, 2.01, false, 1.35}, {vessik, lum::kNaN, false, 1.35}}) {
        // 7 is none of the expected results, so a filter that leaves its output untouched fails
        // the comparison below.
        double stored = 7;
        EXPECT_EQ(c.filter->Filter(c.value, stored), c.valid) << c.value;
        EXPECT_EQ(stored, c.stored) << c.value;
    }
    // The same contract in degrees: 36 passes unchanged, while 36.01 is refused and becomes
    // 25.73775.
    const VessikCurvatureFilter curvature(-26, 36, 25.73775);
    for (const auto& [value, valid, stored] : {std::tuple{36.0, true, 36.0}, {-26.0, true, -26.0}, {36.01, false, 25.73775},
                                               {-26.5, false, 25.73775}, {lum::kNaN, false, 25.73775}}) {
        lum::Degrees out(7);
        EXPECT_EQ(curvature.Filter(lum::Degrees(value), out), valid) << value;
        EXPECT_EQ(out.ToScalar(), stored) << value;
    }
    // Fitting filters are of one kind only with the same three numbers.
    EXPECT_TRUE(vessik->SameKind(VessikFittingFilter(0.963, 1.35, 2.0)));
    // The limits are equal and just the replacement differs, so the replacement counts towards the
    // kind too.
    EXPECT_FALSE(vessik->SameKind(VessikFittingFilter(0.963, 1.3, 2.0)));
    EXPECT_FALSE(vessik->SameKind(*hammer));
}

// Lookup is by exact name: a space for the hyphen, a misspelt numeral and a lower-case initial all
// miss. "Gott elliptical" is the short name of a registered map, which shows that short names are
// not keys.
TEST(LenticularCatalogue, NearMissesFindNothing) { CatalogueRows::ExpectUnregistered({"Hammer Aitoff", "Wagner IIX", "winkel tripel", "Gott elliptical"}); }

}  // namespace
