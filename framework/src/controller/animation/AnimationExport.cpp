/*
 * Exports an animation as a state machine that a progress dialog drives through TimerCallback, one
 * short step a call. Drawing takes the frames in order: a document is filled by the factory, a
 * worker thread draws it to a temporary file, and waiting steps build later frames' documents
 * ahead. Once all are drawn, their geometries give one common size, and finalizing threads write
 * the final frames from the temporary ones. Temporary files go only after the last final frame, so
 * an export that stopped early can pick up its drawn frames. Errors and exceptions end in one
 * failed flag and message, which stop the stepping.
 */
#include "controller/animation/AnimationExport.h"

#include "controller/documents/PageItemAccess.h"

#include "document/file/LumDocumentUtils.h"
#include "document/threadrendered/ThreadRenderedMessageWindow.h"
#include "document/threadrendered/ThreadRenderedObject.h"
#include "document/undo/ModelTransactionManager.h"

#include "platform/Process.h"
#include "platform/Threads.h"
#include "runtime/errors/Assertion.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/Progress.h"
#include "runtime/threads/thread_pool.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

namespace {

constexpr const char* kUnknownFailureText = "Unknown exception (not a std::exception)";

double PerformanceSeconds() {
    return double(platform::PerformanceCounter()) / double(platform::PerformanceFrequency());
}

// Whole seconds of a duration, for its text; negative and NaN give 0.
std::uint32_t WholeSeconds(double seconds) {
    // Written as a negated test so that NaN, for which every comparison is false, returns here
    // too. The upper limit below is needed because converting a double beyond the integer's range
    // is undefined; 61.7 gives 61.
    if (!(seconds >= 1)) return 0;
    return seconds >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(seconds);
}

// Guards the pointer only. ExportFrames copies it and lets go before the export runs, so a dialog
// replaced meanwhile lives on until its run ends.
std::mutex gProgressDialogLock;
std::shared_ptr<IAnimationProgressDialog> gProgressDialog;

}  // namespace

AnimationExportController::AnimationExportController(IAnimationFrameFactory* factory, AnimationOutput output, Clock clock)
    : fFactory(factory), fOutput(std::move(output)), fClock(clock ? std::move(clock) : Clock(PerformanceSeconds)),
      fFrameCount(factory->FrameCount()), fDocument(LumDocumentUtils::NewDocument(Vector2())) {}

// Cancel comes first because it joins the threads that may still be using the documents. It
// normally moves the documents built ahead to the spare ones; they are gathered from both places
// in case it threw halfway. Each release has its own try, so one failure does not keep the others
// from being released.
AnimationExportController::~AnimationExportController() {
    try {
        Cancel();
    } catch (...) {
    }
    std::vector<std::shared_ptr<Model>> documents = fSpareDocuments;
    documents.push_back(fDocument);
    for (const Ahead& ahead : fAhead) documents.push_back(ahead.document);
    for (const std::shared_ptr<Model>& document : documents) {
        try {
            if (document) LumDocumentUtils::ReleaseThreadRenderedObjects(document);
        } catch (...) {
        }
    }
}

// Runs one piece of work and turns whatever it throws into the export's failure. Making the
// message can throw as well, and then the flag alone is set, so the export still stops.
template <class Work>
void AnimationExportController::Guarded(Work&& work) {
    try {
        work();
    } catch (const std::exception& error) {
        try {
            ReportError(UTF8String(error.what()));
        } catch (...) {
            fFailed = true;
        }
    } catch (...) {
        try {
            ReportError(UTF8String(kUnknownFailureText));
        } catch (...) {
            fFailed = true;
        }
    }
}

// The text names the current frame, so a failure belonging to another frame must be held back
// until that frame is current. The wording relies on the order of the states: anything after
// kDrawing counts as finalizing. An error "disk full" in drawing frame 3 reads "Error while
// rendering frame 3: disk full".
void AnimationExportController::ReportError(const UTF8String& text) {
    fFailed = true;
    const char* format = fState > kDrawing ? "Error while finalizing frame ^1: ^2" : "Error while rendering frame ^1: ^2";
    fMessage = Formatting::Substitute(UTF8String(format), Formatting::Unsigned(fCurrentFrame), text);
}

// True asks for another call. The step that reaches kComplete still returns true and the call
// after it returns false, which gives the dialog one round in which to show the completed state.
bool AnimationExportController::TimerCallback() {
    if (fFailed) return false;
    switch (fState) {
        case kNotStarted:
        case kDrawing:
        case kFinalizing:
            Guarded([&] { Step(); });
            return !fFailed;
        case kComplete:
            return false;
        default:
            AssertionFailed("framework/src/controller/animation", __LINE__,
                            "Missing state handler in AnimationExportController::TimerCallback");
            return false;
    }
}

// Frames count from 1. The step that finds a frame finished also begins the next one, so no tick
// is lost between them.
void AnimationExportController::Step() {
    if (fState == kNotStarted) {
        fState = kDrawing;
        fProgressChanged = true;
        fCurrentFrame = 1;
        BeginFrame();
    } else if (fState == kDrawing) {
        if (!PollRender()) {
            // The wait for the current frame is used to prepare later ones; PollRender also
            // returns false after a failure, when there is nothing more to prepare.
            if (!fFailed) BuildAhead();
            return;
        }
        ++fCurrentFrame;
        fProgressChanged = true;
        if (fCurrentFrame > fFrameCount) {
            // A failure here is reported as the drawing of frame count + 1.
            ComputeFinalFrame();
            fState = kFinalizing;
            fCurrentFrame = 1;
            BeginFinalize();
        } else {
            BeginFrame();
        }
    } else {
        if (!PollFinalize()) return;
        ++fCurrentFrame;
        fProgressChanged = true;
        if (fCurrentFrame > fFrameCount) {
            // Every final frame is written: nothing is left to resume.
            for (std::uint32_t i = 1; i <= fFrameCount && i != 0; ++i) AnimationFrames::RemoveTempFrames(fOutput, i);
            fState = kComplete;
        } else {
            BeginFinalize();
        }
    }
}

void AnimationExportController::BeginFrame() {
    // A frame already on disk skips the work: with both flags set, PollRender reports it done in
    // the next step. It gets no start time, so it does not enter the draw times behind the
    // estimate.
    if (AnimationFrames::TempFrameExists(fOutput, fCurrentFrame)) {
        ++fRecovered;
        fRenderStarted = true;
        fFrameDrawn = true;
        return;
    }
    fFrameStart = fClock();
    fRenderStarted = false;
    fFrameDrawn = false;
    if (!fAhead.empty() && fAhead.front().frame == fCurrentFrame) {
        // Built while earlier frames rendered: its document becomes the current one (the previous
        // frame's, whose file is written, is kept for a later build), and what failed in its
        // making is reported now, in frame order.
        Ahead ahead = std::move(fAhead.front());
        fAhead.pop_front();
        // There is no document when making one threw. The current one then stays in place and the
        // stored failure ends the export.
        if (ahead.document) {
            fSpareDocuments.push_back(std::move(fDocument));
            fDocument = std::move(ahead.document);
        }
        fAlignment = ahead.alignment;
        if (ahead.failure) ReportError(*ahead.failure);
        return;
    }
    ClearDocument();
    if (fFailed) return;
    AnimationDocumentController controller(fDocument);
    fFactory->MakeFrame(controller, fCurrentFrame, fAlignment);
    if (controller.Failed() && !fFailed) ReportError(controller.Message());
}

// Builds at most one document a call, since this runs on the thread that steps the export. While
// frame 5 waits for its map only frame 6 may be built; once its render thread has started, frame 7
// may follow.
void AnimationExportController::BuildAhead() {
    // A frame whose making failed ends the export when it becomes current.
    if (!fAhead.empty() && fAhead.back().failure) return;
    // The frame after next waits for the current map: built earlier, its map could take the
    // raster layer's turn before the next frame's.
    const std::uint64_t depth = fRenderStarted ? 2 : 1;
    // Counted in 64 bits so that adding 1 to the largest frame number cannot wrap to 0.
    const std::uint64_t next = std::uint64_t(std::max(fAheadTried, fCurrentFrame)) + 1;
    if (next > fFrameCount || next > fCurrentFrame + depth) return;
    // Noted before the file check and the build, so that a frame skipped for its existing file is
    // not looked at again by every later call.
    fAheadTried = std::uint32_t(next);
    if (AnimationFrames::TempFrameExists(fOutput, fAheadTried)) return;
    // The entry is queued before the work so that a failure has a place to wait until the frame's
    // turn.
    Ahead& ahead = fAhead.emplace_back();
    ahead.frame = fAheadTried;
    try {
        if (fSpareDocuments.empty()) {
            ahead.document = LumDocumentUtils::NewDocument(Vector2());
        } else {
            ahead.document = std::move(fSpareDocuments.back());
            fSpareDocuments.pop_back();
        }
        if (!ClearDocument(ahead.document, ahead.failure)) return;
        AnimationDocumentController controller(ahead.document);
        fFactory->MakeFrame(controller, ahead.frame, ahead.alignment);
        if (controller.Failed()) ahead.failure = controller.Message();
    } catch (const std::exception& error) {
        ahead.failure = UTF8String(error.what());
    } catch (...) {
        ahead.failure = UTF8String(kUnknownFailureText);
    }
}

void AnimationExportController::ClearDocument() {
    std::optional<UTF8String> failure;
    ClearDocument(fDocument, failure);
    // The first error is the one kept.
    if (failure && !fFailed) ReportError(*failure);
}

// Empties a document for reuse: undoable steps are taken back first, then what remains in the top
// group is deleted. The failure is handed back rather than reported, because the document may be
// for a later frame than the current one.
bool AnimationExportController::ClearDocument(const std::shared_ptr<Model>& document, std::optional<UTF8String>& failure) {
    if (!document) return true;
    ModelTransactionManager& transactions = document->GetTransactionManager();
    while (transactions.CanUndo()) transactions.Undo();
    AnimationDocumentController controller(document);
    controller.DeleteObjects(PageItems::TopGroup(document)->GetChildren());
    if (!controller.Failed()) return true;
    failure = controller.Message();
    return false;
}

// False means the thread is still running. True means only that it has ended, well or badly, so
// callers must look at fFailed afterwards.
template <class Thread>
bool AnimationExportController::Collect(std::unique_ptr<Thread>& thread, const char* unfinished) {
    if (!thread->TryJoin()) return false;
    if (thread->Failed()) ReportError(thread->GetErrorMessage());
    // A thread that could not start, or ended otherwise, did not do its work.
    else if (thread->GetState() != thread_base::kFinished) ReportError(UTF8String(unfinished));
    thread.reset();
    return true;
}

bool AnimationExportController::PollRender() {
    if (!fRenderStarted) {
        // The frame's map renders on its own worker first; the export draws what it finished.
        // Only this document is waited for: the next frame's map may be rendering meanwhile.
        if (ThreadRenderedObjectManager::Instance().IsDrawing(fDocument)) return false;
        fRenderStarted = true;
        fRenderThread.reset();
        fRenderThread = std::make_unique<ExportRenderFrameThread>(fOutput, fCurrentFrame, fDocument, fAlignment);
        fRenderThread->Start();
    }
    if (fFrameDrawn) return !fFailed;
    if (!Collect(fRenderThread, "The animation frame was not drawn")) return false;
    fFrameDrawn = true;
    // The time runs from BeginFrame, so it includes the wait for the map and, for a frame not
    // built ahead, the making of its document.
    if (fFrameStart) {
        const double seconds = fClock() - *fFrameStart;
        fTotalDrawSeconds += seconds;
        fDurations.push_back(seconds);
        fFrameStart.reset();
    }
    return !fFailed;
}

// Finds a size in which all frames fit with their alignment points on one spot, by taking the
// largest extent on each side of that point. Widths 100 and 80 with points at x 40 and 50 give
// left 50 and right 59, so a width of 110 with the point at 50.
void AnimationExportController::ComputeFinalFrame() {
    std::int64_t left = 0, right = 0, top = 0, bottom = 0;
    // With a count of 4294967295 the first condition always holds; the second ends the loop when
    // the number wraps to 0.
    for (std::uint32_t i = 1; i <= fFrameCount && i != 0; ++i) {
        TempFrameGeometry g;
        AnimationFrames::FindTempFrame(fOutput, i, g);
        left = std::max<std::int64_t>(left, g.x);
        right = std::max<std::int64_t>(right, std::int64_t(g.width) - g.x - 1);
        top = std::max<std::int64_t>(top, g.y);
        bottom = std::max<std::int64_t>(bottom, std::int64_t(g.height) - g.y - 1);
    }
    const std::int64_t width = left + right + 1, height = top + bottom + 1;
    constexpr std::int64_t kMost = std::numeric_limits<std::int32_t>::max();
    if (width > kMost || height > kMost)
        throw Formatting::Exception("The aligned animation frames would be too large");
    fFinal = FinalizeFrameThread::FinalFrame{std::int32_t(width), std::int32_t(height), std::int32_t(left), std::int32_t(top)};
}

void AnimationExportController::BeginFinalize() {
    fFinalizeDone = false;
    // The current frame's thread is the first in flight; it is started here when none is.
    if (fFinalizeThreads.empty()) {
        fNextFinalize = fCurrentFrame;
        StartMoreFinalizing();
    }
}

// Adds at most one thread a call, up to the pool's thread count and at least one. A next number of
// 0 means the counter wrapped after the largest frame.
void AnimationExportController::StartMoreFinalizing() {
    const std::size_t most = std::max<std::size_t>(1, thread_pool::Instance().ThreadCount());
    if (fFinalizeThreads.size() >= most || fNextFinalize == 0 || fNextFinalize > fFrameCount) return;
    fFinalizeThreads.push_back(std::make_unique<FinalizeFrameThread>(fOutput, fNextFinalize, fFinal));
    ++fNextFinalize;
    fFinalizeThreads.back()->Start();
}

bool AnimationExportController::PollFinalize() {
    if (fFinalizeDone) return !fFailed;
    if (fFinalizeThreads.empty()) {
        // Only a failure to make the thread leaves none, and that ended the export.
        BeginFinalize();
        return false;
    }
    if (!Collect(fFinalizeThreads.front(), "The animation frame was not finalized")) {
        StartMoreFinalizing();
        return false;
    }
    // Collect left a null pointer at the front, and Cancel calls through every entry, so it must
    // go now. Threads are queued in frame order, so the new front belongs to the next frame.
    fFinalizeThreads.pop_front();
    fFinalizeDone = true;
    return !fFailed;
}

void AnimationExportController::GetProgressTexts(UTF8String& status, UTF8String& recovered, UTF8String& elapsed,
                                                 UTF8String& remaining) {
    status = recovered = elapsed = remaining = UTF8String();
    const UTF8String drawn = Formatting::Duration(WholeSeconds(fTotalDrawSeconds));
    if (!drawn.s.empty()) elapsed = Formatting::Substitute(UTF8String("^1 Elapsed draw time"), drawn);
    if (fState == kDrawing) {
        const std::int64_t left = std::int64_t(fFrameCount) - std::int64_t(fCurrentFrame);
        if (left > 0 && !fDurations.empty()) {
            // The estimate averages as many recent frames as are still to come, or all measured if
            // fewer. At frame 8 of 10 two are left; if the last two took 4 and 6 seconds, it is 5
            // × 2 = 10 seconds.
            const std::size_t k = std::min<std::size_t>(std::size_t(left), fDurations.size());
            double sum = 0;
            for (std::size_t i = fDurations.size() - k; i < fDurations.size(); ++i) sum += fDurations[i];
            const UTF8String text = Formatting::Duration(WholeSeconds(sum / double(k) * double(left)));
            if (!text.s.empty()) remaining = Formatting::Substitute(UTF8String("^1 Remaining draw time"), text);
        }
    }
    const UTF8String frame = Formatting::Unsigned(fCurrentFrame), count = Formatting::Unsigned(fFrameCount);
    if (fState == kDrawing) status = Formatting::Substitute(UTF8String("Drawing frame ^1 of ^2"), frame, count);
    else if (fState == kFinalizing) status = Formatting::Substitute(UTF8String("Finalizing frame ^1 of ^2"), frame, count);
    else if (fState == kComplete) status = UTF8String("Animation export complete");
    if (fRecovered != 0) recovered = Formatting::Printf("Recovered %u drawn frames", fRecovered);
    // Reading the texts acknowledges the change; the next frame or state sets the flag again.
    fProgressChanged = false;
}

// The threads are joined before any document is cleared, because the render thread draws from the
// current one. Documents built ahead become spare ones, and each is cleared under its own guard so
// that an exception in one does not skip the rest.
void AnimationExportController::Cancel() {
    if (fRenderThread) {
        fRenderThread->Cancel();
        if (fRenderThread->IsJoinable()) fRenderThread->Join();
        fRenderThread.reset();
    }
    // All are told first, so that they end together.
    for (const auto& thread : fFinalizeThreads) thread->Cancel();
    for (const auto& thread : fFinalizeThreads)
        if (thread->IsJoinable()) thread->Join();
    fFinalizeThreads.clear();
    Guarded([&] { ClearDocument(); });
    for (Ahead& ahead : fAhead)
        if (ahead.document) fSpareDocuments.push_back(std::move(ahead.document));
    fAhead.clear();
    fAheadTried = 0;
    for (const std::shared_ptr<Model>& document : fSpareDocuments) {
        Guarded([&] {
            std::optional<UTF8String> failure;
            ClearDocument(document, failure);
        });
    }
}

// ---- the command ----

void AnimationExport::HeadlessProgressDialog::Run(IAnimationProgress& progress) {
    ThreadRenderedMessageWindow& window = ThreadRenderedMessageWindows::Get();
    // A negative interval counts as 0, and anything under a millisecond is cut to 0 as well, which
    // makes the loop run without sleeping.
    const auto pause = static_cast<std::uint32_t>(std::max(0.0, fTickSeconds * 1000));
    for (;;) {
        window.Pump();
        window.Tick();
        if (!progress.TimerCallback()) break;
        if (pause) platform::Sleep(pause);
    }
    if (progress.Failed()) ErrorMessages::Post(progress.GetErrorMessage());
}

// The swap hands back the dialog installed before, so a caller can restore it later; installing
// null brings back the headless one.
std::shared_ptr<IAnimationProgressDialog> AnimationExport::InstallProgressDialog(std::shared_ptr<IAnimationProgressDialog> dialog) {
    std::lock_guard<std::mutex> hold(gProgressDialogLock);
    std::swap(gProgressDialog, dialog);
    return dialog;
}

void AnimationExport::ExportFrames(const AnimationSettings& settings) {
    std::shared_ptr<IAnimationProgressDialog> dialog;
    {
        std::lock_guard<std::mutex> hold(gProgressDialogLock);
        dialog = gProgressDialog;
    }
    if (!dialog) dialog = std::make_shared<HeadlessProgressDialog>();
    // The controller keeps a pointer to this factory, which was given the settings by pointer.
    // Declared first, it is destroyed after the controller, whose destructor cancels the work.
    AnimationFrameFactory factory(&settings);
    AnimationOutput output;
    output.folder = settings.outputFolder;
    output.scale = settings.scale;
    AnimationExportController controller(&factory, output);
    dialog->Run(controller);
}
