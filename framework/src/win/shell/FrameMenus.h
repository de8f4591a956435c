#pragma once
// The frame's run-time menus: the six owner-drawn projection-class pop-ups of the menu bar (an
// icon each) over the core's projection menus, the Script menu over the scripts folders, and
// "Open Recent" in the File menu over the recent-files list. The core's menu model reaches the
// window system's menus through the backend installed here. UI thread only.

#include "win/portable/ShellFacade.h"

#include <windows.h>

#include <string>
#include <vector>

namespace FrameMenus {

// The menu bar and the pop-ups the shell reaches by handle: set when the start-up loads the bar
// (null before); the Script pop-up stays when the bar does not show it.
extern HMENU gMenuBar;
extern HMENU gFileMenu;
extern HMENU gMapMenu;
extern HMENU gProjectionMenu;
extern HMENU gWindowMenu;
extern HMENU gScriptMenu;
extern HMENU gGeneralizeVectorsMenu;
extern HMENU gInterruptionsMenu;

constexpr int kProjectionClassCount = 6;
// The bar position of the first projection-class pop-up (before Object).
constexpr int kFirstProjectionClassPosition = 4;

// Puts the window system's menus and keyboard under the core's menu model; BuildProjectionMenus
// and BuildScriptMenu do it when it has not been done.
void InstallBackend();

// Inserts the six owner-drawn projection-class pop-ups into the menu bar at positions 4 to 9 (item
// data: the class index; icons from the PNG resources 136 to 141) and builds the projection
// menus in them, once (later calls do nothing). Failures are reported; the menus stay as far as
// they were built.
void BuildProjectionMenus();
// Builds the Script menu on gScriptMenu (whether or not the bar shows it).
void BuildScriptMenu();

// The menu bar is about to open: ResetChecks greys and unchecks the projection items (the active
// document window's view then enables and checks them for its selected maps, on 32772); RefreshLists
// brings "Open Recent" and the Script menu up to date.
void ResetChecks();
void RefreshLists();

// WM_MEASUREITEM and WM_DRAWITEM of the frame: true when the item was one of the bar's
// projection-class items (width the icon's, height the menu bar's; the background the highlight
// colour when selected, focused or hot, else the bar's, the icon centred with its alpha).
bool MeasureItem(MEASUREITEMSTRUCT& item);
bool DrawItem(const DRAWITEMSTRUCT& item);

// Runs a command of these menus: a recent file or Clear Recents, a projection item (through the
// active window's document view; none for 0: then nothing happens) or a script item (for the
// document). False for any other command.
bool HandleCommand(int command, ShellFacade::DocumentId document, ShellFacade::ViewId view);

// "Open Recent": the entries as last put into the menu; its pop-up (null until first built).
const std::vector<ShellFacade::RecentFile>& ShownRecentFiles();
HMENU RecentFilesMenu();
void UpdateRecentFilesMenu();
// Clear Recents clears the list; otherwise the shown entry's file opens (a missing one is dropped from
// the list and its failure reported); an id past the shown entries does nothing.
void OpenRecentFile(int command);

// The projection-class pop-ups and their icons, in class order (empty before the build).
const std::vector<HMENU>& ProjectionClassMenus();
struct ClassIcon {
    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
};
const std::vector<ClassIcon>& ProjectionClassIcons();

}  // namespace FrameMenus
