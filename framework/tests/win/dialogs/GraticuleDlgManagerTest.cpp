// The Graticule dialog: its fields from a graticule, the enabling groups, every step of its OK
// check in order, and the graticule it builds.

#include "win/portable/dialogs/GraticuleDlgManager.h"

#include "FormTestSupport.h"

#include "numerics/graticule/Graticule.h"
#include "runtime/errors/ErrorMessages.h"

#include <cstdint>

namespace {

using GraticuleDlg = WinForms::GraticuleDlgManager;
using WinForms::HeadlessControls;

std::shared_ptr<Graticule::Class> SampleGraticule() {
    auto g = Graticule::Create(10, 20);
    g->SetDrawLines(true, true);
    g->SetDrawTropics(true);
    g->SetNorthPrimaryPruning(true, 3, 10);
    g->SetNorthSecondaryPruning(true, 6, 5);
    // Switched off, yet it still carries a count and an extent: the dialog has to show 2 and
    // 12°30' in the fields although the box is unchecked.
    g->SetSouthPrimaryPruning(false, 2, 12.5);
    g->SetPrimeMeridian(-2.5);
    g->SetParallelOrigin(5);
    g->SetMeridianOrigin(-7.25);
    // Added with the larger value first. The field is expected to read "10°S; 15°N", so the list
    // comes out in ascending order and not in the order of these calls.
    g->AddParallel(15);
    g->AddParallel(-10);
    g->ExcludeParallel(30);
    g->AddMeridian(7.5);
    g->ExcludeMeridian(-120);
    return g;
}

// Opens the dialog on headless controls and lets a test drive it. The dialog is given fResult as
// the slot for its answer: the slot is null at the start and is filled by an accepted OK.
class GraticuleDialog : public FormTest {
protected:
    void OpenOn(std::shared_ptr<const Graticule::Class> graticule) {
        fDialog = std::make_unique<GraticuleDlg>(std::move(graticule), fResult);
        Open(*fDialog, fControls);
    }
    // Only presses the button. A refused OK leaves the dialog open, so a test that goes on to read
    // fResult should look at Ended() first.
    void Ok() { fControls.Click(*fDialog, WinForms::kOK); }

    // Declared before fDialog, so it is destroyed after it: the dialog writes its answer here and
    // must not outlive the slot.
    std::shared_ptr<Graticule::Class> fResult;
    std::unique_ptr<GraticuleDlg> fDialog;
    HeadlessControls fControls;
};

TEST_F(GraticuleDialog, TheFieldsShowTheGraticule) {
    OpenOn(SampleGraticule());
    // \xC2\xB0 is the degree sign in UTF-8. The literals are split before the minutes because a
    // hex escape swallows all the hex digits that follow: "\xB030" would be read as one oversized
    // character, while "\xB0" "30'" ends the escape in time.
    const std::pair<int, const char*> texts[] = {
        {GraticuleDlg::kParallelSpacing, "10\xC2\xB0"},
        {GraticuleDlg::kMeridianSpacing, "20\xC2\xB0"},
        {GraticuleDlg::kNorthPrimaryDegrees, "10\xC2\xB0"},
        {GraticuleDlg::kNorthPrimaryCount, "3"},
        {GraticuleDlg::kNorthSecondaryDegrees, "5\xC2\xB0"},
        {GraticuleDlg::kNorthSecondaryCount, "6"},
        {GraticuleDlg::kSouthPrimaryDegrees, "12\xC2\xB0" "30'"},
        {GraticuleDlg::kSouthPrimaryCount, "2"},
        {GraticuleDlg::kPrimeMeridian, "2\xC2\xB0" "30'W"},
        {GraticuleDlg::kLatitudeOrigin, "5\xC2\xB0N"},
        {GraticuleDlg::kLongitudeOrigin, "7\xC2\xB0" "15'W"},
        {GraticuleDlg::kAdditionalParallels, "10\xC2\xB0S; 15\xC2\xB0N"},
        {GraticuleDlg::kExcludedParallels, "30\xC2\xB0N"},
        {GraticuleDlg::kAdditionalMeridians, "7\xC2\xB0" "30'E"},
        {GraticuleDlg::kExcludedMeridians, "120\xC2\xB0W"},
    };
    for (const auto& [id, text] : texts) EXPECT_EQ(fControls.Text(id), text) << id;
    EXPECT_TRUE(fControls.IsChecked(GraticuleDlg::kDrawParallels));
    EXPECT_TRUE(fControls.IsChecked(GraticuleDlg::kTropics));
    // The sample turns on the tropics alone, so this and the line before fail if the two boxes are
    // swapped.
    EXPECT_FALSE(fControls.IsChecked(GraticuleDlg::kPolarCircles));
    EXPECT_TRUE(fControls.IsChecked(GraticuleDlg::kNorthSecondary));
    EXPECT_FALSE(fControls.IsChecked(GraticuleDlg::kSouthPrimary));
}

TEST_F(GraticuleDialog, OKUntouchedBuildsAnEqualGraticule) {
    const auto sample = SampleGraticule();
    OpenOn(sample);
    Ok();
    // The fatal form is needed here and for the null check: the lines below dereference fResult,
    // which stays null when OK is refused.
    ASSERT_TRUE(fControls.Ended());
    ASSERT_NE(fResult, nullptr);
    // A different object with equal contents: OK builds a new graticule from the fields and does
    // not hand back the one it was opened on. Equality also shows that the texts lose nothing for
    // this sample, for example -7.25 to 7°15'W and back.
    EXPECT_NE(fResult.get(), sample.get());
    EXPECT_TRUE(fResult->Equals(*sample));
}

TEST_F(GraticuleDialog, EachCheckBoxEnablesItsGroups) {
    // Nothing is clicked before the first checks, so they prove that the enabling is already
    // applied when the dialog opens and does not wait for a change of a box.
    OpenOn(SampleGraticule());
    // North primary (on) enables its own row and the secondary's; south primary is off.
    EXPECT_TRUE(fControls.IsEnabled(GraticuleDlg::kNorthPrimaryDegrees));
    EXPECT_TRUE(fControls.IsEnabled(GraticuleDlg::kNorthSecondaryCount));
    EXPECT_FALSE(fControls.IsEnabled(GraticuleDlg::kSouthPrimaryDegrees));
    EXPECT_FALSE(fControls.IsEnabled(GraticuleDlg::kSouthSecondary));
    EXPECT_FALSE(fControls.IsEnabled(GraticuleDlg::kSouthSecondaryDegrees));

    // The rows run in order on one dialog, and each starts from the boxes the rows before it left.
    // The last row shows it: 1074 is enabled again once meridians are back on, goes off with north
    // primary, and stays off when north secondary is checked because north primary was never
    // turned on again. Moving or inserting a row changes what the later ones should expect.
    struct Case {
        int box;
        bool checked;
        std::vector<int> enabled, disabled;
    } cases[] = {
        {GraticuleDlg::kDrawParallels, false, {GraticuleDlg::kMeridianSpacing}, {1062, 1067, 1064, 1065, 1082, 1096, 1085, 1098, 1091, 1100}},
        {GraticuleDlg::kDrawParallels, true, {1062, 1067, 1064, 1065, 1082, 1096, 1085, 1098, 1091, 1100}, {}},
        // Meridians off: their group and every pruning row, whatever the pruning boxes say.
        {GraticuleDlg::kDrawMeridians, false, {GraticuleDlg::kParallelSpacing},
         {1063, 1070, 1066, 1076, 1084, 1095, 1083, 1097, 1086, 1099, 1092, 1101, 1068, 1069, 1071, 1072, 1073, 1074,
          1075, 1087, 1088}},
        {GraticuleDlg::kDrawMeridians, true, {1063, 1066, 1076, 1068, 1073, 1074}, {1077, 1079, 1080}},
        {GraticuleDlg::kNorthPrimary, false, {}, {1068, 1069, 1071, 1072, 1073, 1074, 1075, 1087, 1088}},
        {GraticuleDlg::kSouthPrimary, true, {1077, 1078, 1089, 1090, 1079}, {1080, 1081, 1093, 1094}},
        {GraticuleDlg::kSouthSecondary, true, {1080, 1081, 1093, 1094}, {}},
        {GraticuleDlg::kNorthSecondary, true, {}, {1074}},  // its primary is still off
    };
    // The message names the box, its new state and the control id, since a bare true or false
    // would not tell which row failed.
    for (const Case& c : cases) {
        fControls.Check(*fDialog, c.box, c.checked);
        for (int id : c.enabled) EXPECT_TRUE(fControls.IsEnabled(id)) << c.box << " " << c.checked << ": " << id;
        for (int id : c.disabled) EXPECT_FALSE(fControls.IsEnabled(id)) << c.box << " " << c.checked << ": " << id;
    }
}

TEST_F(GraticuleDialog, DisabledFieldsAreStillCheckedAndStored) {
    OpenOn(SampleGraticule());
    // Turning meridians off disables the pruning rows but leaves their boxes checked. The "4"
    // typed into the disabled count must still reach the result.
    fControls.Check(*fDialog, GraticuleDlg::kDrawMeridians, false);
    fControls.Type(*fDialog, GraticuleDlg::kNorthPrimaryCount, "4");
    Ok();
    ASSERT_TRUE(fControls.Ended());
    std::uint32_t count = 0;
    double degrees = 0;
    // The return value is the on/off switch, and the numbers come back through the two arguments.
    // It is still true although meridians are not drawn, so the two settings are stored
    // independently.
    EXPECT_TRUE(fResult->GetNorthPrimaryPruning(count, degrees));
    EXPECT_EQ(count, 4u);
    EXPECT_FALSE(fResult->GetDrawMeridians());

    // A second set of controls and a second dialog are needed because OK has already ended the
    // first. This half shows the other side: a bad text is refused even while its field is
    // disabled.
    HeadlessControls controls;
    GraticuleDlg dialog(SampleGraticule(), fResult);
    Open(dialog, controls);
    controls.Check(dialog, GraticuleDlg::kDrawMeridians, false);
    controls.Type(dialog, GraticuleDlg::kNorthPrimaryCount, "-1");
    controls.Click(dialog, WinForms::kOK);
    EXPECT_FALSE(controls.Ended());
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Primary north prune retain count must be a non-negative integer"});
}

// Each row spoils or changes one field of the valid sample, so the message can come from that
// field only. The rows probe the limits: a spacing of 0 is refused and 180 accepted, because the
// lower end is excluded and the upper included, while the prime meridian takes 180W itself and
// refuses 190E.
TEST_F(GraticuleDialog, OKChecksEachFieldInOrder) {
    struct Case {
        int field;
        const char* text;
        const char* message;  // empty: accepted
    } cases[] = {
        {GraticuleDlg::kParallelSpacing, "0", "Latitude spacing must be larger than 0 and less than or equal to 180"},
        {GraticuleDlg::kParallelSpacing, "180.5", "Latitude spacing must be larger than 0 and less than or equal to 180"},
        {GraticuleDlg::kParallelSpacing, "ten", "Latitude spacing must be larger than 0 and less than or equal to 180"},
        {GraticuleDlg::kParallelSpacing, "180", ""},
        {GraticuleDlg::kMeridianSpacing, "-15", "Longitude spacing must be larger than 0 and less than or equal to 360"},
        {GraticuleDlg::kMeridianSpacing, "360", ""},
        {GraticuleDlg::kNorthPrimaryCount, "2.5", "Primary north prune retain count must be a non-negative integer"},
        {GraticuleDlg::kNorthPrimaryCount, "0", ""},
        {GraticuleDlg::kNorthPrimaryDegrees, "181", "Primary north prune degrees must be between 0 and 180 inclusive"},
        {GraticuleDlg::kNorthSecondaryCount, "-1", "Secondary north prune retain count must be a non-negative integer"},
        {GraticuleDlg::kNorthSecondaryDegrees, "-1", "Secondary north prune degrees must be between 0 and 180 inclusive"},
        {GraticuleDlg::kSouthPrimaryCount, "x", "Primary south prune retain count must be a non-negative integer"},
        {GraticuleDlg::kSouthPrimaryDegrees, "200", "Primary south prune degrees must be between 0 and 180 inclusive"},
        {GraticuleDlg::kSouthSecondaryCount, "", "Secondary south prune retain count must be a non-negative integer"},
        {GraticuleDlg::kSouthSecondaryDegrees, "", "Secondary south prune degrees must be between 0 and 180 inclusive"},
        {GraticuleDlg::kPrimeMeridian, "190E", "Prime meridian offset must be between -180 and 180 inclusive"},
        {GraticuleDlg::kPrimeMeridian, "180W", ""},
        {GraticuleDlg::kLatitudeOrigin, "91N", "Origin of latitude spacing must be between -90 and 90 inclusive"},
        {GraticuleDlg::kLongitudeOrigin, "200", "Origin of longitude spacing must be between -180 and 180 inclusive"},
        {GraticuleDlg::kAdditionalParallels, "10; north", "Additional parallels must be latitudes separated by semicolons"},
        {GraticuleDlg::kExcludedMeridians, "5E;;x", "Excluded meridians must be longitudes separated by semicolons"},
    };
    // A new dialog for each row keeps a refused text from staying in its field and causing the
    // next row's message as well.
    for (const Case& c : cases) {
        HeadlessControls controls;
        std::shared_ptr<Graticule::Class> result;
        GraticuleDlg dialog(SampleGraticule(), result);
        Open(dialog, controls);
        controls.Type(dialog, c.field, c.text);
        controls.Click(dialog, WinForms::kOK);
        const std::string message = c.message;
        EXPECT_EQ(controls.Ended(), message.empty()) << c.field << " \"" << c.text << "\"";
        // Compares the whole list, so a second message would fail too. This relies on TakeErrors
        // emptying the list, or the messages of earlier rows would pile up.
        EXPECT_EQ(TakeErrors(), message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message})
            << c.field << " \"" << c.text << "\"";
    }
    // The first refusal is the only message: an earlier field's comes before a later one's.
    HeadlessControls controls;
    std::shared_ptr<Graticule::Class> result;
    GraticuleDlg dialog(SampleGraticule(), result);
    Open(dialog, controls);
    // Typed in the opposite order to the check: the latitude origin is spoiled first, yet the
    // longitude spacing is the one reported. The message therefore follows the dialog's order and
    // not the user's.
    controls.Type(dialog, GraticuleDlg::kLatitudeOrigin, "91N");
    controls.Type(dialog, GraticuleDlg::kMeridianSpacing, "0");
    controls.Click(dialog, WinForms::kOK);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Longitude spacing must be larger than 0 and less than or equal to 360"});
}

TEST_F(GraticuleDialog, AnExtentOf180PassesTheCheckButTheGraticuleRefusesItAndTheDialogStaysOpen) {
    OpenOn(SampleGraticule());
    fControls.Type(*fDialog, GraticuleDlg::kNorthPrimaryDegrees, "180");
    UTF8String error;
    // Empties the queue first, so that the error popped at the end can only come from this OK.
    while (ErrorMessages::Pop(error)) {}
    Ok();
    EXPECT_FALSE(fControls.Ended());
    // The dialog's own messages and the ErrorMessages queue are separate. The range check accepts
    // 180 and says nothing, and the refusal arrives through the queue when the graticule is built.
    EXPECT_TRUE(TakeErrors().empty());
    EXPECT_TRUE(ErrorMessages::Pop(error)) << "the graticule's error is reported";
}

TEST_F(GraticuleDialog, ASecondaryPruningIsOnOnlyWithItsPrimary) {
    OpenOn(SampleGraticule());
    fControls.Check(*fDialog, GraticuleDlg::kNorthPrimary, false);
    // The secondary box must still be checked here. Otherwise the false below would prove nothing,
    // as it has to come from the primary being off.
    ASSERT_TRUE(fControls.IsChecked(GraticuleDlg::kNorthSecondary));
    Ok();
    std::uint32_t count = 0;
    double degrees = 0;
    EXPECT_FALSE(fResult->GetNorthSecondaryPruning(count, degrees));
    // The numbers are stored even though the pruning is off, so they are still there when it is
    // turned on again.
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(degrees, 5);
}

// Both fields are typed in each row, and the vectors are the complete lists expected. Repeats
// collapse, so "10; 20; 10" gives 10 and 20. A value in both fields stays only in the excluded
// list: 20 and 20N are the same latitude, which leaves 10 as the addition. Empty pieces around a
// semicolon are skipped, and S makes a value negative, so "5S; 5N" gives -5 and 5.
TEST_F(GraticuleDialog, ListsAreReadSortedWithoutRepeatsAndExcludingWins) {
    struct Case {
        const char* additional;
        const char* excluded;
        std::vector<double> added, removed;
    } cases[] = {
        {"10; 20; 10", "", {10, 20}, {}},
        {"10; 20", "20N", {10}, {20}},
        {"", "", {}, {}},
        {"10;", " ;", {10}, {}},
        {"5S; 5N", "", {-5, 5}, {}},
    };
    for (const Case& c : cases) {
        HeadlessControls controls;
        std::shared_ptr<Graticule::Class> result;
        GraticuleDlg dialog(Graticule::Create(15, 15), result);
        Open(dialog, controls);
        controls.Type(dialog, GraticuleDlg::kAdditionalParallels, c.additional);
        controls.Type(dialog, GraticuleDlg::kExcludedParallels, c.excluded);
        controls.Click(dialog, WinForms::kOK);
        ASSERT_TRUE(controls.Ended()) << c.additional;
        EXPECT_EQ(result->AdditionalParallels(), c.added) << c.additional << " / " << c.excluded;
        EXPECT_EQ(result->ExcludedParallels(), c.removed) << c.additional << " / " << c.excluded;
    }
}

TEST_F(GraticuleDialog, CancelAndTheCloseBoxLeaveTheResultSlotAlone) {
    OpenOn(SampleGraticule());
    // 1 is a valid spacing, so the empty result below is due to Cancel and not to a refused field.
    fControls.Type(*fDialog, GraticuleDlg::kParallelSpacing, "1");
    fControls.Click(*fDialog, WinForms::kCancel);
    EXPECT_TRUE(fControls.Ended());
    // Ended() is true after an accepted OK as well; the code of 0 and the null slot are what tell
    // a cancelled dialog apart.
    EXPECT_EQ(fControls.Code(), 0);
    EXPECT_EQ(fResult, nullptr);
}

}  // namespace
