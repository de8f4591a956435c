// The Export Animation Frames dialog: the settings shown as it opens, the OK checks in their order
// with their messages (each value stored as it is read), typing a coordinate choosing that
// alignment, the folder from the folder browser only, and the question before a folder that
// already holds files.

#include "win/portable/dialogs/ExportAnimationFramesDlgManager.h"

#include "FormTestSupport.h"

#include "win/portable/ShellPrompts.h"

#include "controller/documents/DocumentController.h"
#include "document/file/LumDocumentUtils.h"
#include "document/model/Model.h"
#include "map/pageitem/MapPageItem.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

namespace {

using Dlg = WinForms::ExportAnimationFramesDlgManager;
using WinForms::HeadlessControls;
namespace fs = std::filesystem;

// Runs the frame export dialog without a window: each test fills headless controls, clicks a
// button and looks at the settings written back, the boxes shown and the folder requests recorded.
// SetUp makes a document with two maps, default settings, an empty temporary folder and scripted
// prompts; OpenDialog then starts a new dialog over those settings. FillValid needs an open dialog
// and brings it to a state that OK accepts, so a test can spoil one field and see just that
// refusal. The dialog writes straight into `output`, even on an OK that ends in a refusal.
class ExportAnimationDialog : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        fModel = LumDocumentUtils::NewDocument(Vector2(2000, 1500));
        DocumentController controller(fModel);
        for (const char* projection : {"Mollweide", "sinusoidal"}) {
            ASSERT_TRUE(controller.AddMap(1, UTF8String(projection), 0, 2.0)) << projection;
            // The same position is read after each add, so this relies on a new map being placed
            // ahead of the earlier one. maps[0] is the Mollweide map, which the dialog shows on
            // the left.
            maps.push_back(std::dynamic_pointer_cast<MapPageItem>(fModel->GetRoot()->GetChild(0)->GetChild(0)));
        }
        input = DefaultAnimationSettings(maps[0], maps[1]);
        // The process id keeps test programs that run at the same time out of each other's folder.
        fFolder = fs::temp_directory_path() / ("lumora-animation-dialog-" + std::to_string(::getpid()));
        // A run that stopped early can leave files under a reused id, and one leftover file would
        // make OK ask its question. Removing a folder that is not there is no error.
        fs::remove_all(fFolder);
        fs::create_directories(fFolder);
        // Install hands back the prompts it replaces; TearDown needs them so that later tests do
        // not meet this script.
        fPreviousPrompts = ShellPrompts::Install(fPrompts);
    }
    void TearDown() override {
        ShellPrompts::Install(fPreviousPrompts);
        fs::remove_all(fFolder);
        FormTest::TearDown();
    }
    // Opens the dialog over `output` (a copy of `input`, as Run makes it).
    void OpenDialog() {
        // The dialog stores only what it has accepted, so values it refuses or does not edit, such
        // as the two maps, keep what this copy gave them.
        output = input;
        // New controls drop the texts, checked buttons and end code of the dialog before, which
        // lets one test open several in turn.
        fControls = HeadlessControls();
        fDialog = std::make_unique<Dlg>(input, output);
        Open(*fDialog, fControls);
    }
    // Fills every field with accepted values, the folder as the browser gives it.
    void FillValid() {
        fControls.Type(*fDialog, Dlg::kStartP, "0");
        fControls.Type(*fDialog, Dlg::kEndP, "1");
        fControls.Type(*fDialog, Dlg::kFrameCount, "10");
        fControls.Type(*fDialog, Dlg::kResolution, "72");
        fControls.Choose(*fDialog, Dlg::kResolutionUnit, 2);  // pixels/inch: 72 is 1 pixel per point
        fControls.Type(*fDialog, Dlg::kAlignLatitude, "");
        fControls.Type(*fDialog, Dlg::kAlignLongitude, "");
        // Comes after the coordinate fields, because typing a coordinate moves the choice to
        // aligning on it.
        fControls.Check(*fDialog, Dlg::kCenterMaps, true);
        // The answer has to be queued before the click, since the click asks for the folder at
        // once.
        fPrompts->folderAnswers.push_back(fFolder.string());
        fControls.Click(*fDialog, Dlg::kChooseFolder);
    }
    // The stream is a temporary and closes at the end of the statement, so the file is on disk
    // before the dialog looks at the folder.
    void Touch(const fs::path& file) { std::ofstream(file) << "frame"; }

    std::vector<std::shared_ptr<MapPageItem>> maps;
    // Declared before fDialog, which is built over both, so they are destroyed after it.
    AnimationSettings input, output;
    std::unique_ptr<Dlg> fDialog;
    HeadlessControls fControls;
    fs::path fFolder;
    std::shared_ptr<ShellPrompts::ScriptedPrompts> fPrompts = std::make_shared<ShellPrompts::ScriptedPrompts>();

private:
    std::shared_ptr<Model> fModel;
    std::shared_ptr<ShellPrompts::IPrompts> fPreviousPrompts;
};

TEST_F(ExportAnimationDialog, OpensWithTheCommandsDefaults) {
    OpenDialog();
    EXPECT_EQ(fControls.Text(Dlg::kStartP), "0");
    EXPECT_EQ(fControls.Text(Dlg::kEndP), "1");
    EXPECT_EQ(fControls.Text(Dlg::kFrameCount), "10");
    // "defaultUnitOfMeasure" 0: millimetres.
    EXPECT_EQ(fControls.At(Dlg::kResolutionUnit).items,
              (std::vector<std::string>{"pixels/mm", "pixels/cm", "pixels/inch", "pixels/point"}));
    EXPECT_EQ(fControls.Selection(Dlg::kResolutionUnit), 0);
    // The default is 1 pixel per point, which is 72 pixels in 25.4 mm: 72 / 25.4 = 2.834646 to six
    // decimals.
    EXPECT_EQ(fControls.Text(Dlg::kResolution), "2.834646");
    EXPECT_EQ(fControls.Text(Dlg::kOutputFolder), "");
    EXPECT_TRUE(fControls.IsChecked(Dlg::kCenterMaps));
    EXPECT_FALSE(fControls.IsChecked(Dlg::kAlignCoordinate));
    EXPECT_EQ(fControls.Text(Dlg::kAlignLatitude), "") << "NaN shows nothing";
    EXPECT_EQ(fControls.Text(Dlg::kAlignLongitude), "");
    EXPECT_NE(fControls.At(Dlg::kLeftPane).text.find("Mollweide"), std::string::npos) << "the base's panes";
    EXPECT_TRUE(fControls.At(Dlg::kLeftPreview).custom);

    // The resolution field's text read back at OK is about 1 pixel per point again.
    fPrompts->folderAnswers.push_back(fFolder.string());
    // The default folder is empty and would be refused, so one is chosen before OK.
    fControls.Click(*fDialog, Dlg::kChooseFolder);
    fControls.Click(*fDialog, WinForms::kOK);
    ASSERT_TRUE(fControls.Ended());
    // The rounded text reads back as 2.834646 * 25.4 / 72, about 1.0000001, hence the tolerance.
    EXPECT_NEAR(output.scale, 1.0, 1e-6);

    // A stored alignment and coordinate show as they are.
    input.startWeight = 0.123456;
    input.alignment = AnimationSettings::kAlignGeographicPoint;
    input.alignLatitude = -12.5;
    input.alignLongitude = 30;
    // This folder need not exist, because that is checked on OK, which is not clicked for this
    // second dialog.
    input.outputFolder = UTF8String("/somewhere");
    OpenDialog();
    EXPECT_EQ(fControls.Text(Dlg::kStartP), "0.1235");
    EXPECT_TRUE(fControls.IsChecked(Dlg::kAlignCoordinate));
    EXPECT_FALSE(fControls.IsChecked(Dlg::kCenterMaps));
    // The sign becomes a letter and the fraction minutes: half a degree is 30', so -12.5 shows as
    // 12°30'S.
    EXPECT_EQ(fControls.Text(Dlg::kAlignLatitude), "12°30'S");
    EXPECT_EQ(fControls.Text(Dlg::kAlignLongitude), "30°E");
    EXPECT_EQ(fControls.Text(Dlg::kOutputFolder), "/somewhere");
}

// Each field refused with its own message, the dialog left open; the neighbouring values accepted.
TEST_F(ExportAnimationDialog, OkChecksEachFieldWithItsMessage) {
    const std::string kStart = "Legal values for Start P are between 0.0 and 1.0";
    const std::string kEnd = "Legal values for End P are between 0.0 and 1.0";
    const std::string kSame = "Choose different values for Start P and End P";
    const std::string kFrames = "The number of frames must be greater than or equal to 2";
    const std::string kResolution = "Please specify an output resolution for each frame of the animation";
    const std::string kCoordinate = "Please specify a valid latitude and longitude to align to";
    const std::string kFolderMissing = "Please specify an output folder for the animation frames";
    const std::string kNoFolder = "The specified output folder does not exist.";
    // Each case is typed over the values of FillValid, so whatever it does not name is already
    // acceptable. Start and end are compared as numbers, which makes "1" and "1.0" the same, while
    // an end below the start is allowed. The coordinate cases need no click on a radio button,
    // because typing chooses that alignment; this is why a missing longitude is refused here,
    // although it passes when the centres are aligned.
    struct Case {
        std::vector<std::pair<int, std::string>> typed;
        std::string refusal;  // empty: accepted
    } cases[] = {
        {{{Dlg::kStartP, "1.5"}}, kStart},
        {{{Dlg::kStartP, ""}}, kStart},
        {{{Dlg::kStartP, "-0.0001"}}, kStart},
        {{{Dlg::kStartP, "half"}}, kStart},
        {{{Dlg::kEndP, "1.0001"}}, kEnd},
        {{{Dlg::kEndP, "nan"}}, kEnd},
        {{{Dlg::kStartP, "0.5"}, {Dlg::kEndP, "0.5"}}, kSame},
        {{{Dlg::kStartP, "1"}, {Dlg::kEndP, "1.0"}}, kSame},
        {{{Dlg::kStartP, "0.5"}, {Dlg::kEndP, "0"}}, ""},
        {{{Dlg::kFrameCount, "2"}}, ""},
        {{{Dlg::kFrameCount, "1"}}, kFrames},
        {{{Dlg::kFrameCount, "0"}}, kFrames},
        {{{Dlg::kFrameCount, "-3"}}, kFrames},
        {{{Dlg::kFrameCount, "2.5"}}, kFrames},
        {{{Dlg::kFrameCount, ""}}, kFrames},
        {{{Dlg::kResolution, ""}}, kResolution},
        {{{Dlg::kResolution, "300 dpi"}}, kResolution},
        {{{Dlg::kResolution, "0"}}, ""},
        {{{Dlg::kResolution, "-72"}}, ""},
        {{{Dlg::kAlignLatitude, "10N"}, {Dlg::kAlignLongitude, ""}}, kCoordinate},
        {{{Dlg::kAlignLatitude, "95N"}, {Dlg::kAlignLongitude, "20E"}}, kCoordinate},
        {{{Dlg::kAlignLatitude, "10N"}, {Dlg::kAlignLongitude, "20W"}}, ""},
        {{{Dlg::kOutputFolder, ""}}, kFolderMissing},
        {{{Dlg::kOutputFolder, "/no/such/lumora/folder"}}, kNoFolder},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const auto& [id, text] : c.typed) trace += std::to_string(id) + "=\"" + text + "\" ";
        SCOPED_TRACE(trace);
        OpenDialog();
        FillValid();
        // Has to follow FillValid, which would otherwise overwrite the case's values. Typing into
        // the folder field directly is a shortcut to texts that the queued browser answer does not
        // give.
        for (const auto& [id, text] : c.typed) fControls.Type(*fDialog, id, text);
        fControls.Click(*fDialog, WinForms::kOK);
        // Taken in every round, accepted or refused, so that a message from one case is not
        // counted in the next.
        const std::vector<std::string> errors = TakeErrors();
        if (c.refusal.empty()) {
            EXPECT_TRUE(fControls.Ended());
            EXPECT_EQ(fControls.Code(), WinForms::kOK);
            EXPECT_TRUE(errors.empty());
        } else {
            EXPECT_FALSE(fControls.Ended());
            // The whole list is compared, so OK must stop at the first refusal and show one box.
            EXPECT_EQ(errors, std::vector<std::string>{c.refusal});
        }
        for (const auto& [id, text] : c.typed) EXPECT_EQ(fControls.Text(id), text) << "the fields stay as typed";
    }
}

// The checks go from start to end to frame count, and each value is written once it passes. A
// refusal part way therefore leaves the earlier values changed: start 0.5 and end 0 are in
// `output` while the count is still the default 10.
TEST_F(ExportAnimationDialog, OkStoresEachValueAsItIsRead) {
    OpenDialog();
    FillValid();
    fControls.Type(*fDialog, Dlg::kStartP, "0.5");
    fControls.Type(*fDialog, Dlg::kEndP, "0");
    fControls.Type(*fDialog, Dlg::kFrameCount, "1");
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"The number of frames must be greater than or equal to 2"});
    EXPECT_EQ(output.startWeight, 0.5);
    EXPECT_EQ(output.endWeight, 0.0);
    EXPECT_EQ(output.frameCount, 10u) << "the refused count is not stored";

    // Alignment 0 with a coordinate half typed: accepted, the missing half stored as NaN.
    fControls.Type(*fDialog, Dlg::kFrameCount, "24");
    fControls.Type(*fDialog, Dlg::kResolution, "300");
    fControls.Type(*fDialog, Dlg::kAlignLatitude, "45°30'N");
    // Typing the latitude has just switched the alignment to the coordinate; switching it back is
    // what lets the missing longitude pass.
    fControls.Check(*fDialog, Dlg::kCenterMaps, true);
    fControls.Click(*fDialog, WinForms::kOK);
    ASSERT_TRUE(fControls.Ended());
    EXPECT_EQ(output.frameCount, 24u);
    // 300 pixels per inch over 72 points per inch is about 4.17 pixels per point.
    EXPECT_DOUBLE_EQ(output.scale, 300.0 / 72.0);
    EXPECT_EQ(output.alignment, AnimationSettings::kAlignCentres);
    EXPECT_EQ(output.alignLatitude, 45.5);
    // NaN does not equal itself, so an equality check could not succeed here.
    EXPECT_TRUE(std::isnan(output.alignLongitude));
    EXPECT_EQ(output.outputFolder.s, fFolder.string());
    EXPECT_EQ(output.firstMap, maps[0]);
    EXPECT_EQ(output.secondMap, maps[1]);

    // Alignment 1 on a whole coordinate.
    OpenDialog();
    FillValid();
    fControls.Type(*fDialog, Dlg::kAlignLatitude, "10S");
    fControls.Type(*fDialog, Dlg::kAlignLongitude, "170°W");
    fControls.Click(*fDialog, WinForms::kOK);
    ASSERT_TRUE(fControls.Ended());
    EXPECT_EQ(output.alignment, AnimationSettings::kAlignGeographicPoint);
    // South and west become negative, whether or not the text has a degree sign.
    EXPECT_EQ(output.alignLatitude, -10);
    EXPECT_EQ(output.alignLongitude, -170);
}

TEST_F(ExportAnimationDialog, TypingACoordinateChoosesToAlignOnIt) {
    for (const int field : {Dlg::kAlignLatitude, Dlg::kAlignLongitude}) {
        // A new dialog for each field starts again on centred maps. Without it, the switch made by
        // the first field would hide a second field that does nothing.
        OpenDialog();
        ASSERT_TRUE(fControls.IsChecked(Dlg::kCenterMaps));
        fControls.Type(*fDialog, field, "1");
        EXPECT_TRUE(fControls.IsChecked(Dlg::kAlignCoordinate)) << field;
        EXPECT_FALSE(fControls.IsChecked(Dlg::kCenterMaps)) << field;
    }
    // The radio buttons set each other; with neither checked OK asks for an alignment.
    fControls.Check(*fDialog, Dlg::kCenterMaps, true);
    EXPECT_FALSE(fControls.IsChecked(Dlg::kAlignCoordinate));
    fControls.Check(*fDialog, Dlg::kAlignCoordinate, true);
    EXPECT_FALSE(fControls.IsChecked(Dlg::kCenterMaps));

    OpenDialog();
    FillValid();
    // Unlike Check, SetChecked is not given the dialog, so the dialog does not get to check the
    // other button. That is how the test reaches a state with neither one chosen.
    fControls.SetChecked(Dlg::kCenterMaps, false);
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Choose an alignment"});
}

TEST_F(ExportAnimationDialog, TheFolderComesFromTheBrowser) {
    OpenDialog();
    // Each click uses one answer, in order, and the empty optional is a cancelled browser. The
    // path need not exist, since a missing folder is refused only on OK.
    fPrompts->folderAnswers = {std::string("/chosen/folder"), std::nullopt};
    fControls.Click(*fDialog, Dlg::kChooseFolder);
    EXPECT_EQ(fControls.Text(Dlg::kOutputFolder), "/chosen/folder");
    fControls.Click(*fDialog, Dlg::kChooseFolder);
    EXPECT_EQ(fControls.Text(Dlg::kOutputFolder), "/chosen/folder") << "a cancelled browser changes nothing";
    ASSERT_EQ(fPrompts->folders.size(), 2u);
    EXPECT_EQ(fPrompts->folders[0].title, "Pick an empty folder unless resuming an aborted animation:");
    EXPECT_EQ(fPrompts->folders[1].folder, "/chosen/folder") << "the browser starts at the folder chosen";
    EXPECT_FALSE(fControls.Ended());
}

// Subfolders and hidden files do not count; any other file asks, No preselected, and only Yes
// ends the dialog.
TEST_F(ExportAnimationDialog, AFolderHoldingFilesIsUsedOnlyAfterYes) {
    // These two entries stay in the folder for the whole test, so the question asked later is due
    // to the .tif file alone.
    fs::create_directory(fFolder / "older");
    Touch(fFolder / ".hidden");
    OpenDialog();
    FillValid();
    fControls.Click(*fDialog, WinForms::kOK);
    EXPECT_TRUE(fControls.Ended()) << "an empty folder needs no question";
    EXPECT_TRUE(fBoxes->Shown().empty());

    Touch(fFolder / "Animation_0001.tif");
    for (const CoreUI::BoxAnswer answer : {CoreUI::BoxAnswer::kNo, CoreUI::BoxAnswer::kYes}) {
        OpenDialog();
        FillValid();
        // Queued before OK, because the box is shown and answered within the click.
        fBoxes->QueueAnswer(answer);
        fControls.Click(*fDialog, WinForms::kOK);
        // The record grows over both rounds, so its last entry is the box of this round.
        const auto shown = fBoxes->Shown();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().caption.s, "Output folder not empty");
        EXPECT_EQ(shown.back().text.s,
                  "Select a new, empty output folder when making a new animation.  Only pick a non-empty folder to "
                  "resume drawing that was previously aborted.  Are you sure you want to continue?");
        EXPECT_EQ(shown.back().buttons, CoreUI::BoxButtons::kYesNo);
        EXPECT_TRUE(shown.back().secondIsDefault) << "No is the default";
        EXPECT_EQ(fControls.Ended(), answer == CoreUI::BoxAnswer::kYes);
    }
}

TEST_F(ExportAnimationDialog, RunCopiesTheInputAndReportsOkOnly) {
    WinForms::ScriptedForms forms;
    // Run hands its form to the installed runner, and the script plays the next queued step on it.
    // The lambda refers to the local `forms`, so the former runner must be back before the test
    // returns.
    const auto previous = WinForms::InstallRunner([&](WinForms::IForm& form) { return forms.Run(form); });
    // Differs from the default of 10, so a 7 in the result can only have come from `input`.
    input.frameCount = 7;
    AnimationSettings result;
    forms.Queue([](WinForms::IForm& form, HeadlessControls& c) { c.Click(form, WinForms::kCancel); });
    EXPECT_FALSE(Dlg::Run(input, result));
    // Cancel shows in the return value alone; the copy made before the dialog opened stays in the
    // result.
    EXPECT_EQ(result.frameCount, 7u);
    EXPECT_EQ(result.firstMap, maps[0]);

    forms.Queue([&](WinForms::IForm& form, HeadlessControls& c) {
        fPrompts->folderAnswers.push_back(fFolder.string());
        c.Click(form, Dlg::kChooseFolder);
        // The end weight is the one number edited, so the 7 frames found after OK show that
        // untouched fields survive being read back.
        c.Type(form, Dlg::kEndP, "0.75");
        c.Click(form, WinForms::kOK);
    });
    EXPECT_TRUE(Dlg::Run(input, result));
    EXPECT_EQ(result.endWeight, 0.75);
    EXPECT_EQ(result.frameCount, 7u);
    EXPECT_EQ(forms.Shown(), (std::vector<int>{Dlg::kTemplate, Dlg::kTemplate}));
    WinForms::InstallRunner(previous);
}

}  // namespace
