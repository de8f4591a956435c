// The frame's menus as the facade builds them over a recording menu backend: the projection
// menus against the catalogue, the Script menu over a scripts folder, the recent files.

#include "win/portable/ShellFacade.h"

#include "DrainedErrorQueue.h"
#include "ProjectionCatalogueLines.h"
#include "TestRoot.h"

#include "controller/documents/RecentFiles.h"
#include "runtime/files/Folders.h"
#include "uimodel/menus/MenuModel.h"
#include "uimodel/projectionhierarchy/ProjectionHierarchy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// One menu entry as the backend received it. The backend fills it by position, so the order of the
// fields matters. A subMenu of 0 means a plain string or a separator.
struct RecordedItem {
    bool separator = false;
    std::uint32_t command = 0;
    std::string text;
    std::uintptr_t subMenu = 0;
    bool enabled = true;
    int mark = 0;
};

struct RecordedMenus {
    // Handles count up from 1000, so none is 0, the value that stands for "no sub-menu".
    std::uintptr_t next = 1000;
    std::map<std::uintptr_t, std::vector<RecordedItem>> menus;
    std::vector<std::uintptr_t> destroyed;
    unsigned modifiers = 0;
};

// A single shared record, because the backend's lambdas capture nothing and must reach the same
// data as the tests.
RecordedMenus& Recorded() {
    static RecordedMenus recorded;
    return recorded;
}

// Finds the first entry with the command in this menu alone, without descending into sub-menus.
// Separators are skipped because they carry command 0. The pointer holds only until the menu's
// list is changed.
RecordedItem* FindRecorded(std::uintptr_t menu, std::uint32_t command) {
    for (auto& item : Recorded().menus[menu])
        if (!item.separator && item.command == command) return &item;
    return nullptr;
}

// Builds a backend that writes to the shared record, so every copy of it acts on the same menus.
ShellFacade::MenuBackend RecordingBackend() {
    ShellFacade::MenuBackend b;
    b.createMenu = [] {
        const std::uintptr_t menu = Recorded().next++;
        // The subscript alone inserts an empty list, which makes the new handle known before
        // anything is appended.
        Recorded().menus[menu];
        return menu;
    };
    b.destroyMenu = [](std::uintptr_t menu) {
        // The handle is noted before its entries go, so tests can count destructions afterwards.
        // Sub-menus of the destroyed menu are not followed.
        Recorded().destroyed.push_back(menu);
        Recorded().menus.erase(menu);
    };
    b.appendString = [](std::uintptr_t menu, std::uint32_t command, const std::string& text) {
        Recorded().menus[menu].push_back({false, command, text, 0, true, 0});
    };
    b.appendSubMenu = [](std::uintptr_t menu, std::uint32_t command, const std::string& text, std::uintptr_t sub) {
        Recorded().menus[menu].push_back({false, command, text, sub, true, 0});
    };
    b.appendSeparator = [](std::uintptr_t menu) { Recorded().menus[menu].push_back({true, 0, "", 0, true, 0}); };
    b.itemCount = [](std::uintptr_t menu) { return int(Recorded().menus[menu].size()); };
    b.deleteAt = [](std::uintptr_t menu, int position) {
        auto& items = Recorded().menus[menu];
        // The position must be below the item count; erasing at the end or beyond is undefined.
        items.erase(items.begin() + position);
    };
    b.enableCommand = [](std::uintptr_t menu, std::uint32_t command, bool enabled) {
        // A command that the menu does not hold is ignored, here and for check marks.
        if (auto* item = FindRecorded(menu, command)) item->enabled = enabled;
    };
    b.setCheckMark = [](std::uintptr_t menu, std::uint32_t command, int mark) {
        if (auto* item = FindRecorded(menu, command)) item->mark = mark;
    };
    // Tests set this value to simulate keys held down while a menu opens.
    b.modifierKeys = [] { return Recorded().modifiers; };
    return b;
}

class FrameMenusFacade : public DrainedErrorQueueAndPreferences {
protected:
    void SetUp() override {
        DrainedErrorQueueAndPreferences::SetUp();
        // The record is emptied before the backend is installed, so each test starts with no menus
        // and no destructions left from the one before.
        Recorded() = RecordedMenus();
        ::RecentFiles::ResetForTesting();
        ShellFacade::InstallMenus(RecordingBackend());
    }
    void TearDown() override {
        // The menus are uninstalled while the record and the base fixture are still in place, in
        // the reverse order of SetUp.
        ShellFacade::UninstallMenus();
        ::RecentFiles::ResetForTesting();
        DrainedErrorQueueAndPreferences::TearDown();
    }
    // Pop-ups of the menu bar (not owned by the model).
    std::vector<std::uintptr_t> PopUps(int count) {
        std::vector<std::uintptr_t> popUps;
        for (int i = 0; i < count; ++i) popUps.push_back(RecordingBackend().createMenu());
        return popUps;
    }
    TestRoot fRoot;
};

// Flattens a menu to text for comparison with the catalogue: a string A followed by a sub-menu B
// of c and d reads "A;B{c;d;};". A separator leaves a bare semicolon, and sub-menus are opened one
// level deep.
std::string RecordedLines(std::uintptr_t menu) {
    std::string lines;
    for (const auto& item : Recorded().menus[menu]) {
        lines += item.text;
        if (item.subMenu) {
            lines += "{";
            for (const auto& member : Recorded().menus[item.subMenu]) lines += member.text + ";";
            lines += "}";
        }
        lines += ";";
    }
    return lines;
}

TEST_F(FrameMenusFacade, ProjectionMenusHoldTheCatalogueClassByClassAndNameTheChosenProjection) {
    const auto popUps = PopUps(6);
    ASSERT_TRUE(ShellFacade::BuildProjectionMenus(popUps));
    const auto catalogue = ProjectionHierarchy::Build();
    // Must stop the test on failure, since the loops below index six classes.
    ASSERT_EQ(catalogue->GetChildren().size(), 6u);
    std::size_t projections = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(RecordedLines(popUps[i]), ProjectionCatalogueLines(*catalogue->GetChildren()[i])) << "class " << i;
        projections += Recorded().menus[popUps[i]].size();
    }
    // Guards against an empty catalogue, which would match empty menus and let the comparisons
    // above pass for nothing. A family counts once here, whatever its sub-menu holds.
    ASSERT_GT(projections, 100u);

    // Every string item is a projection command naming its entry's registered name; sub-menu
    // entries, fixed commands and recent files are not projection commands.
    int checked = 0;
    for (std::size_t i = 0; i < 6; ++i)
        for (const auto& item : Recorded().menus[popUps[i]]) {
            if (item.subMenu) {
                EXPECT_FALSE(ShellFacade::IsProjectionCommand(int(item.command))) << item.text;
                for (const auto& member : Recorded().menus[item.subMenu]) {
                    EXPECT_TRUE(ShellFacade::IsProjectionCommand(int(member.command))) << member.text;
                    EXPECT_FALSE(ShellFacade::ProjectionNameOf(int(member.command)).empty()) << member.text;
                    ++checked;
                }
            } else {
                EXPECT_TRUE(ShellFacade::IsProjectionCommand(int(item.command))) << item.text;
                ++checked;
            }
        }
    EXPECT_GT(checked, 100);
    // Commands outside the projection menus must be refused, among them 0, a negative one and
    // 49900, the first recent file.
    for (const int command : {0, -1, 40154, 49900, 57600})
        EXPECT_FALSE(ShellFacade::IsProjectionCommand(command)) << command;
    EXPECT_EQ(ShellFacade::ProjectionNameOf(40154), "");

    // Before the bar opens every projection item is grey and unchecked.
    for (std::size_t i = 0; i < 6; ++i)
        for (auto& item : Recorded().menus[popUps[i]]) item.mark = 2;
    // The marks were set to 2 just above, so a mark of 0 afterwards proves that the reset cleared
    // it.
    ShellFacade::ResetProjectionChecks();
    for (std::size_t i = 0; i < 6; ++i)
        for (const auto& item : Recorded().menus[popUps[i]])
            if (!item.subMenu) {
                EXPECT_TRUE(!item.enabled && item.mark == 0) << item.text;
            }
}

TEST_F(FrameMenusFacade, ARebuildReplacesTheMenusAndUninstallingDestroysTheirSubMenus) {
    const auto popUps = PopUps(6);
    ASSERT_TRUE(ShellFacade::BuildProjectionMenus(popUps));
    std::size_t families = 0;
    // Adds one for each entry with a sub-menu; the later counts of destroyed handles are measured
    // against this number.
    for (const auto popUp : popUps)
        for (const auto& item : Recorded().menus[popUp]) families += item.subMenu != 0;
    ASSERT_GT(families, 0u);
    // A second build (over new pop-ups, as the frame makes them): the first set's family
    // sub-menus are destroyed with it.
    const auto second = PopUps(6);
    ASSERT_TRUE(ShellFacade::BuildProjectionMenus(second));
    // The exact count also shows that the pop-ups themselves are not destroyed, as they belong to
    // the menu bar.
    EXPECT_EQ(Recorded().destroyed.size(), families);
    EXPECT_EQ(RecordedLines(second[3]), ProjectionCatalogueLines(*ProjectionHierarchy::Build()->GetChildren()[3]));
    // Taken while the menus are installed, so the same command can be tried again after
    // uninstalling.
    const std::uint32_t command = Recorded().menus[second[0]].front().command;
    EXPECT_TRUE(ShellFacade::IsProjectionCommand(int(command)));

    ShellFacade::UninstallMenus();
    // The second set has as many family sub-menus as the first, so the total doubles.
    EXPECT_EQ(Recorded().destroyed.size(), 2 * families);
    EXPECT_FALSE(ShellFacade::IsProjectionCommand(int(command)));
    // The headless menus are back: a new menu no longer reaches the recorder.
    const std::uintptr_t before = Recorded().next;
    // With the recording backend still installed, creating a menu would raise the next handle.
    CoreUI::Menu headless;
    EXPECT_EQ(Recorded().next, before);
}

void WriteScript(const UTF8String& folder, const std::string& name) {
    // The stream is a temporary, closed at the end of the statement, so the file is complete on
    // disk before a menu is built from the folder.
    std::ofstream(std::filesystem::path(folder.s) / name) << "-- a script\n";
}

TEST_F(FrameMenusFacade, TheScriptMenuListsTheScriptsFoldersAndEditsWithAModifierDown) {
    const UTF8String folder = File::GetFolderPath(File::kUserScriptsFolder);
    // Written out of alphabetical order and with one file of another type, so the menu has to sort
    // by name and leave out notes.txt.
    WriteScript(folder, "World map.lua");
    WriteScript(folder, "Atlas.lua");
    WriteScript(folder, "notes.txt");
    const auto popUp = PopUps(1).front();
    // The resource's separator goes at the first rebuild.
    Recorded().menus[popUp].push_back({true, 0, "", 0, true, 0});
    ASSERT_TRUE(ShellFacade::BuildScriptMenu(popUp));
    ShellFacade::RebuildScriptMenu();
    const auto& items = Recorded().menus[popUp];
    // Cancel script, a separator and two scripts. Without removal of the separator put in
    // beforehand there would be five entries, with that one at the front.
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "Cancel script");
    // Cancel script is grey here, while no script has been started.
    EXPECT_FALSE(items[0].enabled);
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(items[2].text, "Atlas");
    EXPECT_EQ(items[3].text, "World map");
    EXPECT_TRUE(items[2].enabled && items[3].enabled);
    for (const auto& item : {items[0], items[2], items[3]})
        EXPECT_TRUE(ShellFacade::IsScriptCommand(int(item.command))) << item.text;
    EXPECT_FALSE(ShellFacade::IsScriptCommand(40154));

    // A script added meanwhile appears at the next opening; with Shift down the entries edit.
    WriteScript(folder, "Bathymetry.lua");
    Recorded().modifiers = 1;
    // The folder is read again at each rebuild, so Bathymetry takes its sorted place between the
    // two older scripts.
    ShellFacade::RebuildScriptMenu();
    const auto& editing = Recorded().menus[popUp];
    ASSERT_EQ(editing.size(), 5u);
    EXPECT_EQ(editing[2].text, "Edit Atlas");
    EXPECT_EQ(editing[3].text, "Edit Bathymetry");
    EXPECT_EQ(editing[4].text, "Edit World map");
}

// Gone.lum3 is never created, while Kept.lum3 exists but holds no valid document. Both fail to
// open, and only the missing file loses its place in the list.
TEST_F(FrameMenusFacade, RecentFilesAreListedNewestFirstAndAMissingOneIsDroppedWhenChosen) {
    const std::filesystem::path folder = File::GetFolderPath(File::kTempFolder).s;
    const std::string kept = (folder / "Kept.lum3").string();
    const std::string gone = (folder / "Gone.lum3").string();
    std::ofstream(kept) << "not a document";
    ::RecentFiles::Add(UTF8String(gone));
    ::RecentFiles::Add(UTF8String(kept));
    const std::vector<ShellFacade::RecentFile> listed = ShellFacade::RecentFiles();
    // The file added last comes first. Each entry pairs the name without its extension with the
    // full path, and opening goes by the path.
    ASSERT_EQ(listed, (std::vector<ShellFacade::RecentFile>{{"Kept", kept}, {"Gone", gone}}));

    ShellFacade::OpenRecentFile(gone);
    EXPECT_EQ(ShellFacade::RecentFiles(), (std::vector<ShellFacade::RecentFile>{{"Kept", kept}}));
    std::string error;
    EXPECT_TRUE(ShellFacade::PopError(error) && !error.empty()) << "the failure to open is shown";

    // A file that exists stays listed even when it does not open.
    ShellFacade::OpenRecentFile(kept);
    // The failure is reported as for the missing file, but the entry stays because the file is
    // still there.
    EXPECT_EQ(ShellFacade::RecentFiles().size(), 1u);
    EXPECT_TRUE(ShellFacade::PopError(error));

    ShellFacade::ClearRecentFiles();
    EXPECT_TRUE(ShellFacade::RecentFiles().empty());
}

}  // namespace
