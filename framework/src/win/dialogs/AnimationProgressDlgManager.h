#pragma once
// The modal "Animation Progress" dialog (template 144) over an animation export: a large preview
// of the document in which the frames are composed and four status lines. Its 20-millisecond
// timer advances the export on the UI thread (the export's threads never touch a window) until
// the export ends: then OK is enabled, the default button with the focus (Return presses it), and
// Cancel disabled, or a failure is shown once in an error box and only Cancel stays usable. Cancel cancels the export. UI thread only.

#include "win/base/WindowBase.h"
#include "win/portable/AnimationProgressRun.h"

class AnimationPreviewWindow;

class AnimationProgressDlgManager final : public ModalDialogBase {
public:
    explicit AnimationProgressDlgManager(WinAnimation::AnimationProgressRun& run) : fRun(run) {}
    // Runs the dialog owned by the frame window; true when it ended with OK (the export completed
    // and the user confirmed).
    static bool Run(WinAnimation::AnimationProgressRun& run);
    // What the core calls for its export (installed at start-up with WinAnimation::InstallDialog).
    static void Show(WinAnimation::AnimationProgressRun& run) { Run(run); }
    INT_PTR DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Open();
    void OnTimer();
    void ShowStatusLines();

    WinAnimation::AnimationProgressRun& fRun;
    AnimationPreviewWindow* fPreview = nullptr;
};
