// The Nominal Scale dialog's five linked fields, its resolution policy and its OK check.

#include "win/portable/dialogs/GlobalMapScaleDlgManager.h"

#include "FormTestSupport.h"

#include <cmath>

namespace {

using ScaleDlg = WinForms::GlobalMapScaleDlgManager;
using WinForms::HeadlessControls;

// Tests a dialog that shows one map scale in five ways: typing in one field sets the scale and
// rewrites the other four, and a radio choice decides whether the resolution follows. The fixture
// opens it over headless controls at a known scale; tests type, click, and read the field texts,
// the error boxes and the Output object, which changes while typing and not first at OK. Tests
// that loop over cases build new controls, output and dialog each time, so every case starts from
// the same scale. The order of this array is the order of the expected texts.
constexpr int kScaleFields[] = {ScaleDlg::kDenominator, ScaleDlg::kKilometresPerCentimetre, ScaleDlg::kMetresPerMillimetre,
                           ScaleDlg::kMilesPerInch, ScaleDlg::kGlobeRadius};

class NominalScaleDialog : public FormTest {
protected:
    // 1:10,000,000 on a = 6378137 m, 1 pixel per point, lengths shown in inches.
    void SetUp() override {
        // The base class installs an empty preference store, so the unit is set after it; set
        // earlier, it would go into the store being replaced.
        FormTest::SetUp();
        PreferenceStore::SetInt32("defaultUnitOfMeasure", 2);
    }
    void OpenDialog() {
        // The dialog puts the resolution in place of ^1 in the text it finds, so these sentences
        // must be in the controls before it opens.
        Open(fDialog, fControls, {{ScaleDlg::kCurrentResolution, "The current map resolution is ^1."},
                                  {ScaleDlg::kNewResolution, "The new map resolution will be ^1."}});
    }
    std::vector<std::string> FieldTexts() const {
        std::vector<std::string> texts;
        for (int id : kScaleFields) texts.push_back(fControls.Text(id));
        return texts;
    }

    // Scale, equatorial radius and resolution. The width and height are not given, which turns off
    // the limits on drawable scales.
    ScaleDlg::Input fInput{1e-7, 6378137, 1};
    ScaleDlg::Output fOutput;
    // Built from the two members above, so their order of declaration matters. It is also built
    // before SetUp runs, so preferences set there or in a test reach it only when it opens.
    ScaleDlg fDialog{fInput, fOutput};
    HeadlessControls fControls;
};

TEST_F(NominalScaleDialog, OpensWithTheFiveFormsOfTheScaleAndKeepsTheResolution) {
    OpenDialog();
    // At this scale a centimetre stands for 10,000,000 cm or 100 km, a millimetre for 10,000 m, an
    // inch for 10,000,000 / 63,360 = 157.828283 miles, and the globe radius is 6378137 /
    // 10,000,000 = 0.6378 m.
    EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"10000000", "100", "10000", "157.828283", "0.6378"}));
    EXPECT_TRUE(fControls.IsChecked(ScaleDlg::kPreserveResolution));
    EXPECT_FALSE(fControls.IsChecked(ScaleDlg::kPreserveMap));
    EXPECT_EQ(fControls.Text(ScaleDlg::kCurrentResolution), "The current map resolution is 72 pixels/inch.");
    // With the resolution kept there is no new one to announce, so the sentence is cleared and not
    // left with its ^1.
    EXPECT_EQ(fControls.Text(ScaleDlg::kNewResolution), "");
    // The output is already filled on opening, before anything is typed.
    EXPECT_EQ(fOutput.scale, 1e-7);
    EXPECT_EQ(fOutput.resolution, 1);
}

TEST_F(NominalScaleDialog, TypingOneFieldRewritesTheOtherFour) {
    // Each row is one scale in its five forms. For 1 mile per inch the denominator is the 63,360
    // inches of a mile, so a centimetre is 0.6336 km and the radius 6378137 / 63,360 = 100.665 m.
    // The blanks around 50 are ignored in reading but stay in the field, because the field being
    // typed in is not rewritten.
    struct Case {
        int typed;
        const char* text;
        double scale;
        std::vector<std::string> fields;  // the typed one as typed
    } cases[] = {
        {ScaleDlg::kDenominator, "20000000", 5e-8, {"20000000", "200", "20000", "315.656566", "0.3189"}},
        {ScaleDlg::kKilometresPerCentimetre, " 50 ", 2e-7, {"5000000", " 50 ", "5000", "78.914141", "1.2756"}},
        {ScaleDlg::kMetresPerMillimetre, "1", 1e-3, {"1000", "0.01", "1", "0.015783", "6378.137"}},
        {ScaleDlg::kMilesPerInch, "1", 1 / 63360.0, {"63360", "0.6336", "63.36", "1", "100.665"}},
        {ScaleDlg::kGlobeRadius, "6378.137", 1e-3, {"1000", "0.01", "1", "0.015783", "6378.137"}},
    };
    for (const Case& c : cases) {
        HeadlessControls controls;
        ScaleDlg::Output output;
        ScaleDlg dialog(fInput, output);
        Open(dialog, controls);
        controls.Type(dialog, c.typed, c.text);
        // The tolerance is relative, since the scales run from 5e-8 to 1e-3 and a conversion may
        // round in the last digit.
        EXPECT_NEAR(output.scale, c.scale, c.scale * 1e-15) << c.text;
        std::vector<std::string> texts;
        for (int id : kScaleFields) texts.push_back(controls.Text(id));
        EXPECT_EQ(texts, c.fields) << "typed into " << c.typed;
    }
}

TEST_F(NominalScaleDialog, AFieldThatDoesNotReadEmptiesTheOthersAndKeepsTheScale) {
    OpenDialog();
    // A number followed by other text is not read as a number, so the 12 is not taken from it.
    fControls.Type(fDialog, ScaleDlg::kMilesPerInch, "12 miles");
    EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"", "", "", "12 miles", ""}));
    EXPECT_EQ(fOutput.scale, 1e-7);
    // OK would confirm the last scale read, which the user no longer sees: refused instead.
    fControls.Click(fDialog, WinForms::kOK);
    EXPECT_FALSE(fControls.Ended());
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Invalid scale.  Miles per inch must be a number greater than 0."});
    // The message and the focus both point to the field that was typed in, and correcting that
    // field is enough for the next OK.
    EXPECT_EQ(fControls.FocusedControl(), ScaleDlg::kMilesPerInch);
    fControls.Type(fDialog, ScaleDlg::kMilesPerInch, "100");
    fControls.Click(fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
    EXPECT_TRUE(TakeErrors().empty());
}

// What a user may type that the dialog cannot take, in every scale field: each is refused with
// the field's range and the dialog stays open.
TEST_F(NominalScaleDialog, TextsThatAreNoScaleAreRefusedWithTheFieldsRange) {
    const std::pair<int, const char*> fields[] = {{ScaleDlg::kDenominator, "The scale denominator"},
                                                  {ScaleDlg::kKilometresPerCentimetre, "Kilometers per centimeter"},
                                                  {ScaleDlg::kMetresPerMillimetre, "Meters per millimeter"},
                                                  {ScaleDlg::kMilesPerInch, "Miles per inch"},
                                                  {ScaleDlg::kGlobeRadius, "The globe radius"}};
    // The 400 nines and 1e400 lie beyond the largest double, about 1.8e308, and must be refused
    // like words, not taken as infinite. Blanks, both zeros and negative numbers get the same
    // message, so one rule holds for each field: a finite number above 0.
    const std::string texts[] = {"abc", "NaN", "", "  ", "-0", "0", "-3", std::string(400, '9'), "1e400", "-1e400", "infinity"};
    for (const auto& [id, name] : fields)
        for (const std::string& text : texts) {
            HeadlessControls controls;
            ScaleDlg::Output output;
            ScaleDlg dialog(fInput, output);
            Open(dialog, controls);
            controls.Type(dialog, id, text);
            controls.Click(dialog, WinForms::kOK);
            EXPECT_FALSE(controls.Ended()) << name << " " << text;
            // Comparing the whole list allows one box per OK. The call also moves TakeErrors past
            // that box, ready for the next text.
            EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Invalid scale.  " + std::string(name) +
                                                             " must be a number greater than 0."})
                << text;
        }
}

TEST_F(NominalScaleDialog, AScaleThatIsNoneIsRefusedOnOK) {
    // A zero denominator, a negative one, and zero kilometres per centimetre (an infinite scale).
    const std::pair<int, const char*> cases[] = {
        {ScaleDlg::kDenominator, "0"}, {ScaleDlg::kDenominator, "-5"}, {ScaleDlg::kKilometresPerCentimetre, "0"}};
    for (const auto& [typed, text] : cases) {
        HeadlessControls controls;
        ScaleDlg::Output output;
        ScaleDlg dialog(fInput, output);
        Open(dialog, controls);
        controls.Type(dialog, typed, text);
        controls.Click(dialog, WinForms::kOK);
        EXPECT_FALSE(controls.Ended()) << text;
        EXPECT_EQ(TakeErrors().size(), 1u) << text;
    }
    HeadlessControls controls;
    ScaleDlg::Output output;
    ScaleDlg dialog(fInput, output);
    Open(dialog, controls);
    // Zero reads as a number but gives no scale, so the other fields are emptied just as they are
    // for words.
    controls.Type(dialog, ScaleDlg::kDenominator, "0");
    EXPECT_EQ(controls.Text(ScaleDlg::kKilometresPerCentimetre), "");
    EXPECT_EQ(controls.Text(ScaleDlg::kGlobeRadius), "");
}

// A map of 1000 x 500 pixels at 1:10,000,000 and 1 pixel per point: at 1 pixel per point its
// image may be 27648 points long (27.5 times larger, with the range map's margins) and no less
// than 2 pixels high (250 times smaller). Scales beyond are refused in words, before the map
// would fail to build.
TEST_F(NominalScaleDialog, AScaleAtWhichTheMapCannotBeDrawnIsRefusedWithTheScalesItTakes) {
    ScaleDlg::Input sized = fInput;
    sized.width = 1000;
    sized.height = 500;
    double least = 0, greatest = 0;
    // Both limits are denominators, so the least one belongs to the largest map. With the
    // resolution kept, the pixel count grows and shrinks with the scale, which gives a limit at
    // each end.
    ASSERT_TRUE(ScaleDlg::DrawableScales(sized, false, least, greatest));
    // With margins the map is 1000 * 181 / 180 = 1005.56 points long. It may grow 27644 / 1005.56
    // = 27.49 times, and 10,000,000 / 27.49 is about 363752.
    EXPECT_NEAR(least, 1e7 / ((27648 - 4) / (1000 * 181.0 / 180)), 1e-6);  // 363751.9
    // The height may shrink from 500 pixels to 2, which is 250 times, and 10,000,000 * 250 =
    // 2,500,000,000.
    EXPECT_NEAR(greatest, 2.5e9, 1e-3);
    const std::string drawable = "At this resolution it can be drawn at scales from 1:363752 to 1:2500000000.";
    // The limits as printed in the message are themselves accepted. Extreme numbers must still be
    // answered with a size and not as invalid: 1e308 km per centimetre would need a denominator of
    // 1e313, past the range of a double, and is still called too small.
    struct Case {
        int field;
        std::string text;
        std::string refusal;  // "" when OK takes it
    } cases[] = {
        {ScaleDlg::kDenominator, "1", "The map would be too large to draw at this scale.  " + drawable},
        {ScaleDlg::kDenominator, "363700", "The map would be too large to draw at this scale.  " + drawable},
        {ScaleDlg::kDenominator, "363752", ""},
        {ScaleDlg::kDenominator, "2500000000", ""},
        {ScaleDlg::kDenominator, "2600000000", "The map would be too small to draw at this scale.  " + drawable},
        {ScaleDlg::kDenominator, "1e308", "The map would be too small to draw at this scale.  " + drawable},
        {ScaleDlg::kKilometresPerCentimetre, "1e308", "The map would be too small to draw at this scale.  " + drawable},
        {ScaleDlg::kMetresPerMillimetre, "1e300", "The map would be too small to draw at this scale.  " + drawable},
        {ScaleDlg::kMilesPerInch, "1e-300", "The map would be too large to draw at this scale.  " + drawable},
        {ScaleDlg::kGlobeRadius, "1e308", "The map would be too large to draw at this scale.  " + drawable},
    };
    for (const Case& c : cases) {
        HeadlessControls controls;
        ScaleDlg::Output output;
        ScaleDlg dialog(sized, output);
        Open(dialog, controls);
        controls.Type(dialog, c.field, c.text);
        controls.Click(dialog, WinForms::kOK);
        EXPECT_EQ(controls.Ended(), c.refusal.empty()) << c.text;
        EXPECT_EQ(TakeErrors(), c.refusal.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.refusal})
            << c.text;
    }
    // Keeping the map, its pixels stay: only its length in points bounds the scale, from above
    // (27648 points over 1000 pixels and their margins).
    PreferenceStore::SetBool(ScaleDlg::kPreference, true);
    ASSERT_TRUE(ScaleDlg::DrawableScales(sized, true, least, greatest));
    // The pixels no longer change with the scale, so no scale is too small and the greatest
    // denominator is infinite.
    EXPECT_TRUE(std::isinf(greatest));
    HeadlessControls controls;
    ScaleDlg::Output output;
    ScaleDlg dialog(sized, output);
    Open(dialog, controls);
    // 1:100000 is a larger scale than the limit of 1:365146, so the image would be too long in
    // points.
    controls.Type(dialog, ScaleDlg::kDenominator, "100000");
    controls.Click(dialog, WinForms::kOK);
    EXPECT_FALSE(controls.Ended());
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"The map would be too large to draw at this scale.  Keeping the map, "
                                                     "it can be drawn at scales of 1:365146 and smaller."});
    controls.Type(dialog, ScaleDlg::kDenominator, "1e30");
    controls.Click(dialog, WinForms::kOK);
    EXPECT_EQ(controls.Code(), WinForms::kOK);
    // Without the map's size nothing is known, and nothing refused for it.
    EXPECT_FALSE(ScaleDlg::DrawableScales(fInput, false, least, greatest));
}

// The fields show the scale rounded: typed back as shown, a field gives the map's own scale, not
// the nearest one the rounded text reads as, so that OK changes nothing.
TEST_F(NominalScaleDialog, TheTextShownForTheMapsScaleTypedBackIsThatScale) {
    // The denominator has more digits than the fields show. The globe radius of 0.516629 m, for
    // one, shows as 0.5166, which read literally would be about 1:12346374 and not 1:12345679.
    const ScaleDlg::Input input{1 / 12345678.91234567, 6378137, 1};
    for (int id : kScaleFields) {
        HeadlessControls controls;
        ScaleDlg::Output output;
        ScaleDlg dialog(input, output);
        Open(dialog, controls);
        const std::string shown = controls.Text(id);
        // Words come in between, so the shown text arrives as a new entry and not as an unchanged
        // field.
        controls.Type(dialog, id, "abc");
        controls.Type(dialog, id, shown);
        // The equality is exact on purpose: a merely close scale would alter the map on OK
        // although nothing was changed.
        EXPECT_EQ(output.scale, input.scale) << shown;
        // One more digit makes the text differ from the one shown, so it is read for what it says.
        controls.Type(dialog, id, shown + "1");
        EXPECT_NE(output.scale, input.scale) << shown;
    }
}

TEST_F(NominalScaleDialog, KeepingTheMapScalesTheResolutionWithEveryScaleTyped) {
    PreferenceStore::SetBool(ScaleDlg::kPreference, true);
    OpenDialog();
    ASSERT_TRUE(fControls.IsChecked(ScaleDlg::kPreserveMap));
    EXPECT_EQ(fOutput.resolution, 1);
    EXPECT_EQ(fControls.Text(ScaleDlg::kNewResolution), "The new map resolution will be 72 pixels/inch.");
    // Twice the scale: the same map needs half the pixels per point.
    fControls.Type(fDialog, ScaleDlg::kDenominator, "5000000");
    // Scale times resolution stays the same when the map is kept: 1e-7 * 1 = 2e-7 * 0.5. At 72
    // points per inch, 0.5 is the 36 pixels/inch shown.
    EXPECT_DOUBLE_EQ(fOutput.resolution, 0.5);
    EXPECT_EQ(fControls.Text(ScaleDlg::kNewResolution), "The new map resolution will be 36 pixels/inch.");
    fControls.Check(fDialog, ScaleDlg::kPreserveResolution, true);
    EXPECT_FALSE(fControls.IsChecked(ScaleDlg::kPreserveMap));
    // Going back restores the resolution of the input, while the typed scale of 1:5,000,000 stays;
    // choosing to keep the map again therefore gives 0.5 once more without typing.
    EXPECT_EQ(fOutput.resolution, 1);
    EXPECT_EQ(fControls.Text(ScaleDlg::kNewResolution), "");
    fControls.Check(fDialog, ScaleDlg::kPreserveMap, true);
    EXPECT_DOUBLE_EQ(fOutput.resolution, 0.5);
}

TEST_F(NominalScaleDialog, OKStoresTheChoiceAndCancelLeavesIt) {
    OpenDialog();
    fControls.Check(fDialog, ScaleDlg::kPreserveMap, true);
    fControls.Click(fDialog, WinForms::kCancel);
    EXPECT_TRUE(fControls.Ended());
    EXPECT_EQ(fControls.Code(), 0);
    // The second argument is the answer for a missing entry, so false shows that checking the
    // button stored nothing by itself.
    EXPECT_FALSE(PreferenceStore::GetBool(ScaleDlg::kPreference, false));

    // The fixture's dialog has ended with Cancel, so OK is tried on a second one.
    HeadlessControls controls;
    ScaleDlg::Output output;
    ScaleDlg dialog(fInput, output);
    Open(dialog, controls);
    controls.Check(dialog, ScaleDlg::kPreserveMap, true);
    controls.Click(dialog, WinForms::kOK);
    EXPECT_EQ(controls.Code(), WinForms::kOK);
    EXPECT_TRUE(PreferenceStore::GetBool(ScaleDlg::kPreference, false));
}

TEST_F(NominalScaleDialog, RunAnswersCancelWithoutARunnerAndTheRunnersCodeWithOne) {
    ScaleDlg::Output output;
    // No runner is installed yet, so there is nothing to show the form and Run answers as for
    // Cancel.
    EXPECT_FALSE(ScaleDlg::Run(fInput, output));
    WinForms::ScriptedForms script;
    script.Queue([](WinForms::IForm& form, HeadlessControls& controls) {
        controls.Type(form, ScaleDlg::kDenominator, "250000");
        controls.Click(form, WinForms::kOK);
    });
    // The lambda refers to the local `script`, so the former runner is put back as soon as Run
    // returns.
    const WinForms::Runner previous = WinForms::InstallRunner([&](WinForms::IForm& form) { return script.Run(form); });
    EXPECT_TRUE(ScaleDlg::Run(fInput, output));
    WinForms::InstallRunner(previous);
    EXPECT_EQ(script.Shown(), std::vector<int>{ScaleDlg::kTemplate});
    // 1 / 250,000 is 4e-6. The resolution stays 1 because keeping it is the choice when no
    // preference is stored.
    EXPECT_EQ(output.scale, 4e-6);
    EXPECT_EQ(output.resolution, 1);
}

}  // namespace
