#pragma once
// The modal "Progress" dialog (resource 107) behind which the core's long operations run: its
// text shows the progress stack's message (with the remaining time once it is estimated), its bar
// the overall fraction or a marquee, and Cancel asks the worker to stop and waits for it. The
// run's record (ProgressRun) decides what each 100-millisecond tick shows; the worker never
// touches a window. While the dialog stands, every other window of the shell paints grey and
// runs no timer work, and the floating palettes are disabled. UI thread only.

#include "win/base/WindowBase.h"
#include "win/portable/ProgressRun.h"

class ProgressDialogBox final : public ModalDialogBase {
public:
    explicit ProgressDialogBox(WinProgress::ProgressRun& run) : fRun(run) {}
    // What the core calls for a worker that outlasted its first second (installed at start-up
    // with ShellFacade::InstallProgressDialog): the dialog, owned by the frame or the dialog
    // open over it (ModalDialogBase::Owner), inside a busy section.
    static void Show(WinProgress::ProgressRun& run);
    INT_PTR DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void Apply(const WinProgress::Display& display);
    WinProgress::ProgressRun& fRun;
};
