// The shell's windows under Wine (run by tools/win/run-shell-tests.sh with an X display): window
// binding and destruction, busy-grey painting, the menu bar and accelerators, the frame with a
// document window, queued errors, the close question, placement and the PNG resources. Message
// boxes are scripted through the shell's prompts. Prints one line per check and exits with
// the number of failed checks.

#include "AnimationWineTest.h"
#include "DialogsWineTest.h"
#include "GlobeWineTest.h"
#include "FrameCommandsWineTest.h"
#include "HelpCommandsWineTest.h"
#include "FrameMenusWineTest.h"
#include "FrameStartupWineTest.h"
#include "PrintingWineTest.h"
#include "PromptsWineTest.h"
#include "SessionWineTest.h"
#include "ShellTestSupport.h"
#include "WindowsWineTest.h"
#include "WineChecks.h"
#include "win/base/CommandLine.h"
#include "win/base/ShellResources.h"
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
#include <shlobj.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

namespace {

using WineChecks::Check;
using WineChecks::DropFiles;
using WineChecks::Pump;

using ShellPrompts::ScriptedPrompts;

int gTestWindowsAlive = 0;
// Raised by the destructor and never reset. Tests take its value beforehand and compare
// differences, so windows deleted by earlier tests do not count.
int gTestWindowsDeleted = 0;

// A plain white window whose counters show which messages reach the object. WindowBase deletes the
// object along with its window, so tests create it with new and never delete it. After
// DestroyWindow the pointer must not be used, which is why deletions are counted in a global and
// not in a member.
class TestWindow : public WindowBase {
public:
    TestWindow() { ++gTestWindowsAlive; }
    ~TestWindow() override {
        --gTestWindowsAlive;
        ++gTestWindowsDeleted;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        switch (message) {
        // Returning -1 makes CreateWindowExW destroy the half-made window and return null, the
        // path on which the object must still be deleted exactly once.
        case WM_CREATE: return failCreate ? -1 : 0;
        case WM_PAINT: {
            // Counted before any drawing, so the number stands for WM_PAINT messages delivered,
            // whatever colour ends up on the screen.
            ++paints;
            PAINTSTRUCT paint;
            // BeginPaint validates the update region. Without it the window would stay invalid and
            // WM_PAINT would come again and again.
            const HDC dc = BeginPaint(hwnd, &paint);
            FillRect(dc, &paint.rcPaint, HBRUSH(GetStockObject(WHITE_BRUSH)));
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_TIMER: ++timers; return 0;
        default: return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }
    // Shared by all test windows, so a test that sets it must clear it again, or every later
    // TestWindow would fail to be created.
    static bool failCreate;
    int paints = 0;
    int timers = 0;
};
bool TestWindow::failCreate = false;

// The class "ShellTestWindow" must already be registered, which wWinMain does before the first
// test. The window is a pop-up without border or caption, so small client coordinates such as (10,
// 10) lie in the painted area.
TestWindow* MakeTestWindow(int x = 50, int y = 50) {
    auto* window = new TestWindow;
    return static_cast<TestWindow*>(WindowBase::Create(window, WS_EX_TOOLWINDOW, L"ShellTestWindow", L"test",
                                                       WS_POPUP | WS_VISIBLE, x, y, 120, 80, nullptr, nullptr));
}

// Reads what is really on the screen, in client coordinates, so the window must be visible and
// uncovered at that point. The caller must have let it paint first, by pumping messages or by
// UpdateWindow.
COLORREF PixelOf(HWND window, int x, int y) {
    const HDC dc = GetDC(window);
    const COLORREF pixel = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return pixel;
}

// Checks both ends of the ownership rule: the object goes when its window is destroyed, and also
// when the window never came to exist.
void TestWindowBinding() {
    TestWindow* window = MakeTestWindow();
    Check(window && window->hwnd && WindowBase::FromHandle(window->hwnd) == window,
          "a window created through WindowBase::Create is bound to its object");
    const int deletedBefore = gTestWindowsDeleted;
    if (window) DestroyWindow(window->hwnd);
    Check(gTestWindowsDeleted == deletedBefore + 1, "destroying the window deletes its object once");

    TestWindow::failCreate = true;
    auto* failing = new TestWindow;
    // Taken after the object is made, so the difference of one can come only from Create disposing
    // of the refused window's object.
    const int deletedBeforeFailure = gTestWindowsDeleted;
    // From this call on the object belongs to WindowBase even though creation fails, so `failing`
    // must be neither used nor deleted afterwards.
    WindowBase* created = WindowBase::Create(failing, 0, L"ShellTestWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                             nullptr);
    TestWindow::failCreate = false;
    Check(created == nullptr && gTestWindowsDeleted == deletedBeforeFailure + 1,
          "a window refused in WM_CREATE gives null and deletes its object exactly once");
}

// The two windows stand side by side: the first covers x from 10 to 130 and the second starts at
// 200, so neither hides the other.
void TestDependents() {
    TestWindow* a = MakeTestWindow(10, 10);
    TestWindow* b = MakeTestWindow(200, 10);
    a->AddDependentWindow(*b);
    // The second call is deliberate: a dependent listed twice would be painted twice for each
    // paint of its owner.
    a->AddDependentWindow(*b);
    Check(a->DependentWindows().size() == 1, "a dependent added twice is listed once");
    a->RemoveDependentWindow(HWND(0x1234));
    Check(a->DependentWindows().size() == 1, "removing a handle that is not listed changes nothing");
    const int paintsBefore = b->paints;
    // Both windows are made invalid, but only `a` is told to update. No messages are pumped in
    // between, so the one extra paint of `b` can only come from the painting of `a`.
    InvalidateRect(b->hwnd, nullptr, TRUE);
    InvalidateRect(a->hwnd, nullptr, TRUE);
    UpdateWindow(a->hwnd);
    Check(b->paints == paintsBefore + 1, "painting a window paints its dependent at once");
    // The owner goes first, while its dependent still exists, so its list never holds the handle
    // of a destroyed window.
    DestroyWindow(a->hwnd);
    DestroyWindow(b->hwnd);
}

// Follows one window through a nested busy section: normal, grey, still grey after the inner end,
// normal again after the outer end. Each BeginBusy needs its EndBusy, or every later test would
// paint grey and get no timers.
void TestBusyGrey() {
    TestWindow* window = MakeTestWindow(300, 300);
    // Gives the window time for its first ordinary paint, so the white pixel is a true starting
    // point for the comparisons below.
    Pump(50);
    Check(PixelOf(window->hwnd, 10, 10) == RGB(255, 255, 255), "the test window paints white");
    WindowBase::BeginBusy();
    // A second begin raises the depth to two, so that the first EndBusy below can be shown to be
    // only an inner one.
    WindowBase::BeginBusy();
    const int paintsBefore = window->paints;
    InvalidateRect(window->hwnd, nullptr, TRUE);
    // UpdateWindow sends WM_PAINT directly, so the result can be read at once without pumping
    // messages.
    UpdateWindow(window->hwnd);
    Check(PixelOf(window->hwnd, 10, 10) == RGB(128, 128, 128), "during a busy section a window paints plain grey");
    // The object fills its window white in this very paint, yet the pixel is grey. So the base
    // class must both pass the message on and have the last word on the screen.
    Check(window->paints == paintsBefore + 1 && WindowBase::GreyWindows().count(window->hwnd) == 1,
          "the object still gets its WM_PAINT and the window is remembered as grey");
    const int timersBefore = window->timers;
    // At 10 ms a tick, pumping for 80 ms would normally deliver several timer messages, so an
    // unchanged count shows that they were held back.
    SetTimer(window->hwnd, 7, 10, nullptr);
    Pump(80);
    Check(window->timers == timersBefore, "timer messages never reach a window during a busy section");
    WindowBase::EndBusy();
    // UpdateWindow paints only when something is invalid. The grey staying here shows that the
    // inner end invalidated nothing.
    UpdateWindow(window->hwnd);
    Check(PixelOf(window->hwnd, 10, 10) == RGB(128, 128, 128), "an inner busy end repaints nothing");
    // The depth falls from one to zero, and this call must invalidate the remembered window
    // itself, as the test no longer does so. Otherwise UpdateWindow would do nothing and the grey
    // would stay.
    WindowBase::EndBusy();
    UpdateWindow(window->hwnd);
    Check(PixelOf(window->hwnd, 10, 10) == RGB(255, 255, 255) && WindowBase::GreyWindows().empty(),
          "the outermost busy end repaints the grey window normally");
    Pump(40);
    // The timer was never stopped, and its count was still equal to timersBefore after the earlier
    // pump, so the same starting value serves again.
    Check(window->timers > timersBefore, "after the busy section the timer reaches the window again");
    KillTimer(window->hwnd, 7);
    DestroyWindow(window->hwnd);
}

// Compared below with the exact totals 1 and 2, not with differences, so TestDialogBases can run
// only once in a process.
int gPalettesDeleted = 0;

class TestPalette final : public FloatingPaletteDialogBase {
public:
    ~TestPalette() override { ++gPalettesDeleted; }
    // TRUE for WM_INITDIALOG lets the system set the focus; zero for every other message leaves it
    // to the default handling.
    INT_PTR DlgProc(UINT message, WPARAM, LPARAM) override { return message == WM_INITDIALOG; }
};

// Opens `depth` modal dialogs inside each other and records, inside the innermost, whether the
// palette was disabled; each ends itself once shown.
class NestedModal final : public ModalDialogBase {
public:
    NestedModal(int depth, HWND palette, std::vector<bool>& disabledSeen)
        : fDepth(depth), fPalette(palette), fSeen(disabledSeen) {}
    INT_PTR DlgProc(UINT message, WPARAM, LPARAM) override {
        if (message == WM_INITDIALOG) {
            // The work is posted, not done here, so that it runs from the dialog's own message
            // loop, once the dialog is fully set up and counted as modal.
            PostMessageW(hwnd, WM_APP, 0, 0);
            return TRUE;
        }
        if (message == WM_APP) {
            fSeen.push_back(!IsWindowEnabled(fPalette));
            if (fDepth > 1) {
                // The inner dialog can live on the stack because DoModal returns only after it has
                // ended. It is also the outer one's child, so the two are truly nested.
                NestedModal inner(fDepth - 1, fPalette, fSeen);
                inner.DoModal(L"ShellTestDialog", hwnd);
                fSeen.push_back(!IsWindowEnabled(fPalette));  // after the inner one closed
            }
            // The code tells which dialog ended: depth 2 gives 42 and depth 1 gives 41, so a
            // caller that receives 42 knows it has the outer one's result.
            EndDialog(hwnd, 40 + fDepth);
            return TRUE;
        }
        return FALSE;
    }

private:
    int fDepth;
    HWND fPalette;
    // One list shared by all nested dialogs, owned by the test, which must keep it alive until the
    // outermost has closed.
    std::vector<bool>& fSeen;
};

// Uses the template "ShellTestDialog" from the test program's resources for the palette and the
// modal dialogs alike.
void TestDialogBases() {
    auto* palette = static_cast<TestPalette*>(
        FloatingPaletteDialogBase::Create(new TestPalette, L"ShellTestDialog"));
    Check(palette && WindowBase::FloatingWindows().size() == 1 && WindowBase::FloatingWindows()[0] == palette->hwnd &&
              ModelessDialogBase::OpenCount() == 1,
          "a palette is listed among the floating windows and the open modeless dialogs");
    if (!palette) return;
    // Kept apart from the object, because DestroyWindow below deletes the palette and its hwnd
    // member can then no longer be read.
    const HWND paletteWindow = palette->hwnd;
    std::vector<bool> disabledSeen;
    NestedModal outer(2, paletteWindow, disabledSeen);
    const INT_PTR code = outer.DoModal(L"ShellTestDialog", nullptr);
    // With depth 2 there are three entries: the outer dialog, the inner one, and the outer again
    // after the inner has closed. The third is the telling one, as a simple enable on each close
    // would make it false.
    Check(code == 42 && disabledSeen == std::vector<bool>{true, true, true},
          "nested modal dialogs keep the palettes disabled until the outermost closes");
    Check(IsWindowEnabled(paletteWindow) != FALSE, "after the last modal dialog the palette is enabled again");
    DestroyWindow(paletteWindow);
    Check(gPalettesDeleted == 1 && WindowBase::FloatingWindows().empty() && ModelessDialogBase::OpenCount() == 0,
          "destroying a palette deletes its object and unlists it");
    // The template does not exist, so no window is ever made and no window message can trigger the
    // deletion. Create has to delete the object itself, bringing the total to 2.
    Check(ModelessDialogBase::Create(new TestPalette, L"NoSuchDialog", nullptr) == nullptr && gPalettesDeleted == 2,
          "a dialog whose template is missing gives null and deletes its object");
}

// The position counts from zero. The text keeps its "&" and the tab before the shortcut, and the
// buffer starts as zeros, so a position that does not exist gives an empty string.
std::string MenuText(HMENU menu, int position) {
    wchar_t text[256] = {};
    GetMenuStringW(menu, UINT(position), text, 255, MF_BYPOSITION);
    return WinUIGlobals::ToUTF8(text);
}

void TestMenusAndAccelerators() {
    struct Case {
        bool script, test;
        int items;
        // The text expected at position 7, the eighth item. With neither optional menu that is
        // Help; Script or Test takes the place when shown, and Test has it when both are.
        const char* at7;
    } cases[] = {{false, false, 8, "&Help"}, {false, true, 9, "&Test"}, {true, true, 10, "&Test"},
                 {true, false, 9, "&Script"}};
    for (const Case& c : cases) {
        const bool loaded = ShellStartup::LoadMenus(c.script, c.test);
        Check(loaded && GetMenuItemCount(FrameMenus::gMenuBar) == c.items && MenuText(FrameMenus::gMenuBar, 7) == c.at7,
              "menu bar with Script " + std::to_string(c.script) + " and Test " + std::to_string(c.test) + ": " +
                  std::to_string(GetMenuItemCount(FrameMenus::gMenuBar)) + " items");
        // GetMenuItemCount gives -1 for a handle that is no longer valid, so a count of 1 shows
        // that the pop-up outlived its place in the bar. DeleteMenu would destroy the pop-up with
        // its item, while RemoveMenu only detaches it.
        Check(GetMenuItemCount(FrameMenus::gScriptMenu) == 1, "the Script pop-up stays after its item is removed");
        // Each round loads a new bar. Destroying this one also destroys the pop-ups still attached
        // to it, so the menu globals must not be used again until the next LoadMenus.
        if (FrameMenus::gMenuBar) DestroyMenu(FrameMenus::gMenuBar);
    }
    // The loop has destroyed its last bar, so the menus are loaded once more before the pop-ups
    // are examined.
    ShellStartup::LoadMenus(false, false);
    Check(GetMenuItemCount(FrameMenus::gGeneralizeVectorsMenu) == 7 && GetMenuItemCount(FrameMenus::gInterruptionsMenu) == 11,
          "Generalize Vectors and Interruptions are found where the start-up looks for them");
    Check(GetMenuItemCount(FrameMenus::gFileMenu) == 23 && MenuText(FrameMenus::gFileMenu, 22) == "E&xit\tCtrl+Q",
          "the File menu holds its 23 items, Exit last");

    const HACCEL table = LoadAcceleratorsW(gInstance, MAKEINTRESOURCEW(IDA_MAIN_ACCELERATORS));
    // With a null buffer the call only returns the number of entries; the second call then fills a
    // list of exactly that size.
    std::vector<ACCEL> keys(size_t(CopyAcceleratorTableW(table, nullptr, 0)));
    CopyAcceleratorTableW(table, keys.data(), int(keys.size()));
    Check(keys.size() == 44, "accelerator table 127 holds 44 keys, got " + std::to_string(keys.size()));
    auto command = [&](BYTE flags, WORD key) {
        // FNOINVERT is masked out because it does not change which keys match. The other flags
        // must match exactly, so Ctrl+Z is not taken for Ctrl+Shift+Z. A combination that is not
        // in the table gives 0.
        for (const ACCEL& a : keys)
            if ((a.fVirt & ~FNOINVERT) == (flags | FVIRTKEY) && a.key == key) return int(a.cmd);
        return 0;
    };
    Check(command(FCONTROL, 'W') == 57602 && command(FCONTROL | FSHIFT, 'Z') == 57644 &&
              command(FCONTROL, 221) == 40020 && command(FSHIFT, VK_F5) == 57650 && command(0, VK_BACK) == 40029 &&
              command(FCONTROL | FSHIFT, 'G') == 40159,
          "accelerators: Ctrl+W, Ctrl+Shift+Z, Ctrl+], Shift+F5, Backspace, Ctrl+Shift+G");
}

void TestPNGResource() {
    WinUIGlobals::PictureInfo info;
    const HBITMAP splash = WinUIGlobals::LoadPNGResource(MAKEINTRESOURCEW(IDP_SPLASH), &info);
    Check(splash && info.width == 640 && info.height == 410, "the splash picture decodes to 640 x 410");
    if (splash) {
        const auto* pixels = static_cast<const unsigned char*>(info.pixels);
        // In premultiplied form no colour may exceed its alpha, so a pixel with alpha 0 must have
        // all three colours 0 too. Otherwise a colour would show at the transparent edge when the
        // picture is blended.
        Check(pixels[3] == 0 && pixels[0] == 0 && pixels[1] == 0 && pixels[2] == 0,
              "its transparent corner is premultiplied to zero");
        // Four bytes a pixel, row after row: row 205, column 200 is pixel 205 * 640 + 200 =
        // 131400, at byte 525600. The alpha is the fourth byte.
        const unsigned char* centre = pixels + 4 * (205 * 640 + 200);
        Check(centre[3] == 255, "its globe is opaque");
        DeleteObject(splash);
    }
    Check(WinUIGlobals::LoadPNGResource(MAKEINTRESOURCEW(9999)) == nullptr, "a missing resource gives null");
}

// Null when there is no window or more than one, so a check that uses it also tests the number of
// windows.
MDIChildDocumentWindow* OnlyWindow() {
    const auto& all = DocumentWindowManagerWin::AllWindows();
    return all.size() == 1 ? all.front() : nullptr;
}

// The menus' commands reach the document through the window's document view: each edit one undo
// step, the menus' states following the selected map, the Open dialog asked through the prompts.
void TestDocumentViewCommands(MDIFrameWindow* frame, ScriptedPrompts& boxes, const std::string& documentPath) {
    // Expects forward slashes. Without any, rfind gives npos and adding 1 wraps round to 0, so the
    // whole path is taken as the name.
    const std::string name = documentPath.substr(documentPath.rfind('/') + 1);
    const auto items = [&] { return ShellTestSupport::PageItemCount(name); };
    // SendMessageW returns only when the command has been carried out, so its effect can be
    // checked on the next line.
    const auto command = [&](int id) { SendMessageW(frame->hwnd, WM_COMMAND, WPARAM(id), 0); };
    // For an item that is not in the menu GetMenuState returns -1, with every bit set, so a check
    // that a bit is clear fails for a missing item as well.
    const auto state = [](HMENU menu, UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND); };
    const std::size_t before = items();

    command(40156);  // Map > New: placed and selected
    Check(items() == before + 1 && SendMessageW(frame->hwnd, MDIFrameWindow::kMsgIsCommandEnabled, 57643, 0) == 1,
          "Map > New places a map through the view, and Undo is offered");
    // The menu states are refreshed only on request. Sending WM_INITMENU does what a click on the
    // bar would, without entering the menu's own loop.
    SendMessageW(frame->hwnd, WM_INITMENU, WPARAM(FrameMenus::gMenuBar), 0);
    Check(!(state(FrameMenus::gMapMenu, 40165) & MF_GRAYED) && (state(FrameMenus::gMapMenu, 40165) & MF_CHECKED) &&
              !(state(FrameMenus::gMapMenu, 40166) & MF_CHECKED) && !(state(FrameMenus::gMapMenu, 40169) & MF_GRAYED) &&
              !(state(FrameMenus::gMapMenu, 40169) & MF_CHECKED) && (state(FrameMenus::gInterruptionsMenu, 40204) & MF_CHECKED) &&
              !(state(FrameMenus::gInterruptionsMenu, 40212) & MF_GRAYED) && !(state(FrameMenus::gMenuBar, 40157) & MF_GRAYED),
          "with the new map selected the bar checks Draft and Uninterrupted and enables Tissot and Nominal Scale");

    // Cleared so that the size of 1 below counts only the question asked by this command.
    boxes.opens.clear();
    // The scripted answer names no file, which the command takes as Cancel.
    boxes.openAnswers = {{}};
    command(40055);
    Check(boxes.opens.size() == 1 && boxes.opens[0].title == "Select TIFF, JPEG, or Photoshop image to place" &&
              boxes.opens[0].filters.empty() && boxes.opens[0].bufferUnits == 260 && items() == before + 1,
          "Place Image asks for a file through the prompts; Cancel places nothing");
    // The image must already lie beside the document under this name. The count rises by one only
    // if it is really read and placed.
    boxes.openAnswers = {{documentPath.substr(0, documentPath.rfind('/')) + "/placed.tif"}};
    command(40055);
    Check(items() == before + 2, "the file chosen is placed on the page");

    const auto title = [&] { return WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(OnlyWindow()->hwnd)); };
    command(40131);
    // rfind with position 0 tests for a prefix. The end of the title is left open because the
    // document has been edited and a mark for that may follow the zoom.
    Check(title().rfind(name + " @ ", 0) == 0 && title().find(" @ 100%") == std::string::npos,
          "Zoom In changes the zoom in the title: " + title());
    command(40134);
    Check(title().rfind(name + " @ 100%", 0) == 0, "Actual Size gives 100 % again: " + title());

    // Two edits were made since `before` was taken: the map and the image. The zoom commands
    // between them and here are no undo steps, so two Undos are exactly enough.
    command(57643);
    command(57643);
    Check(items() == before && SendMessageW(frame->hwnd, MDIFrameWindow::kMsgIsCommandEnabled, 57644, 0) == 1,
          "two Undos take the image and the map back, and Redo is offered");
    // Leaves no scripted answer behind for an Open dialog in a later test.
    boxes.openAnswers.clear();
}

// One long story in which each step starts from the state the one before it left: windows open,
// the changed mark, the scripted answers. Moving or removing a step changes what the later counts
// mean.
void TestFrameAndDocuments(const std::string& documentPath, ScriptedPrompts& boxes) {
    // Set before the frame exists, because the frame's deferred start-up shows the splash. The 200
    // ms limit ends well within the 600 ms pumped below.
    SplashWindow::SetTimeLimitMilliseconds(200);
    MDIFrameWindow* frame = MDIFrameWindow::Create();
    Check(frame != nullptr && gMainWindow == frame->hwnd && frame->Client() != nullptr,
          "the frame window is created with its MDI client");
    if (!frame) return;
    MDIFrameWindow::RestorePlacement();
    Pump(600);  // the deferred start-up shows the splash, dismissed by its time limit
    Check(IsWindowVisible(frame->hwnd) && IsWindowEnabled(frame->hwnd), "after the splash the frame is shown and enabled");

    std::string error;
    Check(ShellFacade::OpenDocumentFile(documentPath, error), "the document opens: " + error);
    MDIChildDocumentWindow* child = OnlyWindow();
    const std::string name = documentPath.substr(documentPath.rfind('/') + 1);
    Check(child && WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(child->hwnd)) == name + " @ 100%",
          "its MDI child is titled \"" + name + " @ 100%\"");
    Check(ShellTestSupport::OpenDocumentCount() == 1, "the document is on the open list");
    Check(ShellFacade::OpenDocumentFile(documentPath, error) && DocumentWindowManagerWin::AllWindows().size() == 1,
          "opening it again leaves one window");
    Check(SendMessageW(frame->hwnd, MDIFrameWindow::kMsgIsCommandEnabled, 40029, 0) == 0 &&
              SendMessageW(frame->hwnd, MDIFrameWindow::kMsgIsCommandEnabled, 40131, 0) == 1,
          "the document view answers its commands: Delete greyed with nothing selected, Zoom In enabled");
    Check(SendMessageW(frame->hwnd, MDIFrameWindow::kMsgIsCommandEnabled, 57603, 0) == 1,
          "Save is enabled with a document open");
    // Opening the menu bar: commands by their answers, map states greyed and unchecked without a
    // selected map.
    CheckMenuItem(FrameMenus::gMapMenu, 40166, MF_BYCOMMAND | MF_CHECKED);
    // Item 40166 was checked by hand just above, so finding it unchecked afterwards shows that
    // this message really resets the marks and does not merely leave them alone.
    SendMessageW(frame->hwnd, WM_INITMENU, WPARAM(FrameMenus::gMenuBar), 0);
    const auto state = [](HMENU menu, UINT id) { return GetMenuState(menu, id, MF_BYCOMMAND); };
    Check(!(state(FrameMenus::gMenuBar, 57603) & MF_GRAYED) && (state(FrameMenus::gMenuBar, 40029) & MF_GRAYED) &&
              !(state(FrameMenus::gMenuBar, 40131) & MF_GRAYED) && (state(FrameMenus::gMapMenu, 40166) & MF_GRAYED) &&
              !(state(FrameMenus::gMapMenu, 40166) & MF_CHECKED) && (state(FrameMenus::gInterruptionsMenu, 40212) & MF_GRAYED) &&
              (state(FrameMenus::gMapMenu, 40169) & MF_GRAYED),
          "opening the menu bar enables Save and Zoom In, greys Delete and resets the map states without a map");
    TestDocumentViewCommands(frame, boxes, documentPath);

    // Five identical errors queued at once give one box.
    boxes.messages.clear();
    // PostError only queues. No box appears until messages are pumped below, which gives the
    // repeated texts the chance to be merged.
    for (int i = 0; i < 5; ++i) ShellFacade::PostError("The same failure");
    ShellFacade::PostError("Another failure");
    Pump(300);
    Check(boxes.messages.size() == 2 && boxes.messages[0].text == "The same failure" && boxes.messages[0].caption == "Error" &&
              boxes.messages[0].icon == ShellPrompts::Icon::kError && boxes.messages[1].text == "Another failure",
          "five identical queued errors and one other give two boxes, got " + std::to_string(boxes.messages.size()));

    // A second window on the document closes without a question; the last one asks.
    SendMessageW(frame->hwnd, WM_COMMAND, 40017, 0);
    Check(DocumentWindowManagerWin::AllWindows().size() == 2 && ShellTestSupport::OpenDocumentCount() == 1,
          "View > New opens a second window and keeps one open document");
    Check(ShellTestSupport::MarkOpenDocumentModified(name), "the document is marked changed");
    boxes.messages.clear();
    SendMessageW(frame->hwnd, WM_COMMAND, 57602, 0);
    Check(boxes.messages.empty() && DocumentWindowManagerWin::AllWindows().size() == 1,
          "closing one of two windows asks nothing");
    // Fetched again because the command closed one of the two windows, and the earlier pointer may
    // belong to the one that is gone.
    child = OnlyWindow();
    Check(child && WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(child->hwnd)) == name + " @ 100% *",
          "the changed document's title ends in \" *\"");
    boxes.messageAnswers = {ShellPrompts::Answer::kCancel};
    // The question is asked and answered inside this call, since the scripted prompts reply at
    // once. The message list was empty before it, so one entry means one question.
    SendMessageW(frame->hwnd, WM_CLOSE, 0, 0);
    Check(boxes.messages.size() == 1 && boxes.messages[0].caption == "Lumora" &&
              boxes.messages[0].text == "Do you want to save your changes to Lumora document '" + name + "' before closing?" &&
              boxes.messages[0].buttons == ShellPrompts::Buttons::kYesNoCancel,
          "closing the frame asks through the prompts");
    Check(IsWindow(frame->hwnd) && DocumentWindowManagerWin::AllWindows().size() == 1,
          "Cancel keeps the frame and the document open");
    boxes.messageAnswers = {ShellPrompts::Answer::kNo};
    boxes.messages.clear();
    // The same command that asked nothing a moment ago now asks, because this is the document's
    // last window and its changes would be lost.
    SendMessageW(frame->hwnd, WM_COMMAND, 57602, 0);
    Check(boxes.messages.size() == 1 && DocumentWindowManagerWin::AllWindows().empty() &&
              ShellTestSupport::OpenDocumentCount() == 0,
          "No closes the last window and takes the document off the open list");

    // Dropped files: a missing one is skipped, a document opens.
    {
        // The list still holds the question from the close above and must be empty for the check
        // that nothing is reported.
        boxes.messages.clear();
        DropFiles(frame->hwnd, {documentPath + ".missing", documentPath});
        Check(DocumentWindowManagerWin::AllWindows().size() == 1 && ShellTestSupport::OpenDocumentCount() == 1 &&
                  boxes.messages.empty(),
              "dropping a missing file and the document opens the document and reports nothing");
    }

    // Placement: a rectangle stored off every monitor comes back onto the nearest work area.
    const WinPlacement::RectI work = WinUIGlobals::GetPrimaryWorkArea();
    ShellFacade::Placement stored;
    // Gives a frame 300 wide and 200 high, wholly to the right of the work area. With a work area
    // from 0 to 1024 it runs from 1524 to 1824 and must come back as 724 to 1024, its top
    // unchanged.
    stored.left = work.right + 500;
    stored.top = work.top + 10;
    stored.right = work.right + 800;
    stored.bottom = work.top + 210;
    ShellFacade::WritePlacement("mdiFrameWindow", stored);
    MDIFrameWindow::RestorePlacement();
    RECT r;
    GetWindowRect(frame->hwnd, &r);
    Check(r.right == work.right && r.right - r.left == 300 && r.top == work.top + 10,
          "a frame stored beyond the screen is moved onto it keeping its size");
    // The new placement is read back without pumping, so it must be stored while the move is being
    // handled. The width of 500 from left + 20 gives the right edge at left + 520.
    SetWindowPos(frame->hwnd, nullptr, work.left + 20, work.top + 30, 500, 400, SWP_NOZORDER);
    const ShellFacade::Placement saved = ShellFacade::ReadPlacement("mdiFrameWindow", {});
    Check(saved.left == work.left + 20 && saved.top == work.top + 30 && saved.right == work.left + 520 && saved.visible,
          "moving the frame stores its placement");
    // Windows parks a minimised window far off the screen. Storing that position would lose the
    // place the user chose.
    ShowWindow(frame->hwnd, SW_MINIMIZE);
    Pump(50);
    const ShellFacade::Placement afterMinimise = ShellFacade::ReadPlacement("mdiFrameWindow", {});
    Check(afterMinimise.left == saved.left && afterMinimise.right == saved.right,
          "a minimised frame leaves the stored placement alone");
    ShowWindow(frame->hwnd, SW_RESTORE);

    // The document opened by the drop has not been changed, so this close needs no answer.
    SendMessageW(frame->hwnd, WM_CLOSE, 0, 0);
    MSG message;
    bool quit = false;
    const DWORD start = GetTickCount();
    // The time limit turns a missing WM_QUIT into a failed check instead of a test that hangs. The
    // unsigned difference stays right even when the tick count wraps round to zero.
    while (!quit && GetTickCount() - start < 2000) {
        // PeekMessageW hands over WM_QUIT like any other message, and taking it off the queue
        // keeps it from the tests that follow. Nothing is dispatched here, so the frame must
        // already be gone when the WM_CLOSE above returns.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            if (message.message == WM_QUIT) quit = true;
        Sleep(5);
    }
    Check(quit && MDIFrameWindow::Get() == nullptr, "closing the frame with an unchanged document closes it and ends the message loop");
}

}  // namespace

// The first argument chooses what this process does: a helper for the runner, one group of tests,
// or, when it is a document path, the main suite at the end. The helpers return before the shell
// is started, as they act on another running program or on the system.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
    const auto& arguments = CommandLine::Arguments();
    const std::string documentPath = arguments.empty() ? std::string() : arguments.front();
    // Started with "/noscale" no DPI call is made, whatever the preference says; "/NOSCALE" is not
    // the switch (letters are compared with their case).
    if (documentPath == "/noscale" || documentPath == "/NOSCALE") {
        // Each call returns the number of the DPI call it made: 2 for per-monitor, 1 for
        // system-wide, 0 for none. With the switch the sum is 0 + 0, and without it 2 + 1 = 3.
        const int calls = ShellStartup::SetDpiAwareness(true) + ShellStartup::SetDpiAwareness(false);
        const bool holds = documentPath == "/noscale" ? calls == 0 : calls == 3;
        std::printf("%s %s: DPI calls %d\n", holds ? "[  OK  ]" : "[ FAIL ]", documentPath.c_str(), calls);
        return holds ? 0 : 1;
    }
    // The runner's helper: waits (up to a minute) until the running program shows a document
    // window of the given title.
    if (documentPath == "/wait-title" && arguments.size() > 1) {
        const WinUIGlobals::WideText wanted = WinUIGlobals::FromUTF8(arguments[1]);
        // 600 tries with 100 ms between them make the minute. Both windows are looked up afresh
        // each time, since the program may not have created its frame yet.
        for (int i = 0; i < 600; ++i, Sleep(100)) {
            const HWND frame = FindWindowW(L"MDIFrameWindow", nullptr);
            const HWND client = frame ? GetWindow(frame, GW_CHILD) : nullptr;
            // FindWindowExW compares the whole title, so the wanted text must include the zoom and
            // any mark that follows the name.
            if (client && FindWindowExW(client, nullptr, L"MDIChildDocumentWindow", WinUIGlobals::Wide(wanted)))
                return 0;
        }
        return 1;
    }
    // The runner's helper: asks the running program's frame to close, as Exit does.
    if (documentPath == "/close-frame") {
        const HWND frame = FindWindowW(L"MDIFrameWindow", nullptr);
        // Posted, not sent, so the helper does not wait while the program asks its questions.
        // Success means only that the message was queued, not that the frame has closed.
        return frame && PostMessageW(frame, WM_CLOSE, 0, 0) ? 0 : 1;
    }
    // The runner's helper: installs the test printer, its output going to the file named.
    if (documentPath == "/add-printer" && arguments.size() > 1) {
        const bool added = PrintingWineTest::AddTestPrinter(arguments[1]);
        WineChecks::Check(added, "Wine's PostScript printer is installed, printing to " + arguments[1]);
        return added ? 0 : 1;
    }
    if (documentPath == "/print" && arguments.size() > 3)
        return WindowsWineTest::RunPrint(instance, arguments[1], arguments[2], arguments[3]);
    // The windows on the window bases: a process of their own.
    if (documentPath == "/windows")
        return WindowsWineTest::Run(instance, arguments.size() > 1 ? arguments[1] : std::string(),
                                    arguments.size() > 2 ? arguments[2] : std::string());
    // The form dialogs and the run-time dialogs: a process of their own.
    if (documentPath == "/dialogs") return DialogsWineTest::Run(instance, arguments.size() > 1 ? arguments[1] : std::string());
    // The globe window and the Projection Center dialog: a process of their own.
    if (documentPath == "/globe") return GlobeWineTest::Run(instance, arguments.size() > 1 ? arguments[1] : std::string());
    // A cartographer's whole session through the program's commands: a process of its own.
    if (documentPath == "/session") return SessionWineTest::Run(instance, arguments.size() > 1 ? arguments[1] : std::string());
    // The animation dialogs over a real export: a process of their own.
    if (documentPath == "/animation") return AnimationWineTest::Run(instance, arguments.size() > 1 ? arguments[1] : std::string());
    // The frame's start-up, heartbeat, dropped files and splash: a process of their own; and the
    // runner's helpers for the running program's message boxes.
    if (documentPath == "/frame") return FrameStartupWineTest::Run(instance, arguments.size() > 1 ? arguments[1] : std::string());
    if (documentPath == "/answer-box" && arguments.size() > 2) return FrameStartupWineTest::AnswerBox(arguments[1], arguments[2]);
    if (documentPath == "/no-box" && arguments.size() > 1) return FrameStartupWineTest::NoBox(arguments[1]);
    // The frame menus' tests run in a process of their own.
    if (documentPath == "/menus")
        return FrameMenusWineTest::Run(instance, arguments.size() > 1 ? arguments[1] : std::string(),
                                       arguments.size() > 2 ? arguments[2] : std::string());
    ShellStartup::NameProgramLocation();
    auto boxes = std::make_shared<ScriptedPrompts>();
    // Installed before the shell starts, so that any question from here on goes to the script and
    // no real box can stop the run. The test keeps its own reference in order to set answers and
    // read what was asked.
    ShellPrompts::Install(boxes);
    ShellFacade::Start(DocumentWindowManagerWin::Callbacks());
    // The accelerator test loads its table through this global, so it must be set before the tests
    // run.
    gInstance = instance;
    StartupCallbacks::RunAll();
    LoadLibraryW(L"Riched20.dll");  // the information palette's text control, as the program loads it
    // Has to come before the first test, since every TestWindow is created with this class.
    WindowBase::RegisterClass(L"ShellTestWindow", nullptr, LoadCursorW(nullptr, IDC_ARROW), nullptr);

    Check(ShellStartup::SetDpiAwareness(false) == 1, "without \"/noscale\" and the preference: the system-wide call");
    Check(ShellStartup::SetDpiAwareness(true) == 2, "with the preference: the per-monitor call of shcore");
    TestWindowBinding();
    TestDependents();
    TestBusyGrey();
    TestDialogBases();
    TestMenusAndAccelerators();
    TestPNGResource();
    // A forgotten argument counts as a failure, so the run cannot pass without the document tests.
    // The tests that need no document still run.
    if (documentPath.empty()) Check(false, "the test needs a document path as its argument");
    else TestFrameAndDocuments(documentPath, *boxes);
    // These run after the frame of the document tests has closed and its quit message has been
    // taken off the queue.
    FrameCommandsWineTest::Run();
    HelpCommandsWineTest::Run();
    if (!documentPath.empty()) PromptsWineTest::Run(documentPath.substr(0, documentPath.rfind('/')));

    ShellFacade::Stop();
    std::printf("%d checks, %d failed\n", WineChecks::ChecksRun(), WineChecks::ChecksFailed());
    // The exit code is the number of failures, so zero means that every check passed.
    return WineChecks::ChecksFailed();
}
