// The frame's application commands under Wine: the palettes placed at start-up and shown by the
// Window menu, Copy Info Palette Text, the new-map choices with their Reset commands, the Help
// menu's pages through the launcher, the self-test and benchmark commands, and the dialogs still
// to come through the frame's service interface; the activation look shared by the frame and
// the palettes; the spin timer.

#include "FrameCommandsWineTest.h"

#include "FrameCommandsTestSupport.h"
#include "WineChecks.h"
#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"
#include "win/palettes/InfoPanelDialog.h"
#include "win/palettes/Palettes.h"
#include "win/shell/FrameCommands.h"
#include "win/shell/FrameMenus.h"
#include "win/shell/MDIFrameWindow.h"
#include "win/shell/ShellStartup.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using WineChecks::Check;
using WineChecks::ClipboardText;
using WineChecks::Pump;
using WineChecks::PumpUntil;

// SendMessageW returns only after the frame has handled the command, so a check can follow at
// once. The high word of wParam is 0, as for a menu choice.
LRESULT Command(HWND frame, int id) { return SendMessageW(frame, WM_COMMAND, WPARAM(id), 0); }
// Asks the frame itself rather than reading the menu, whose grey marks are brought up to date
// separately; the checks expect 0 or 1.
LRESULT Enabled(HWND frame, int id) { return SendMessageW(frame, MDIFrameWindow::kMsgIsCommandEnabled, WPARAM(id), 0); }

RECT RectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// Whether anything was stored under the palette's key: a stored rectangle replaces the sentinel.
bool PlacementStored(const std::string& key) {
    // ReadPlacement hands back its second argument when the key holds nothing, so an unchanged
    // left edge of -12345 means that nothing was stored.
    ShellFacade::Placement sentinel;
    sentinel.left = sentinel.top = sentinel.right = sentinel.bottom = -12345;
    return ShellFacade::ReadPlacement(key, sentinel).left != -12345;
}

void PutClipboardText(const std::string& text) {
    const WinUIGlobals::WideText wide = WinUIGlobals::FromUTF8(text);
    // Clipboard memory has to be movable and CF_UNICODETEXT has to end in a null, hence the extra
    // unit: "before" takes 7 units, 14 bytes.
    const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(char16_t));
    std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, static_cast<char16_t*>(GlobalLock(memory)));
    GlobalUnlock(memory);
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    // Once this succeeds the system owns the memory, so it must not be freed or written here.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

// The steps build on one another: nothing stored, then placements stored by commands, a move and a
// close, then a second start that reads them. It leaves the tools and the information palette
// visible and the navigator hidden.
void TestPalettePlacement(HWND frame) {
    // A first start: nothing stored.
    NavigatorPanelDialog* navigator = Palettes::Navigator();
    InfoPanelDialog* information = InfoPanelDialog::Get();
    ToolPanelDialog* tools = Palettes::Tools();
    Check(navigator && information && tools, "the three palettes are created from their templates");
    if (!navigator || !information || !tools) return;
    Check(GetWindow(navigator->hwnd, GW_OWNER) == frame && WindowBase::FloatingWindows().size() == 3,
          "the palettes are owned by the frame and listed as floating windows");
    // Measured before PlaceAtStartup touches the windows, so that these sizes can serve as the
    // reference for both starts.
    const RECT navigatorTemplate = RectOf(navigator->hwnd);
    const RECT informationTemplate = RectOf(information->hwnd);
    const RECT toolsTemplate = RectOf(tools->hwnd);
    Palettes::PlaceAtStartup(frame);
    Check(!IsWindowVisible(navigator->hwnd) && !IsWindowVisible(information->hwnd) && IsWindowVisible(tools->hwnd),
          "a first start leaves the navigator and information palettes hidden and shows the tools");
    // First places: each at its template's size, none over another or over the frame's menu bar.
    const RECT placed[] = {RectOf(navigator->hwnd), RectOf(information->hwnd), RectOf(tools->hwnd)};
    const RECT templates[] = {navigatorTemplate, informationTemplate, toolsTemplate};
    MENUBARINFO menuBar{};
    menuBar.cbSize = sizeof menuBar;
    // Item 0 asks for the whole bar instead of one entry. rcBar is in screen coordinates, as
    // GetWindowRect's results are, so the two can be compared directly.
    GetMenuBarInfo(frame, OBJID_MENU, 0, &menuBar);
    bool apart = true, sized = true;
    for (int i = 0; i < 3; ++i) {
        RECT overlap{};
        sized = sized && placed[i].right - placed[i].left == templates[i].right - templates[i].left &&
                placed[i].bottom - placed[i].top == templates[i].bottom - templates[i].top;
        // IntersectRect returns zero when the rectangles share no area. The comparison of the
        // edges is stricter: a palette beside or above the bar would miss it too, but has to lie
        // below it.
        apart = apart && !IntersectRect(&overlap, &placed[i], &menuBar.rcBar) && placed[i].top >= menuBar.rcBar.bottom;
        // Starting at i + 1 compares each pair once: 0 with 1, 0 with 2, then 1 with 2.
        for (int j = i + 1; j < 3; ++j) apart = apart && !IntersectRect(&overlap, &placed[i], &placed[j]);
    }
    Check(sized && apart && menuBar.rcBar.bottom > menuBar.rcBar.top,
          "a first start places the palettes at their own sizes, none over another or the menu bar: " +
              Describe(placed[0]) + ", " + Describe(placed[1]) + ", " + Describe(placed[2]) + " under the menu " +
              Describe(menuBar.rcBar));
    const RECT navigatorFirst = placed[0];
    // Has to come before the Window commands below, which do store placements.
    Check(!PlacementStored("navPanel") && !PlacementStored("infoPanel") && !PlacementStored("toolPanel"),
          "placing the palettes at start-up stores no placement (showing the tools included)");
    Check(navigator->fSuppressPlacementSaving == 0 && information->fSuppressPlacementSaving == 0 &&
              tools->fSuppressPlacementSaving == 0,
          "the palettes' placement-saving counters are back at 0");

    // Window > Navigator and Information show their palettes and store the placement.
    Command(frame, 40107);
    // The empty fallback is what comes back if the command stored nothing, so the edges compared
    // below would then have to match a default placement instead of the navigator's.
    const ShellFacade::Placement storedNavigator = ShellFacade::ReadPlacement("navPanel", {});
    Check(IsWindowVisible(navigator->hwnd) && storedNavigator.visible &&
              storedNavigator.left == navigatorFirst.left && storedNavigator.bottom == navigatorFirst.bottom,
          "Window > Navigator shows the navigator and stores its placement");
    Command(frame, 40108);
    Check(IsWindowVisible(information->hwnd) && ShellFacade::ReadPlacement("infoPanel", {}).visible,
          "Window > Information shows the information palette and stores its placement");
    // The user moves a palette: stored. The close box hides it and stores that.
    SetWindowPos(navigator->hwnd, nullptr, navigatorFirst.left - 40, navigatorFirst.top + 30, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Check(ShellFacade::ReadPlacement("navPanel", {}).left == navigatorFirst.left - 40,
          "moving a palette stores its new place");
    // Default handling of WM_CLOSE would destroy the window, so the check asks for a window that
    // still exists as well as for one that is hidden.
    SendMessageW(navigator->hwnd, WM_CLOSE, 0, 0);
    Check(IsWindow(navigator->hwnd) && !IsWindowVisible(navigator->hwnd) &&
              !ShellFacade::ReadPlacement("navPanel", {}).visible,
          "closing a palette hides it and stores it hidden");

    // The next start restores what was stored: the information palette shown where it was, the
    // tools at their stored corner keeping their own size.
    const WinPlacement::RectI work = WinUIGlobals::GetPrimaryWorkArea();
    // A rectangle of 220 x 180 (520 - 300 by 380 - 200), counted from the work area's corner so
    // that it does not depend on where that area begins on the screen.
    ShellFacade::Placement info;
    info.left = work.left + 300;
    info.top = work.top + 200;
    info.right = work.left + 520;
    info.bottom = work.top + 380;
    info.visible = true;
    ShellFacade::WritePlacement("infoPanel", info);
    // The copy brings `visible` = true along; the four edges are replaced below. They span 400 x
    // 800, so that a restored size would show up against the template's.
    ShellFacade::Placement toolsStored = info;
    toolsStored.left = work.left + 600;
    toolsStored.top = work.top + 100;
    toolsStored.right = work.left + 1000;  // a size the tools do not take
    toolsStored.bottom = work.top + 900;
    ShellFacade::WritePlacement("toolPanel", toolsStored);
    // Hidden by hand so that PlaceAtStartup has to show it again. The navigator needs no such
    // step: closing it above has already stored it as hidden.
    ShowWindow(information->hwnd, SW_HIDE);
    Palettes::PlaceAtStartup(frame);
    const RECT infoNow = RectOf(information->hwnd);
    const RECT toolsNow = RectOf(tools->hwnd);
    Check(IsWindowVisible(information->hwnd) && infoNow.left == work.left + 300 && infoNow.top == work.top + 200 &&
              infoNow.right == work.left + 520 && infoNow.bottom == work.top + 380,
          "a stored visible palette comes back shown at its stored rectangle, got " + Describe(infoNow));
    // Only the corner comes from the stored rectangle; width and height are compared with the
    // template measured at the beginning.
    Check(toolsNow.left == work.left + 600 && toolsNow.top == work.top + 100 &&
              toolsNow.right - toolsNow.left == toolsTemplate.right - toolsTemplate.left &&
              toolsNow.bottom - toolsNow.top == toolsTemplate.bottom - toolsTemplate.top,
          "the tools come back at their stored corner keeping their own size, got " + Describe(toolsNow));
    Check(!IsWindowVisible(navigator->hwnd), "a palette stored hidden stays hidden");
}

// Tries the command twice, with the palette hidden and then shown, and tells the outcomes apart by
// the text lying on the clipboard.
void TestCopyInfoPaletteText(HWND frame) {
    InfoPanelDialog* information = InfoPanelDialog::Get();
    if (!information) return;
    // Degree signs, a dash and two CJK characters: UTF-8 in, UTF-16 on the clipboard, the line
    // feed shown and copied as a line end.
    const std::string line1 = "Lat 45\xC2\xB0" "30' N", line2 = "Lon 7\xC2\xB0" "15' E \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC";
    const std::string text = line1 + "\r\n" + line2;
    information->SetText(line1 + "\n" + line2);
    ShowWindow(information->hwnd, SW_HIDE);
    // A known text, so that a command which wrongly copies or empties the clipboard can be told
    // from one that leaves it alone.
    PutClipboardText("before");
    Check(Enabled(frame, 40188) == 0, "Copy Info Palette Text is greyed while the information palette is hidden");
    // Sent straight to the frame, the command is not held back by a greyed menu item, so the
    // frame's own handling has to refuse it.
    Command(frame, 40188);
    Check(ClipboardText() == "before", "a greyed Copy Info Palette Text (its accelerator too) leaves the clipboard");
    // Shown without being activated, as the command depends on the palette being visible and not
    // on its having the focus.
    ShowWindow(information->hwnd, SW_SHOWNOACTIVATE);
    Check(Enabled(frame, 40188) == 1, "Copy Info Palette Text is enabled while the information palette shows");
    Command(frame, 40188);
    Check(ClipboardText() == text, "Copy Info Palette Text puts the palette's text on the clipboard, accents and all");
}

// Takes the three choices through a whole cycle: none stored, all dialogs cancelled, all
// confirmed, then each reset in turn. The scripted dialogs answer at once, so no command waits for
// a user.
void TestNewMapCommands(HWND frame) {
    // `edit` and `reset` are command ids, while `choice` is the number handed to
    // NewMapChoiceStored; the facade's constants must therefore agree with the cases 0, 1 and 2
    // there.
    struct Choice {
        const char* name;
        int edit, reset, choice;
    } choices[] = {{"databases", 40197, 40200, ShellFacade::kNewMapDatabases},
                   {"graticule", 40198, 40201, ShellFacade::kNewMapGraticule},
                   {"line styles", 40199, 40202, ShellFacade::kNewMapLineStyles}};
    FrameCommandsTestSupport::ClearNewMapChoices();
    // No menu is really opened here, so the message that Windows sends before showing one is sent
    // by hand; the frame then updates the grey marks that GetMenuState reads.
    SendMessageW(frame, WM_INITMENU, WPARAM(FrameMenus::gMenuBar), 0);
    for (const Choice& c : choices)
        Check(Enabled(frame, c.reset) == 0 && (GetMenuState(FrameMenus::gMenuBar, UINT(c.reset), MF_BYCOMMAND) & MF_GRAYED),
              std::string("without a new-map ") + c.name + " choice its Reset command is greyed");
    FrameCommandsTestSupport::ScriptNewMapDialogs(false);
    // All three commands run before anything is checked, so the count of 3 covers one dialog for
    // each of them.
    for (const Choice& c : choices) Command(frame, c.edit);
    bool anyStored = false;
    for (const Choice& c : choices) anyStored = anyStored || FrameCommandsTestSupport::NewMapChoiceStored(c.choice);
    Check(FrameCommandsTestSupport::NewMapDialogsShown() == 3 && !anyStored,
          "each Preferences > New Map command opens its dialog; Cancel stores nothing");
    FrameCommandsTestSupport::ScriptNewMapDialogs(true);
    for (const Choice& c : choices) {
        Command(frame, c.edit);
        Check(FrameCommandsTestSupport::NewMapChoiceStored(c.choice) && Enabled(frame, c.reset) == 1,
              std::string("OK in the new-map ") + c.name + " dialog stores the choice and enables its Reset");
    }
    // The marks in the menu still date from before the choices were stored; only another
    // WM_INITMENU brings them up to date.
    SendMessageW(frame, WM_INITMENU, WPARAM(FrameMenus::gMenuBar), 0);
    Check(!(GetMenuState(FrameMenus::gMenuBar, 40201, MF_BYCOMMAND) & MF_GRAYED), "the menu shows the enabled Reset");
    // Each Reset drops its own choice only, and the stored settings say so.
    for (std::size_t i = 0; i < std::size(choices); ++i) {
        Command(frame, choices[i].reset);
        bool othersKept = true;
        // Looks only at the later choices, as the earlier ones have been reset by now: the first
        // pass checks two others, the second one, and the last none, leaving `othersKept` true.
        for (std::size_t j = i + 1; j < std::size(choices); ++j)
            othersKept = othersKept && FrameCommandsTestSupport::NewMapChoiceStored(choices[j].choice);
        Check(!FrameCommandsTestSupport::NewMapChoiceStored(choices[i].choice) &&
                  Enabled(frame, choices[i].reset) == 0 && othersKept,
              std::string("Reset New Map ") + choices[i].name + " drops that choice, saves, and keeps the others");
    }
}

// Notes the calls in the order they arrive, so one comparison of vectors shows a missing, doubled
// or misdirected command.
class RecordingServices final : public FrameCommands::IServices {
public:
    void ShowPreferences() override { calls.push_back("preferences"); }
    void ShowCredits() override { calls.push_back("credits"); }
    void ShowFontList() override { calls.push_back("fonts"); }
    void ShowUsersManual() override { calls.push_back("manual"); }
    std::vector<std::string> calls;
};

void TestServiceAndHelpCommands(HWND frame) {
    auto services = std::make_shared<RecordingServices>();
    const auto previous = FrameCommands::SetServices(services);
    // The ids stand in the order of `expected` below; changing one list means changing the other.
    for (int id : {40196, 40184, 40187, 40225}) Command(frame, id);
    // The earlier services go back before the check, so later commands no longer reach this
    // recorder.
    FrameCommands::SetServices(previous);
    const std::vector<std::string> expected{"preferences", "credits", "fonts", "manual"};
    Check(services->calls == expected, "Preferences, Credits, Available Fonts and User's Manual reach their services");

    // From here on the recording shell takes the place of the desktop's; nothing in this test puts
    // the former one back.
    FrameCommandsTestSupport::RecordOpenedTargets();
    for (int id : {40161, 40162, 40163, 40164}) Command(frame, id);
    const std::vector<std::string> opened = FrameCommandsTestSupport::OpenedTargets();
    const std::vector<std::string> pages{
        ShellFacade::WebPageAddress(ShellFacade::kWebReleaseNotes),
        ShellFacade::WebPageAddress(ShellFacade::kWebUpdates), ShellFacade::WebPageAddress(ShellFacade::kWebForums),
        ShellFacade::WebPageAddress(ShellFacade::kWebReportBug)};
    // Without this, four equal addresses would let the comparison pass even if every command
    // opened the same page.
    bool distinctWebPages = true;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) distinctWebPages = distinctWebPages && pages[i] != pages[j];
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    Check(opened == pages && distinctWebPages && pages[0].rfind("http", 0) == 0,
          "the four web pages go to the launcher, first " +
              (opened.empty() ? std::string("nothing") : opened.front()));
    Check(ShellFacade::WebPageAddress(4).empty() && ShellFacade::WebPageAddress(-1).empty(),
          "no address for a page number outside the four");
}

// Records every WM_NCACTIVATE sent to a window of this thread.
std::vector<std::pair<HWND, WPARAM>> gActivationSends;
// A WH_CALLWNDPROC hook runs before the window procedure receives a sent message, so a message is
// recorded ahead of those its handler sends on. That gives the list the order TestSyncNCActivate
// expects.
LRESULT CALLBACK RecordActivation(int code, WPARAM wParam, LPARAM lParam) {
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // lParam points to a CWPSTRUCT only when the code is HC_ACTION, so the code is tested before
    // `sent` is read.
    if (code == HC_ACTION && sent->message == WM_NCACTIVATE) gActivationSends.emplace_back(sent->hwnd, sent->wParam);
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK PlainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, message, wParam, lParam);
}

// Sends WM_NCACTIVATE by hand with chosen targets and partner windows, and compares what the hook
// recorded with the exact list expected. It needs the three palettes created by the earlier tests.
void TestSyncNCActivate(HWND frame) {
    const std::vector<HWND> palettes = WindowBase::FloatingWindows();
    WNDCLASSW plain{};
    plain.lpfnWndProc = PlainWindowProc;
    plain.hInstance = gInstance;
    plain.lpszClassName = L"FrameCommandsOtherApplication";
    RegisterClassW(&plain);
    // Belongs to this program, but is neither the frame nor a palette, which is what makes it
    // stand for a foreign window here. It is created without WS_VISIBLE, so making it does not
    // disturb the activation.
    const HWND other = CreateWindowExW(0, L"FrameCommandsOtherApplication", L"other", WS_OVERLAPPEDWINDOW, 700, 500,
                                       200, 150, nullptr, nullptr, gInstance, nullptr);
    // With a null module and this thread's id, the hook procedure lies in this program and sees
    // only messages sent to this thread's windows.
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, RecordActivation, nullptr, GetCurrentThreadId());
    Check(hook != nullptr && palettes.size() == 3, "three palettes and the frame make the activation group");

    // `target` receives the message with `active` as its flag, and `lParamWindow` is the window on
    // the other side of the change. `forwards` is false where both sides belong to the group,
    // since the group as a whole then stays active.
    struct Case {
        const char* what;
        HWND target;
        WPARAM active;
        HWND lParamWindow;
        bool forwards;
    } cases[] = {
        {"another application's window taking activation from the frame deactivates every palette", frame, FALSE, other,
         true},
        {"the frame becoming active activates every palette with it", frame, TRUE, other, true},
        {"a palette losing activation to another application's window deactivates the frame and the other palettes",
         palettes.empty() ? nullptr : palettes[0], FALSE, other, true},
        {"activation moving from the frame to a palette forwards nothing", frame, FALSE,
         palettes.empty() ? nullptr : palettes[1], false},
        {"activation moving from a palette to the frame forwards nothing", palettes.empty() ? nullptr : palettes[2],
         FALSE, frame, false},
    };
    std::vector<HWND> group = palettes;
    // The frame goes last because the expected lists are built in the order of `group` and
    // compared element by element.
    group.push_back(frame);
    // The sends to the group's members (the frame's default processing also tells its MDI client).
    const auto groupSends = [&group] {
        std::vector<std::pair<HWND, WPARAM>> sends;
        for (const auto& send : gActivationSends)
            if (std::find(group.begin(), group.end(), send.first) != group.end()) sends.push_back(send);
        return sends;
    };
    for (const Case& c : cases) {
        // Emptied for each case, which also discards sends recorded between the cases.
        gActivationSends.clear();
        SendMessageW(c.target, WM_NCACTIVATE, c.active, LPARAM(c.lParamWindow));
        const auto sends = groupSends();
        // The message itself first; then, when forwarding, each other member once, in group order
        // (palettes as listed, the frame last), with the same flag and nothing sent back.
        std::vector<std::pair<HWND, WPARAM>> expected{{c.target, c.active}};
        // For the first case this gives four entries: the frame, then palettes 0, 1 and 2, all
        // with FALSE. For the third it is palette 0, then 1, 2 and the frame. A case that does not
        // forward keeps its single entry.
        if (c.forwards)
            for (HWND member : group)
                if (member != c.target) expected.emplace_back(member, c.active);
        Check(sends == expected, std::string(c.what) + " (" + std::to_string(sends.size()) + " sends)");
    }
    if (hook) UnhookWindowsHookEx(hook);
    DestroyWindow(other);
}

// The whole registered sets run, the tests' own probes among them (FrameCommandsTestSupport), and
// every self-test passes: the frame shows no error box afterwards. (The self-tests find their
// files beside the program, which Wine's loader is not: the program names its own location.)
void TestSelfTestsAndBenchmarks(HWND frame) {
    // Takes the place of the frame's prompts for both commands, so errors end up in `messages`,
    // where the checks can read them; the earlier prompts go back at the end.
    auto boxes = std::make_shared<ShellPrompts::ScriptedPrompts>();
    const auto previous = ShellPrompts::Install(boxes);
    // Reads the messages when called, not when defined, so the same lambda serves both checks and
    // adds the error texts to a failing one.
    const auto errorsShown = [&boxes] {
        std::string texts;
        for (const auto& box : boxes->messages) texts += " \"" + box.text + "\"";
        return texts.empty() ? std::string(" none") : texts;
    };
    // The counter runs for the whole life of the program, so the check asks for exactly one run
    // more than before and not for a fixed number.
    const int probeRuns = FrameCommandsTestSupport::ProbeSelfTestRuns();
    Command(frame, 40059);
    Pump(300);  // the frame shows what was queued on its next ticks
    Check(FrameCommandsTestSupport::ProbeSelfTestRuns() == probeRuns + 1,
          "Test > Run Tests runs the registered self-tests");
    Check(boxes->messages.empty(), "Test > Run Tests reports no failure; errors shown:" + errorsShown());
    // Cleared so that an error from the self-tests is not reported a second time against the
    // benchmarks.
    boxes->messages.clear();
    const std::string results = FrameCommandsTestSupport::BenchmarkResultsPath();
    // Removes results left by an earlier run; otherwise an old line with the probe's name could
    // satisfy the check without any benchmark having run. The core gives a POSIX path, which the
    // Windows call needs converted.
    DeleteFileW(WinUIGlobals::Wide(WinUIGlobals::FromPosixPath(results)));
    Command(frame, 40060);
    Pump(300);
    const std::string written = FrameCommandsTestSupport::ReadTextFile(results);
    // The tab before and the line feed after the name make this match a whole last column, not a
    // longer name that merely contains the probe's.
    Check(written.find("\tShellFrameCommandProbe\n") != std::string::npos && boxes->messages.empty(),
          "Test > Run Benchmarks runs the registered benchmarks into " + results + "; errors shown:" + errorsShown());
    ShellPrompts::Install(previous);
}

class SpinClient final : public ISpinTimerFire {
public:
    explicit SpinClient(bool leaveOnFirstFire) : fLeave(leaveOnFirstFire) {}
    void Fire() override {
        ++fires;
        // Changes the frame's list of clients from inside the call the frame is making to one of
        // them, the case in which a careless walk over that list would skip or repeat a client.
        if (fLeave && fires == 1) MDIFrameWindow::Get()->RemoveSpinTimerClient(this);
    }
    int fires = 0;

private:
    bool fLeave;
};

// Follows the timer from no clients, through two, to none again, with a busy section in between.
// Timer messages arrive only while messages are pumped, so each expectation comes with a Pump or
// PumpUntil.
void TestSpinTimer(HWND frame) {
    MDIFrameWindow* window = MDIFrameWindow::Get();
    // KillTimer returns FALSE when the window has no timer with that id, which makes it a probe
    // for timer 2. Had the timer been running, the probe would also have stopped it.
    Check(KillTimer(frame, 2) == FALSE, "without spin-timer clients the spin timer does not run");
    SpinClient leaving(true);
    SpinClient staying(false);
    // Added first, so the client that removes itself has another one behind it which must still
    // get its turn.
    window->AddSpinTimerClient(&leaving);
    window->AddSpinTimerClient(&staying);
    // Waiting for three fires of `staying` gives `leaving` at least two further occasions to be
    // fired by mistake before its count is checked.
    const bool bothFired = PumpUntil(3000, [&] { return leaving.fires >= 1 && staying.fires >= 3; });
    Check(bothFired && leaving.fires == 1,
          "the spin timer fires its clients; one that removes itself while firing fires no more (" +
              std::to_string(leaving.fires) + ", " + std::to_string(staying.fires) + ")");
    WindowBase::BeginBusy();
    const int beforeBusy = staying.fires;
    // Messages go on being handled during the wait, so an unchanged count comes from the busy
    // section and not from a stalled queue.
    Pump(300);
    const int duringBusy = staying.fires;
    WindowBase::EndBusy();
    Check(duringBusy == beforeBusy, "the spin timer does not fire during a busy section");
    Check(PumpUntil(3000, [&] { return staying.fires > duringBusy; }), "it fires again once the busy section ends");
    // Both clients live on this function's stack and were handed over by address, so each has to
    // be off the frame's list before the function returns; `leaving` took itself off.
    window->RemoveSpinTimerClient(&staying);
    const int afterRemoval = staying.fires;
    Pump(300);
    Check(staying.fires == afterRemoval && KillTimer(frame, 2) == FALSE,
          "removing the last client stops the spin timer");
}

}  // namespace

namespace FrameCommandsWineTest {

void Run() {
    // A frame of its own, as the program makes it: the menus loaded afresh (an earlier frame took
    // its menu bar with it).
    ShellStartup::LoadMenus(false, false);
    MDIFrameWindow* frame = MDIFrameWindow::Create();
    Check(frame != nullptr, "a frame for the command tests");
    if (frame) {
        MDIFrameWindow::RestorePlacement();
        Pump(600);  // the deferred start-up's splash ends by its time limit
        // The order matters: the placement test needs a store without placements and creates the
        // palettes, and the copy and activation tests then use the same windows.
        TestPalettePlacement(frame->hwnd);
        TestCopyInfoPaletteText(frame->hwnd);
        TestNewMapCommands(frame->hwnd);
        TestServiceAndHelpCommands(frame->hwnd);
        TestSelfTestsAndBenchmarks(frame->hwnd);
        TestSyncNCActivate(frame->hwnd);
        TestSpinTimer(frame->hwnd);
        const HWND frameWindow = frame->hwnd;
        DestroyWindow(frameWindow);
        // Windows destroys owned windows together with their owner, so the palettes must also have
        // left the floating list and the information palette must no longer be registered.
        Check(WindowBase::FloatingWindows().empty() && !InfoPanelDialog::Existing(),
              "the palettes are destroyed with the frame");
        MSG message;
        // Takes any WM_QUIT out of the queue, since one left behind would end the next message
        // loop run on this thread.
        while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
}

}  // namespace FrameCommandsWineTest
