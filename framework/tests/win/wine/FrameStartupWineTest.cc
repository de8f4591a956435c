// The frame's start-up and heartbeat under Wine, in a process of their own: the deferred start-up's
// order (the missing-databases warning, then the splash, then the documents named on the command
// line), the "Persist History..." item that a special setting asks for, the preferences file
// written by the 50 ms timer and once more at the end, dropped images placed into the document in
// front, and the splash: where it stands, its picture with the version line, and what dismisses it.

#include "FrameStartupWineTest.h"

#include "FrameStartupTestSupport.h"
#include "ShellTestSupport.h"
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
#include <shlobj.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace FrameStartupWineTest {
namespace {

using WineChecks::Check;
using WineChecks::DropFiles;
using WineChecks::Pump;
using WineChecks::PumpUntil;

// Tells the databases warning from the other message boxes, both when counting and when checking
// its text.
const std::string kWarningCaption = "Missing Default Lumora Databases";
// Compared as the beginning of the warning; the rest of the text is checked for the databases
// folder.
const std::string kWarningStart = "Make sure you have run the Lumora Databases installer.  There are no usable databases in:\n";

// Searches by window class, so the splash is found without knowing its title; null means that none
// stands.
HWND FindSplash() { return FindWindowW(L"SplashWindow", nullptr); }

// The scripted prompts, noting for each message box whether the splash or a document window
// stood while it was up.
class ObservingPrompts final : public ShellPrompts::IPrompts {
public:
    // A snapshot taken as the box is asked for, since by the time a test looks, the splash and the
    // document windows may have changed.
    struct Seen {
        ShellPrompts::MessageRequest request;
        bool splashUp = false;
        std::size_t documentWindows = 0;
    };
    ShellPrompts::Answer Message(const ShellPrompts::MessageRequest& request) override {
        // Noted before the answer is given, so the snapshot shows the state the box was raised in.
        seen.push_back({request, FindSplash() != nullptr, DocumentWindowManagerWin::AllWindows().size()});
        return scripted.Message(request);
    }
    // This prompt and those after it go straight to the scripted ones and leave no entry in
    // `seen`.
    std::vector<std::string> OpenFiles(const ShellPrompts::OpenRequest& r) override { return scripted.OpenFiles(r); }
    std::optional<ShellPrompts::SaveAnswer> SaveFile(const ShellPrompts::SaveRequest& r) override {
        return scripted.SaveFile(r);
    }
    std::optional<std::string> BrowseForFolder(const ShellPrompts::FolderRequest& r) override {
        return scripted.BrowseForFolder(r);
    }
    ShellPrompts::ColorAnswer PickColor(const ShellPrompts::ColorRequest& r) override {
        return scripted.PickColor(r);
    }
    ShellPrompts::PrintAnswer Print(const ShellPrompts::PrintRequest& r) override { return scripted.Print(r); }
    int PopUpMenu(const ShellPrompts::MenuRequest& r) override { return scripted.PopUpMenu(r); }

    int Count(const std::string& caption) const {
        int count = 0;
        // The comparison adds 1 for each box with this caption and 0 for another.
        for (const Seen& s : seen) count += s.request.caption == caption;
        return count;
    }

    ShellPrompts::ScriptedPrompts scripted;
    std::vector<Seen> seen;
};

// The same object that Run installs as the shell's prompts, kept here so that the tests and the
// timer callback can read what was asked.
std::shared_ptr<ObservingPrompts> gPrompts;

// What a thread timer sees of the splash while it stands, and what it does to it.
struct SplashWatch {
    // What WatchSplash does once the splash has stood long enough: nothing, a click after 1000 ms,
    // or a close or quit request after 100 ms.
    enum class Act { kNothing, kClickAfterASecond, kClose, kQuit };
    Act act = Act::kNothing;
    bool capture = false;
    // Null until a tick first finds the splash; this also marks whether the fields taken at first
    // sight are filled.
    HWND splash = nullptr;
    DWORD firstSeen = 0;
    RECT rect{};
    LONG_PTR exStyle = 0;
    HWND owner = nullptr;
    bool visible = false;
    bool ownerDisabled = false;
    // Stays -1 when the splash was never seen, which no real count can be.
    int warningsWhenShown = -1;
    std::size_t documentsWhenShown = 0;
    bool upAfterASecond = false;
    // Set with the posted message, after which further ticks do nothing.
    bool acted = false;
    WineChecks::Screen screen;
};
// Filled by WatchSplash, and reset before each watched splash and each frame start so that nothing
// carries over from the one before.
SplashWatch gWatch;

// Runs as a timer without a window, so whichever message loop is dispatching calls it, including
// one that runs while the splash stands. The first tick that finds the splash records its state;
// later ticks may capture the screen and carry out the chosen act.
void CALLBACK WatchSplash(HWND, UINT, UINT_PTR, DWORD) {
    const HWND splash = FindSplash();
    if (!splash || gWatch.acted) return;
    // Taken once, at first sight, so the counts of warnings and documents tell what had happened
    // before the splash came rather than what followed it.
    if (!gWatch.splash) {
        gWatch.splash = splash;
        gWatch.firstSeen = GetTickCount();
        GetWindowRect(splash, &gWatch.rect);
        gWatch.exStyle = GetWindowLongPtrW(splash, GWL_EXSTYLE);
        gWatch.owner = GetWindow(splash, GW_OWNER);
        gWatch.visible = IsWindowVisible(splash) != FALSE;
        gWatch.ownerDisabled = gWatch.owner && !IsWindowEnabled(gWatch.owner);
        gWatch.warningsWhenShown = gPrompts ? gPrompts->Count(kWarningCaption) : -1;
        gWatch.documentsWhenShown = DocumentWindowManagerWin::AllWindows().size();
    }
    // The unsigned difference stays right even when the tick count wraps round to zero between the
    // two readings.
    const DWORD elapsed = GetTickCount() - gWatch.firstSeen;
    // One capture per watch, at least 150 ms after first sight; the empty pixel list shows that it
    // is still to be taken.
    if (gWatch.capture && gWatch.screen.pixels.empty() && elapsed >= 150) gWatch.screen = WineChecks::CaptureScreen();
    switch (gWatch.act) {
    case SplashWatch::Act::kNothing: break;
    case SplashWatch::Act::kClickAfterASecond:
        if (elapsed >= 1000) {
            // Noted before the click is posted, because the click is meant to take the splash
            // away.
            gWatch.upAfterASecond = IsWindow(splash) && IsWindowVisible(splash);
            // The click lands at (320, 205), the middle of the 640 x 410 splash. It is posted, so
            // this callback returns before the splash handles it.
            PostMessageW(splash, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(320, 205));
            gWatch.acted = true;
        }
        break;
    case SplashWatch::Act::kClose:
        if (elapsed >= 100) {
            PostMessageW(splash, WM_CLOSE, 0, 0);
            gWatch.acted = true;
        }
        break;
    case SplashWatch::Act::kQuit:
        if (elapsed >= 100) {
            // The exit code 7 is a mark by which TestSplashDismissal recognises this very request
            // afterwards.
            PostQuitMessage(7);
            gWatch.acted = true;
        }
        break;
    }
}

// Shows the splash as `show` does under the watch; the milliseconds it stood.
DWORD WatchedSplash(SplashWatch::Act act, bool capture, void (*show)()) {
    // The reset must come before the timer starts, or a tick could judge the new splash by the old
    // `acted` or `splash`.
    gWatch = SplashWatch{};
    gWatch.act = act;
    gWatch.capture = capture;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, WatchSplash);
    const DWORD start = GetTickCount();
    // The measured time is that of the splash only because `show` returns after the splash has
    // gone.
    show();
    const DWORD took = GetTickCount() - start;
    KillTimer(nullptr, timer);
    return took;
}

// Dispatches messages until WM_QUIT, which it takes off the queue so that it cannot end a later
// loop. Without one it gives up after about 3 seconds, and the caller's own check has to notice
// the failure.
void RunUntilQuit() {
    MSG message;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 3000) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    }
}

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

// Finds the position from the command id, looking at this menu's own items and not into sub-menus;
// -1 means not there.
int MenuPosition(HMENU menu, UINT command) {
    for (int i = 0; i < GetMenuItemCount(menu); ++i)
        if (GetMenuItemID(menu, i) == command) return i;
    return -1;
}

std::string MenuText(HMENU menu, int position) {
    // The zeroed buffer makes an item without text, such as a separator, come out as an empty
    // string.
    wchar_t text[256] = {};
    GetMenuStringW(menu, UINT(position), text, 255, MF_BYPOSITION);
    return WinUIGlobals::ToUTF8(text);
}

// Makes the frame as the program does (its menus freshly loaded) and runs its deferred start-up,
// which opens the command line's document; null when it failed.
MDIFrameWindow* StartFrame() {
    ShellStartup::LoadMenus(false, false);
    SplashWindow::SetTimeLimitMilliseconds(300);
    // The default act is kNothing, so during a start the timer records the splash but does not
    // dismiss it.
    gWatch = SplashWatch{};
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, WatchSplash);
    MDIFrameWindow* frame = MDIFrameWindow::Create();
    if (frame) {
        MDIFrameWindow::RestorePlacement();
        // The document's window alone is not enough: the splash must be gone too before the tests
        // go on. After 20 seconds the wait ends anyway and the callers' checks report what is
        // missing.
        PumpUntil(20000, [] { return DocumentWindowManagerWin::AllWindows().size() == 1 && !FindSplash(); });
        Pump(200);
    }
    // Also reached when no frame was created, so the timer never outlives the start.
    KillTimer(nullptr, timer);
    return frame;
}

// Closes the frame as Exit does (its documents are unchanged), which ends the message loop.
void StopFrame(MDIFrameWindow* frame) {
    SendMessageW(frame->hwnd, WM_CLOSE, 0, 0);
    // Takes the quit request that the frame's closing leaves, so that the second start of this
    // process does not find it.
    RunUntilQuit();
    Check(MDIFrameWindow::Get() == nullptr, "the frame closes with its documents");
}

// A first start without databases: one warning, before the splash, and the splash before the
// command line's document; no "Persist History..." without the special setting.
void TestDeferredStartup(const std::string& folder) {
    // The file named here is meant not to exist, which leaves the settings at their defaults.
    FrameStartupTestSupport::UseSpecialSettings(folder + "/no-special-settings.xml");
    gPrompts->seen.clear();
    MDIFrameWindow* frame = StartFrame();
    Check(frame != nullptr, "the frame is created");
    if (!frame) return;
    Check(gPrompts->Count(kWarningCaption) == 1, "the start-up warns once that there are no databases, got " +
                                                     std::to_string(gPrompts->Count(kWarningCaption)));
    for (const auto& seen : gPrompts->seen) {
        if (seen.request.caption != kWarningCaption) continue;
        // rfind with position 0 matches at the very beginning or not at all, so this is a "starts
        // with" test.
        Check(seen.request.text.rfind(kWarningStart, 0) == 0 && seen.request.icon == ShellPrompts::Icon::kWarning &&
                  seen.request.text.find("Quillfen/Databases/Default") != std::string::npos,
              "the warning names the default databases folder: " + seen.request.text);
        Check(!seen.splashUp && seen.documentWindows == 0, "the warning comes before the splash and the documents");
    }
    // Both counts were taken by the timer when it first saw the splash: one warning and no
    // document window by then proves the order.
    Check(gWatch.splash != nullptr && gWatch.warningsWhenShown == 1 && gWatch.documentsWhenShown == 0,
          "the splash stands after the warning and before the command line's document opens");
    Check(DocumentWindowManagerWin::AllWindows().size() == 1, "then the command line's document opens");
    // The 23 items here are matched by 24 in TestPersistHistoryItem, where the special setting
    // adds one.
    Check(MenuPosition(FrameMenus::gFileMenu, 50000) == -1 && GetMenuItemCount(FrameMenus::gFileMenu) == 23,
          "without \"menu/show_persist_history\" the File menu has no \"Persist History...\"");
    StopFrame(frame);
}

void TestPersistHistoryItem(MDIFrameWindow* frame) {
    const HMENU file = FrameMenus::gFileMenu;
    const int count = GetMenuItemCount(file);
    const int at = MenuPosition(file, 50000);
    // With 24 items the entry has to be at position 22 and Exit, 40040, at 23.
    Check(count == 24 && at == count - 2 && MenuText(file, at) == "Persist History..." &&
              GetMenuItemID(file, count - 1) == 40040,
          "with \"menu/show_persist_history\" true, \"Persist History...\" (50000) stands just before Exit");
    Check(SendMessageW(frame->hwnd, MDIFrameWindow::kMsgIsCommandEnabled, 50000, 0) == 1,
          "it is enabled with a document open");
    // The recorder must be in place before the command, or the report would open in the real page
    // dialog.
    FrameStartupTestSupport::RecordPages();
    SendMessageW(frame->hwnd, WM_COMMAND, 50000, 0);
    const auto captions = FrameStartupTestSupport::PageCaptions();
    Check(captions.size() == 1 && captions[0] == "Persist History",
          "choosing it shows the document's \"Persist History\" report");
}

// The preferences file is written by the frame's timer after a change, not by the change itself,
// and not again while nothing changes.
void TestPreferencesWrittenByTheTimer() {
    using FrameStartupTestSupport::StoredPreferenceBool;
    // Lets the timer write whatever earlier steps changed, so that the stamp taken next belongs to
    // a settled file.
    Pump(300);
    const long long quiet = FrameStartupTestSupport::PreferencesFileStamp();
    Pump(400);
    Check(FrameStartupTestSupport::PreferencesFileStamp() == quiet, "an unchanged store is not written again");
    FrameStartupTestSupport::SetPreferenceBool("frameTimerProbe", true);
    // No message is dispatched between the change and this reading, so the timer cannot have run
    // yet. The result is -1 rather than 0 because the file does not hold the key at all.
    Check(StoredPreferenceBool("frameTimerProbe") == -1, "a change is in memory only until the timer runs");
    Check(PumpUntil(1000, [] { return StoredPreferenceBool("frameTimerProbe") == 1; }),
          "the frame's timer writes the changed preference into the preferences file");
    // Leaves false in the file, which the last check of Run needs: there the stored value has to
    // go from 0 to 1.
    FrameStartupTestSupport::SetPreferenceBool("frameTimerProbe", false);
    Check(PumpUntil(1000, [] { return StoredPreferenceBool("frameTimerProbe") == 0; }),
          "a second change is written too");
}

void TestDroppedFiles(MDIFrameWindow* frame, const std::string& folder, const std::string& documentPath) {
    // The support functions find the document by its file name without the folder.
    const std::string name = documentPath.substr(documentPath.rfind('/') + 1);
    // This image has to stand beside the document before the test runs.
    const std::string image = folder + "/placed.tif";
    const std::string capitals = folder + "/PLACED COPY.TIF";
    // FALSE lets the copy replace one left by an earlier run.
    CopyFileW(WinUIGlobals::Wide(WinUIGlobals::FromPosixPath(image)),
              WinUIGlobals::Wide(WinUIGlobals::FromPosixPath(capitals)), FALSE);
    // The checks below compare with this count, so the document may hold any number of items to
    // begin with.
    const std::size_t before = ShellTestSupport::PageItemCount(name);
    gPrompts->seen.clear();
    DropFiles(frame->hwnd, {image, folder + "/missing.jpg", capitals});
    // Three files are dropped and two exist, so the count grows by 2. An empty `seen` shows that
    // the missing one raised no message box.
    Check(ShellTestSupport::PageItemCount(name) == before + 2 && DocumentWindowManagerWin::AllWindows().size() == 1 &&
              ShellTestSupport::OpenDocumentCount() == 1 && gPrompts->seen.empty(),
          "images dropped on the frame (\".tif\", \".TIF\") are placed into the document in front, a missing one "
          "is skipped, nothing opens and nothing is reported: " +
              std::to_string(ShellTestSupport::PageItemCount(name) - before) + " placed");

    // The placed images have changed the document, so the answer to the question about saving must
    // be ready before the command that closes it.
    gPrompts->scripted.messageAnswers = {ShellPrompts::Answer::kNo};
    SendMessageW(frame->hwnd, WM_COMMAND, 57602, 0);
    Check(DocumentWindowManagerWin::AllWindows().empty(), "the document is closed without saving");
    gPrompts->seen.clear();
    DropFiles(frame->hwnd, {image});
    Pump(200);
    Check(DocumentWindowManagerWin::AllWindows().empty() && gPrompts->Count("Error") == 1,
          "with no document open a dropped image is offered to Open, which reports that it cannot open it");
    DropFiles(frame->hwnd, {documentPath});
    // The count is back at `before`, without the two placed images, because the document was
    // closed unsaved and is read from its file again.
    Check(DocumentWindowManagerWin::AllWindows().size() == 1 && ShellTestSupport::PageItemCount(name) == before,
          "a dropped document opens, as it was saved");
}

// Where the splash stands and what it shows, from a capture of the screen while it stands.
void TestSplashPicture(MDIFrameWindow* frame, const std::string& folder) {
    // Must be set before Show, whose argument true asks for the time limit.
    SplashWindow::SetTimeLimitMilliseconds(400);
    const DWORD took = WatchedSplash(SplashWatch::Act::kNothing, true, [] { SplashWindow::Show(true); });
    // The lower bound is 50 ms under the limit because the tick count advances in coarse steps;
    // the upper one leaves room for a slow machine.
    Check(took >= 350 && took < 3000, "with its time limit the splash goes by itself, after " + std::to_string(took) + " ms");
    // These values were taken while the splash stood, since its window no longer exists here.
    Check(gWatch.splash && gWatch.visible && (gWatch.exStyle & WS_EX_LAYERED) && gWatch.owner == frame->hwnd &&
              gWatch.ownerDisabled,
          "the splash is a visible layered window owned by the frame, which it disables");
    Check(!FindSplash() && IsWindowEnabled(frame->hwnd), "afterwards it is gone and the frame is enabled again");

    // Centred on the frame's monitor, its middle at 40 % of the work area's height.
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(frame->hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    // Half of the splash's width, 320, is taken from the middle of the work area. For a work area
    // from (0, 0) to (1024, 768) the left edge is 512 - 320 = 192.
    const long left = (work.left + work.right) / 2 - 320;
    // In the same example 0.4 * 768 = 307.2 rounds to 307, and less half the height, 205, the top
    // is 102.
    const long top = work.top + std::lrint(0.4 * (work.bottom - work.top)) - 205;
    const RECT& r = gWatch.rect;
    Check(r.left == left && r.top == top && r.right - r.left == 640 && r.bottom - r.top == 410,
          "the splash is 640 x 410 at (" + std::to_string(left) + ", " + std::to_string(top) + "): " + Describe(r));

    const WineChecks::Screen& screen = gWatch.screen;
    // The samples below index the capture from the splash's corner, so a splash partly off the
    // captured screen has to stop the test here.
    if (screen.pixels.empty() || r.left < 0 || r.top < 0 || r.right > screen.width || r.bottom > screen.height) {
        Check(false, "the screen was captured with the splash on it");
        return;
    }
    WineChecks::SaveBMP(screen, folder + "/frame-splash.bmp");
    // Takes coordinates within the splash, so the positions below hold wherever it stands.
    const auto at = [&](int x, int y) { return screen.At(r.left + x, r.top + y); };
    // The captured pixels hold red in the third byte and blue in the lowest, the other way round
    // from a COLORREF.
    const auto red = [](DWORD p) { return int((p >> 16) & 0xFF); };
    const auto green = [](DWORD p) { return int((p >> 8) & 0xFF); };
    const auto blue = [](DWORD p) { return int(p & 0xFF); };
    // Each channel may be off by up to 7, so the colour need not match exactly.
    Check(std::abs(red(at(240, 170)) - 0x2f) < 8 && std::abs(green(at(240, 170)) - 0x6f) < 8 &&
              std::abs(blue(at(240, 170)) - 0x9f) < 8,
          "the picture's globe shows at its place: " + WineChecks::Hex(at(240, 170)));
    // The rounded corner is transparent: what lies beside the splash shows through it.
    Check(r.left >= 3 && WineChecks::Near(at(2, 2), screen.At(r.left - 3, r.top + 2)) && at(2, 2) != at(20, 20),
          "the picture's transparent corner shows what lies behind the splash: " + WineChecks::Hex(at(2, 2)));
    // The version line, grey on the picture's dark blue, from (386, 69); below it, before the
    // product name, the plain blue.
    const auto greyPixels = [&](int x0, int y0, int x1, int y1) {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const DWORD p = at(x, y);
                // Grey means red of at least 60 with neighbouring channels less than 30 apart:
                // (120, 120, 125) counts, while a dark blue such as (20, 40, 90) fails on its red.
                count += red(p) >= 60 && std::abs(red(p) - green(p)) < 30 && std::abs(green(p) - blue(p)) < 30;
            }
        return count;
    };
    // The right and bottom bounds are exclusive: this strip covers x 386 to 619 and y 69 to 84,
    // and the other two lie below it and to its left.
    const int versionLine = greyPixels(386, 69, 620, 85);
    const int below = greyPixels(386, 92, 620, 108);
    const int beside = greyPixels(330, 69, 384, 85);
    // More than 30 pixels, not an exact number, as the count depends on the font and on the
    // version's text.
    Check(versionLine > 30 && below == 0 && beside == 0,
          "the grey version line is drawn from (386, 69) and nowhere beside it: " + std::to_string(versionLine) +
              " grey pixels there, " + std::to_string(below) + " below, " + std::to_string(beside) + " to its left");
}

void TestSplashDismissal(MDIFrameWindow* frame) {
    // Set although the splashes here are shown without a limit: the click comes only after 1000
    // ms, so a splash that obeyed the 400 ms would be gone by then.
    SplashWindow::SetTimeLimitMilliseconds(400);
    // Help > About.
    const DWORD about = WatchedSplash(SplashWatch::Act::kClickAfterASecond, false,
                                      [] { SendMessageW(gMainWindow, WM_COMMAND, 40044, 0); });
    // At least 1000 ms must pass because the click is not posted earlier; the upper bound shows
    // that the click ended the splash.
    Check(gWatch.upAfterASecond && gWatch.acted && about >= 1000 && about < 4000,
          "from About the splash stays past the start-up's time limit and goes on a click, after " +
              std::to_string(about) + " ms");
    // Show(false) sets no time limit, so it is the posted WM_CLOSE that has to end this splash.
    const DWORD closed = WatchedSplash(SplashWatch::Act::kClose, false, [] { SplashWindow::Show(false); });
    Check(gWatch.acted && closed < 2000 && !FindSplash(), "WM_CLOSE ends the splash");
    const DWORD quit = WatchedSplash(SplashWatch::Act::kQuit, false, [] { SplashWindow::Show(false); });
    MSG message{};
    // Looks for WM_QUIT alone and checks the 7 that the watch posted. Taking it off the queue
    // matters as well: left there, it would end StopFrame's loop before the frame's own quit.
    const bool requeued = PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) && message.wParam == 7;
    Check(gWatch.acted && quit < 2000 && requeued && IsWindowEnabled(frame->hwnd),
          "a quit request ends the splash and stays queued for the program's own loop");
}

}  // namespace

// Starts the frame twice in one process, first without special settings and then with the file
// that asks for "Persist History...", and returns the number of failed checks. The special
// settings are reloaded before each start.
int Run(HINSTANCE instance, const std::string& document) {
    // The core and the test support work with POSIX paths, so the given path is converted once
    // here; the folder derived from it also takes the files that the tests write.
    const std::string documentPath = WinUIGlobals::ToPosixPath(WinUIGlobals::Wide(WinUIGlobals::FromUTF8(document)));
    const std::string folder = documentPath.substr(0, documentPath.rfind('/'));
    ShellStartup::NameProgramLocation();
    gPrompts = std::make_shared<ObservingPrompts>();
    ShellPrompts::Install(gPrompts);
    ShellFacade::Start(DocumentWindowManagerWin::Callbacks());
    gInstance = instance;
    StartupCallbacks::RunAll();
    // Loading this library registers the rich edit window class, which has to exist before a
    // window of that class can be created.
    LoadLibraryW(L"Riched20.dll");

    TestDeferredStartup(folder);

    const std::string settings = folder + "/specialsettings.xml";
    Check(FrameStartupTestSupport::WriteTextFile(
              settings, "<specialsettings><menu show_persist_history=\"true\"/></specialsettings>"),
          "the special settings file is written");
    FrameStartupTestSupport::UseSpecialSettings(settings);
    MDIFrameWindow* frame = StartFrame();
    Check(frame && DocumentWindowManagerWin::AllWindows().size() == 1, "a second frame opens the document again");
    if (frame) {
        TestPersistHistoryItem(frame);
        TestPreferencesWrittenByTheTimer();
        // This test leaves one freshly opened, unchanged document, so StopFrame can close the
        // frame later without a question about saving.
        TestDroppedFiles(frame, folder, documentPath);
        TestSplashPicture(frame, folder);
        TestSplashDismissal(frame);
        StopFrame(frame);
    }
    // Once more after the main loop: a change made after the last tick is written at the end.
    FrameStartupTestSupport::SetPreferenceBool("frameTimerProbe", true);
    // Read before Stop so that the check sees the stored value turn from 0 to 1 and knows that
    // Stop wrote it.
    const int beforeStop = FrameStartupTestSupport::StoredPreferenceBool("frameTimerProbe");
    ShellFacade::Stop();
    Check(beforeStop == 0 && FrameStartupTestSupport::StoredPreferenceBool("frameTimerProbe") == 1,
          "a change made after the last tick is written when the shell stops");
    std::printf("%d checks, %d failed\n", WineChecks::ChecksRun(), WineChecks::ChecksFailed());
    return WineChecks::ChecksFailed();
}

// Waits for a message box by its caption, checks how its text begins and presses OK. It sleeps
// without dispatching messages, so the box has to belong to another thread or process.
int AnswerBox(const std::string& caption, const std::string& textStart) {
    const WinUIGlobals::WideText wanted = WinUIGlobals::FromUTF8(caption);
    HWND box = nullptr;
    // Up to 600 looks, 100 ms apart, make the minute. The Sleep stands in the loop's step, so it
    // also runs once after the box is found, before its text is read.
    for (int i = 0; i < 600 && !box; ++i, Sleep(100)) box = FindWindowW(L"#32770", WinUIGlobals::Wide(wanted));
    if (!box) {
        Check(false, "a box \"" + caption + "\" stands within a minute");
        return 1;
    }
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1023);
    const std::string shown = WinUIGlobals::ToUTF8(text);
    Check(shown.rfind(textStart, 0) == 0, "the box \"" + caption + "\" says: " + shown);
    // Posted rather than sent, so this side does not wait inside the box's own handling of the
    // command.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Gives the box up to 5 seconds to go; IsWindow turns false once it is destroyed.
    for (int i = 0; i < 50 && IsWindow(box); ++i) Sleep(100);
    Check(!IsWindow(box), "its OK closes it");
    return WineChecks::ChecksFailed();
}

// Looks once, without waiting, and returns 1 when a box with this caption stands, so that like the
// functions above 0 means success.
int NoBox(const std::string& caption) {
    const WinUIGlobals::WideText wanted = WinUIGlobals::FromUTF8(caption);
    return FindWindowW(L"#32770", WinUIGlobals::Wide(wanted)) ? 1 : 0;
}

}  // namespace FrameStartupWineTest
