/*
 * Builds the menus that exist only at run time and routes their drawing and commands.
 * InstallBackend gives the core's menu model a table of functions over the Win32 menu calls, and
 * must come before the model builds anything, so both build functions call it first. The
 * projection pop-ups are kept with their icons in parallel vectors, which the measure and draw
 * handlers index by item data. The recent-files pop-up is rebuilt from a stored snapshot, and a
 * chosen command is looked up in that same snapshot.
 */
#include "win/shell/FrameMenus.h"

#include "win/base/ShellResources.h"
#include "win/base/WinUIGlobals.h"
#include "win/portable/FrameMenuModel.h"

namespace FrameMenus {

HMENU gMenuBar = nullptr;
HMENU gFileMenu = nullptr;
HMENU gMapMenu = nullptr;
HMENU gProjectionMenu = nullptr;
HMENU gWindowMenu = nullptr;
HMENU gScriptMenu = nullptr;
HMENU gGeneralizeVectorsMenu = nullptr;
HMENU gInterruptionsMenu = nullptr;

namespace {

bool gBackendInstalled = false;
std::vector<HMENU> gProjectionClassMenus;
// Entry i belongs to pop-up i of gProjectionClassMenus and to item data i in the bar, so the two
// vectors must grow together.
std::vector<ClassIcon> gProjectionClassIcons;
HMENU gRecentFilesMenu = nullptr;
// What the pop-up now shows, not the live list: command ids are turned into indexes of this copy.
std::vector<ShellFacade::RecentFile> gShownRecentFiles;

HMENU MenuOf(std::uintptr_t menu) { return reinterpret_cast<HMENU>(menu); }

// The core's menu model speaks in plain handles and UTF-8; these turn that into menu calls.
std::uintptr_t BackendCreateMenu() { return reinterpret_cast<std::uintptr_t>(CreatePopupMenu()); }
void BackendDestroyMenu(std::uintptr_t menu) { DestroyMenu(MenuOf(menu)); }
void BackendAppendString(std::uintptr_t menu, std::uint32_t command, const std::string& text) {
    AppendMenuW(MenuOf(menu), MF_STRING, command, WinUIGlobals::Wide(WinUIGlobals::FromUTF8(text)));
}
void BackendAppendSubMenu(std::uintptr_t menu, std::uint32_t command, const std::string& text, std::uintptr_t subMenu) {
    // The entry keeps the model's command as its id, so that marks set by command find it.
    const WinUIGlobals::WideText wide = WinUIGlobals::FromUTF8(text);
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    // AppendMenuW takes either an id or a pop-up in one argument; this structure carries both.
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
    item.fType = MFT_STRING;
    item.wID = command;
    item.hSubMenu = MenuOf(subMenu);
    item.dwTypeData = const_cast<wchar_t*>(WinUIGlobals::Wide(wide));
    // With TRUE the number is a position, and the current item count is the one past the end: with
    // three items the new one goes in at position 3.
    InsertMenuItemW(MenuOf(menu), UINT(GetMenuItemCount(MenuOf(menu))), TRUE, &item);
}
void BackendAppendSeparator(std::uintptr_t menu) { AppendMenuW(MenuOf(menu), MF_SEPARATOR, 0, nullptr); }
int BackendItemCount(std::uintptr_t menu) { return GetMenuItemCount(MenuOf(menu)); }
// Removed, not deleted: a sub-menu belongs to the model's menu object, which destroys it.
void BackendDeleteAt(std::uintptr_t menu, int position) { RemoveMenu(MenuOf(menu), UINT(position), MF_BYPOSITION); }
void BackendEnableCommand(std::uintptr_t menu, std::uint32_t command, bool enabled) {
    WinUIGlobals::EnableMenuItemByCommand(MenuOf(menu), command, enabled);
}
void BackendSetCheckMark(std::uintptr_t menu, std::uint32_t command, int mark) {
    WinUIGlobals::SetMenuItemCheckState(MenuOf(menu), command, mark);
}
unsigned BackendModifierKeys() {
    unsigned keys = 0;
    // The high bit means the key is down (the low bit is its toggle state). Shift adds 1, Ctrl 2
    // and Alt 4, so Shift with Alt gives 5.
    if (GetKeyState(VK_SHIFT) & 0x8000) keys |= 1;
    if (GetKeyState(VK_CONTROL) & 0x8000) keys |= 2;
    if (GetKeyState(VK_MENU) & 0x8000) keys |= 4;
    return keys;
}

}  // namespace

void InstallBackend() {
    if (gBackendInstalled) return;
    ShellFacade::MenuBackend backend;
    backend.createMenu = BackendCreateMenu;
    backend.destroyMenu = BackendDestroyMenu;
    backend.appendString = BackendAppendString;
    backend.appendSubMenu = BackendAppendSubMenu;
    backend.appendSeparator = BackendAppendSeparator;
    backend.itemCount = BackendItemCount;
    backend.deleteAt = BackendDeleteAt;
    backend.enableCommand = BackendEnableCommand;
    backend.setCheckMark = BackendSetCheckMark;
    backend.modifierKeys = BackendModifierKeys;
    ShellFacade::InstallMenus(backend);
    // Set only after the install returned, so an exception there leaves the next call free to try
    // again.
    gBackendInstalled = true;
}

void BuildProjectionMenus() {
    InstallBackend();
    // Built once: a second set of pop-ups would stand beside the first in the bar.
    if (!gProjectionClassMenus.empty()) return;
    std::vector<std::uintptr_t> handles;
    for (int i = 0; i < kProjectionClassCount; ++i) {
        const HMENU popUp = CreatePopupMenu();
        WinUIGlobals::PictureInfo picture;
        ClassIcon icon;
        // The six resource ids must follow one another. A picture that fails to load does not stop
        // the build: the item stays in the bar with an icon width of 0 and only a background.
        icon.bitmap = WinUIGlobals::LoadPNGResource(MAKEINTRESOURCEW(IDP_PROJECTION_CLASS_0 + i), &picture);
        if (icon.bitmap) {
            icon.width = picture.width;
            icon.height = picture.height;
        }
        // For an owner-drawn item the "text" is its item data: the class index.
        if (!popUp || !InsertMenuW(gMenuBar, UINT(kFirstProjectionClassPosition + i),
                                   MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW, reinterpret_cast<UINT_PTR>(popUp),
                                   reinterpret_cast<const wchar_t*>(static_cast<ULONG_PTR>(i)))) {
            // A pop-up that was not inserted belongs to no menu, so it has to be destroyed here;
            // an inserted one goes with the bar. The loop stops because a gap would break the
            // match between index and item data.
            if (popUp) DestroyMenu(popUp);
            if (icon.bitmap) DeleteObject(icon.bitmap);
            ShellFacade::ReportAssertion("projection class menu inserted");
            break;
        }
        gProjectionClassMenus.push_back(popUp);
        gProjectionClassIcons.push_back(icon);
        handles.push_back(reinterpret_cast<std::uintptr_t>(popUp));
    }
    ShellFacade::BuildProjectionMenus(handles);
}

void BuildScriptMenu() {
    InstallBackend();
    if (gScriptMenu) ShellFacade::BuildScriptMenu(reinterpret_cast<std::uintptr_t>(gScriptMenu));
}

void ResetChecks() { ShellFacade::ResetProjectionChecks(); }

void RefreshLists() {
    UpdateRecentFilesMenu();
    ShellFacade::RebuildScriptMenu();
}

bool MeasureItem(MEASUREITEMSTRUCT& item) {
    // itemData is unsigned, so one comparison bounds the index; anything else is left to the
    // default procedure.
    if (item.CtlType != ODT_MENU || item.itemData >= gProjectionClassIcons.size()) return false;
    item.itemWidth = UINT(gProjectionClassIcons[item.itemData].width);
    item.itemHeight = UINT(GetSystemMetrics(SM_CYMENU));
    return true;
}

bool DrawItem(const DRAWITEMSTRUCT& item) {
    if (item.CtlType != ODT_MENU || item.itemData >= gProjectionClassIcons.size()) return false;
    const RECT& r = item.rcItem;
    const bool highlighted = WinFrameMenus::IsHighlighted(item.itemState);
    const HBRUSH background = CreateSolidBrush(GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_MENUBAR));
    FillRect(item.hDC, &r, background);
    DeleteObject(background);
    const ClassIcon& icon = gProjectionClassIcons[item.itemData];
    if (!icon.bitmap) return true;
    const auto at = WinFrameMenus::CentredIconOrigin(r.left, r.top, r.right, r.bottom, icon.width, icon.height);
    const HDC memory = CreateCompatibleDC(item.hDC);
    const HGDIOBJ previous = SelectObject(memory, icon.bitmap);
    // Constant alpha 255 leaves the transparency to the bitmap's own alpha channel, whose colours
    // AlphaBlend expects to be premultiplied.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(item.hDC, at.x, at.y, icon.width, icon.height, memory, 0, 0, icon.width, icon.height, blend);
    // The bitmap must leave this context before the context goes, since the next draw selects it
    // again.
    SelectObject(memory, previous);
    DeleteDC(memory);
    return true;
}

bool HandleCommand(int command, ShellFacade::DocumentId document, ShellFacade::ViewId view) {
    // A range test, so the ids from the first recent file to Clear Recents must be contiguous and
    // hold no other command.
    if (command >= WinFrameMenus::kFirstRecentFileCommand && command <= WinFrameMenus::kClearRecentsCommand) {
        OpenRecentFile(command);
        return true;
    }
    if (ShellFacade::IsProjectionCommand(command)) {
        if (view) ShellFacade::ChooseProjection(view, command);
        return true;
    }
    if (ShellFacade::IsScriptCommand(command)) {
        ShellFacade::RunScriptCommand(document, command);
        return true;
    }
    return false;
}

const std::vector<ShellFacade::RecentFile>& ShownRecentFiles() { return gShownRecentFiles; }
HMENU RecentFilesMenu() { return gRecentFilesMenu; }

namespace {
void BuildRecentFilesMenu() {
    if (!gRecentFilesMenu) {
        gRecentFilesMenu = CreatePopupMenu();
        if (!gRecentFilesMenu) return;
        const WinUIGlobals::WideText title = WinUIGlobals::FromUTF8(WinFrameMenus::kOpenRecentText);
        // By command, the position is the Save item's: the new entry lands directly before it.
        InsertMenuW(gFileMenu, UINT(Number(CommandId::kSave)), MF_BYCOMMAND | MF_POPUP | MF_STRING,
                    reinterpret_cast<UINT_PTR>(gRecentFilesMenu), WinUIGlobals::Wide(title));
    }
    // Backwards, since each deletion moves the later items up: with three lines the positions 2, 1
    // and 0 are all still valid when their turn comes.
    for (int i = GetMenuItemCount(gRecentFilesMenu) - 1; i >= 0; --i) DeleteMenu(gRecentFilesMenu, UINT(i), MF_BYPOSITION);
    std::vector<std::string> names;
    for (const auto& entry : gShownRecentFiles) names.push_back(entry.displayName);
    for (const auto& line : WinFrameMenus::RecentFilesMenuLines(names))
        AppendMenuW(gRecentFilesMenu, MF_STRING, UINT_PTR(line.command),
                    WinUIGlobals::Wide(WinUIGlobals::FromUTF8(line.text)));
}
}  // namespace

void UpdateRecentFilesMenu() {
    std::vector<ShellFacade::RecentFile> entries = ShellFacade::RecentFiles();
    // The first test matters when the list is empty at the start: it equals the empty snapshot,
    // yet the pop-up must still be made.
    if (gRecentFilesMenu && entries == gShownRecentFiles) return;
    gShownRecentFiles = std::move(entries);
    BuildRecentFilesMenu();
}

void OpenRecentFile(int command) {
    if (command == WinFrameMenus::kClearRecentsCommand) {
        ShellFacade::ClearRecentFiles();
        return;
    }
    // Looked up in the snapshot, so the file opened is the one the user saw in the menu, even if
    // the live list has changed since.
    const int n = WinFrameMenus::RecentFileIndex(command, gShownRecentFiles.size());
    if (n < 0) return;
    // A copy: opening may change the list the menu is rebuilt from.
    const std::string path = gShownRecentFiles[std::size_t(n)].path;
    ShellFacade::OpenRecentFile(path);
}

const std::vector<HMENU>& ProjectionClassMenus() { return gProjectionClassMenus; }
const std::vector<ClassIcon>& ProjectionClassIcons() { return gProjectionClassIcons; }

}  // namespace FrameMenus
