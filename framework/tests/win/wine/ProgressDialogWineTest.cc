// The progress dialog under Wine, over workers of known length run through the core's path for
// long operations: a worker of 1.5 s shows dialog 107 after about a second with its message, the
// rest of the shell greyed meanwhile; Cancel stops a longer one at once; one of 0.2 s shows
// nothing; a marquee worker's bar moves by itself. A thread timer watches the dialog from inside
// its modal loop (and, when asked, captures the screen while it stands).

#include "ProgressDialogWineTest.h"

#include "ProgressTestSupport.h"
#include "WineChecks.h"
#include "win/base/ShellResources.h"
#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/ShellFacade.h"
#include "win/dialogs/ProgressDialogBox.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace {

using WineChecks::Check;

struct Watch {
    DWORD started = 0;
    DWORD seenAfter = 0;  // milliseconds from the start until the dialog stood; 0: never
    std::string text;
    bool busy = false;
    bool barRange1000 = false;
    bool marquee = false;
    bool cancel = false;
    bool cancelPosted = false;
    std::string screenshot;
    bool screenshotTaken = false;
};
Watch* gWatch = nullptr;

void CALLBACK WatchDialog(HWND, UINT, UINT_PTR, DWORD) {
    if (!gWatch) return;
    const HWND dialog = FindWindowW(L"#32770", L"Progress");
    if (!dialog || !IsWindowVisible(dialog)) return;
    const DWORD now = GetTickCount() - gWatch->started;
    const HWND bar = GetDlgItem(dialog, IDC_PROGRESS_BAR);
    if (gWatch->seenAfter == 0) {
        gWatch->seenAfter = now;
        gWatch->busy = WindowBase::BusyDepth() > 0;
        gWatch->barRange1000 = SendMessageW(bar, PBM_GETRANGE, FALSE, 0) == 1000;
        gWatch->marquee = (GetWindowLongPtrW(bar, GWL_STYLE) & PBS_MARQUEE) != 0;
    }
    gWatch->text = WinUIGlobals::ToUTF8(WinUIGlobals::GetWindowTextUTF16(GetDlgItem(dialog, IDC_PROGRESS_TEXT)));
    if (!gWatch->screenshot.empty() && !gWatch->screenshotTaken && now > gWatch->seenAfter + 250) {
        gWatch->screenshotTaken = WineChecks::SaveBMP(WineChecks::CaptureScreen(), gWatch->screenshot);
    }
    if (gWatch->cancel && !gWatch->cancelPosted) {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        gWatch->cancelPosted = true;
    }
}

ProgressTestSupport::WorkerRun Watched(Watch& watch, double seconds, bool determinate, const std::string& message) {
    watch.started = GetTickCount();
    gWatch = &watch;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, WatchDialog);
    const auto run = ProgressTestSupport::RunWorker(seconds, determinate, message);
    KillTimer(nullptr, timer);
    gWatch = nullptr;
    return run;
}

constexpr int kFinished = 2, kCancelled = 3;

}  // namespace

namespace ProgressDialogWineTest {

void Run(const std::string& screenshot) {
    ShellFacade::InstallProgressDialog(ProgressDialogBox::Show);
    const std::string message = "Rendering T\xC5\x8Dky\xC5\x8D \xE2\x88\x82";

    Watch steady;
    steady.screenshot = screenshot;
    const auto ran = Watched(steady, 1.5, true, message);
    Check(steady.seenAfter >= 900 && steady.seenAfter <= 1500,
          "a 1.5 s worker shows the Progress dialog after about a second (" + std::to_string(steady.seenAfter) + " ms)");
    Check(steady.text == message, "the dialog shows the worker's message: " + steady.text);
    Check(steady.busy && steady.barRange1000 && !steady.marquee,
          "meanwhile the shell is busy (grey), and the bar runs from 0 to 1000");
    Check(ran.endState == kFinished && ran.seconds >= 1.4 && ran.seconds < 2.5,
          "the run returns once the worker finished (" + std::to_string(ran.seconds) + " s)");
    Check(!FindWindowW(L"#32770", L"Progress") && WindowBase::BusyDepth() == 0,
          "the dialog is gone and the busy section ended");
    if (!screenshot.empty()) Check(steady.screenshotTaken, "the screen was captured while the dialog stood");

    Watch cancelled;
    cancelled.cancel = true;
    const auto stopped = Watched(cancelled, 4, true, message);
    Check(cancelled.seenAfter > 0 && stopped.endState == kCancelled && stopped.seconds < 2.0,
          "Cancel stops a 4 s worker at once (" + std::to_string(stopped.seconds) + " s, end state " +
              std::to_string(stopped.endState) + ")");

    Watch quick;
    const auto short_ = Watched(quick, 0.2, true, message);
    Check(quick.seenAfter == 0 && short_.endState == kFinished && short_.seconds < 0.9,
          "a 0.2 s worker shows no dialog (" + std::to_string(short_.seconds) + " s)");

    Watch marquee;
    const auto copied = Watched(marquee, 1.3, false, "Copying");
    Check(marquee.seenAfter > 0 && marquee.marquee && marquee.text == "Copying" && copied.endState == kFinished,
          "a worker without a determinate bar shows the moving bar and its message");
}

}  // namespace ProgressDialogWineTest
