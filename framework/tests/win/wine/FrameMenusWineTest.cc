// The frame's run-time menus under Wine, in a process of their own (test_win_shell.exe.so /menus
// DOCUMENT [SCREENSHOT.bmp]): the owner-drawn projection-class pop-ups of the menu bar against the
// catalogue, their measuring and drawing, the Script menu over a scripts folder, "Open Recent"
// over the recent list, and the commands of all three reaching the core through the facade. One
// line per check; the number of failed checks is the exit code.

#include "FrameMenusWineTest.h"

#include "FrameMenusTestSupport.h"
#include "WineChecks.h"
#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"
#include "win/shell/DocumentWindows.h"
#include "win/shell/FrameMenus.h"
#include "win/shell/MDIFrameWindow.h"
#include "win/shell/ShellStartup.h"
#include "win/windows/SplashWindow.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using WineChecks::Check;
using WineChecks::Pump;

using ShellPrompts::ScriptedPrompts;

std::string ItemText(HMENU menu, int position) {
    wchar_t text[512] = {};
    GetMenuStringW(menu, UINT(position), text, 511, MF_BYPOSITION);
    return WinUIGlobals::ToUTF8(text);
}

// The pop-up's items in the support's format: "name;" each, a sub-menu as "name{a;b;};".
std::string PopUpLines(HMENU menu) {
    std::string lines;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        lines += ItemText(menu, i);
        if (const HMENU sub = GetSubMenu(menu, i)) {
            lines += "{";
            for (int j = 0; j < GetMenuItemCount(sub); ++j) lines += ItemText(sub, j) + ";";
            lines += "}";
        }
        lines += ";";
    }
    return lines;
}

// Every string item of the pop-up and its sub-menus: id and text.
void CollectItems(HMENU menu, std::vector<std::pair<UINT, std::string>>& items) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        if (const HMENU sub = GetSubMenu(menu, i)) CollectItems(sub, items);
        else items.emplace_back(GetMenuItemID(menu, i), ItemText(menu, i));
    }
}

int PositionOf(HMENU menu, UINT command) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (GetMenuItemID(menu, i) == command) return i;
    return -1;
}

void TestProjectionClassMenus(HWND frame) {
    const auto& popUps = FrameMenus::ProjectionClassMenus();
    Check(popUps.size() == 6, "six projection-class pop-ups are built");
    // Script is shown, Test is not: File Edit Map Projection, the six, Object View Window Script Help.
    Check(GetMenuItemCount(FrameMenus::gMenuBar) == 15 && ItemText(FrameMenus::gMenuBar, 10) == "&Object" &&
                  GetSubMenu(FrameMenus::gMenuBar, 13) == FrameMenus::gScriptMenu,
              "they stand at bar positions 4 to 9, before Object (" + std::to_string(GetMenuItemCount(FrameMenus::gMenuBar)) +
                  " items, 10 is " + ItemText(FrameMenus::gMenuBar, 10) + ")");
    bool ownerDrawn = popUps.size() == 6;
    for (int i = 0; ownerDrawn && i < 6; ++i) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_SUBMENU;
        ownerDrawn = GetMenuItemInfoW(FrameMenus::gMenuBar, UINT(4 + i), TRUE, &info) && (info.fType & MFT_OWNERDRAW) &&
                     info.dwItemData == ULONG_PTR(i) && info.hSubMenu == popUps[std::size_t(i)];
    }
    Check(ownerDrawn, "each is an owner-drawn pop-up whose item data is its class index");
    for (std::size_t i = 0; i < popUps.size(); ++i) {
        const std::string expected = FrameMenusTestSupport::ProjectionClassLines(int(i));
        const std::string shown = PopUpLines(popUps[i]);
        Check(shown == expected && shown.size() > 20,
                  "class " + std::to_string(i) + " lists the catalogue's projections and families in order" +
                      (shown == expected ? "" : ":\n  shown    " + shown + "\n  expected " + expected));
    }

    // Measuring: the icon's width, the menu bar's height; another item is not ours.
    const auto& icons = FrameMenus::ProjectionClassIcons();
    MEASUREITEMSTRUCT measure{};
    measure.CtlType = ODT_MENU;
    measure.itemData = 2;
    const LRESULT measured = SendMessageW(frame, WM_MEASUREITEM, 0, LPARAM(&measure));
    Check(measured == TRUE && icons.size() == 6 && icons[2].bitmap && measure.itemWidth == 26 &&
                  int(measure.itemHeight) == GetSystemMetrics(SM_CYMENU),
              "an item measures as its icon's width (" + std::to_string(measure.itemWidth) +
                  ") by the menu bar's height (" + std::to_string(measure.itemHeight) + ")");
    MEASUREITEMSTRUCT other{};
    other.CtlType = ODT_MENU;
    other.itemData = 6;
    other.itemWidth = 7;
    SendMessageW(frame, WM_MEASUREITEM, 0, LPARAM(&other));
    Check(other.itemWidth == 7, "an owner-drawn item that is not a projection class is left alone");
}

// Draws class item 3 (the azimuthal disc, its centre at 13, 8 of the 26 x 16 icon) into a
// 40 x 20 bitmap in the given state; the pixel at (x, y).
COLORREF DrawnPixel(HWND frame, UINT state, int x, int y) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 40;
    info.bmiHeader.biHeight = -20;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemID = 0;
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = state;
    draw.hwndItem = HWND(FrameMenus::gMenuBar);
    draw.hDC = dc;
    draw.rcItem = RECT{0, 0, 40, 20};
    draw.itemData = 3;
    SendMessageW(frame, WM_DRAWITEM, 0, LPARAM(&draw));
    const COLORREF pixel = GetPixel(dc, x, y);
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
    return pixel;
}

void TestDrawing(HWND frame) {
    const COLORREF bar = GetSysColor(COLOR_MENUBAR), highlight = GetSysColor(COLOR_HIGHLIGHT);
    struct Case {
        UINT state;
        COLORREF background;
        const char* what;
    } cases[] = {{0, bar, "plain"}, {ODS_GRAYED, bar, "greyed"}, {ODS_SELECTED, highlight, "selected"},
                 {ODS_FOCUS, highlight, "focused"}, {ODS_HOTLIGHT, highlight, "hot"}};
    for (const Case& c : cases)
        Check(DrawnPixel(frame, c.state, 1, 1) == c.background && DrawnPixel(frame, c.state, 38, 18) == c.background,
                  std::string("a ") + c.what + " item's background is the " +
                      (c.background == bar ? "menu bar's colour" : "highlight colour"));
    // Centred: the icon's origin is ((40 - 26) / 2, (20 - 16) / 2) = (7, 2), so its centre, dark
    // where the disc's cross meets, lands at (20, 10); (10, 10) is outside the disc.
    const COLORREF centre = DrawnPixel(frame, 0, 20, 10);
    Check(GetRValue(centre) < 90 && GetGValue(centre) < 110 && GetBValue(centre) < 130,
              "the icon is drawn centred in the item (its centre pixel is the cross's ink)");
    Check(DrawnPixel(frame, 0, 10, 10) == bar, "around the icon the background shows through its alpha");
}

void TestScriptMenu(HWND frame) {
    SendMessageW(frame, WM_INITMENU, WPARAM(FrameMenus::gMenuBar), 0);
    const int count = GetMenuItemCount(FrameMenus::gScriptMenu);
    std::string texts;
    for (int i = 0; i < count; ++i) texts += ItemText(FrameMenus::gScriptMenu, i) + ";";
    Check(texts == "Cancel script;;Atlas grid;Spin;", "the Script menu lists the scripts folder: " + texts);
    const auto state = [](int position) { return GetMenuState(FrameMenus::gScriptMenu, UINT(position), MF_BYPOSITION); };
    Check(count == 4 && (state(0) & MF_GRAYED) && (state(1) & MF_SEPARATOR) && !(state(2) & MF_GRAYED) &&
                  !(state(3) & MF_GRAYED),
              "\"Cancel script\" is grey while no script runs, the scripts are enabled");
    if (count != 4) return;

    // Choosing "Spin" runs it: while it runs, Cancel is enabled and the scripts are grey.
    SendMessageW(frame, WM_COMMAND, GetMenuItemID(FrameMenus::gScriptMenu, 3), 0);
    // The script's thread says it runs once it has started.
    for (int i = 0; i < 100 && !FrameMenusTestSupport::ScriptRunning(); ++i) Pump(20);
    Check(FrameMenusTestSupport::ScriptRunning(), "choosing a script item starts the script");
    SendMessageW(frame, WM_INITMENU, WPARAM(FrameMenus::gMenuBar), 0);
    Check(!(state(0) & MF_GRAYED) && (state(2) & MF_GRAYED) && (state(3) & MF_GRAYED),
              "while it runs, \"Cancel script\" is enabled and the scripts are grey");
    SendMessageW(frame, WM_COMMAND, GetMenuItemID(FrameMenus::gScriptMenu, 0), 0);
    for (int i = 0; i < 100 && FrameMenusTestSupport::ScriptRunning(); ++i) Pump(50);
    Check(!FrameMenusTestSupport::ScriptRunning(), "\"Cancel script\" ends the looping script");
    Pump(200);

    // A script added meanwhile is listed at the next opening.
    FrameMenusTestSupport::WriteUserScript("Bathymetry.lua", "-- nothing\n");
    SendMessageW(frame, WM_INITMENU, WPARAM(FrameMenus::gMenuBar), 0);
    Check(GetMenuItemCount(FrameMenus::gScriptMenu) == 5 && ItemText(FrameMenus::gScriptMenu, 3) == "Bathymetry",
              "a script added to the folder appears when the menu bar next opens");
}

void TestRecentFiles(HWND frame, const std::string& documentPath, ScriptedPrompts& boxes) {
    const std::string gone = documentPath.substr(0, documentPath.rfind('/') + 1) + "Gone.lum3";
    FrameMenusTestSupport::SetRecentFiles({gone, documentPath});
    SendMessageW(frame, WM_INITMENU, WPARAM(FrameMenus::gMenuBar), 0);
    const HMENU recent = FrameMenus::RecentFilesMenu();
    const int save = PositionOf(FrameMenus::gFileMenu, 57603);
    Check(recent && save > 0 && GetSubMenu(FrameMenus::gFileMenu, save - 1) == recent && ItemText(FrameMenus::gFileMenu, save - 1) == "Open Recent",
              "\"Open Recent\" stands in the File menu right before Save");
    if (!recent) return;
    const std::string name = documentPath.substr(documentPath.rfind('/') + 1);
    const std::string stem = name.substr(0, name.rfind('.'));
    std::string lines;
    for (int i = 0; i < GetMenuItemCount(recent); ++i)
        lines += std::to_string(GetMenuItemID(recent, i)) + " " + ItemText(recent, i) + ";";
    const std::string expected = "49900 1  Gone;49901 2  " + stem + ";49999 Clear Recents;";
    Check(lines == expected, "its items: " + lines);

    // Opening the bar again with the same list keeps the very items (no rebuild).
    const HMENU before = recent;
    SendMessageW(frame, WM_INITMENU, WPARAM(FrameMenus::gMenuBar), 0);
    Check(FrameMenus::RecentFilesMenu() == before && GetMenuItemCount(recent) == 3 &&
                  PositionOf(FrameMenus::gFileMenu, 57603) == save,
              "opening the bar again neither doubles the items nor inserts a second \"Open Recent\"");

    // The missing file: taken off the list, its failure shown once through the error box.
    boxes.messages.clear();
    SendMessageW(frame, WM_COMMAND, 49900, 0);
    Pump(300);
    const auto listed = ShellFacade::RecentFiles();
    Check(listed.size() == 1 && listed[0].path == documentPath, "choosing a recent file that is gone drops it from the list");
    Check(boxes.messages.size() == 1 && boxes.messages[0].caption == "Error",
          "and shows the open failure: " + (boxes.messages.empty() ? std::string("(none)") : boxes.messages[0].text));
    SendMessageW(frame, WM_INITMENU, WPARAM(FrameMenus::gMenuBar), 0);
    Check(GetMenuItemCount(recent) == 2 && ItemText(recent, 0) == "1  " + stem,
              "the menu follows the list at the next opening");

    // An id past the shown entries does nothing; the existing file opens in a window.
    SendMessageW(frame, WM_COMMAND, 49905, 0);
    Check(DocumentWindowManagerWin::AllWindows().empty(), "an id past the shown entries opens nothing");
    SendMessageW(frame, WM_COMMAND, 49900, 0);
    Pump(200);
    Check(DocumentWindowManagerWin::AllWindows().size() == 1, "choosing a recent file opens it in a document window");

    // "Clear Recents" empties the list; the menu keeps only itself.
    SendMessageW(frame, WM_INITMENU, WPARAM(FrameMenus::gMenuBar), 0);
    SendMessageW(frame, WM_COMMAND, 49999, 0);
    SendMessageW(frame, WM_INITMENU, WPARAM(FrameMenus::gMenuBar), 0);
    Check(ShellFacade::RecentFiles().empty() && GetMenuItemCount(recent) == 1 &&
              GetMenuItemID(recent, 0) == 49999,
          "\"Clear Recents\" empties the list and the menu");
}

void TestProjectionCommand(HWND frame) {
    std::vector<std::pair<UINT, std::string>> items;
    for (HMENU popUp : FrameMenus::ProjectionClassMenus()) CollectItems(popUp, items);
    SendMessageW(frame, WM_INITMENU, WPARAM(FrameMenus::gMenuBar), 0);
    bool allGrey = !items.empty();
    std::set<UINT> ids;
    for (const auto& [id, text] : items) {
        allGrey = allGrey && (GetMenuState(FrameMenus::gMenuBar, id, MF_BYCOMMAND) & MF_GRAYED);
        ids.insert(id);
    }
    Check(allGrey, "opening the bar greys every projection item until a document view enables them (" +
                           std::to_string(items.size()) + " items)");
    Check(ids.size() == items.size() && *ids.begin() >= 51000 && *ids.rbegin() < 57600,
              "each projection item has its own command from the pool");
    if (items.empty()) return;

    // Nothing is selected (the shell has no document view yet): without a modifier key the
    // choice changes no map; with Shift down as the bar opens every item is enabled and the choice
    // places a new map of that projection through the document's controller.
    const UINT command = items.front().first;
    const std::string name = ShellFacade::ProjectionNameOf(int(command));
    const auto before = FrameMenusTestSupport::MapProjectionsOfFirstDocument();
    SendMessageW(frame, WM_COMMAND, command, 0);
    Pump(100);
    Check(FrameMenusTestSupport::MapProjectionsOfFirstDocument() == before,
              "without a modifier key and with no map selected, choosing a projection changes nothing");

    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(frame, WM_INITMENU, WPARAM(FrameMenus::gMenuBar), 0);
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
    bool allEnabled = true;
    for (const auto& [id, text] : items) {
        const UINT state = GetMenuState(FrameMenus::gMenuBar, id, MF_BYCOMMAND);
        allEnabled = allEnabled && !(state & (MF_GRAYED | MF_CHECKED));
    }
    Check(allEnabled, "with Shift down as the bar opens, every projection item is enabled and none checked");
    SendMessageW(frame, WM_COMMAND, command, 0);
    Pump(300);
    const auto after = FrameMenusTestSupport::MapProjectionsOfFirstDocument();
    Check(!name.empty() && after.size() == before.size() + 1 && !after.empty() && after.front() == name,
              "then choosing \"" + items.front().second + "\" places a map of " + name + " in the active document (" +
                  std::to_string(before.size()) + " -> " + std::to_string(after.size()) + " maps)");
}

// Opens the azimuthal pop-up under its bar item, captures the screen while it is open, and
// checks that the pop-up's area is not blank.
std::string gShotPath;
bool gShotTaken = false;
int gShotColours = 0;

void CALLBACK CaptureOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    const HWND popUp = FindWindowW(L"#32768", nullptr);
    RECT area{};
    if (popUp) GetWindowRect(popUp, &area);
    const WineChecks::Screen shot = WineChecks::CaptureScreen();
    std::set<DWORD> colours;
    for (int y = std::max(0, int(area.top)); y < std::min(shot.height, int(area.bottom)); ++y)
        for (int x = std::max(0, int(area.left)); x < std::min(shot.width, int(area.right)); ++x)
            colours.insert(shot.At(x, y));
    gShotColours = int(colours.size());
    gShotTaken = popUp != nullptr;
    if (!gShotPath.empty()) WineChecks::SaveBMP(shot, gShotPath);
    EndMenu();
}

void TestOpenedMenuPicture(HWND frame) {
    const auto& popUps = FrameMenus::ProjectionClassMenus();
    if (popUps.size() != 6) return;
    RECT item{};
    GetMenuItemRect(frame, FrameMenus::gMenuBar, 4 + 3, &item);
    HiliteMenuItem(frame, FrameMenus::gMenuBar, 4 + 3, MF_BYPOSITION | MF_HILITE);
    SetTimer(nullptr, 0, 700, CaptureOpenMenu);
    TrackPopupMenuEx(popUps[3], TPM_LEFTALIGN | TPM_TOPALIGN, item.left, item.bottom, frame, nullptr);
    HiliteMenuItem(frame, FrameMenus::gMenuBar, 4 + 3, MF_BYPOSITION | MF_UNHILITE);
    Check(item.right - item.left >= 26, "the azimuthal item in the bar is at least its icon wide (" +
                                                std::to_string(item.right - item.left) + " px)");
    Check(gShotTaken && gShotColours >= 3,
              "the opened projection menu is on the screen and not blank (" + std::to_string(gShotColours) + " colours)");
}

}  // namespace

namespace FrameMenusWineTest {

int Run(HINSTANCE instance, const std::string& documentPath, const std::string& screenshot) {
    auto boxes = std::make_shared<ScriptedPrompts>();
    ShellPrompts::Install(boxes);
    ShellFacade::Start(DocumentWindowManagerWin::Callbacks());
    gInstance = instance;
    StartupCallbacks::RunAll();
    gShotPath = screenshot;
    FrameMenusTestSupport::WriteUserScript("Spin.lua", "while true do end\n");
    FrameMenusTestSupport::WriteUserScript("Atlas grid.lua", "-- nothing\n");
    FrameMenusTestSupport::WriteUserScript("readme.txt", "not a script\n");

    ShellStartup::LoadMenus(true, false);
    FrameMenus::BuildProjectionMenus();
    FrameMenus::BuildScriptMenu();
    FrameMenus::BuildProjectionMenus();  // once only: no second set in the bar
    SplashWindow::SetTimeLimitMilliseconds(200);
    MDIFrameWindow* frame = MDIFrameWindow::Create();
    Check(frame != nullptr, "the frame is created with the menu bar");
    if (!frame) return 1;
    MDIFrameWindow::RestorePlacement();
    Pump(600);

    TestProjectionClassMenus(frame->hwnd);
    TestDrawing(frame->hwnd);
    TestScriptMenu(frame->hwnd);
    if (documentPath.empty()) Check(false, "the menu tests need a document path");
    else {
        TestRecentFiles(frame->hwnd, documentPath, *boxes);
        TestProjectionCommand(frame->hwnd);
    }
    TestOpenedMenuPicture(frame->hwnd);

    // Close the document without a question, then the frame.
    for (auto* child : DocumentWindowManagerWin::AllWindows()) SendMessageW(frame->Client(), WM_MDIDESTROY, WPARAM(child->hwnd), 0);
    DestroyWindow(frame->hwnd);
    Pump(100);
    ShellFacade::Stop();
    std::printf("%d checks, %d failed\n", WineChecks::ChecksRun(), WineChecks::ChecksFailed());
    return WineChecks::ChecksFailed();
}

}  // namespace FrameMenusWineTest
