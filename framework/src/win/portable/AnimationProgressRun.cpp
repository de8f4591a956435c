/*
 * Drives one animation export from the ticks of a modal dialog and supplies what that dialog
 * shows. The core calls ShellProgressDialog, which wraps the export in an AnimationProgressRun and
 * hands it to the installed show function; that function ticks the run until Tick returns false
 * and then asks Finish for the outcome. Calls into the export that may throw go through
 * ReportingErrors, since the methods are noexcept. A tick first publishes the finished drawing and
 * then advances the export, so the step sees current objects.
 */
#include "win/portable/AnimationProgressRun.h"

#include "win/portable/FacadeSupport.h"
#include "win/portable/FacadeViews.h"

#include "controller/animation/AnimationExport.h"
#include "document/threadrendered/ThreadRenderedMessageWindow.h"
#include "uimodel/coreui/CoreUI.h"
#include "views/base/LumViewBase.h"

#include <cmath>
#include <mutex>

namespace WinAnimation {

PreviewLayout LayOutPreview(int clientWidth, int clientHeight, double pageWidth, double pageHeight) noexcept {
    PreviewLayout layout;
    const double w = clientWidth, h = clientHeight;
    // Written as a negated conjunction so that a NaN page size also ends here and does not reach
    // the divisions.
    if (!(pageWidth > 0 && pageHeight > 0 && w > 0 && h > 0)) {
        layout.documentToView = {0, 0, 0, 0, 0, 0};
        return layout;
    }
    const double aspect = pageWidth / pageHeight;
    double drawnWidth = 0, drawnHeight = 0, left = 0, top = 0;
    // The page is relatively wider than the client, so the width limits it. A page of 400 x 100 in
    // a client of 208 x 108 has aspect 4 against about 1.93: it is drawn 200 x 50 with left 4 and
    // top floor(58 / 2) = 29, giving scroll (-4, -29) and scale 0.5.
    if (aspect >= w / h) {
        drawnWidth = std::floor(w - 8);
        drawnHeight = drawnWidth / aspect;
        left = 4;
        top = std::floor((h - drawnHeight) * 0.5);
    } else {
        drawnHeight = std::floor(h - 8);
        drawnWidth = drawnHeight * aspect;
        left = std::floor((w - drawnWidth) * 0.5);
        top = 4;
    }
    layout.scroll = {static_cast<std::int32_t>(-left), static_cast<std::int32_t>(-top)};
    layout.documentToView = {drawnWidth / pageWidth, 0, 0, drawnHeight / pageHeight, 0, 0};
    layout.pixelBounds = {0, 0, static_cast<std::int32_t>(drawnWidth), static_cast<std::int32_t>(drawnHeight)};
    layout.viewSpace = {0, 0, double(layout.pixelBounds.right), double(layout.pixelBounds.bottom)};
    return layout;
}

AnimationProgressRun::AnimationProgressRun(IAnimationProgress& progress) noexcept : fProgress(progress) {}

bool AnimationProgressRun::StatusChanged() const noexcept { return fProgress.ProgressChanged(); }

StatusLines AnimationProgressRun::TakeStatusLines() noexcept {
    StatusLines lines;
    ShellFacade::ReportingErrors([&] {
        UTF8String status, recovered, elapsed, remaining;
        fProgress.GetProgressTexts(status, recovered, elapsed, remaining);
        lines = {status.s, recovered.s, elapsed.s, remaining.s};
    });
    return lines;
}

bool AnimationProgressRun::Tick() noexcept {
    if (fEnded) return false;
    ShellFacade::ReportingErrors([&] {
        // As the frame's timer does: what the workers drew becomes visible to the views, and the
        // export sees its documents' objects done.
        ThreadRenderedMessageWindow& window = ThreadRenderedMessageWindows::Get();
        window.Pump();
        window.Tick();
    });
    // Starts as false, so a step that throws before returning a value ends the run.
    bool running = false;
    ShellFacade::ReportingErrors([&] { running = fProgress.TimerCallback(); });
    fEnded = !running;
    return running;
}

bool AnimationProgressRun::Finish() noexcept {
    const bool failed = fProgress.Failed();
    // fFinished keeps a second call from showing the error box again; the return value is worked
    // out afresh each time.
    if (failed && !fFinished) {
        fFinished = true;
        ShellFacade::ReportingErrors(
            [&] { CoreUI::ShowError(UTF8String("Animation Export Error"), fProgress.GetErrorMessage()); });
    }
    fFinished = true;
    return fEnded && !fCancelled && !failed;
}

void AnimationProgressRun::Cancel() noexcept {
    ShellFacade::ReportingErrors([&] { fProgress.Cancel(); });
    // Set outside the guarded call, so the run counts as ended and cancelled even when the
    // export's Cancel reports an error.
    fEnded = fCancelled = true;
}

ShellFacade::ViewId AnimationProgressRun::OpenPreview(const ShellFacade::ViewHost& host) noexcept {
    ShellFacade::ViewId id = 0;
    ShellFacade::ReportingErrors([&] {
        // Remembered even when null, so PreviewOutdated stays false until the export has a
        // document to show.
        fPreviewModel = fProgress.GetDocument();
        if (!fPreviewModel) return;
        ShellFacade::OpenedView opened;
        opened.model = fPreviewModel;
        opened.host = ShellFacade::MakeViewHost(host);
        // The view takes a raw pointer to the host, so the host is made first and both are handed
        // over in the same OpenedView.
        opened.view = std::make_unique<NavView>(opened.model, opened.host.get());
        id = ShellFacade::AddView(std::move(opened));
    });
    return id;
}

bool AnimationProgressRun::PreviewOutdated() const noexcept { return fProgress.GetDocument() != fPreviewModel; }

namespace {

std::mutex gShowLock;
void (*gShow)(AnimationProgressRun& run) = nullptr;

// The core's dialog interface over the shell's window.
class ShellProgressDialog final : public IAnimationProgressDialog {
public:
    void Run(IAnimationProgress& progress) override {
        void (*show)(AnimationProgressRun&) = nullptr;
        {
            // The pointer is copied under the lock and called after its release: show runs a whole
            // modal dialog, and holding the mutex that long would block InstallDialog.
            std::lock_guard<std::mutex> hold(gShowLock);
            show = gShow;
        }
        if (!show) {
            AnimationExport::HeadlessProgressDialog().Run(progress);
            return;
        }
        AnimationProgressRun run(progress);
        show(run);
    }
};

}  // namespace

void InstallDialog(void (*show)(AnimationProgressRun& run)) noexcept {
    {
        std::lock_guard<std::mutex> hold(gShowLock);
        // Stored before the core gets the dialog object, so a Run that starts right after
        // installation finds the function.
        gShow = show;
    }
    ShellFacade::ReportingErrors([&] {
        AnimationExport::InstallProgressDialog(show ? std::make_shared<ShellProgressDialog>() : nullptr);
    });
}

}  // namespace WinAnimation
