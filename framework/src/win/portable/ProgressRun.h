#pragma once
// One long operation run behind the progress dialog, without the dialog itself: the worker is
// started and given a second; only when it still runs does the shell show dialog 107, whose
// 100-millisecond timer asks this record what to show (the progress stack's message, with the
// remaining time once the estimate holds, and the bar's position) and whether the worker has
// ended; Cancel asks the worker to stop and waits for it.
//
// How threads report to the UI: never through the window system. A worker started by the core
// publishes its fraction and message on the progress stack and polls its cancel flag; the dialog
// polls the stack and the worker's end on its own timer, on the UI thread. The same holds for
// every later worker of the shell: the UI thread looks, the worker never calls.
//
// Plain types only (the Winelib side includes this header). UI thread only; the worker runs on
// its own thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace WinProgress {

// The worker as the dialog sees it.
class IWorker {
public:
    virtual ~IWorker() = default;
    virtual void Start() = 0;
    // Waits up to `milliseconds`; true (and the worker joined) when it has ended.
    virtual bool WaitUpTo(int milliseconds) = 0;
    // True (and the worker joined) when it has ended; never waits.
    virtual bool TryJoin() = 0;
    // Sets the worker's cancel flag.
    virtual void Cancel() = 0;
    // Waits without limit.
    virtual void Join() = 0;
};

// What one refresh changes on the dialog: the text of control 1007, or the bar's position (0 to
// 1000), or neither.
struct Display {
    bool setText = false;
    std::string text;  // UTF-8
    bool setBar = false;
    std::uint32_t barPosition = 0;
};

class ProgressRun {
public:
    static constexpr int kFirstWaitMilliseconds = 1000;
    static constexpr int kTimerMilliseconds = 100;
    static constexpr std::int32_t kBarRange = 1000;
    static constexpr std::int32_t kTicksPerEstimate = 100;

    // `determinate`: a bar from 0 to 1000 fed by the stack's fraction; otherwise a marquee, which
    // never shows a time. `now` gives seconds on a steady clock (the system's tick count when
    // empty). The worker is not owned.
    ProgressRun(IWorker& worker, bool determinate, std::function<double()> now = {});

    // Starts the worker and waits up to a second for it without pumping messages; true when it
    // ended meanwhile (then no dialog is shown).
    bool StartAndWaitBriefly();
    // The dialog stands: everything the stack publishes, taken afresh.
    Display Begin();
    struct Tick {
        bool endDialog = false;
        Display display;
    };
    // One tick of the dialog's timer: every 100th renews the shown estimate; a worker that has
    // ended ends the dialog; otherwise what changed on the stack (forced on a renewing tick). A
    // message taken on a tick leaves the bar as it is; a fraction taken with it is not shown.
    Tick OnTimer();
    // Cancel, the Escape key or the close box: the worker's cancel flag, then waiting for it. The
    // dialog ends.
    void Cancel();
    // After the dialog (or when it could not be shown): waits for a worker not joined yet. Every
    // path has the worker joined when this returns.
    void Finish();

    bool Determinate() const noexcept { return fDeterminate; }
    bool Joined() const noexcept { return fJoined; }

private:
    Display Refresh(bool force);

    IWorker& fWorker;
    bool fDeterminate;
    std::function<double()> fNow;
    bool fJoined = false;
    bool fEstimateShown = false;
    std::uint32_t fSecondsShown = 0;
    std::int32_t fTicksToEstimate = kTicksPerEstimate;
    // The estimator's samples live in the core's ProgressTimer, kept here behind a pointer so
    // that this header stays plain.
    struct Estimator;
    std::shared_ptr<Estimator> fEstimator;
};

}  // namespace WinProgress
