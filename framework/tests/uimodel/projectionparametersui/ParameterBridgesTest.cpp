/*
 * Checks the bridges that let text fields and a pop-up edit projection parameters: what they show,
 * which entries they accept and how far their text may round a value. MakeBridge chooses a bridge
 * by the value's kind code and binds it to that same value, so an accepted entry changes the
 * caller's parameter and GetText then shows the result. Tables of fixed cases come first; the last
 * two tests turn random values and catalogue defaults into text, read it into a clone and let
 * WithinTextRounding judge what is not equal. Enumerations take a separate path, by choice index
 * instead of text.
 */
#include "../UIModelTestSupport.h"

#include "uimodel/projectionparametersui/ParameterBridges.h"
#include "uimodel/projectionparametersui/ParametersDialog.h"

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <typeinfo>

namespace {

namespace PPUI = ProjectionParametersUI;
using ValuePtr = std::shared_ptr<ProjectionParameterValue>;

// The reference points into the control, so the caller has to keep the shared pointer alive while
// using it. An empty pointer and an enumeration's pop-up bridge both end in the exception, since
// the cast gives null for either.
PPUI::TextControlBaseBridge& TextBridge(const std::shared_ptr<DynamicUI::Control>& control) {
    auto* bridge = dynamic_cast<PPUI::TextControlBaseBridge*>(control.get());
    if (!bridge) throw std::logic_error("not a text bridge");
    return *bridge;
}

std::shared_ptr<BooleanParameterValue> Boolean(bool value) {
    auto parameter = std::make_shared<BooleanParameterValue>(UTF8String("Interrupt"));
    parameter->SetValue(value);
    return parameter;
}

// One entry typed into the bridge of a value: whether it is accepted and what the field shows
// afterwards (the parameter's present value).
struct EntryCase {
    const char* what;
    // A function and not a finished value, so that rows sharing point, pair or weight each start
    // from the initial value and not from what an earlier row entered.
    std::function<ValuePtr()> make;
    const char* entered;
    bool accepted;
    const char* shownAfter;
};

TEST(ParameterBridges, ReadAndShowEachKindOfValue) {
    // A quarter of a degree is 15 minutes, and the negative sign becomes the letter S: -33.25
    // shows as 33°15'S.
    const auto latitude = [] { return std::make_shared<LatitudeParameterValue>(UTF8String("Origin"), -33.25); };
    const auto point = [] {
        return std::make_shared<SphericalPointParameterValue>(UTF8String("Centre"), SphericalDegrees(-33.25, 151.5));
    };
    // Starts at 0, 0, which is what a refused entry shows. Empty pieces are dropped before the
    // numbers are counted: "1.5,,-2" still gives two and is accepted, while ",-2" leaves one and
    // is refused.
    const auto pair = [] { return std::make_shared<CartesianParameterValue>(UTF8String("Offset"), Vector2(0, 0)); };
    // With this filter a refused entry does not bring the old value back: it starts at 30, and
    // after "90" is refused the field shows 45°.
    const auto parallel = [] {
        return std::make_shared<DegreesParameterValue>(UTF8String("Standard parallel"), 30,
                                                       std::make_shared<StandardParallelFilter>());
    };
    // Here too a refusal by the filter changes the value: 0.25 becomes 0 after "1.5". Text that is
    // no number never gets that far, so "half" leaves 0.25 in place.
    const auto weight = [] {
        return std::make_shared<RealParameterValue>(UTF8String("Weight"), 0.25, std::make_shared<ParametricFilter>());
    };
    // The boolean rows show that the first letter decides: "yellow" is yes and "nope" is no, while
    // a blank in front, an empty entry or "true" is refused. The string literals are split after
    // the degree sign because a hex escape takes in all hex digits that follow it. Without the
    // split, the 15 in 33°15' or the E of 20°E would become part of the escape; N, S and W need no
    // split.
    const std::vector<EntryCase> cases = {
        {"boolean shown", [] { return Boolean(true); }, "yes", true, "yes"},
        {"boolean Yes", [] { return Boolean(false); }, "Yes", true, "yes"},
        {"boolean y", [] { return Boolean(false); }, "y", true, "yes"},
        {"boolean yellow", [] { return Boolean(false); }, "yellow", true, "yes"},
        {"boolean No", [] { return Boolean(true); }, "No", true, "no"},
        {"boolean nope", [] { return Boolean(true); }, "nope", true, "no"},
        {"boolean empty", [] { return Boolean(true); }, "", false, "yes"},
        {"boolean leading blank", [] { return Boolean(true); }, " no", false, "yes"},
        {"boolean other word", [] { return Boolean(true); }, "true", false, "yes"},
        {"accented character", [] { return std::make_shared<CharacterParameterValue>(UTF8String("Letter"), 'a'); },
         "\xC3\xA9", true, "\xC3\xA9"},
        {"two characters", [] { return std::make_shared<CharacterParameterValue>(UTF8String("Letter"), 'a'); }, "ab",
         false, "a"},
        {"no character", [] { return std::make_shared<CharacterParameterValue>(UTF8String("Letter"), 'a'); }, "", false,
         "a"},
        {"broken UTF-8", [] { return std::make_shared<CharacterParameterValue>(UTF8String("Letter"), 'a'); }, "\xC3",
         false, "a"},
        {"DMS point shown", point, "33\xC2\xB0" "15'S, 151\xC2\xB0" "30'E", true,
         "33\xC2\xB0" "15'S, 151\xC2\xB0" "30'E"},
        {"point, blanks around numbers", point, " 10 , 20 ", true, "10\xC2\xB0N, 20\xC2\xB0" "E"},
        {"point, three numbers", point, "10, 20, 30", false, "33\xC2\xB0" "15'S, 151\xC2\xB0" "30'E"},
        {"point, one number", point, "10", false, "33\xC2\xB0" "15'S, 151\xC2\xB0" "30'E"},
        {"point, latitude letter on longitude", point, "10, 20N", false, "33\xC2\xB0" "15'S, 151\xC2\xB0" "30'E"},
        {"cartesian pair", pair, "1.5, -2", true, "1.5, -2"},
        {"cartesian, empty piece dropped", pair, "1.5,,-2", true, "1.5, -2"},
        {"cartesian, semicolon", pair, "1.5; -2", false, "0, 0"},
        {"cartesian, one piece", pair, ",-2", false, "0, 0"},
        {"cartesian, six digits", pair, "1234567, 0.000123456789", true, "1.23457e+06, 0.000123457"},
        {"whole beyond 31 bits",
         [] { return std::make_shared<WholeParameterValue>(UTF8String("Zone"), 3000000000u); }, "3000000000", true,
         "3000000000"},
        {"whole, negative", [] { return std::make_shared<WholeParameterValue>(UTF8String("Zone"), 7u); }, "-1", false,
         "7"},
        {"integer, negative", [] { return std::make_shared<IntegerParameterValue>(UTF8String("Shift"), 0); }, " -12 ",
         true, "-12"},
        {"integer, trailing text", [] { return std::make_shared<IntegerParameterValue>(UTF8String("Shift"), 4); }, "12x",
         false, "4"},
        {"real", weight, "0.5", true, "0.5"},
        {"real refused by its filter", weight, "1.5", false, "0"},
        {"real, no number", weight, "half", false, "0.25"},
        {"radians", [] { return std::make_shared<RadiansParameterValue>(UTF8String("Turn"), 1); }, "-0.5", true, "-0.5"},
        {"degrees DMS", parallel, "12\xC2\xB0" "30'", true, "12\xC2\xB0" "30'"},
        {"degrees decimal", parallel, "-12.5", true, "-12\xC2\xB0" "30'"},
        {"degrees refused by its filter", parallel, "90", false, "45\xC2\xB0"},
        {"latitude shown", latitude, "33\xC2\xB0" "15'S", true, "33\xC2\xB0" "15'S"},
        {"latitude, hemisphere", latitude, "10N", true, "10\xC2\xB0N"},
        {"longitude", [] { return std::make_shared<LongitudeParameterValue>(UTF8String("Meridian"), 0); }, "20W", true,
         "20\xC2\xB0W"},
        {"arc distance", [] { return std::make_shared<ArcDistanceParameterValue>(UTF8String("Radius"), 1); }, "90", true,
         "90\xC2\xB0"},
        {"string", [] { return std::make_shared<StringParameterValue>(UTF8String("Zone name"), UTF8String("a"),
                                                                       std::make_shared<StringFilter>()); },
         " Zone 5 ", true, " Zone 5 "},
        {"static text", [] { return std::make_shared<StaticTextParameterValue>(UTF8String("Note"), UTF8String("a")); },
         "anything at all", true, "anything at all"},
    };
    // Among the later rows, 3000000000 lies above 2147483647, so a whole number must not pass
    // through a signed 32-bit type. Blanks around an integer are ignored, but in a string they
    // belong to the value and come back unchanged.
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const ValuePtr value = c.make();
        // Keeps the bridge alive for the reference taken on the next line.
        const auto control = PPUI::MakeBridge(value);
        auto& bridge = TextBridge(control);
        EXPECT_EQ(bridge.SetText(UTF8String(c.entered)), c.accepted);
        // Read after the entry, so it shows what the parameter holds now, whether the entry was
        // accepted, refused or replaced by the filter.
        EXPECT_EQ(bridge.GetText().s, c.shownAfter);
    }
}

TEST(ParameterBridges, ShowTheValueInTheFormsOfTheProgram) {
    // Half a degree below zero has to keep its sign although its whole degrees are 0, hence
    // "-0°30'". The lowest int is written as a subtraction because 2147483648 does not fit an int.
    // The character with code 0x20AC takes three bytes in UTF-8, so a character is not the same as
    // a byte here.
    const std::vector<std::pair<ValuePtr, const char*>> cases = {
        {Boolean(false), "no"},
        {std::make_shared<RealParameterValue>(UTF8String("r"), 1234567.0), "1.23457e+06"},
        {std::make_shared<RealParameterValue>(UTF8String("r"), 0.352777777), "0.352778"},
        {std::make_shared<DegreesParameterValue>(UTF8String("d"), 12.5), "12\xC2\xB0" "30'"},
        {std::make_shared<DegreesParameterValue>(UTF8String("d"), -0.5), "-0\xC2\xB0" "30'"},
        {std::make_shared<LongitudeParameterValue>(UTF8String("l"), -151.5), "151\xC2\xB0" "30'W"},
        {std::make_shared<IntegerParameterValue>(UTF8String("i"), -2147483647 - 1), "-2147483648"},
        {std::make_shared<CharacterParameterValue>(UTF8String("c"), 0x20AC), "\xE2\x82\xAC"},
    };
    // The bridge is a temporary that lives until the comparison is done, which is long enough for
    // the reference from TextBridge.
    for (const auto& [value, text] : cases) EXPECT_EQ(TextBridge(PPUI::MakeBridge(value)).GetText().s, text);
}

TEST(ParameterBridges, AFieldLeftAloneKeepsTheExactValueAndAnEntryIsRounded) {
    const auto value = std::make_shared<RealParameterValue>(UTF8String("Scale"), 0.9996123456);
    const auto control = PPUI::MakeBridge(value);
    auto& bridge = TextBridge(control);
    ASSERT_EQ(bridge.GetText().s, "0.999612");
    // The text equals what the field shows, so SetText treats it as untouched and does not read it
    // back. Otherwise just confirming a dialog would cut 0.9996123456 down to six digits.
    EXPECT_TRUE(bridge.SetText(UTF8String("0.999612")));
    EXPECT_EQ(value->GetValue(), 0.9996123456);
    // Enter reads the text even when it equals the one shown, so the rounded number is stored.
    EXPECT_TRUE(bridge.Enter(UTF8String("0.999612")));
    EXPECT_EQ(value->GetValue(), 0.999612);
}

TEST(ParameterBridges, AnEnumerationOffersItsVisibleChoicesWithoutGaps) {
    UIModelTest::ScriptedServices services;
    BoxRecorder recorder(platform::kAnswerRetry);
    auto value = std::make_shared<EnumerationParameterValue>(UTF8String("Variant"));
    // The parameter numbers its choices North 0, Hidden 1, South 2, Disabled 3.
    for (const char* name : {"North", "Hidden", "South", "Disabled"}) value->AddChoice(UTF8String(name));
    // Hiding takes a choice out of the pop-up and closes the gap, while disabling leaves it in
    // place but not enabled. The pop-up therefore counts North 0, South 1, Disabled 2, and the
    // bridge has to translate between the two numberings.
    value->SetChoiceVisible(1, false);
    value->SetChoiceEnable(3, false);
    const auto control = PPUI::MakeBridge(value);
    auto& bridge = dynamic_cast<PPUI::EnumerationPopUpBridge&>(*control);
    ASSERT_EQ(bridge.Count(), 3u);
    EXPECT_EQ(bridge.GetChoice(1).s, "South");
    EXPECT_EQ(bridge.GetChoice(2).s, "Disabled");
    EXPECT_TRUE(bridge.IsChoiceEnabled(1));
    EXPECT_FALSE(bridge.IsChoiceEnabled(2));
    // The choices belong to the parameter, so adding or enabling one through the control has no
    // effect.
    bridge.AddChoice(UTF8String("ignored"));
    bridge.SetChoiceEnabled(2, true);
    EXPECT_EQ(bridge.Count(), 3u);
    EXPECT_FALSE(bridge.IsChoiceEnabled(2));

    // Pop-up index 1 is South, which is choice 2 of the parameter.
    bridge.SetSelection(1);
    EXPECT_EQ(value->GetSelection(), 2);
    EXPECT_EQ(bridge.GetSelection(), 1u);
    // Nothing selected in the drop-down commits all bits set: the first choice.
    bridge.SetSelection(std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(value->GetSelection(), 0);
    // Checked at this point because the next calls raise assertions on purpose.
    EXPECT_TRUE(recorder.Texts().empty());

    // The last valid index is 2. Index 3 gives an empty text and the first of the two assertions
    // expected below.
    EXPECT_EQ(bridge.GetChoice(3).s, "");
    // Choice 1 is the hidden one, so it has no pop-up index. The bridge answers with all bits set,
    // the same value that stands for nothing selected, and raises the second assertion.
    value->SetSelection(1);  // a choice the pop-up does not offer
    EXPECT_EQ(bridge.GetSelection(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(UIModelTest::AssertionTexts(recorder),
              (std::vector<std::string>{"fControlToParamMap.count (choiceIndex)", "fParamToControlMap.count (paramChoice)"}));

    // Shown by the presenter: the offered choices, the selection committed as the pop-up index.
    value->SetSelection(2);
    auto dialog = std::make_shared<DynamicUI::Dialog>();
    dialog->AddControl(control);
    // The answer is queued before the run because RunDialog shows the form and finishes it in one
    // call. It picks index 2 of the first control.
    services.dialogs->QueueOK([](DynamicUI::DialogForm& form) { form.Choose(0, 2); });
    EXPECT_TRUE(DynamicUI::RunDialog(dialog));
    EXPECT_EQ(services.dialogs->ShownDialogs()[0].choices[0],
              (std::vector<UTF8String>{UTF8String("North"), UTF8String("South"), UTF8String("Disabled")}));
    // This is the selection as the form first showed it, South at index 1. The chosen index 2
    // arrives in the parameter as choice 3, since the hidden choice is counted there.
    EXPECT_EQ(services.dialogs->ShownDialogs()[0].selections[0], 1);
    EXPECT_EQ(value->GetSelection(), 3);
}

TEST(MakeBridge, PicksTheBridgeByKindCodeOnThatVeryValue) {
    // Holding type_info by reference is fine because typeid objects last until the program ends.
    // Static text is the one row with style 0; the others have style 1.
    struct KindCase {
        ValuePtr value;
        const std::type_info& bridge;
        std::uint8_t style;
    };
    const std::vector<KindCase> cases = {
        {std::make_shared<StringParameterValue>(UTF8String("s"), UTF8String(), std::make_shared<StringFilter>()),
         typeid(PPUI::StringBridge), 1},
        {Boolean(true), typeid(PPUI::BooleanBridge), 1},
        {std::make_shared<ArcDistanceParameterValue>(UTF8String("a"), 1), typeid(PPUI::ArcDistanceBridge), 1},
        {std::make_shared<SphericalPointParameterValue>(UTF8String("p"), SphericalDegrees(0, 0)),
         typeid(PPUI::SphericalPointBridge), 1},
        {std::make_shared<CharacterParameterValue>(UTF8String("c"), 'x'), typeid(PPUI::CharacterBridge), 1},
        {std::make_shared<WholeParameterValue>(UTF8String("w"), 1u), typeid(PPUI::WholeBridge), 1},
        {std::make_shared<IntegerParameterValue>(UTF8String("i"), 1), typeid(PPUI::IntegerBridge), 1},
        {std::make_shared<RealParameterValue>(UTF8String("r"), 1), typeid(PPUI::RealBridge), 1},
        {std::make_shared<DegreesParameterValue>(UTF8String("d"), 1), typeid(PPUI::DegreesBridge), 1},
        {std::make_shared<RadiansParameterValue>(UTF8String("r"), 1), typeid(PPUI::RadiansBridge), 1},
        {std::make_shared<LatitudeParameterValue>(UTF8String("l"), 1), typeid(PPUI::LatitudeBridge), 1},
        {std::make_shared<LongitudeParameterValue>(UTF8String("l"), 1), typeid(PPUI::LongitudeBridge), 1},
        {std::make_shared<CartesianParameterValue>(UTF8String("c"), Vector2(0, 0)), typeid(PPUI::CartesianBridge), 1},
        {std::make_shared<StaticTextParameterValue>(UTF8String("t"), UTF8String()), typeid(PPUI::StaticTextBridge), 0},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.value->GetKind());
        const auto control = PPUI::MakeBridge(c.value);
        ASSERT_TRUE(control);
        // Compares the exact dynamic type, so a class derived from the expected bridge would fail,
        // where a dynamic_cast would let it pass.
        EXPECT_EQ(typeid(*control), c.bridge);
        auto& bridge = TextBridge(control);
        EXPECT_EQ(bridge.GetStyle(), c.style);
        EXPECT_EQ(bridge.Parameter(), c.value);  // bound to the value itself, not a copy
        // A text bridge does not take on the disabled state: it still reports itself enabled
        // afterwards.
        bridge.SetEnabled(false);
        EXPECT_TRUE(bridge.IsEnabled());
    }
    // Kept out of the table because TextBridge throws for a bridge that is no text control.
    auto enumeration = std::make_shared<EnumerationParameterValue>(UTF8String("e"));
    EXPECT_EQ(typeid(*PPUI::MakeBridge(enumeration)), typeid(PPUI::EnumerationPopUpBridge));

    // No bridge for kinds 0 and 15 and codes beyond the table.
    for (std::int32_t kind : {0, 15, 17, -1}) {
        // For these codes the result is an empty pointer and not an exception, so callers have to
        // test it before use.
        EXPECT_FALSE(PPUI::MakeBridge(std::make_shared<NilParameterValue>(kind, UTF8String("n"))));
        EXPECT_FALSE(PPUI::MakeBridge(std::make_shared<UnionParameterValue>(kind, UTF8String("u"))));
    }
    // A value whose class does not belong to its kind code.
    for (std::int32_t kind : {1, 8, 14, 16})
        EXPECT_THROW(PPUI::MakeBridge(std::make_shared<NilParameterValue>(kind, UTF8String("n"))), std::bad_cast);
    // The constructor refuses a missing value too, so a bridge without a parameter cannot come
    // into being.
    EXPECT_THROW(PPUI::RealBridge(nullptr), std::bad_cast);
}

// How far a value's text may round it: six significant digits for reals, radians and plane
// points; 1e-4 arc-second (half of it, and a little for the reading) for angles.
bool WithinTextRounding(const ProjectionParameterValue& shown, const ProjectionParameterValue& read) {
    // Six significant digits are off by at most half a unit in the last one, a relative error of
    // up to 5e-6. For example, 1234567 shown as 1.23457e+06 is off by 3, and about 6.2 is allowed.
    // The tolerance scales with the first argument, the shown value. The tiny constant leaves some
    // room near zero, where the product can underflow to 0.
    const auto close = [](double a, double b) { return std::abs(a - b) <= 5e-6 * std::abs(a) + 1e-300; };
    // The casts below are unchecked and rely on both values being of the same kind. The callers
    // ensure this by reading into a clone of the shown value.
    switch (shown.GetKind()) {
    case ProjectionParameterValue::kReal:
    case ProjectionParameterValue::kRadians:
        return close(static_cast<const ScalarParameterValue&>(shown).GetValue(),
                     static_cast<const ScalarParameterValue&>(read).GetValue());
    case ProjectionParameterValue::kCartesian: {
        const Vector2 a = static_cast<const CartesianParameterValue&>(shown).GetValue();
        const Vector2 b = static_cast<const CartesianParameterValue&>(read).GetValue();
        return close(a.x, b.x) && close(a.y, b.y);
    }
    case ProjectionParameterValue::kDegrees:
    case ProjectionParameterValue::kLatitude:
    case ProjectionParameterValue::kLongitude:
    case ProjectionParameterValue::kArcDistance:
        // 1e-4 arc-second is about 2.8e-8 degrees and half of it about 1.4e-8, so 2e-8 leaves a
        // small margin for the reading. Differences are not wrapped at 180, so a longitude that
        // came back with the opposite sign there would fail.
        return std::abs(static_cast<const ScalarParameterValue&>(shown).GetValue() -
                        static_cast<const ScalarParameterValue&>(read).GetValue()) <= 2e-8;
    case ProjectionParameterValue::kSphericalPoint: {
        const SphericalDegrees& a = static_cast<const SphericalPointParameterValue&>(shown).GetValue();
        const SphericalDegrees& b = static_cast<const SphericalPointParameterValue&>(read).GetValue();
        return std::abs(a.latitude - b.latitude) <= 2e-8 && std::abs(a.longitude - b.longitude) <= 2e-8;
    }
    default:
        // The remaining kinds lose nothing in their text, so for them only the callers' test for
        // equality can succeed.
        return false;
    }
}

// Random and hard values of every kind that holds numbers: the text each shows reads back within
// that text's rounding, through the same bridge's reader.
TEST(ParameterBridges, RandomAndHardValuesReadBackWithinTheirTextsRounding) {
    // The bounds serve twice: random values are drawn between them, and hard or small values
    // outside them are left out.
    struct KindRange {
        std::function<ValuePtr(double)> make;
        double low;
        double high;
    };
    const std::vector<KindRange> kinds = {
        {[](double v) { return std::make_shared<RealParameterValue>(UTF8String("r"), v); }, -1e6, 1e6},
        {[](double v) { return std::make_shared<RadiansParameterValue>(UTF8String("r"), v); }, -3.14159, 3.14159},
        {[](double v) { return std::make_shared<DegreesParameterValue>(UTF8String("d"), v); }, -180, 180},
        {[](double v) { return std::make_shared<ArcDistanceParameterValue>(UTF8String("a"), v); }, -180, 180},
        {[](double v) { return std::make_shared<LatitudeParameterValue>(UTF8String("l"), v); }, -90, 90},
        {[](double v) { return std::make_shared<LongitudeParameterValue>(UTF8String("l"), v); }, -180, 180},
    };
    // Seconds are shown to four decimals, and 59.99995 lies half-way to 60.0000. Rounding up must
    // carry through the minutes and give 13°, never 60 seconds or 60 minutes.
    const double almostMinute = 12 + 59.0 / 60 + 59.99995 / 3600;  // rounds up into the next degree
    // Also holds both zeros, values just short of 90 and 180, half of the smallest angle step that
    // is shown, and the smallest positive double.
    const std::vector<double> hard = {0, -0.0, 1e-12, -1e-12, 1.0 / 3, 0.1, almostMinute, -almostMinute,
                                      89.99999999999, 90, -90, 179.999999999999, 0.5 / 3600 * 1e-4, 1e-300,
                                      std::numeric_limits<double>::denorm_min()};
    // A fixed seed repeats the same sequence on each run, so a failing value can be found again.
    std::mt19937_64 random(67);
    int checked = 0;
    for (const KindRange& kind : kinds) {
        std::uniform_real_distribution<double> uniform(kind.low, kind.high);
        std::uniform_real_distribution<double> exponent(-12, 6);
        std::vector<double> values;
        for (double v : hard)
            if (v >= kind.low && v <= kind.high) values.push_back(v);
        for (int i = 0; i < 20000; ++i) {
            values.push_back(uniform(random));
            // Uniform draws hardly ever land near zero, so these spread evenly over the powers of
            // ten from 1e-12 to 1e6. Odd rounds give positive values and even rounds negative
            // ones.
            const double small = std::pow(10.0, exponent(random)) * (i % 2 ? 1 : -1);
            if (small >= kind.low && small <= kind.high) values.push_back(small);
        }
        for (double v : values) {
            const ValuePtr shown = kind.make(v);
            // The copy has the same kind and settings as the shown value, and reading into it
            // leaves the shown value intact for the comparison.
            const ValuePtr read = shown->Clone();
            const UTF8String text = TextBridge(PPUI::MakeBridge(shown)).GetText();
            // Enter and not SetText: the copy shows the very same text, so SetText would take it
            // as untouched, keep the exact value and prove nothing about the reader. The assertion
            // ends the test at the first bad value instead of reporting thousands.
            ASSERT_TRUE(TextBridge(PPUI::MakeBridge(read)).Enter(text)) << v << " shown as " << text.s;
            ASSERT_TRUE(read->Equals(*shown) || WithinTextRounding(*shown, *read)) << v << " shown as " << text.s;
            ++checked;
        }
    }
    // The two-number kinds: a point on the sphere and a plane point.
    std::uniform_real_distribution<double> latitude(-90, 90);
    std::uniform_real_distribution<double> longitude(-180, 180);
    // The second plane coordinate is scaled by 1e-9, so it stays within 0.01 while the first
    // reaches 1e7. A large and a tiny number then share one text, and each has to keep its own six
    // digits.
    std::uniform_real_distribution<double> plane(-1e7, 1e7);
    for (int i = 0; i < 20000; ++i) {
        const std::vector<ValuePtr> shownPair = {
            std::make_shared<SphericalPointParameterValue>(UTF8String("p"),
                                                           SphericalDegrees(latitude(random), longitude(random))),
            std::make_shared<CartesianParameterValue>(UTF8String("c"), Vector2(plane(random), plane(random) * 1e-9))};
        for (const ValuePtr& shown : shownPair) {
            const ValuePtr read = shown->Clone();
            const UTF8String text = TextBridge(PPUI::MakeBridge(shown)).GetText();
            ASSERT_TRUE(TextBridge(PPUI::MakeBridge(read)).Enter(text)) << text.s;
            ASSERT_TRUE(read->Equals(*shown) || WithinTextRounding(*shown, *read)) << text.s;
            ++checked;
        }
    }
    std::cout << checked << " values read back within their texts' rounding\n";
}

// Every parameter of every factory of every registered projection, defaults as the catalogue
// gives them: each gets its bridge; the text it shows reads back to the same value, or within the
// text's rounding; and confirming the untouched text keeps the stored value exact.
TEST(ParameterBridgesCatalogue, EveryDefaultValueRoundTripsThroughItsBridge) {
    std::vector<std::shared_ptr<const ProjectionManager::Entry>> entries;
    ProjectionManager::GetAllDescriptors(entries);
    // Synonyms can share a descriptor, so descriptors are told apart by address and tested once.
    // The pointers stay valid because entries holds their owners for the whole test.
    std::set<const IProjectionDescriptor*> descriptors;
    std::map<std::int32_t, int> perKind;
    int factories = 0;
    int exact = 0;
    int rounded = 0;
    for (const auto& entry : entries) {
        if (!descriptors.insert(entry->descriptor.get()).second) continue;
        const auto aspects = entry->descriptor->GetAspectList();
        for (std::uint32_t a = 0; a < aspects->Count(); ++a) {
            // Starts with the factory that At gives for the aspect and adds one for each listed
            // version except 0, so defaults of numbered versions are tested as well.
            std::vector<AspectList::Factory> made{aspects->At(a)};
            for (std::uint16_t version : aspects->Versions(a))
                if (version != 0) made.push_back(aspects->AtVersion(a, version));
            for (const auto& factory : made) {
                // Factories without defaults are passed over before counting, so the total printed
                // at the end covers only those whose values were tested.
                if (!factory || !factory->GetDefaultValues()) continue;
                ++factories;
                const ProjectionParameterArray defaults(*factory->GetDefaultValues());
                for (std::uint64_t i = 0; i < defaults.Count(); ++i) {
                    const ValuePtr& value = defaults.Value(i);
                    const std::int32_t kind = value->GetKind();
                    SCOPED_TRACE(testing::Message() << entry->descriptor->GetName().s << " parameter " << i << " "
                                                    << value->GetLabel().s << " kind " << kind);
                    ++perKind[kind];
                    const auto control = PPUI::MakeBridge(value);
                    // The same rule as in the MakeBridge test: codes 1 to 14 and 16 have a bridge,
                    // and others such as 15 give an empty pointer.
                    ASSERT_EQ(static_cast<bool>(control), (kind >= 1 && kind <= 14) || kind == 16);
                    // Taken before anything is written through the bridge, as the reference for
                    // the checks that the value has not changed.
                    const ValuePtr untouched = value->Clone();
                    if (kind == ProjectionParameterValue::kEnumeration) {
                        auto& bridge = dynamic_cast<PPUI::EnumerationPopUpBridge&>(*control);
                        // A default that the pop-up does not offer would give all bits set, which
                        // is never below the count, so this also shows that the default choice is
                        // visible.
                        ASSERT_LT(bridge.GetSelection(), bridge.Count());
                        // Committing the shown index has to lead back to the same parameter
                        // choice, even where hidden choices make the two numberings differ.
                        bridge.SetSelection(bridge.GetSelection());
                        EXPECT_TRUE(value->Equals(*untouched));
                        ++exact;
                        continue;
                    }
                    // After the check above, only a kind that is meant to have no bridge gets here
                    // with an empty pointer.
                    if (!control) continue;
                    auto& bridge = TextBridge(control);
                    const UTF8String text = bridge.GetText();
                    // Read into a copy, as an edited field is read.
                    const ValuePtr read = value->Clone();
                    ASSERT_TRUE(TextBridge(PPUI::MakeBridge(read)).Enter(text)) << text.s;
                    // Rounded values are counted and printed apart from exact ones, so a run shows
                    // which catalogue defaults would change if their text were typed in again.
                    if (read->Equals(*value)) {
                        ++exact;
                    } else {
                        EXPECT_TRUE(WithinTextRounding(*value, *read)) << text.s;
                        ++rounded;
                        std::cout << "  rounded by its text: " << entry->descriptor->GetName().s << " / "
                                  << value->GetLabel().s << " shown as " << text.s << "\n";
                    }
                    // Confirmed untouched, the field keeps the value exactly.
                    EXPECT_TRUE(bridge.SetText(text));
                    // Compared with the clone from before, so even a change smaller than the text
                    // can show would be noticed.
                    EXPECT_TRUE(value->Equals(*untouched));
                }
            }
        }
    }
    std::cout << descriptors.size() << " projections, " << factories << " factories; " << exact
              << " default values read back exactly, " << rounded << " within their text's rounding; by kind:";
    for (const auto& [kind, count] : perKind) std::cout << " " << kind << ":" << count;
    std::cout << "\n";
    // Without these two checks an empty registry would pass, since the loops would run no
    // comparison at all.
    EXPECT_GT(descriptors.size(), 10u);
    EXPECT_GT(exact + rounded, 0);
}

}  // namespace
