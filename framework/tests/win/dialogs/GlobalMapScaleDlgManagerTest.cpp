// The Nominal Scale dialog's five linked fields, its resolution policy and its OK check.

#include "win/portable/dialogs/GlobalMapScaleDlgManager.h"

#include "FormTestSupport.h"

#include <cmath>

namespace {

using ScaleDlg = WinForms::GlobalMapScaleDlgManager;
using WinForms::HeadlessControls;

constexpr int kScaleFields[] = {ScaleDlg::kDenominator, ScaleDlg::kKilometresPerCentimetre, ScaleDlg::kMetresPerMillimetre,
                           ScaleDlg::kMilesPerInch, ScaleDlg::kGlobeRadius};

class NominalScaleDialog : public FormTest {
protected:
    // 1:10,000,000 on a = 6378137 m, 1 pixel per point, lengths shown in inches.
    void SetUp() override {
        FormTest::SetUp();
        PreferenceStore::SetInt32("defaultUnitOfMeasure", 2);
    }
    void OpenDialog() {
        Open(fDialog, fControls, {{ScaleDlg::kCurrentResolution, "The current map resolution is ^1."},
                                  {ScaleDlg::kNewResolution, "The new map resolution will be ^1."}});
    }
    std::vector<std::string> FieldTexts() const {
        std::vector<std::string> texts;
        for (int id : kScaleFields) texts.push_back(fControls.Text(id));
        return texts;
    }

    ScaleDlg::Input fInput{1e-7, 6378137, 1};
    ScaleDlg::Output fOutput;
    ScaleDlg fDialog{fInput, fOutput};
    HeadlessControls fControls;
};

TEST_F(NominalScaleDialog, OpensWithTheFiveFormsOfTheScaleAndKeepsTheResolution) {
    OpenDialog();
    EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"10000000", "100", "10000", "157.828283", "0.6378"}));
    EXPECT_TRUE(fControls.IsChecked(ScaleDlg::kPreserveResolution));
    EXPECT_FALSE(fControls.IsChecked(ScaleDlg::kPreserveMap));
    EXPECT_EQ(fControls.Text(ScaleDlg::kCurrentResolution), "The current map resolution is 72 pixels/inch.");
    EXPECT_EQ(fControls.Text(ScaleDlg::kNewResolution), "");
    EXPECT_EQ(fOutput.scale, 1e-7);
    EXPECT_EQ(fOutput.resolution, 1);
}

TEST_F(NominalScaleDialog, TypingOneFieldRewritesTheOtherFour) {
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
        EXPECT_NEAR(output.scale, c.scale, c.scale * 1e-15) << c.text;
        std::vector<std::string> texts;
        for (int id : kScaleFields) texts.push_back(controls.Text(id));
        EXPECT_EQ(texts, c.fields) << "typed into " << c.typed;
    }
}

TEST_F(NominalScaleDialog, AFieldThatDoesNotReadEmptiesTheOthersAndKeepsTheScale) {
    OpenDialog();
    fControls.Type(fDialog, ScaleDlg::kMilesPerInch, "12 miles");
    EXPECT_EQ(FieldTexts(), (std::vector<std::string>{"", "", "", "12 miles", ""}));
    EXPECT_EQ(fOutput.scale, 1e-7);
    fControls.Click(fDialog, WinForms::kOK);
    EXPECT_TRUE(fControls.Ended());
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
    EXPECT_TRUE(TakeErrors().empty());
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
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Invalid scale."}) << text;
    }
    HeadlessControls controls;
    ScaleDlg::Output output;
    ScaleDlg dialog(fInput, output);
    Open(dialog, controls);
    controls.Type(dialog, ScaleDlg::kDenominator, "0");
    EXPECT_EQ(controls.Text(ScaleDlg::kKilometresPerCentimetre), "");
    EXPECT_EQ(controls.Text(ScaleDlg::kGlobeRadius), "");
}

TEST_F(NominalScaleDialog, KeepingTheMapScalesTheResolutionWithEveryScaleTyped) {
    PreferenceStore::SetBool(ScaleDlg::kPreference, true);
    OpenDialog();
    ASSERT_TRUE(fControls.IsChecked(ScaleDlg::kPreserveMap));
    EXPECT_EQ(fOutput.resolution, 1);
    EXPECT_EQ(fControls.Text(ScaleDlg::kNewResolution), "The new map resolution will be 72 pixels/inch.");
    // Twice the scale: the same map needs half the pixels per point.
    fControls.Type(fDialog, ScaleDlg::kDenominator, "5000000");
    EXPECT_DOUBLE_EQ(fOutput.resolution, 0.5);
    EXPECT_EQ(fControls.Text(ScaleDlg::kNewResolution), "The new map resolution will be 36 pixels/inch.");
    fControls.Check(fDialog, ScaleDlg::kPreserveResolution, true);
    EXPECT_FALSE(fControls.IsChecked(ScaleDlg::kPreserveMap));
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
    EXPECT_FALSE(PreferenceStore::GetBool(ScaleDlg::kPreference, false));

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
    EXPECT_FALSE(ScaleDlg::Run(fInput, output));
    WinForms::ScriptedForms script;
    script.Queue([](WinForms::IForm& form, HeadlessControls& controls) {
        controls.Type(form, ScaleDlg::kDenominator, "250000");
        controls.Click(form, WinForms::kOK);
    });
    const WinForms::Runner previous = WinForms::InstallRunner([&](WinForms::IForm& form) { return script.Run(form); });
    EXPECT_TRUE(ScaleDlg::Run(fInput, output));
    WinForms::InstallRunner(previous);
    EXPECT_EQ(script.Shown(), std::vector<int>{ScaleDlg::kTemplate});
    EXPECT_EQ(output.scale, 4e-6);
    EXPECT_EQ(output.resolution, 1);
}

}  // namespace
