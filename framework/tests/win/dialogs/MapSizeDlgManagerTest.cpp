// The Map Size and Resolution dialog: the aspect ratio, the two policies, the units of each field
// and the OK check on the stored values.

#include "win/portable/dialogs/MapSizeDlgManager.h"

#include "FormTestSupport.h"

namespace {

using SizeDlg = WinForms::MapSizeDlgManager;
using WinForms::HeadlessControls;

// Opens the map size dialog over in-memory controls and compares the three field texts with the
// values the dialog writes. The dialog is built from the map as it was and from a result that it
// updates while the user types, so tests can read the result without clicking OK. The unit and the
// policy come from the preferences when the dialog opens, so they must be set before Open. Values
// are kept in points and pixels per point, and only the texts depend on the chosen units.
class MapSizeDialog : public FormTest {
protected:
    // A map 720 x 360 points at 2 pixels per point, lengths in inches.
    void OpenDialog(bool preservesMap) {
        // Unit 2 is the index of inches in the unit lists, so 720 points show as 720 / 72 = 10 and
        // 2 pixels per point as 2 * 72 = 144.
        PreferenceStore::SetInt32("defaultUnitOfMeasure", 2);
        PreferenceStore::SetBool(SizeDlg::kPreference, preservesMap);
        Open(fDialog, fControls);
    }
    // Gives the texts exactly as shown, each in its own field's unit, so an emptied field comes
    // back as "".
    std::vector<std::string> Texts() const {
        return {fControls.Text(SizeDlg::kWidth), fControls.Text(SizeDlg::kHeight), fControls.Text(SizeDlg::kResolution)};
    }

    // The map measures 1440 x 720 pixels. Both policies start from this, and its 2:1 shape is the
    // aspect that edits keep.
    SizeDlg::Values fInput{720, 360, 2};
    SizeDlg::Values fResult;
    // The dialog is built from the two members above, so it must stay declared after them.
    SizeDlg fDialog{fInput, fResult};
    HeadlessControls fControls;
};

TEST_F(MapSizeDialog, OpensInTheUsersUnitWithTheRememberedPolicy) {
    OpenDialog(false);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"10", "5", "144"}));
    EXPECT_EQ(fControls.At(SizeDlg::kWidthUnit).items, (std::vector<std::string>{"mm", "cm", "inches", "points"}));
    EXPECT_EQ(fControls.At(SizeDlg::kResolutionUnit).items,
              (std::vector<std::string>{"pixels/mm", "pixels/cm", "pixels/inch", "pixels/point"}));
    // One index serves all three lists, because each resolution unit sits at the position of its
    // length unit.
    for (int unit : {SizeDlg::kWidthUnit, SizeDlg::kHeightUnit, SizeDlg::kResolutionUnit}) EXPECT_EQ(fControls.Selection(unit), 2);
    EXPECT_TRUE(fControls.IsChecked(SizeDlg::kPreserveOther));
    EXPECT_FALSE(fControls.IsChecked(SizeDlg::kPreserveMap));
}

TEST_F(MapSizeDialog, AWidthKeepsTheAspectAndEitherTheResolutionOrThePixels) {
    // With preservesMap false an edit leaves the resolution at 2 unless that is the field typed
    // in. With it true the 1440 x 720 pixels stay: a width of 20 inches is 1440 points, so the
    // resolution becomes 1440 / 1440 = 1, and a resolution of 4 gives 1440 / 4 = 360 points.
    struct Case {
        bool preservesMap;
        int field;
        const char* text;
        SizeDlg::Values result;
        std::vector<std::string> texts;
    } cases[] = {
        {false, SizeDlg::kWidth, "20", {1440, 720, 2}, {"20", "10", "144"}},
        {true, SizeDlg::kWidth, "20", {1440, 720, 1}, {"20", "10", "72"}},
        {false, SizeDlg::kHeight, "2.5", {360, 180, 2}, {"5", "2.5", "144"}},
        {true, SizeDlg::kHeight, "2.5", {360, 180, 4}, {"5", "2.5", "288"}},
        {false, SizeDlg::kResolution, "288", {720, 360, 4}, {"10", "5", "288"}},
        {true, SizeDlg::kResolution, "288", {360, 180, 4}, {"5", "2.5", "288"}},
    };
    for (const Case& c : cases) {
        // Each case gets its own controls, result and dialog, so no edit carries over into the
        // next one.
        HeadlessControls controls;
        SizeDlg::Values result;
        SizeDlg dialog(fInput, result);
        PreferenceStore::SetInt32("defaultUnitOfMeasure", 2);
        PreferenceStore::SetBool(SizeDlg::kPreference, c.preservesMap);
        Open(dialog, controls);
        controls.Type(dialog, c.field, c.text);
        // The result is read straight after typing, as an edit reaches it without OK.
        EXPECT_EQ(result.width, c.result.width) << c.field << " " << c.text;
        EXPECT_EQ(result.height, c.result.height) << c.field << " " << c.text;
        EXPECT_EQ(result.resolution, c.result.resolution) << c.field << " " << c.text;
        EXPECT_EQ((std::vector<std::string>{controls.Text(SizeDlg::kWidth), controls.Text(SizeDlg::kHeight),
                                            controls.Text(SizeDlg::kResolution)}),
                  c.texts);
    }
}

TEST_F(MapSizeDialog, AUnitChangeRewritesOnlyItsOwnField) {
    OpenDialog(false);
    // Index 1 is centimetres: 10 inches become 25.4, while the height keeps its own unit and stays
    // at 5.
    fControls.Choose(fDialog, SizeDlg::kWidthUnit, 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"25.4", "5", "144"}));
    fControls.Choose(fDialog, SizeDlg::kResolutionUnit, 3);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"25.4", "5", "2"}));
    // A unit change converts only the text. The stored width is still in points, so no rounding of
    // the shown number can creep into it.
    EXPECT_EQ(fResult.width, 720);
    EXPECT_EQ(fResult.resolution, 2);
}

TEST_F(MapSizeDialog, AWidthThatDoesNotReadEmptiesTheOthersAndKeepsTheValues) {
    OpenDialog(false);
    fControls.Type(fDialog, SizeDlg::kWidth, "abc");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"abc", "", ""}));
    // Under this policy a resolution does not drive the lengths, so the width and height texts
    // stay as they were.
    fControls.Type(fDialog, SizeDlg::kResolution, "wide");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"abc", "", "wide"}));
    // OK checks the stored values and not the texts. They are still 720, 360 and 2, so the dialog
    // closes although two fields do not read.
    fControls.Click(fDialog, WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
    EXPECT_EQ(fResult.width, 720);
    EXPECT_EQ(fResult.height, 360);
    EXPECT_EQ(fResult.resolution, 2);
}

TEST_F(MapSizeDialog, ANegativeWidthIsRefusedOnOK) {
    OpenDialog(false);
    // Unlike "abc", "-5" reads as a number, so it is stored, and the aspect makes the height
    // negative too. The height text stays empty, and the resolution is kept by the policy.
    fControls.Type(fDialog, SizeDlg::kWidth, "-5");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"-5", "", "144"}));
    EXPECT_LT(fResult.height, 0);
    fControls.Click(fDialog, WinForms::kOK);
    EXPECT_FALSE(fControls.Ended());
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Please provide a valid width, height, and resolution."});
}

TEST_F(MapSizeDialog, ChoosingToKeepTheMapStartsAgainFromTheMapAsItWas) {
    OpenDialog(false);
    fControls.Type(fDialog, SizeDlg::kWidth, "20");
    // Twenty inches at 2 pixels per point made the map 2880 pixels wide instead of 1440, so the
    // click goes back to the input values.
    fControls.Check(fDialog, SizeDlg::kPreserveMap, true);
    EXPECT_FALSE(fControls.IsChecked(SizeDlg::kPreserveOther));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"10", "5", "144"}));
    EXPECT_EQ(fResult.width, 720);
    // With the pixels unchanged the click changes nothing.
    fControls.Type(fDialog, SizeDlg::kWidth, "5");
    // Five inches are 360 points at 1440 / 360 = 4 pixels per point, which is still 1440 pixels,
    // so the edit survives this second click.
    fControls.Check(fDialog, SizeDlg::kPreserveMap, true);
    EXPECT_EQ(fResult.width, 360);
    EXPECT_EQ(fResult.resolution, 4);
}

TEST_F(MapSizeDialog, OKRemembersThePolicyAndCancelDoesNot) {
    OpenDialog(false);
    fControls.Check(fDialog, SizeDlg::kPreserveMap, true);
    fControls.Click(fDialog, WinForms::kCancel);
    EXPECT_EQ(fControls.Code(), 0);
    // The fallback matches the value stored by OpenDialog, so true could come only from the
    // cancelled dialog having written it.
    EXPECT_FALSE(PreferenceStore::GetBool(SizeDlg::kPreference, false));
    HeadlessControls controls;
    SizeDlg::Values result;
    SizeDlg dialog(fInput, result);
    // Opened without OpenDialog, which would set the preferences again.
    Open(dialog, controls);
    controls.Check(dialog, SizeDlg::kPreserveMap, true);
    controls.Click(dialog, WinForms::kOK);
    EXPECT_EQ(controls.Code(), WinForms::kOK);
    EXPECT_TRUE(PreferenceStore::GetBool(SizeDlg::kPreference, false));
}

}  // namespace
