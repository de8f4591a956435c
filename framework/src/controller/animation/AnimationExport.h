#pragma once
// The Export Animation Frames command and the controller that runs it, one step per tick of the
// "Animation Progress" dialog's 20-millisecond timer, on the UI thread.
//
// Drawing pass: for each frame the controller empties an animation document, has the frame factory
// place the frame's blended map in it, waits until that document's objects have rendered, and
// renders the document into the frame's temporary file on a render thread. A frame whose temporary
// file is already there is counted as recovered and not drawn again, which is how an interrupted
// export resumes. Finalizing pass: one final size holding every temporary frame with all alignment
// pixels on one spot, then a finalize thread per frame writes its final frame. A completed export
// then removes the temporary frames, leaving only the final ones; a cancelled or failed one leaves
// them for the next run into the folder to resume from.
//
// The work overlaps so that the workers are not left waiting on the UI thread or on the file:
// while the current frame renders (its map on the workers, then its file on the render thread),
// the next frame is built in a document of its own, one tick after the current one was begun, and
// once the current frame's map is done the frame after that too (three documents in turn), so
// that a map is always waiting when the raster layer before it ends (maps take turns at the
// raster layer; each one's vector and computed layers are drawn meanwhile). A failure of such a
// build is held until its frame becomes current, so it is reported as it would have been in
// order, and no further frame is built after it. Finalize threads run for several frames at once
// (one more started per tick, as many as the worker pool has workers) and are collected in frame
// order. The progress texts, failures and files are those of frames taken one at a time: every
// failure ends the export with "Error while rendering frame ^1: ^2" (or "finalizing") naming its
// frame, and is never thrown out of a tick.

#include "controller/animation/AnimationFrameFactory.h"
#include "controller/animation/AnimationFrameFiles.h"

#include "document/model/Model.h"

#include "numerics/geometry/Vector2.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the progress dialog drives.
class IAnimationProgress {
public:
    virtual ~IAnimationProgress() = default;
    // The animation document, for the dialog's preview.
    virtual std::shared_ptr<Model> GetDocument() = 0;
    // One step; false once the export has failed or is complete (the dialog stops its timer).
    virtual bool TimerCallback() = 0;
    // Stops the helper threads (joining them) and empties the animation document.
    virtual void Cancel() = 0;
    virtual bool Failed() const = 0;
    virtual UTF8String GetErrorMessage() const = 0;
    // Whether the texts GetProgressTexts gives have changed since it was last called.
    virtual bool ProgressChanged() const = 0;
    // Status, recovered, elapsed and remaining lines; clears the changed flag.
    virtual void GetProgressTexts(UTF8String& status, UTF8String& recovered, UTF8String& elapsed, UTF8String& remaining) = 0;
};

class AnimationExportController final : public IAnimationProgress {
public:
    enum State : std::int32_t { kNotStarted = 0, kDrawing = 1, kFinalizing = 2, kComplete = 3 };
    // Seconds on a monotonic clock; the default reads the high-resolution performance counter.
    using Clock = std::function<double()>;

    // `factory` is not owned and must outlive the controller. Makes a new animation document;
    // its failure propagates.
    AnimationExportController(IAnimationFrameFactory* factory, AnimationOutput output, Clock clock = {});
    ~AnimationExportController() override;
    AnimationExportController(const AnimationExportController&) = delete;
    AnimationExportController& operator=(const AnimationExportController&) = delete;

    // The current frame's document.
    std::shared_ptr<Model> GetDocument() override { return fDocument; }
    bool TimerCallback() override;
    void Cancel() override;
    bool Failed() const override { return fFailed; }
    UTF8String GetErrorMessage() const override { return fMessage; }
    bool ProgressChanged() const override { return fProgressChanged; }
    void GetProgressTexts(UTF8String& status, UTF8String& recovered, UTF8String& elapsed, UTF8String& remaining) override;

    std::int32_t GetState() const noexcept { return fState; }
    std::uint32_t CurrentFrame() const noexcept { return fCurrentFrame; }
    std::uint32_t RecoveredCount() const noexcept { return fRecovered; }
    // Seconds of each drawn frame, from when it became the current frame to the tick that saw its
    // file written (a frame built ahead is timed from then): they add up to the drawing time.
    const std::vector<double>& FrameDurations() const noexcept { return fDurations; }
    // Width, height and alignment pixel of every final frame, once the drawing pass is over.
    const FinalizeFrameThread::FinalFrame& FinalFrame() const noexcept { return fFinal; }
    // For tests of the state machine only: any other state value makes the next tick assert.
    void ForceStateForTest(std::int32_t state) noexcept { fState = state; }

private:
    void Step();
    void ReportError(const UTF8String& text);
    // Runs `work`, reporting what escapes it.
    template <class Work>
    void Guarded(Work&& work);
    void BeginFrame();
    void ClearDocument();
    // Empties `document`; false, with the text in `failure`, when a command recorded a failure.
    static bool ClearDocument(const std::shared_ptr<Model>& document, std::optional<UTF8String>& failure);
    bool PollRender();
    // Builds the next frame not yet looked at, at most one a tick: up to one frame ahead of the
    // current one while its map renders, two once it is done.
    void BuildAhead();
    void ComputeFinalFrame();
    void BeginFinalize();
    bool PollFinalize();
    // Starts the finalize thread of the next frame not yet started, while fewer than the worker
    // pool's count run.
    void StartMoreFinalizing();
    // Whether the helper thread has ended; then reports its failure (or that it did not finish)
    // with `unfinished` and destroys it.
    template <class Thread>
    bool Collect(std::unique_ptr<Thread>& thread, const char* unfinished);

    IAnimationFrameFactory* fFactory;
    AnimationOutput fOutput;
    Clock fClock;
    std::int32_t fState = kNotStarted;
    bool fProgressChanged = false;
    std::uint32_t fRecovered = 0;
    std::uint32_t fCurrentFrame = 0;
    std::uint32_t fFrameCount;
    bool fFailed = false;
    UTF8String fMessage;
    std::shared_ptr<Model> fDocument;
    Vector2 fAlignment;
    std::unique_ptr<ExportRenderFrameThread> fRenderThread;
    // The finalize threads started and not yet collected, frame fCurrentFrame first.
    std::deque<std::unique_ptr<FinalizeFrameThread>> fFinalizeThreads;
    std::uint32_t fNextFinalize = 0;  // the next frame whose finalize thread is to start
    bool fRenderStarted = false, fFrameDrawn = false, fFinalizeDone = false;
    // A frame built ahead of the current one: its document, number, alignment point and failure.
    struct Ahead {
        std::shared_ptr<Model> document;
        std::uint32_t frame = 0;
        Vector2 alignment;
        std::optional<UTF8String> failure;
    };
    std::deque<Ahead> fAhead;  // in frame order
    // Documents of frames drawn before, emptied when a frame is next built in them.
    std::vector<std::shared_ptr<Model>> fSpareDocuments;
    std::uint32_t fAheadTried = 0;  // the last frame BuildAhead looked at
    FinalizeFrameThread::FinalFrame fFinal;
    std::optional<double> fFrameStart;  // clock reading while a frame is being drawn
    double fTotalDrawSeconds = 0;
    std::vector<double> fDurations;
};

// The modal "Animation Progress" dialog: shows the progress texts, ticks the controller every
// 20 ms until a tick answers false, then shows the error (titled "Animation Export Error") or
// waits for OK; Cancel cancels the controller. The window shell installs the real one.
class IAnimationProgressDialog {
public:
    virtual ~IAnimationProgressDialog() = default;
    virtual void Run(IAnimationProgress& progress) = 0;
};

namespace AnimationExport {

// The headless dialog: ticks until the export ends, letting the thread-rendered objects publish
// between ticks as the message window's timer does, and queues a failure's text for the frame
// window (ErrorMessages).
class HeadlessProgressDialog final : public IAnimationProgressDialog {
public:
    explicit HeadlessProgressDialog(double tickSeconds = 0.02) : fTickSeconds(tickSeconds) {}
    void Run(IAnimationProgress& progress) override;

private:
    double fTickSeconds;
};

// Installs the dialog ExportFrames runs (empty: the headless one); returns the previous one.
std::shared_ptr<IAnimationProgressDialog> InstallProgressDialog(std::shared_ptr<IAnimationProgressDialog> dialog);

// The command: a frame factory over `settings`, the output (folder, "Animation", scale), a
// controller, the modal dialog; the controller is gone when this returns.
void ExportFrames(const AnimationSettings& settings);

}  // namespace AnimationExport
