// The Databases dialog over real files (the earth image, a coastline shapefile, copies of them):
// adding several files at once and from the recent list, what it refuses, relinking, moving a
// selection, the buttons each selection enables, the datum and coverage dialogs it opens, and the
// recent list it keeps.

#include "win/portable/dialogs/DatabasesDlgManager.h"

#include "win/portable/ShellPrompts.h"
#include "win/portable/dialogs/AssignCoverageDlgManager.h"
#include "win/portable/dialogs/DatumDlgManager.h"

#include "FormTestSupport.h"
#include "TestRoot.h"

#include "databases/Recognition.h"
#include "uimodel/databaselists/DatabaseListTexts.h"

#include "earth/Datum.h"
#include "mapdata/styles/CoverageMapper.h"

#include <filesystem>
#include <fstream>

namespace {

using DatabasesDlg = WinForms::DatabasesDlgManager;
using WinForms::HeadlessControls;

namespace fs = std::filesystem;

// Runs the Databases dialog on headless controls, over a folder of linked images and copied
// shapefiles. A test usually fills fInput, calls OpenDialog, queues the answers that the next
// click will use, clicks by control id, and then reads the rows, the selection, fOutput and the
// stored recent list. Answers have to be queued before the click, because the click runs the
// prompt or the opened dialog to its end. The coverage mapper, the prompts and the form runner are
// shared by the whole process, so the fixture swaps them in and puts the old ones back.
const char* const kEarthImage = "/usr/share/xplanet/images/earth.jpg";
// The path has no extension, because SetUp appends those of a shapefile's parts. It is relative,
// so the tests have to run from the directory that contains framework.
const char* const kCoastline = "framework/tests/map/vector/data/coast";

// Holds one dialog with its input, output and controls, plus the global settings it replaces
// during a test. fOutput is the dialog's live list: tests read changed records from it while the
// dialog is still open, without clicking OK.
class DatabasesDialog : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        fMaps = fRoot.Path() + "/maps";
        fs::create_directories(fMaps);
        // Both names lead to the same picture and still count as two databases, because the tests
        // tell files apart by path. create_symlink does not check its target, so a missing image
        // shows up later, when it is recognized.
        fs::create_symlink(kEarthImage, fMaps + "/earth.jpg");
        fs::create_symlink(kEarthImage, fMaps + "/night.jpg");
        for (const char* extension : {".shp", ".shx", ".dbf", ".prj"}) {
            // A shapefile is a set of files with one stem. Copying the .prj and .shx along with
            // the .shp lets a test pick a part other than the .shp itself.
            fs::copy_file(std::string(kCoastline) + extension, fMaps + "/coast" + extension);
            fs::copy_file(std::string(kCoastline) + extension, fMaps + "/rivers" + extension);
        }
        // The file exists and can be read, so its refusal comes from what it is and not from a
        // missing path.
        std::ofstream(fMaps + "/notes.doc") << "not a database\n";
        // The copy is taken before Parse changes the shared mapper, since TearDown assigns it
        // back. The parsed text has to contain Coverage/Drainage/River, which the coverage test
        // looks up in the tree.
        fSavedCoverages = GetSystemCoverageMapper();
        GetSystemCoverageMapper().Parse(UTF8String("\"Coverage/Drainage/River\"\n"));
        fPreviousPrompts = ShellPrompts::Install(fPrompts);
        // The lambda captures this to reach fForms, so it must not stay installed longer than the
        // fixture lives.
        fPreviousRunner = WinForms::InstallRunner([this](WinForms::IForm& form) { return fForms.Run(form); });
        fInput.datum = Datum::WGS84().Clone();
    }
    void TearDown() override {
        GetSystemCoverageMapper() = fSavedCoverages;
        WinForms::InstallRunner(fPreviousRunner);
        ShellPrompts::Install(fPreviousPrompts);
        FormTest::TearDown();
    }

    std::string Maps(const char* name) const { return fMaps + "/" + name; }
    // Goes through the real recognition, so the record carries a working link and the coverage it
    // was mapped to. EXPECT_TRUE does not stop the test: on failure the message is printed and the
    // record is returned as it stands.
    DatabaseAttr::Class Recognized(const char* name) const {
        DatabaseAttr::Class record;
        UTF8String message;
        EXPECT_TRUE(DatabaseAttr::Recognize(UTF8String(Maps(name)), record, message)) << message.s;
        return record;
    }
    // Fresh controls keep the state of an earlier dialog out of the new one, which matters where a
    // test opens one dialog per case. The dialog goes on using fInput after it is built, so a
    // later change to fInput can still reach it.
    void OpenDialog() {
        fDialog = std::make_unique<DatabasesDlg>(fInput, fOutput);
        fControls = HeadlessControls();
        Open(*fDialog, fControls);
    }
    void Click(int id) { fControls.Click(*fDialog, id); }
    void Select(const std::vector<int>& rows) { fControls.SelectItems(*fDialog, DatabasesDlg::kList, rows); }
    // Adds through "Add any database..." the files chosen in the Open dialog.
    void AddAny(std::vector<std::string> paths) {
        // One answer is the whole list of chosen paths, and an empty list plays a cancelled Open
        // dialog.
        fPrompts->openAnswers.push_back(std::move(paths));
        Click(DatabasesDlg::kAddAny);
    }
    const std::vector<std::string>& Rows() const { return fControls.At(DatabasesDlg::kList).items; }
    std::vector<int> Selected() const { return fControls.SelectedItems(DatabasesDlg::kList); }
    std::vector<std::string> Recent() const {
        std::vector<std::string> paths;
        for (const UTF8String& path : CoreUI::LoadRecentDatabases()) paths.push_back(path.s);
        return paths;
    }

    TestRoot fRoot;
    std::string fMaps;
    std::shared_ptr<ShellPrompts::ScriptedPrompts> fPrompts = std::make_shared<ShellPrompts::ScriptedPrompts>();
    WinForms::ScriptedForms fForms;
    DatabasesDlg::Input fInput;
    std::vector<DatabaseAttr::Class> fOutput;
    // Declared after fInput and fOutput, so it is destroyed before the records it works on.
    std::unique_ptr<DatabasesDlg> fDialog;
    HeadlessControls fControls;

private:
    CoverageMapper fSavedCoverages;
    std::shared_ptr<ShellPrompts::IPrompts> fPreviousPrompts;
    WinForms::Runner fPreviousRunner;
};

// New rows go above the old ones in the order chosen: earth, coast and night take rows 0 to 2 and
// rivers drops to row 3. The recent list, newest first, has the same order, which fits files being
// added from the last chosen to the first.
TEST_F(DatabasesDialog, SeveralFilesAreAddedAtTheTopInTheirOrderAndSelected) {
    fInput.databases = {Recognized("rivers.shp")};
    OpenDialog();
    EXPECT_EQ(Rows(), std::vector<std::string>{"+ rivers.shp"});
    EXPECT_TRUE(Selected().empty());
    AddAny({Maps("earth.jpg"), Maps("coast.prj"), Maps("night.jpg")});
    ASSERT_EQ(fPrompts->opens.size(), 1u);
    EXPECT_EQ(fPrompts->opens[0].title, "Select database to add:");
    EXPECT_TRUE(fPrompts->opens[0].multiple);
    EXPECT_EQ(fPrompts->opens[0].bufferUnits, 26000u);
    EXPECT_TRUE(fPrompts->opens[0].folder.empty() && fPrompts->opens[0].filters.empty());
    // The .prj of a shapefile adds its .shp.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"+ earth.jpg (filtered)", "+ coast.shp", "+ night.jpg (filtered)", "+ rivers.shp"}));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(Recent(), (std::vector<std::string>{Maps("earth.jpg"), Maps("coast.shp"), Maps("night.jpg")}));
    // The pane describes the selection, each description after the one before.
    const std::string details = fControls.Text(DatabasesDlg::kDetails);
    EXPECT_EQ(details, DatabaseAttr::InfoText(fOutput[0]).s + "\n" + DatabaseAttr::InfoText(fOutput[1]).s + "\n" +
                           DatabaseAttr::InfoText(fOutput[2]).s);
    EXPECT_TRUE(fControls.At(DatabasesDlg::kDetails).colored.empty());

    // Files already listed are skipped without a word; the installed and user folders are offered.
    fPrompts->openAnswers.push_back({Maps("coast.shx"), Maps("earth.jpg")});
    // The .shx leads to coast.shp just as the .prj did, so both chosen files count as listed. The
    // row count stays at 4, and the selection left by the first add is cleared.
    Click(DatabasesDlg::kAddUser);
    EXPECT_EQ(Rows().size(), 4u);
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(fPrompts->opens[1].folder.empty());
    EXPECT_TRUE(TakeErrors().empty());
    Click(WinForms::kOK);
    EXPECT_EQ(fControls.Code(), WinForms::kOK);
}

// Files are taken from the last chosen to the first: coast.shp is added, notes.doc is refused, and
// earth.jpg is not reached. What came before is therefore meant in that order, and the row that
// stays is the file chosen last.
TEST_F(DatabasesDialog, AFileThatCannotBeAddedStopsTheAddButKeepsWhatCameBefore) {
    OpenDialog();
    AddAny({Maps("earth.jpg"), Maps("notes.doc"), Maps("coast.shp")});
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{Maps("notes.doc") + " could not be added.  The file is not a recognized "
                                                     "database or image format, or is inaccessible."});
    EXPECT_EQ(Rows(), std::vector<std::string>{"+ coast.shp"});
    EXPECT_EQ(Selected(), std::vector<int>{0});
    // Cancelling the Open dialog changes nothing.
    AddAny({});
    EXPECT_EQ(Rows().size(), 1u);
}

// A selected row moves one place unless the end of the list, or a selected row that could not
// move, is in its way. Moving 0, 1 and 3 up leaves 0 and 1 in place and takes 3 to place 2; moving
// 3 and 4 down in a list of five changes nothing.
TEST_F(DatabasesDialog, UpAndDownMoveTheSelectionAsABlock) {
    const struct {
        std::vector<int> selected;
        bool up;
        std::vector<int> order;  // the original positions, top down
        std::vector<int> after;  // the selection afterwards
    } cases[] = {
        {{0, 1, 3}, true, {0, 1, 3, 2, 4}, {0, 1, 2}},
        {{1, 4}, true, {1, 0, 2, 4, 3}, {0, 3}},
        {{3, 4}, false, {0, 1, 2, 3, 4}, {3, 4}},
        {{0, 2}, false, {1, 0, 3, 2, 4}, {1, 3}},
        {{2}, false, {0, 1, 3, 2, 4}, {3}},
    };
    for (const auto& c : cases) {
        // The cases share one fixture, so without this the five records would pile up on those of
        // the previous case.
        fInput.databases.clear();
        for (const char* name : {"earth.jpg", "night.jpg", "coast.shp", "rivers.shp", "earth.jpg"})
            fInput.databases.push_back(Recognized(name));
        // Even positions are active and odd ones are not. Positions 0 and 4 are both an active
        // earth.jpg and their rows read the same, so where row 4 went in the case that moves 1 and
        // 4 is seen from the selection.
        for (std::size_t k = 0; k < fInput.databases.size(); ++k) fInput.databases[k].fActive = k % 2 == 0;
        OpenDialog();
        const std::vector<std::string> before = Rows();
        Select(c.selected);
        Click(c.up ? DatabasesDlg::kUp : DatabasesDlg::kDown);
        std::vector<std::string> expected;
        // The order holds old positions, so {1, 0, 2, 4, 3} puts the row that was second on top.
        for (int k : c.order) expected.push_back(before[std::size_t(k)]);
        EXPECT_EQ(Rows(), expected);
        EXPECT_EQ(Selected(), c.after);
    }
}

// In these cases a button is on when at least one selected record could be changed by it, so an
// active and an inactive record together turn on both Activate and Deactivate. Relink differs: it
// is on for a single row and off for several.
TEST_F(DatabasesDialog, EachSelectionEnablesItsButtons) {
    fInput.databases = {Recognized("earth.jpg"), Recognized("coast.shp"), Recognized("night.jpg")};
    fInput.databases[2].fActive = false;
    fInput.databases[2].fFiltering = false;
    fInput.databases[1].fDatum = Datum::WGS84().Clone();
    fInput.databases[1].fCoverage = UTF8String("Coverage/Roads");
    const std::vector<int> buttons = {DatabasesDlg::kActivate, DatabasesDlg::kDeactivate, DatabasesDlg::kRemove,
                                      DatabasesDlg::kRelink, DatabasesDlg::kUp, DatabasesDlg::kDown,
                                      DatabasesDlg::kEnableFiltering, DatabasesDlg::kDisableFiltering,
                                      DatabasesDlg::kAssignDatum, DatabasesDlg::kRemoveDatum,
                                      DatabasesDlg::kAssignCoverage, DatabasesDlg::kRevertCoverage};
    // The string for {1} reads, from the left: no Activate, then Deactivate, Remove, Relink, Up
    // and Down; neither filtering button, as a shapefile has no filtering; then both datum and
    // both coverage buttons, since this record has a datum and a coverage of its own.
    const struct {
        std::vector<int> selected;
        const char* enabled;  // one letter per button above: 1 enabled, 0 not
    } cases[] = {
        {{}, "000000000000"},
        {{0}, "011101011000"},
        {{1}, "011111001111"},
        {{2}, "101110101000"},
        {{0, 2}, "111011111000"},
        {{0, 1, 2}, "111000111111"},
    };
    OpenDialog();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"+ earth.jpg (filtered)", "+ coast.shp (assigned datum)", "- night.jpg (not filtered)"}));
    // With {0, 2} both Up and Down are on, because 2 can go up and 0 can go down. With all three
    // rows selected nothing can move, so both are off.
    for (const auto& c : cases) {
        Select(c.selected);
        std::string enabled;
        // The digits follow the order of the buttons list, so a button inserted there needs a
        // digit at the same place in each case.
        for (int id : buttons) enabled += fControls.IsEnabled(id) ? '1' : '0';
        EXPECT_EQ(enabled, c.enabled) << c.selected.size();
    }
}

// The selection survives a change of flags, so the next click acts on the same rows without a new
// Select. Disabling filtering on a selection that includes a shapefile is accepted and leaves that
// row without a filtering mark.
TEST_F(DatabasesDialog, TheFlagsOfTheSelectionAreSetAndCleared) {
    fInput.databases = {Recognized("earth.jpg"), Recognized("coast.shp"), Recognized("night.jpg")};
    OpenDialog();
    Select({0, 1});
    Click(DatabasesDlg::kDeactivate);
    Click(DatabasesDlg::kDisableFiltering);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"- earth.jpg (not filtered)", "- coast.shp", "+ night.jpg (filtered)"}));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1}));
    Click(DatabasesDlg::kActivate);
    Click(DatabasesDlg::kEnableFiltering);
    EXPECT_EQ(Rows()[0], "+ earth.jpg (filtered)");
    // The two removed rows have a kept one between them, so removing the first must not spoil the
    // position of the second. The old row 1 is what remains.
    Select({0, 2});
    Click(DatabasesDlg::kRemove);
    EXPECT_EQ(Rows(), std::vector<std::string>{"+ coast.shp"});
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(fOutput.size(), 1u);
}

// Relinking changes the file under a record and keeps its settings. The record is made inactive
// and given its own coverage first, so that replacing the whole record with a newly recognized one
// would be noticed.
TEST_F(DatabasesDialog, RelinkTakesOnlyADatabaseOfTheSameKind) {
    fInput.databases = {Recognized("coast.shp")};
    fInput.databases[0].fActive = false;
    fInput.databases[0].fCoverage = UTF8String("Coverage/Ocean/Coast");
    OpenDialog();
    Select({0});
    fPrompts->openAnswers.push_back({Maps("earth.jpg")});
    Click(DatabasesDlg::kRelink);
    EXPECT_EQ(fPrompts->opens.back().title, "Select database's new location");
    EXPECT_EQ(fPrompts->opens.back().bufferUnits, 260u);
    EXPECT_FALSE(fPrompts->opens.back().multiple);
    const auto errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // message begins and leaves the rest open.
    EXPECT_EQ(errors[0].rfind("Cannot relink because the new file isn't the same type of database", 0), 0u) << errors[0];
    EXPECT_EQ(fOutput[0].fLink.GetPath().s, Maps("coast.shp"));

    fPrompts->openAnswers.push_back({Maps("rivers.shp")});
    Click(DatabasesDlg::kRelink);
    EXPECT_TRUE(TakeErrors().empty());
    EXPECT_EQ(fOutput[0].fLink.GetPath().s, Maps("rivers.shp"));
    EXPECT_FALSE(fOutput[0].fActive);
    EXPECT_EQ(fOutput[0].fCoverage.s, "Coverage/Ocean/Coast");
    EXPECT_EQ(Rows(), std::vector<std::string>{"- rivers.shp"});
    EXPECT_EQ(Selected(), std::vector<int>{0});
    // The refused earth.jpg is absent: a path enters the recent list when the relink succeeds, not
    // when the file is chosen.
    EXPECT_EQ(Recent(), std::vector<std::string>{Maps("rivers.shp")});
}

TEST_F(DatabasesDialog, TheRecentListHoldsElevenPathsTheNewestFirst) {
    std::vector<std::string> images;
    for (int k = 0; k < 13; ++k) {
        images.push_back(fMaps + "/image" + std::to_string(k) + ".jpg");
        fs::create_symlink(kEarthImage, images.back());
    }
    OpenDialog();
    for (const std::string& image : images) AddAny({image});
    const std::vector<std::string> recent = Recent();
    // Thirteen paths went in and eleven stay: image12 down to image2, with image0 and image1
    // pushed out.
    EXPECT_EQ(recent, std::vector<std::string>(images.rbegin(), images.rbegin() + 11));
    // A listed path added again trades places with the first.
    Select({5});
    // Row 5 is image7, which is also at index 5 of the recent list. It has to leave the rows
    // first, since a listed file would be skipped. Adding it again swaps it with image12 and
    // leaves the other nine paths in place.
    Click(DatabasesDlg::kRemove);
    AddAny({images[7]});
    std::vector<std::string> swapped = recent;
    std::swap(swapped[0], swapped[5]);
    EXPECT_EQ(Recent(), swapped);
}

TEST_F(DatabasesDialog, TheRecentPopUpOffersThePathsNotListed) {
    // Four paths are saved but three are read back, because gone.jpg does not exist: coast is 1,
    // earth is 2, night is 3. earth.jpg is already a row and gets no item, yet it keeps its
    // number, so the commands are 1 and 3.
    CoreUI::SaveRecentDatabases({UTF8String(Maps("coast.shp")), UTF8String(Maps("earth.jpg")), UTF8String(Maps("gone.jpg")),
                                 UTF8String(Maps("night.jpg"))});
    fInput.databases = {Recognized("earth.jpg")};
    OpenDialog();
    EXPECT_TRUE(fControls.IsEnabled(DatabasesDlg::kAddRecent));
    fPrompts->menuAnswers.push_back(3);
    Click(DatabasesDlg::kAddRecent);
    // A missing file is dropped when the list is read; each item's command is its place in the list.
    ASSERT_EQ(fPrompts->menus.size(), 1u);
    const auto& items = fPrompts->menus[0].items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].command, 1);
    EXPECT_EQ(items[0].text, "coast.shp");
    EXPECT_EQ(items[1].command, 3);
    EXPECT_EQ(items[1].text, "night.jpg");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"+ night.jpg (filtered)", "+ earth.jpg (filtered)"}));
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_EQ(Recent().front(), Maps("night.jpg"));
    // Closing the menu adds nothing; once every recent file is listed the button is off.
    Click(DatabasesDlg::kAddRecent);
    // No answer was queued for this second menu, which counts as closing it.
    EXPECT_EQ(Rows().size(), 2u);
    // The 3 now stands for coast.shp: adding night.jpg swapped it with the first path, which made
    // the list night, earth, coast. After this click all three are rows.
    fPrompts->menuAnswers.push_back(3);
    Click(DatabasesDlg::kAddRecent);
    EXPECT_FALSE(fControls.IsEnabled(DatabasesDlg::kAddRecent));
}

TEST_F(DatabasesDialog, AssignDatumStartsFromTheFirstAssignedDatumAndCopiesTheResult) {
    fInput.databases = {Recognized("earth.jpg"), Recognized("coast.shp"), Recognized("night.jpg")};
    fInput.databases[1].fDatum = Datum::FromName("European Datum 1950::Mean Molodensky").Clone();
    OpenDialog();
    Select({0, 1, 2});
    std::string shownShift;
    // The script runs inside the later click on Assign datum, so it must be queued first, and
    // shownShift is filled by the time that click returns. The -87 it finds comes from coast.shp,
    // as earth.jpg above it has no datum.
    fForms.Queue([&](WinForms::IForm& form, HeadlessControls& c) {
        shownShift = c.Text(WinForms::DatumDlgManager::kShiftX);
        for (int id : {WinForms::DatumDlgManager::kAuxNone, WinForms::DatumDlgManager::kAuxAuthalic})
            EXPECT_FALSE(c.IsEnabled(id) || c.IsChecked(id));
        c.Type(form, WinForms::DatumDlgManager::kShiftX, "-90");
        c.Click(form, WinForms::kOK);
    });
    Click(DatabasesDlg::kAssignDatum);
    EXPECT_EQ(fForms.Shown(), std::vector<int>{WinForms::DatumDlgManager::kTemplate});
    EXPECT_EQ(shownShift, "-87");
    for (const auto& database : fOutput) {
        ASSERT_TRUE(database.fDatum);
        EXPECT_EQ(database.fDatum->GetTransformRecord().GetDX(), -90);
    }
    // Two records hold two datum objects, so a later change to one cannot show up in the other.
    EXPECT_NE(fOutput[0].fDatum, fOutput[2].fDatum);
    EXPECT_EQ(Rows()[0], "+ earth.jpg (filtered) (assigned datum)");

    // Without an assigned datum the map's is offered; Cancel changes nothing.
    Click(DatabasesDlg::kRemoveDatum);
    EXPECT_FALSE(fOutput[1].fDatum);
    // The map's datum is changed while the dialog is already open and its -8 still appears, so the
    // dialog reads fInput at the click and not just when it is opened.
    fInput.datum = Datum::FromName("North American Datum 1927::USA Mean Molodensky").Clone();
    fForms.Queue([&](WinForms::IForm& form, HeadlessControls& c) {
        shownShift = c.Text(WinForms::DatumDlgManager::kShiftX);
        c.Click(form, WinForms::kCancel);
    });
    Click(DatabasesDlg::kAssignDatum);
    EXPECT_EQ(shownShift, "-8");
    EXPECT_FALSE(fOutput[0].fDatum);
}

TEST_F(DatabasesDialog, CoveragesAreAssignedAndRevertedForAssignableDatabasesOnly) {
    fInput.databases = {Recognized("coast.shp"), Recognized("rivers.shp"), Recognized("earth.jpg")};
    // This is the coverage that recognition gave the file, and the one that reverting has to bring
    // back.
    const std::string mapped = fInput.databases[0].fCoverage.s;
    fInput.databases[1].fCoverage = UTF8String("Coverage/Drainage/River");
    OpenDialog();
    Select({0, 1, 2});
    std::string started;
    fForms.Queue([&](WinForms::IForm& form, HeadlessControls& c) {
        // The tree is read before River is clicked, since the text must show where the dialog
        // starts and not the new choice.
        started = c.TreeText(WinForms::AssignCoverageDlgManager::kTree);
        c.ClickTreeItem(form, WinForms::AssignCoverageDlgManager::kTree,
                        c.FindTreeItem(WinForms::AssignCoverageDlgManager::kTree, {"Coverage", "Drainage", "River"}));
        c.Click(form, WinForms::kOK);
    });
    Click(DatabasesDlg::kAssignCoverage);
    // Two coverages: the dialog starts on "Coverage".
    EXPECT_NE(started.find("+Coverage*\n"), std::string::npos) << started;
    EXPECT_EQ(fOutput[0].fCoverage.s, "Coverage/Drainage/River");
    EXPECT_EQ(fOutput[1].fCoverage.s, "Coverage/Drainage/River");
    // The image was part of the selection, but takes no coverage and is passed over.
    EXPECT_TRUE(fOutput[2].fCoverage.empty());
    EXPECT_TRUE(fControls.IsEnabled(DatabasesDlg::kRevertCoverage));
    Select({0});
    Click(DatabasesDlg::kRevertCoverage);
    EXPECT_EQ(fOutput[0].fCoverage.s, mapped);
    // Once the record is back on its mapped coverage there is nothing left to revert, so the
    // button goes off.
    EXPECT_FALSE(fControls.IsEnabled(DatabasesDlg::kRevertCoverage));
    // One coverage: the dialog starts on it.
    Select({1});
    fForms.Queue([&](WinForms::IForm& form, HeadlessControls& c) {
        started = c.TreeText(WinForms::AssignCoverageDlgManager::kTree);
        c.Click(form, WinForms::kCancel);
    });
    Click(DatabasesDlg::kAssignCoverage);
    EXPECT_NE(started.find("    River*\n"), std::string::npos) << started;
}

// The added file stays out of fInput, but its path remains in the recent list, which is written
// when a file is added and not at OK. Cancel ends the dialog with code 0, where OK ends it with
// kOK.
TEST_F(DatabasesDialog, CancelEndsWithoutCheckingAnything) {
    fInput.databases = {Recognized("earth.jpg")};
    OpenDialog();
    AddAny({Maps("coast.shp")});
    Click(WinForms::kCancel);
    EXPECT_TRUE(fControls.Ended());
    EXPECT_EQ(fControls.Code(), 0);
    EXPECT_EQ(fInput.databases.size(), 1u);
    EXPECT_EQ(Recent(), std::vector<std::string>{Maps("coast.shp")});
}

}  // namespace
