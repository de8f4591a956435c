// The Preferences dialog: the three panes shown from the stored values, OK's three checks in order
// with nothing stored until they pass, the Display pane's bar length and resolution rewriting each
// other, the notifications OK sends for what changed, the temporary folder chosen through the
// folder prompt, and Cancel storing nothing.

#include "win/portable/dialogs/PreferencesDlgManager.h"

#include "win/portable/ShellPrompts.h"

#include "FormTestSupport.h"

#include "runtime/files/Folders.h"
#include "runtime/notifications/Notifications.h"
#include "runtime/persist/PreferenceStore.h"

namespace {

using PreferencesDlg = WinForms::PreferencesDlgManager;
using WinForms::HeadlessControls;

// Runs the preferences dialog over prepared controls, with scripted folder prompts and counters on
// the two notifications that OK may send. A test stores preferences, calls OpenDialog, edits pane
// by pane through the short helpers and then reads the controls, the dialog's edited record or the
// store. Edits must survive a change of pane, since OK can be clicked from whichever pane is
// shown. SetUp replaces the program-wide prompts and adds subscriptions, so TearDown has to undo
// both.
class PreferencesDialog : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        // Install hands back the prompts it replaces, which TearDown puts back so that later tests
        // do not meet this fixture's script.
        fPreviousPrompts = ShellPrompts::Install(fPrompts);
        // The fixture's address is the key of both subscriptions. The callbacks capture it, so
        // they must be removed before the fixture is destroyed.
        Notifications::Instance().Subscribe(Notifications::kRedrawAllRulers, this, [this] { ++fRulers; });
        Notifications::Instance().Subscribe(Notifications::kScreenResolutionChanged, this, [this] { ++fResolution; });
    }
    void TearDown() override {
        Notifications::Instance().UnsubscribeWindow(this);
        ShellPrompts::Install(fPreviousPrompts);
        FormTest::TearDown();
    }
public:
    // Opens the dialog over controls laid out as the templates lay them out: the Display pane's
    // bar 300 pixels wide and its system-resolution button's text.
    void OpenDialog() {
        // Starts from empty controls, because some tests open the dialog once per case and texts
        // of the last case must not remain.
        fControls = HeadlessControls();
        HeadlessControls::Control bar;
        bar.text = "Custom1";
        // The edges are left, top, right and bottom: 310 - 10 = 300 pixels wide and 121 - 100 = 21
        // high. The width is what the bar length is worked out from.
        bar.bounds = {10, 100, 310, 121};
        fControls.PreparePane(PreferencesDlg::kDisplayPane, PreferencesDlg::kBar, bar);
        HeadlessControls::Control system;
        // The ^1 is a placeholder that the dialog must fill in when it shows the pane.
        system.text = "Use the system reported value (currently ^1)";
        fControls.PreparePane(PreferencesDlg::kDisplayPane, PreferencesDlg::kSystemResolution, system);
        fDialog = std::make_unique<PreferencesDlg>();
        Open(*fDialog, fControls);
    }
    // These helpers and the members below are public because the edit lambdas of the notification
    // test reach them through a PreferencesDialog&, which protected access would not allow.
    void Tab(int tab) { fControls.ChooseTab(*fDialog, PreferencesDlg::kTabs, tab); }
    void Type(int id, const std::string& text) { fControls.Type(*fDialog, id, text); }
    void Click(int id) { fControls.Click(*fDialog, id); }
    std::string Text(int id) const { return fControls.Text(id); }

    // Kept under its scripted type so that a test can queue answers and look at the requests made.
    std::shared_ptr<ShellPrompts::ScriptedPrompts> fPrompts = std::make_shared<ShellPrompts::ScriptedPrompts>();
    std::unique_ptr<PreferencesDlg> fDialog;
    HeadlessControls fControls;
    // Counts of the ruler and the resolution notifications received since SetUp or the last reset.
    int fRulers = 0, fResolution = 0;

private:
    std::shared_ptr<ShellPrompts::IPrompts> fPreviousPrompts;
};

TEST_F(PreferencesDialog, EachPaneShowsTheStoredValues) {
    PreferenceStore::SetInt32(UTF8String("undoHistorySteps"), 35);
    PreferenceStore::SetBool(UTF8String("saveCompressedFast"), false);
    PreferenceStore::SetInt32(UTF8String("defaultUnitOfMeasure"), 2);
    PreferenceStore::SetBool(UTF8String("useCustomResolution"), false);
    // Two pixels per point, stored but not in use. The Display pane shows it all the same.
    PreferenceStore::SetDouble(UTF8String("customResolution"), 2);
    PreferenceStore::SetBool(UTF8String("experimentalHighDPI"), true);
    OpenDialog();
    EXPECT_EQ(fControls.At(PreferencesDlg::kTabs).items, (std::vector<std::string>{"General", "Display", "Advanced"}));
    EXPECT_EQ(fControls.ShownPane(), PreferencesDlg::kGeneralPane);
    EXPECT_EQ(Text(PreferencesDlg::kUndoSteps), "35");
    EXPECT_EQ(fControls.At(PreferencesDlg::kUnitOfMeasure).items,
              (std::vector<std::string>{"millimeters", "centimeters", "inches", "points (72/inch)"}));
    EXPECT_EQ(fControls.Selection(PreferencesDlg::kUnitOfMeasure), 2);
    // Nothing was stored for this setting, so the box shows its default.
    EXPECT_TRUE(fControls.IsChecked(PreferencesDlg::kEmbedImages));
    EXPECT_FALSE(fControls.IsChecked(PreferencesDlg::kFastCompression));
    EXPECT_TRUE(fControls.IsChecked(PreferencesDlg::kBestCompression));

    Tab(1);
    EXPECT_EQ(fControls.ShownPane(), PreferencesDlg::kDisplayPane);
    EXPECT_TRUE(fControls.IsChecked(PreferencesDlg::kSystemResolution));
    // The number reported depends on the machine, so only the disappearance of the placeholder is
    // checked.
    EXPECT_EQ(Text(PreferencesDlg::kSystemResolution).find("^1"), std::string::npos) << Text(PreferencesDlg::kSystemResolution);
    for (const int id : {PreferencesDlg::kBarLength, PreferencesDlg::kBarLengthUnit, PreferencesDlg::kResolution,
                         PreferencesDlg::kResolutionUnit})
        EXPECT_FALSE(fControls.IsEnabled(id)) << "the custom resolution is not in use: " << id;
    // 300 pixels at 2 pixels a point measure 150 points, in inches; 2 pixels a point are 144 a inch.
    EXPECT_EQ(Text(PreferencesDlg::kBarLength), "2.0833");
    EXPECT_EQ(Text(PreferencesDlg::kResolution), "144");
    // The picture spans the control's 300 pixels and is three rows high: (21 - 3) / 2 = 9 puts it
    // on rows 9 to 11, around the middle row 10.
    const WinForms::Picture& bar = fControls.At(PreferencesDlg::kBar).picture;
    EXPECT_EQ(bar.width, 300);
    EXPECT_EQ(bar.height, 3);
    EXPECT_EQ(bar.y, 9) << "the middle row of 21 and the rows on either side";

    Tab(2);
    EXPECT_EQ(Text(PreferencesDlg::kTileCache), "200");
    EXPECT_TRUE(fControls.IsChecked(PreferencesDlg::kSystemTempFolder));
    // The folder button is of use only with a custom folder, so it is disabled while the system's
    // folder is chosen.
    EXPECT_FALSE(fControls.IsEnabled(PreferencesDlg::kChooseTempFolder));
    EXPECT_TRUE(fControls.IsChecked(PreferencesDlg::kOpenGL));
    EXPECT_TRUE(fControls.IsChecked(PreferencesDlg::kHighDPI));
}

// OK's checks in their order, each refusal keeping the dialog open with nothing stored; the
// resolution is checked even while the system's value is in use.
TEST_F(PreferencesDialog, OkChecksUndoStepsResolutionAndTileCacheInOrder) {
    const std::string tileCache = "Tile cache size must be between 10 and 16384 megabytes.";
    // The limits belong to the accepted range: 10 and 1200 pixels per inch pass while 9 and 1201
    // fail, and 10 and 16384 megabytes pass while 9 and 16385 fail. The row with three bad values
    // expects the undo message alone, which fixes the order. Text that is no number, or has a tail
    // such as "12x", is refused with the same message as a value out of range.
    struct Case {
        const char* undo;
        const char* resolutionPerInch;  // typed in pixels/inch on the Display pane, null: untouched
        const char* cache;
        std::string error;  // empty: accepted
    } cases[] = {
        {"0", nullptr, "200", "Undo steps must be greater than or equal to 1."},
        {"0", "9", "9", "Undo steps must be greater than or equal to 1."},
        {"1", "9", "200", "Custom display resolution must be between "},
        {"1", "1201", "200", "Custom display resolution must be between "},
        {"1", "10", "9", tileCache},
        {"1", "1200", "16385", tileCache},
        {"1", "10", "10", ""},
        {"twenty", nullptr, "200", "Undo steps must be greater than or equal to 1."},
        {"1", nullptr, "12x", tileCache},
        {"4294967295", nullptr, "16384", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.undo) + " / " + (c.resolutionPerInch ? c.resolutionPerInch : "-") + " / " + c.cache);
        // An empty store for each case, so that the -1 fallback below can stand for "never
        // written".
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        PreferenceStore::SetBool(UTF8String("useCustomResolution"), false);
        OpenDialog();
        Type(PreferencesDlg::kUndoSteps, c.undo);
        // An untouched resolution keeps its default of one pixel per point, or 72 per inch, which
        // passes the check.
        if (c.resolutionPerInch) {
            Tab(1);
            // The pane opens in millimetres here, so pixels per inch must be chosen before the
            // number is typed.
            fControls.Choose(*fDialog, PreferencesDlg::kResolutionUnit, 2);
            Type(PreferencesDlg::kResolution, c.resolutionPerInch);
        }
        Tab(2);
        Type(PreferencesDlg::kTileCache, c.cache);
        Click(WinForms::kOK);
        const std::vector<std::string> errors = TakeErrors();
        if (c.error.empty()) {
            EXPECT_TRUE(errors.empty()) << errors.front();
            EXPECT_TRUE(fControls.Ended());
            // The largest accepted count, 4294967295, does not fit a signed 32-bit value. The cast
            // back to unsigned restores it for the comparison.
            EXPECT_EQ(std::uint32_t(PreferenceStore::GetInt32(UTF8String("undoHistorySteps"), -1)),
                      std::stoul(c.undo));
            EXPECT_EQ(PreferenceStore::GetInt32(UTF8String("tileCacheMegabytes"), -1), std::stoi(c.cache));
        } else {
            // Exactly one message: checking stops at the first failure.
            ASSERT_EQ(errors.size(), 1u);
            // Finding the text at position 0 tests a prefix, since the resolution message goes on
            // with its limits after "between ".
            EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
            EXPECT_EQ(errors[0].find('^'), std::string::npos) << errors[0];
            EXPECT_FALSE(fControls.Ended());
            EXPECT_EQ(fControls.ShownPane(), PreferencesDlg::kAdvancedPane) << "the pane shown stays";
            // Rows such as "1" with "9" have a valid undo count and fail later, so this shows that
            // storing waits for the last check.
            EXPECT_EQ(PreferenceStore::GetInt32(UTF8String("undoHistorySteps"), -1), -1) << "nothing stored";
        }
    }
}

// Typing a bar length rewrites the resolution and the reverse; a unit change rewrites its own
// field; a length that does not parse empties the resolution but keeps the value.
TEST_F(PreferencesDialog, BarLengthAndResolutionRewriteEachOther) {
    // With nothing stored, the custom resolution is in use at one pixel per point and the unit is
    // millimetres.
    OpenDialog();
    Tab(1);
    EXPECT_TRUE(fControls.IsChecked(PreferencesDlg::kCustomResolution));
    // 300 / 72 * 25.4 = 105.8333, and for the resolution 72 / 25.4 = 2.834646.
    EXPECT_EQ(Text(PreferencesDlg::kBarLength), "105.8333") << "300 points in millimetres";
    EXPECT_EQ(Text(PreferencesDlg::kResolution), "2.834646") << "one pixel a point, per millimetre";
    fControls.Choose(*fDialog, PreferencesDlg::kBarLengthUnit, 2);
    fControls.Choose(*fDialog, PreferencesDlg::kResolutionUnit, 2);
    EXPECT_EQ(Text(PreferencesDlg::kBarLength), "4.1667");
    EXPECT_EQ(Text(PreferencesDlg::kResolution), "72");
    // Five inches are 360 points, so the 300 pixel bar gives 300 / 360 pixels per point, which is
    // 60 per inch.
    Type(PreferencesDlg::kBarLength, "5");
    EXPECT_EQ(Text(PreferencesDlg::kResolution), "60");
    // The record holds pixels per point whatever unit the fields show.
    EXPECT_DOUBLE_EQ(fDialog->Edited().customResolution, 300.0 / 360);
    Type(PreferencesDlg::kBarLength, "five");
    EXPECT_EQ(Text(PreferencesDlg::kResolution), "");
    EXPECT_DOUBLE_EQ(fDialog->Edited().customResolution, 300.0 / 360);
    // At 150 pixels per inch the 300 pixel bar is 300 / 150 = 2 inches long. A valid number also
    // refills the pair after the failed text.
    Type(PreferencesDlg::kResolution, "150");
    EXPECT_EQ(Text(PreferencesDlg::kBarLength), "2");
    // Empty text does not read either, so the bar length is cleared while the record stays at 150
    // per inch.
    Type(PreferencesDlg::kResolution, "");
    EXPECT_EQ(Text(PreferencesDlg::kBarLength), "");
    // Leaving the pane and coming back shows the record's values, in the user's unit again.
    Tab(0);
    Tab(1);
    // The refill comes from the record, so the emptied fields do not come back empty: 150 / 25.4 =
    // 5.905512.
    EXPECT_EQ(Text(PreferencesDlg::kResolution), "5.905512") << "150 pixels an inch, per millimetre";
    Click(WinForms::kOK);
    // The stored value is the full 150 / 72. Showing the rounded text again did not write it back
    // into the record.
    EXPECT_DOUBLE_EQ(PreferenceStore::GetDouble(UTF8String("customResolution"), 0), 150.0 / 72);
}

TEST_F(PreferencesDialog, OkTellsTheRulersAndTheViewsWhatChanged) {
    // The rulers are told when the unit changes. The views are told when the choice between system
    // and custom changes, or when the custom number changes while it is in use.
    struct Case {
        const char* what;
        bool startCustom;
        std::function<void(PreferencesDialog&)> edit;
        int rulers, resolution;
    } cases[] = {
        {"the unit only", true,
         [](PreferencesDialog& t) { t.fControls.Choose(*t.fDialog, PreferencesDlg::kUnitOfMeasure, 3); }, 1, 0},
        {"the system value for a custom one of the same number", false,
         [](PreferencesDialog& t) {
             t.Tab(1);
             // No number is typed, so the change of source alone has to send the notification.
             t.Click(PreferencesDlg::kCustomResolution);
         },
         0, 1},
        {"the custom number while the system value is in use", false,
         [](PreferencesDialog& t) {
             t.Tab(1);
             // The custom number changes, but the views go on using the system value, so nothing
             // is sent.
             t.Type(PreferencesDlg::kBarLength, "50");
         },
         0, 0},
        {"the custom number in use", true,
         [](PreferencesDialog& t) {
             t.Tab(1);
             // Fifty millimetres are about 141.7 points, so the resolution in use goes from 1 to
             // about 2.1 pixels per point.
             t.Type(PreferencesDlg::kBarLength, "50");
         },
         0, 1},
        {"nothing", true, [](PreferencesDialog&) {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        PreferenceStore::SetBool(UTF8String("useCustomResolution"), c.startCustom);
        // The subscriptions last for the whole test, so the counts must be reset before each case.
        fRulers = fResolution = 0;
        OpenDialog();
        c.edit(*this);
        Click(WinForms::kOK);
        EXPECT_TRUE(fControls.Ended());
        EXPECT_EQ(fRulers, c.rulers);
        EXPECT_EQ(fResolution, c.resolution);
    }
}

// "Use a custom folder:" without a folder asks for one at once; cancelling it goes back to the
// system's folder. The folder chosen is stored with the choice on OK.
TEST_F(PreferencesDialog, TheCustomTemporaryFolderIsChosenThroughTheFolderPrompt) {
    OpenDialog();
    Tab(2);
    // No answer is queued yet, so the prompt counts as cancelled.
    fControls.Check(*fDialog, PreferencesDlg::kCustomTempFolder, true);
    ASSERT_EQ(fPrompts->folders.size(), 1u);
    EXPECT_EQ(fPrompts->folders[0].title, "Select a folder that Lumora may use for temporary files:");
    EXPECT_TRUE(fControls.IsChecked(PreferencesDlg::kSystemTempFolder));
    EXPECT_FALSE(fControls.IsChecked(PreferencesDlg::kCustomTempFolder));
    EXPECT_FALSE(fControls.IsEnabled(PreferencesDlg::kChooseTempFolder));

    // The answers are used in order: the first by the check below, the second by the button. The
    // next prompt finds none left and is cancelled.
    fPrompts->folderAnswers = {std::string("/scratch/lumora"), std::string("/fast/disk")};
    // The cancelled prompt left no folder behind, so choosing the custom folder asks again.
    fControls.Check(*fDialog, PreferencesDlg::kCustomTempFolder, true);
    EXPECT_TRUE(fControls.IsChecked(PreferencesDlg::kCustomTempFolder));
    EXPECT_EQ(Text(PreferencesDlg::kTempFolderPath), "/scratch/lumora");
    ASSERT_TRUE(fControls.IsEnabled(PreferencesDlg::kChooseTempFolder));
    Click(PreferencesDlg::kChooseTempFolder);
    EXPECT_EQ(fPrompts->folders.back().folder, "/scratch/lumora") << "the browser starts on the folder chosen";
    EXPECT_EQ(Text(PreferencesDlg::kTempFolderPath), "/fast/disk");
    Click(PreferencesDlg::kChooseTempFolder);  // cancelled: the folder stays
    EXPECT_EQ(Text(PreferencesDlg::kTempFolderPath), "/fast/disk");
    Click(WinForms::kOK);
    // Read through File, the program's own access to the setting, and not through the dialog.
    EXPECT_TRUE(File::UseCustomTempFolder());
    EXPECT_EQ(File::CustomTempFolderPath().s, "/fast/disk");
}

TEST_F(PreferencesDialog, CancelStoresNothing) {
    OpenDialog();
    // The edits cover all three panes, so a pane that wrote its values on being left would be
    // caught too.
    Type(PreferencesDlg::kUndoSteps, "99");
    Click(PreferencesDlg::kRecalculateImages);
    Tab(1);
    Click(PreferencesDlg::kUpdateLessOften);
    Type(PreferencesDlg::kResolution, "3");
    Tab(2);
    fControls.Check(*fDialog, PreferencesDlg::kOpenGL, false);
    Click(WinForms::kCancel);
    EXPECT_TRUE(fControls.Ended());
    EXPECT_EQ(fControls.Code(), 0);
    const PreferencesDlg::Values stored = PreferencesDlg::Values::Load();
    // A default-constructed record is what Load should match while the store holds none of the
    // edits.
    const PreferencesDlg::Values defaults;
    EXPECT_EQ(stored.undoSteps, defaults.undoSteps);
    EXPECT_EQ(stored.embedImages, defaults.embedImages);
    EXPECT_EQ(stored.showFrequently, defaults.showFrequently);
    EXPECT_EQ(stored.customResolution, defaults.customResolution);
    EXPECT_EQ(stored.openGL, defaults.openGL);
    // The fallback shows that the key is still absent, not merely equal to its default.
    EXPECT_EQ(PreferenceStore::GetInt32(UTF8String("undoHistorySteps"), -1), -1);
    // Both counts only go up, so a sum of zero means that neither notification was sent.
    EXPECT_EQ(fRulers + fResolution, 0);
}

// What Store writes, Load and the program's own readers of the keys read back.
TEST_F(PreferencesDialog, StoredValuesReadBackThroughTheProgramsReaders) {
    PreferencesDlg::Values v;
    v.undoSteps = 7;
    v.embedImages = false;
    v.fastCompression = false;
    v.unitOfMeasure = 3;
    v.showFrequently = false;
    v.useCustomResolution = false;
    v.customResolution = 1.5;
    v.tileCacheMegabytes = 512;
    v.useCustomTempFolder = true;
    // The bytes C3 A9 are one accented letter in UTF-8, which must come back byte for byte.
    v.customTempFolder = UTF8String("/t\xC3\xA9mp");
    v.openGL = false;
    v.highDPI = true;
    // Store is called on a plain record, without a dialog or its checks.
    v.Store();
    const PreferencesDlg::Values r = PreferencesDlg::Values::Load();
    EXPECT_EQ(r.undoSteps, 7u);
    EXPECT_FALSE(r.embedImages);
    EXPECT_FALSE(r.fastCompression);
    EXPECT_EQ(r.unitOfMeasure, 3);
    EXPECT_FALSE(r.showFrequently);
    EXPECT_FALSE(r.useCustomResolution);
    EXPECT_EQ(r.customResolution, 1.5);
    EXPECT_EQ(r.tileCacheMegabytes, 512u);
    EXPECT_TRUE(r.useCustomTempFolder);
    EXPECT_EQ(r.customTempFolder.s, "/t\xC3\xA9mp");
    // Reads the key directly, so a key name changed in Store and Load alike would still fail here.
    EXPECT_EQ(PreferenceStore::GetString(UTF8String("customTempFolderPath"), UTF8String()).s, "/t\xC3\xA9mp");
    EXPECT_FALSE(r.openGL);
    EXPECT_TRUE(r.highDPI);
}

}  // namespace
