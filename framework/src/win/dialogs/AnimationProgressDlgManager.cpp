#include "win/dialogs/AnimationProgressDlgManager.h"

#include "win/base/ShellResources.h"
#include "win/base/WinUIGlobals.h"
#include "win/windows/AnimationPreviewWindow.h"

namespace {
constexpr UINT_PTR kTickTimer = 1;
}  // namespace

bool AnimationProgressDlgManager::Run(WinAnimation::AnimationProgressRun& run) {
    AnimationProgressDlgManager dialog(run);
    return dialog.DoModal(MAKEINTRESOURCEW(IDD_ANIMATION_PROGRESS), gMainWindow) == IDOK;
}

void AnimationProgressDlgManager::Open() {
    UpdatingControls updating(*this);
    const HWND placeholder = GetItem(WinAnimation::kPreview);
    const RECT place = WinUIGlobals::GetWindowRectInParent(placeholder);
    DestroyWindow(placeholder);
    fPreview = AnimationPreviewWindow::Create(hwnd, fRun, place, WinAnimation::kPreview);
    ShowStatusLines();
    EnableWindow(GetItem(IDOK), FALSE);
    if (const HWND owner = GetWindow(hwnd, GW_OWNER)) {
        RECT over;
        GetWindowRect(owner, &over);
        WinUIGlobals::CenterWindowOver(hwnd, over);
    }
    SetTimer(hwnd, kTickTimer, WinAnimation::kTimerMilliseconds, nullptr);
}

void AnimationProgressDlgManager::OnTimer() {
    if (!fRun.Tick()) {
        // Stopped before the error box, whose own loop would otherwise go on ticking.
        KillTimer(hwnd, kTickTimer);
        if (fRun.Finish()) {
            // The focus goes to OK before Cancel is disabled: a disabled Cancel holding the focus
            // would leave the dialog without one, and Return would reach no button. Moving it
            // through the dialog also makes OK the default button again, drawn as one.
            EnableWindow(GetItem(IDOK), TRUE);
            SendMessageW(hwnd, WM_NEXTDLGCTL, WPARAM(GetItem(IDOK)), TRUE);
            SendMessageW(hwnd, DM_SETDEFID, IDOK, 0);
            EnableWindow(GetItem(IDCANCEL), FALSE);
        }
    }
    if (fPreview) fPreview->FollowDocument();
    if (fRun.StatusChanged()) ShowStatusLines();
}

void AnimationProgressDlgManager::ShowStatusLines() {
    UpdatingControls updating(*this);
    const WinAnimation::StatusLines lines = fRun.TakeStatusLines();
    const int ids[] = {WinAnimation::kStatus, WinAnimation::kRecovered, WinAnimation::kElapsed, WinAnimation::kRemaining};
    for (std::size_t k = 0; k < lines.size(); ++k)
        SetDlgItemTextW(hwnd, ids[k], WinUIGlobals::Wide(WinUIGlobals::FromUTF8(lines[k])));
}

INT_PTR AnimationProgressDlgManager::DlgProc(UINT message, WPARAM wParam, LPARAM) {
    try {
        switch (message) {
        case WM_INITDIALOG: Open(); break;
        case WM_TIMER:
            if (wParam == kTickTimer) OnTimer();
            break;
        case WM_COMMAND:
            // The Return key reaches a disabled default button too: OK counts only once enabled.
            if (LOWORD(wParam) == IDOK) {
                if (!IsWindowEnabled(GetItem(IDOK))) break;
                KillTimer(hwnd, kTickTimer);
                EndDialog(hwnd, IDOK);
            } else if (LOWORD(wParam) == IDCANCEL) {
                KillTimer(hwnd, kTickTimer);
                fRun.Cancel();
                EndDialog(hwnd, 0);
            }
            break;
        default: break;
        }
    } catch (...) {
        ReportCurrentException();
    }
    return 0;
}
