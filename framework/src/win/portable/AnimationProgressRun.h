#pragma once
// An animation export as its modal "Animation Progress" dialog (template 144) runs it, without the
// dialog itself: the dialog's 20-millisecond timer calls Tick, which lets the thread-rendered
// objects publish what they drew and advances the export one step on the UI thread; the export's
// render and finalize threads never touch a window (the dialog looks, they never call). The four
// status lines come from here, and so does the preview's view of the document in which the
// current frame is composed (the export takes turns between documents, so the preview follows).
//
// Plain types only (the Winelib side includes this header). UI thread only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ViewCoordinates.h"

#include <array>
#include <memory>
#include <string>

class IAnimationProgress;
class Model;

namespace WinAnimation {

constexpr int kTemplate = 144;
constexpr int kTimerMilliseconds = 20;
// The preview's placeholder and the four status lines: the frame being drawn or finalised, the
// frames found already drawn, the elapsed and the remaining time.
enum Control : int {
    kPreview = IDC_ANIMATION_PROGRESS_PREVIEW, kStatus = IDC_ANIMATION_PROGRESS_STATUS,
    kRecovered = IDC_ANIMATION_PROGRESS_RECOVERED, kElapsed = IDC_ANIMATION_PROGRESS_ELAPSED,
    kRemaining = IDC_ANIMATION_PROGRESS_REMAINING,
};
using StatusLines = std::array<std::string, 4>;  // UTF-8, in the order of kStatus to kRemaining

// How the preview fits a page of `pageWidth` x `pageHeight` points into a client area of
// `clientWidth` x `clientHeight` pixels, keeping its proportions with a margin of 4 pixels: a
// relatively wider page is floor(w - 8) pixels wide and centred down (top floor((h - dh) / 2)), a
// taller one floor(h - 8) high and centred across. The scroll position puts the page's top-left
// corner at the margins; the matrix maps (0, 0), (W, 0), (0, H) onto (0, 0), (dw, 0), (0, dh).
// A page without extent, or a client without pixels, gives an empty page at scale 0.
struct PreviewLayout {
    WinViews::Matrix documentToView;
    WinViews::PointI scroll;                        // (-left margin, -top margin)
    WinViews::RectI pixelBounds{0, 0, 0, 0};        // (0, 0, dw, dh) truncated
    WinViews::RectD viewSpace{0, 0, 0, 0};          // the same as doubles
};
PreviewLayout LayOutPreview(int clientWidth, int clientHeight, double pageWidth, double pageHeight) noexcept;

class AnimationProgressRun {
public:
    // The export is not owned and must outlive the run.
    explicit AnimationProgressRun(IAnimationProgress& progress) noexcept;
    AnimationProgressRun(const AnimationProgressRun&) = delete;
    AnimationProgressRun& operator=(const AnimationProgressRun&) = delete;

    // Whether the status lines changed since they were last taken; taking them clears it.
    bool StatusChanged() const noexcept;
    StatusLines TakeStatusLines() noexcept;

    // One tick of the dialog's timer: the thread-rendered objects publish, then the export takes
    // its next step. False once the export has ended (completed or failed), and on every later
    // tick: the dialog then stops its timer and calls Finish.
    bool Tick() noexcept;
    // After the last tick: a failure is shown once in an error box captioned "Animation Export
    // Error" with the export's message; true when the export completed (OK may close the dialog).
    bool Finish() noexcept;
    // Cancel: the export's threads are stopped and joined; frames not finished are not left.
    void Cancel() noexcept;

    // A view of the document in which the current frame is composed, for the preview window
    // `host`; 0 when the export has none. The caller closes it (ShellFacade::CloseView).
    ShellFacade::ViewId OpenPreview(const ShellFacade::ViewHost& host) noexcept;
    // Whether the export composes in another document than the last preview opened shows.
    bool PreviewOutdated() const noexcept;

private:
    IAnimationProgress& fProgress;
    std::shared_ptr<Model> fPreviewModel;
    bool fEnded = false;
    bool fCancelled = false;
    bool fFinished = false;
};

// The shell's dialog: the core's Export Animation Frames command then calls `show` on the UI
// thread with the run of its export (the export is destroyed after `show` returns). Null puts the
// headless progress back (the export runs to its end, a failure queued as an error).
void InstallDialog(void (*show)(AnimationProgressRun& run)) noexcept;

}  // namespace WinAnimation
