/*
 * Polls a ProgressRun from a timer and shows what each poll returns, until the run ends or the
 * user cancels. Show blocks in the modal loop; the run decides every text and bar position, and
 * Apply only carries them to the controls.
 */
#include "win/dialogs/ProgressDialogBox.h"

#include "win/base/ShellResources.h"
#include "win/base/WinUIGlobals.h"

#include <commctrl.h>

namespace {
constexpr UINT_PTR kTickTimer = 1;
}  // namespace

void ProgressDialogBox::Show(WinProgress::ProgressRun& run) {
    // Declared before the dialog, so the busy section is left only after the dialog object is
    // gone.
    BusySection busy;
    ProgressDialogBox dialog(run);
    dialog.DoModal(MAKEINTRESOURCEW(IDD_PROGRESS), ModalDialogBase::Owner());
}

void ProgressDialogBox::Apply(const WinProgress::Display& display) {
    // A part whose flag is unset keeps what it last showed.
    if (display.setText)
        SetDlgItemTextW(hwnd, IDC_PROGRESS_TEXT, WinUIGlobals::Wide(WinUIGlobals::FromUTF8(display.text)));
    if (display.setBar) SendMessageW(GetItem(IDC_PROGRESS_BAR), PBM_SETPOS, WPARAM(display.barPosition), 0);
}

INT_PTR ProgressDialogBox::DlgProc(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        WinUIGlobals::CenterWindowOverOwner(hwnd);
        const HWND bar = GetItem(IDC_PROGRESS_BAR);
        if (fRun.Determinate()) {
            SendMessageW(bar, PBM_SETRANGE32, 0, WinProgress::ProgressRun::kBarRange);
        } else {
            // PBM_SETMARQUEE has an effect only on a bar with the PBS_MARQUEE style, so the style
            // comes first.
            SetWindowLongPtrW(bar, GWL_STYLE, GetWindowLongPtrW(bar, GWL_STYLE) | PBS_MARQUEE);
            SendMessageW(bar, PBM_SETMARQUEE, TRUE, 50);
        }
        Apply(fRun.Begin());
        SetTimer(hwnd, kTickTimer, WinProgress::ProgressRun::kTimerMilliseconds, nullptr);
        return 0;
    }
    case WM_TIMER: {
        if (wParam != kTickTimer) return 0;
        const WinProgress::ProgressRun::Tick tick = fRun.OnTimer();
        if (tick.endDialog) EndDialog(hwnd, 0);
        else Apply(tick.display);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            fRun.Cancel();
            EndDialog(hwnd, 0);
        }
        return 0;
    case WM_DESTROY: KillTimer(hwnd, kTickTimer); return 0;
    default: return 0;
    }
}
