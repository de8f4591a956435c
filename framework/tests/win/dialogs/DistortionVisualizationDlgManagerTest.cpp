// The Distortion Visualization dialog: the seven options and what each stands for, the values
// the fields open with, the checks of OK in order, the gradations, and the two scheme buttons.

#include "win/portable/dialogs/DistortionVisualizationDlgManager.h"

#include "FormTestSupport.h"

#include "projection/parameters/DistortionSpec.h"
#include "runtime/math/Constants.h"

#include <cmath>
#include <limits>

namespace {

using DistortionDlg = WinForms::DistortionVisualizationDlgManager;
using WinForms::HeadlessControls;

// Stands in the specs as the upper area limit of the finitized mappings, which have a single pivot
// field and so no upper value to type. Infinity compares equal to itself, so the exact checks on
// the stored limit hold.
constexpr double kDistortionInfinity = std::numeric_limits<double>::infinity();
// The text the explanation control holds before the dialog opens. The dialog puts the current
// scheme's two colour words in place of ^1 and ^2, so scheme 0 reads magenta and green, and scheme
// 1 ochre and blue.
const char* const kDistortionExplanation = "Angular deformation shows as ^1; area inflation or deflation shows as ^2.";
// The UTF-8 bytes of the infinity sign, which the dialog puts in place of the "INF" that controls
// 1149 and 1150 start with.
const char* const kDistortionInfinitySign = "\xE2\x88\x9E";

// The angular limits are fixed at 0 and pi/2, so tests that open on this spec see 0 and 90
// degrees. The limits come before gradations and scheme here but last in the constructor, so take
// care when passing arguments by position.
std::shared_ptr<const DistortionSpec> DistortionSpecOf(std::int32_t measure, std::int32_t mapping, double lower = 1, double upper = 100,
                                           std::uint16_t gradations = 17, std::uint16_t scheme = 0) {
    return std::make_shared<const DistortionSpec>(measure, mapping, gradations, scheme, 0, lum::kHalfPi, lower, upper);
}

const int kDistortionOptions[] = {DistortionDlg::kRasterDatabases, DistortionDlg::kAngular, DistortionDlg::kScaleFactor, DistortionDlg::kArealLogarithmic,
                        DistortionDlg::kArealFinitized, DistortionDlg::kMixedLogarithmic, DistortionDlg::kMixedFinitized};
// Grouped by option in the order of the list above, raster databases having none: two fields each
// for angular, scale factor and areal logarithmic, one for areal finitized, two for mixed
// logarithmic, one for mixed finitized. EnabledFields reports in this order, so expected lists
// must follow it too.
const int kDistortionValueFields[] = {1143, 1144, 1023, 1025, 1145, 1146, 1024, 1147, 1148, 1028};

// Runs the real dialog manager against controls without a window. A test opens with OpenOn, clicks
// and types through fControls, then calls Ok and reads what the dialog left in fOutput.
class DistortionDialog : public FormTest {
protected:
    // fInput has to be filled before the manager is built from it, and the button bounds and
    // starting texts have to be there before Open, since opening rewrites them. The controls are
    // not reset here, so a test that opens twice replaces fControls first.
    void OpenOn(std::int32_t mode, std::shared_ptr<const DistortionSpec> spec) {
        fInput = {mode, std::move(spec)};
        fDialog = std::make_unique<DistortionDlg>(fInput, fOutput);
        fControls.SetBounds(DistortionDlg::kSchemeA, {10, 200, 80, 230});
        fControls.SetBounds(DistortionDlg::kSchemeB, {84, 200, 154, 230});
        Open(*fDialog, fControls, {{DistortionDlg::kExplanation, kDistortionExplanation}, {1149, "INF"}, {1150, "INF"}});
    }
    // Gives 0 when no option is checked, the option's id when exactly one is, and -1 from the
    // second one on, so comparing with an id also proves that the others are off.
    int Checked() const {
        int checked = 0;
        for (int id : kDistortionOptions)
            if (fControls.IsChecked(id)) checked = checked ? -1 : id;
        return checked;
    }
    std::vector<int> EnabledFields() const {
        std::vector<int> enabled;
        for (int id : kDistortionValueFields)
            if (fControls.IsEnabled(id)) enabled.push_back(id);
        return enabled;
    }
    // True only if the click ended the dialog with the OK code. A refused OK leaves it open and
    // gives false, and its messages wait in TakeErrors.
    bool Ok() {
        fControls.Click(*fDialog, WinForms::kOK);
        return fControls.Ended() && fControls.Code() == WinForms::kOK;
    }

    // The dialog writes its result to fOutput when OK is accepted, long after its construction.
    // Both settings are declared before fDialog so that they are destroyed after it.
    DistortionDlg::Settings fInput, fOutput;
    std::unique_ptr<DistortionDlg> fDialog;
    HeadlessControls fControls;
};

TEST_F(DistortionDialog, OpeningOnTheRasterDatabasesDisablesEveryValueAndOKReturnsAtOnce) {
    OpenOn(0, DistortionSpecOf(DistortionSpec::kAngular, DistortionSpec::kLinear));
    EXPECT_EQ(Checked(), DistortionDlg::kRasterDatabases);
    EXPECT_TRUE(EnabledFields().empty());
    EXPECT_FALSE(fControls.IsEnabled(DistortionDlg::kGradations));
    // The angular limits show in degrees even so: 0 to pi/2 radians.
    EXPECT_EQ(fControls.Text(DistortionDlg::kAngularMin), "0\xC2\xB0");
    EXPECT_EQ(fControls.Text(DistortionDlg::kAngularMax), "90\xC2\xB0");
    EXPECT_EQ(fControls.Text(1149), kDistortionInfinitySign);
    EXPECT_EQ(fControls.Text(1150), kDistortionInfinitySign);
    // The text is no angle, but with the raster databases chosen the limits are not checked, so OK
    // still succeeds and the spec comes back equal to the one passed in.
    fControls.Type(*fDialog, DistortionDlg::kAngularMax, "junk");
    EXPECT_TRUE(Ok());
    EXPECT_EQ(fOutput.mode, 0);
    EXPECT_TRUE(fOutput.spec->Equals(*fInput.spec));
}

TEST_F(DistortionDialog, EachOptionStandsForItsModeMeasureAndMapping) {
    // The raster databases row expects the measure and mapping the dialog opened with, because
    // that option changes only the mode. The fields are the ones that must be enabled once the
    // option is clicked.
    struct Case {
        int option;
        std::int32_t mode, measure, mapping;
        std::vector<int> fields;
    } cases[] = {
        {DistortionDlg::kRasterDatabases, 0, DistortionSpec::kMixed, DistortionSpec::kFinitized, {}},
        {DistortionDlg::kAngular, 1, DistortionSpec::kAngular, DistortionSpec::kFinitized, {1143, 1144}},
        {DistortionDlg::kScaleFactor, 1, DistortionSpec::kScalar, DistortionSpec::kLinear, {1023, 1025}},
        {DistortionDlg::kArealLogarithmic, 1, DistortionSpec::kAreal, DistortionSpec::kLogarithmic, {1145, 1146}},
        {DistortionDlg::kArealFinitized, 1, DistortionSpec::kAreal, DistortionSpec::kFinitized, {1024}},
        {DistortionDlg::kMixedLogarithmic, 1, DistortionSpec::kMixed, DistortionSpec::kLogarithmic, {1147, 1148}},
        {DistortionDlg::kMixedFinitized, 1, DistortionSpec::kMixed, DistortionSpec::kFinitized, {1028}},
    };
    for (const Case& c : cases) {
        // Fresh controls drop the ended state, checks and texts of the round before, and the
        // emptied output keeps an earlier result from passing for this one.
        fControls = HeadlessControls();
        fOutput = {};
        // Opens in mode 2, which is none of the expected modes, so the 0 or 1 read back must come
        // from the click.
        OpenOn(2, DistortionSpecOf(DistortionSpec::kMixed, DistortionSpec::kFinitized, 1, kDistortionInfinity));
        fControls.Click(*fDialog, c.option);
        EXPECT_EQ(Checked(), c.option);
        EXPECT_EQ(EnabledFields(), c.fields) << c.option;
        EXPECT_EQ(fControls.IsEnabled(DistortionDlg::kGradations), c.mode == 1) << c.option;
        // Nothing is typed, so this also shows that the values each option opens with, such as 1
        // and 10 for the scale factor, pass that option's own check. The errors are taken only if
        // the assertion fails.
        ASSERT_TRUE(Ok()) << c.option << ": " << testing::PrintToString(TakeErrors());
        EXPECT_EQ(fOutput.mode, c.mode) << c.option;
        EXPECT_EQ(fOutput.spec->GetMeasure(), c.measure) << c.option;
        EXPECT_EQ(fOutput.spec->GetMapping(), c.mapping) << c.option;
    }
}

// Only the fields of the spec's own option take its limits; the rest show fixed defaults: 1 and 10
// for the scale factor, 1 and 100 for both logarithmic pairs, and 1 for each finitized pivot.
TEST_F(DistortionDialog, TheFieldsOpenWithTheDefaultsAndTheSpecsOwnPair) {
    // The areal limit 0.123456789 shows as 0.12346 and the mixed limit 0.1234567 as 0.123457, so
    // the mixed fields carry one digit more. Those two pairs also descend, which opening accepts
    // because order is checked only on OK.
    struct Case {
        std::shared_ptr<const DistortionSpec> spec;
        int option;
        std::vector<std::string> texts;  // 1023 1025 1145 1146 1024 1147 1148 1028
    } cases[] = {
        {DistortionSpecOf(DistortionSpec::kScalar, DistortionSpec::kLinear, 0.5, 4), DistortionDlg::kScaleFactor,
         {"0.5", "4", "1", "100", "1", "1", "100", "1"}},
        {DistortionSpecOf(DistortionSpec::kAreal, DistortionSpec::kLogarithmic, 2, 0.123456789), DistortionDlg::kArealLogarithmic,
         {"1", "10", "2", "0.12346", "1", "1", "100", "1"}},
        {DistortionSpecOf(DistortionSpec::kAreal, DistortionSpec::kFinitized, 3, kDistortionInfinity), DistortionDlg::kArealFinitized,
         {"1", "10", "1", "100", "3", "1", "100", "1"}},
        {DistortionSpecOf(DistortionSpec::kMixed, DistortionSpec::kLogarithmic, 0.25, 0.1234567), DistortionDlg::kMixedLogarithmic,
         {"1", "10", "1", "100", "1", "0.25", "0.123457", "1"}},
        {DistortionSpecOf(DistortionSpec::kMixed, DistortionSpec::kFinitized, 8, kDistortionInfinity), DistortionDlg::kMixedFinitized,
         {"1", "10", "1", "100", "1", "1", "100", "8"}},
    };
    for (const Case& c : cases) {
        fControls = HeadlessControls();
        OpenOn(1, c.spec);
        EXPECT_EQ(Checked(), c.option);
        std::vector<std::string> texts;
        // The ids follow the column order given at the texts member, which is also the order of
        // the value fields list; changing one means changing the other.
        for (int id : {1023, 1025, 1145, 1146, 1024, 1147, 1148, 1028}) texts.push_back(fControls.Text(id));
        EXPECT_EQ(texts, c.texts) << c.option;
        EXPECT_EQ(fControls.Text(DistortionDlg::kGradations), "17");
    }
}

// Mode 2 still checks the option that matches the spec, here mixed logarithmic, but leaves the
// gradations off. Clicking an option moves the dialog to mode 1, where they can be edited.
TEST_F(DistortionDialog, AMixedSpecificationOpensWithTheGradationsDisabledUntilAnOptionIsChosen) {
    OpenOn(2, DistortionSpecOf(DistortionSpec::kMixed, DistortionSpec::kLogarithmic));
    EXPECT_EQ(Checked(), DistortionDlg::kMixedLogarithmic);
    EXPECT_FALSE(fControls.IsEnabled(DistortionDlg::kGradations));
    fControls.Click(*fDialog, DistortionDlg::kMixedFinitized);
    EXPECT_TRUE(fControls.IsEnabled(DistortionDlg::kGradations));
}

TEST_F(DistortionDialog, OKChecksOnlyTheChosenOptionsLimits) {
    // Fields that a case does not type keep their opening text. The scale factor case that types
    // only "x" therefore still has 10 as its maximum and is refused for the minimum alone.
    struct Case {
        int option;
        std::vector<std::pair<int, const char*>> typed;
        const char* message;  // empty: accepted
        double lower, upper;  // stored on acceptance (angular: the limits in degrees)
    } cases[] = {
        {DistortionDlg::kAngular, {{1143, "0"}, {1144, "180"}}, "", 0, 180},
        {DistortionDlg::kAngular, {{1143, "0"}, {1144, "180.5"}}, "Please provide angular limits such that:\n0\xC2\xB0 \xE2\x89\xA4 min < max \xE2\x89\xA4 180\xC2\xB0", 0, 0},
        {DistortionDlg::kAngular, {{1143, "10"}, {1144, "10"}}, "Please provide angular limits such that:\n0\xC2\xB0 \xE2\x89\xA4 min < max \xE2\x89\xA4 180\xC2\xB0", 0, 0},
        {DistortionDlg::kAngular, {{1143, "-1"}, {1144, "90"}}, "Please provide angular limits such that:\n0\xC2\xB0 \xE2\x89\xA4 min < max \xE2\x89\xA4 180\xC2\xB0", 0, 0},
        {DistortionDlg::kAngular, {{1143, "30\xC2\xB0" "30'"}, {1144, "45"}}, "", 30.5, 45},
        // The check's bounds hold even where the message words them strictly.
        {DistortionDlg::kScaleFactor, {{1023, "0.001"}, {1025, "1000"}}, "", 0.001, 1000},
        {DistortionDlg::kScaleFactor, {{1023, "0.0009"}, {1025, "2"}}, "Please provide scale factor limits such that:\n0.001 < min < max < 1000.0", 0, 0},
        {DistortionDlg::kScaleFactor, {{1023, "x"}}, "Please provide scale factor limits such that:\n0.001 < min < max < 1000.0", 0, 0},
        {DistortionDlg::kArealLogarithmic, {{1145, "0.000001"}, {1146, "1000000"}}, "", 0.000001, 1000000},
        {DistortionDlg::kArealLogarithmic, {{1145, "5"}, {1146, "5"}}, "Please provide areal limits such that:\n0.000001 < pivot < limit < 1000000", 0, 0},
        {DistortionDlg::kArealFinitized, {{1024, "2"}}, "", 2, kDistortionInfinity},
        {DistortionDlg::kArealFinitized, {{1024, "0"}}, "Please provide an areal pivot > 0.000001", 0, 0},
        {DistortionDlg::kMixedLogarithmic, {{1147, "2"}, {1148, "1e7"}}, "Please provide mixed limits such that:\n0.000001 < pivot < limit < 1000000", 0, 0},
        {DistortionDlg::kMixedLogarithmic, {{1147, "0.5"}, {1148, "8"}}, "", 0.5, 8},
        {DistortionDlg::kMixedFinitized, {{1028, "1e-7"}}, "Please provide a mixed pivot > 0.000001", 0, 0},
        {DistortionDlg::kMixedFinitized, {{1028, "4"}}, "", 4, kDistortionInfinity},
    };
    for (const Case& c : cases) {
        fControls = HeadlessControls();
        fOutput = {};
        // The area limits 7 and 9 differ from every default, so finding 7 after an angular OK
        // shows that the area limits were carried over and not rebuilt from the fields.
        OpenOn(1, DistortionSpecOf(DistortionSpec::kAngular, DistortionSpec::kLinear, 7, 9));
        fControls.Click(*fDialog, c.option);
        // Nonsense in every other option's fields is neither checked nor stored.
        for (int id : kDistortionValueFields)
            if (!fControls.IsEnabled(id)) fControls.Type(*fDialog, id, "nonsense");
        // Typed after the nonsense, and only into fields the chosen option has enabled, so the
        // case's own values are the ones checked.
        for (const auto& [id, text] : c.typed) fControls.Type(*fDialog, id, text);
        const std::string message = c.message;
        EXPECT_EQ(Ok(), message.empty()) << c.option << " " << testing::PrintToString(c.typed);
        // Compares the whole list, so a refusal must give exactly one message and an accepted OK
        // none.
        EXPECT_EQ(TakeErrors(), message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
        // After a refusal the output may still hold the empty spec pointer set above, so nothing
        // past this point may read it.
        if (!message.empty()) continue;
        const DistortionSpec& spec = *fOutput.spec;
        if (c.option == DistortionDlg::kAngular) {
            // The field is in degrees and the spec in radians, hence the tolerance. The entry 30
            // degrees 30 minutes is read as 30.5 degrees, about 0.5323 radians.
            EXPECT_NEAR(spec.GetMinimumAngular(), c.lower * lum::kRadiansPerDegree, 1e-15);
            EXPECT_NEAR(spec.GetMaximumAngular(), c.upper * lum::kRadiansPerDegree, 1e-15);
            EXPECT_EQ(spec.GetMinimumArea(), 7);  // the area's limits as they were
        } else {
            // Area and scale limits are stored without a change of unit, so the typed decimal must
            // come back exactly. For a finitized option the upper limit is infinity.
            EXPECT_EQ(spec.GetMinimumArea(), c.lower);
            EXPECT_EQ(spec.GetMaximumArea(), c.upper);
            EXPECT_NEAR(spec.GetMaximumAngular(), lum::kHalfPi, 1e-15);
        }
    }
}

TEST_F(DistortionDialog, GradationsFrom2To255AndTheMixedMeasuresQuietSeventeen) {
    // With an angular or areal option, a number outside 2 to 255 or an empty field refuses OK.
    // With a mixed option the same entries are accepted and stored as 17, while a valid 40 is
    // kept. The stored value of a refused case is not read.
    struct Case {
        int option;
        const char* text;
        bool accepted;
        std::uint16_t stored;
    } cases[] = {
        {DistortionDlg::kAngular, "255", true, 255},   {DistortionDlg::kAngular, "2", true, 2},
        {DistortionDlg::kAngular, "256", false, 0},    {DistortionDlg::kAngular, "1", false, 0},
        {DistortionDlg::kAngular, "70000", false, 0},  {DistortionDlg::kArealFinitized, "", false, 0},
        {DistortionDlg::kMixedFinitized, "256", true, 17}, {DistortionDlg::kMixedLogarithmic, "", true, 17},
        {DistortionDlg::kMixedFinitized, "40", true, 40},
    };
    for (const Case& c : cases) {
        fControls = HeadlessControls();
        fOutput = {};
        OpenOn(1, DistortionSpecOf(DistortionSpec::kAngular, DistortionSpec::kLinear));
        fControls.Click(*fDialog, c.option);
        // Typed after the option is clicked, so the entry meets the rule of the option that OK
        // will check.
        fControls.Type(*fDialog, DistortionDlg::kGradations, c.text);
        EXPECT_EQ(Ok(), c.accepted) << c.option << " " << c.text;
        EXPECT_EQ(TakeErrors(), c.accepted ? std::vector<std::string>{}
                                           : std::vector<std::string>{"Gradations must be between 2 and 256.\n"});
        if (c.accepted) {
            EXPECT_EQ(fOutput.spec->GetGradations(), c.stored) << c.text;
        }
    }
}

TEST_F(DistortionDialog, TheSchemeButtonsOverlapAndShowWhichSchemeIsCurrent) {
    OpenOn(1, DistortionSpecOf(DistortionSpec::kAngular, DistortionSpec::kLinear, 1, 100, 17, 1));
    // Opening moves the left edge of B from 84 to 79, one pixel inside the right edge of A at 80,
    // and leaves its right edge at 154, so B grows from 70 to 75 wide.
    EXPECT_EQ(fControls.Bounds(DistortionDlg::kSchemeB), (WinForms::Rect{79, 200, 154, 230}));
    EXPECT_EQ(fControls.Text(DistortionDlg::kExplanation),
              "Angular deformation shows as ochre; area inflation or deflation shows as blue.");
    WinForms::PictureButton a, b;
    ASSERT_TRUE(fDialog->Picture(DistortionDlg::kSchemeA, a));
    ASSERT_TRUE(fDialog->Picture(DistortionDlg::kSchemeB, b));
    EXPECT_EQ(a.picture, 151);
    EXPECT_EQ(b.picture, 152);
    EXPECT_FALSE(a.current);
    EXPECT_TRUE(b.current);
    WinForms::PictureButton none;
    // An id that is not one of the scheme buttons has no picture, and the false result tells the
    // caller so.
    EXPECT_FALSE(fDialog->Picture(WinForms::kOK, none));

    // B while B is current changes nothing; A moves the mark and the words.
    fControls.Click(*fDialog, DistortionDlg::kSchemeB);
    EXPECT_EQ(fControls.At(DistortionDlg::kSchemeA).redraws, 0);
    fControls.Click(*fDialog, DistortionDlg::kSchemeA);
    EXPECT_EQ(fControls.At(DistortionDlg::kSchemeA).redraws, 1);
    // The count covers both clicks, so a value of 1 also proves that the earlier click on B,
    // already current, did not redraw it.
    EXPECT_EQ(fControls.At(DistortionDlg::kSchemeB).redraws, 1);
    // The two structures are copies filled at the time of the call, so they have to be fetched
    // again to show the new mark.
    fDialog->Picture(DistortionDlg::kSchemeA, a);
    fDialog->Picture(DistortionDlg::kSchemeB, b);
    EXPECT_TRUE(a.current);
    EXPECT_FALSE(b.current);
    EXPECT_EQ(fControls.Text(DistortionDlg::kExplanation),
              "Angular deformation shows as magenta; area inflation or deflation shows as green.");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(fOutput.spec->GetColourScheme(), 0);
}

TEST_F(DistortionDialog, APictureButtonsFramesAndPictureNestInsideItsItem) {
    // A rectangle is left, top, right, bottom. The frame gives up one pixel at the right and
    // bottom, the inner frame lies one pixel inside that, and the picture two more: 100 by 40 ends
    // as 3, 3, 96, 36.
    const auto parts = WinForms::LayOutPictureButton({0, 0, 100, 40});
    EXPECT_EQ(parts.frame, (WinForms::Rect{0, 0, 99, 39}));
    EXPECT_EQ(parts.inner, (WinForms::Rect{1, 1, 98, 38}));
    EXPECT_EQ(parts.picture, (WinForms::Rect{3, 3, 96, 36}));
}

// The first OK fails on 300 gradations and the second on a maximum of 200 degrees, although the
// gradations are right by then. Each OK reads all the fields anew, so nothing from a refused
// attempt lingers.
TEST_F(DistortionDialog, ARefusedOKKeepsTheDialogAndTheNextOKRepeatsEveryStep) {
    OpenOn(1, DistortionSpecOf(DistortionSpec::kAngular, DistortionSpec::kLinear));
    fControls.Type(*fDialog, DistortionDlg::kGradations, "300");
    EXPECT_FALSE(Ok());
    fControls.Type(*fDialog, DistortionDlg::kAngularMax, "200");
    fControls.Type(*fDialog, DistortionDlg::kGradations, "30");
    EXPECT_FALSE(Ok());
    // Errors are not taken between the two attempts, so the list holds one message from each.
    EXPECT_EQ(TakeErrors().size(), 2u);
    fControls.Type(*fDialog, DistortionDlg::kAngularMax, "120");
    ASSERT_TRUE(Ok());
    EXPECT_NEAR(fOutput.spec->GetMaximumAngular(), 120 * lum::kRadiansPerDegree, 1e-15);
    EXPECT_EQ(fOutput.spec->GetGradations(), 30);
    // The controls above have ended with OK, so Cancel needs new ones and a newly opened dialog.
    fControls = HeadlessControls();
    OpenOn(1, DistortionSpecOf(DistortionSpec::kAngular, DistortionSpec::kLinear));
    fControls.Click(*fDialog, WinForms::kCancel);
    EXPECT_EQ(fControls.Code(), 0);
}

}  // namespace
