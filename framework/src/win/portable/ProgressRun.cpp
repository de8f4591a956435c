/*
 * Drives a worker from start to join and turns what the progress stack publishes into dialog
 * changes. The calls run from StartAndWaitBriefly through Begin and repeated OnTimer to Cancel or
 * Finish. fJoined is the shared guard: once it is set, later ticks, cancels and finishes do
 * nothing.
 */
#include "win/portable/ProgressRun.h"

#include "platform/Process.h"
#include "runtime/persist/Progress.h"

#include <utility>

namespace WinProgress {

struct ProgressRun::Estimator {
    ProgressTimer timer;
};

ProgressRun::ProgressRun(IWorker& worker, bool determinate, std::function<double()> now)
    : fWorker(worker), fDeterminate(determinate), fNow(std::move(now)), fEstimator(std::make_shared<Estimator>()) {
    if (!fNow) fNow = [] { return platform::TickCount() / 1000.0; };
}

bool ProgressRun::StartAndWaitBriefly() {
    fWorker.Start();
    fJoined = fWorker.WaitUpTo(kFirstWaitMilliseconds);
    return fJoined;
}

Display ProgressRun::Begin() { return Refresh(true); }

ProgressRun::Tick ProgressRun::OnTimer() {
    Tick tick;
    if (fJoined) return tick;
    bool renewed = false;
    // At 100 ms a tick, the first estimate is taken after about 10 seconds and then held for the
    // next 100 ticks, so the shown time does not flicker.
    if (--fTicksToEstimate == 0) {
        fEstimateShown = fEstimator->timer.IsValid();
        fSecondsShown = fEstimator->timer.Remaining();
        fTicksToEstimate = kTicksPerEstimate;
        renewed = true;
    }
    if (fWorker.TryJoin()) {
        fJoined = true;
        tick.endDialog = true;
        return tick;
    }
    // The time is shown only as part of the message text, so a renewing tick forces the poll to
    // bring the new estimate out.
    tick.display = Refresh(renewed);
    return tick;
}

void ProgressRun::Cancel() {
    if (fJoined) return;
    // The flag must be set before joining, or the wait would last for the whole operation.
    fWorker.Cancel();
    fWorker.Join();
    fJoined = true;
}

void ProgressRun::Finish() {
    if (fJoined) return;
    fWorker.Join();
    fJoined = true;
}

Display ProgressRun::Refresh(bool force) {
    const Progress::PollResult published = Progress::Poll(force);
    Display display;
    if (published.messageIsNew) {
        display.setText = true;
        display.text = published.message.s;
        if (fEstimateShown) display.text += "  " + Formatting::Duration(fSecondsShown).s;
    } else if (fDeterminate && published.fractionIsNew) {
        fEstimator->timer.EstimateRemainingAt(published.fraction, fNow());
        display.setBar = true;
        const double position = published.fraction * kBarRange;
        // Testing for above zero first also turns a NaN fraction into 0 before the conversion.
        display.barPosition = position > 0 ? std::uint32_t(position < kBarRange ? position : kBarRange) : 0;
    }
    return display;
}

}  // namespace WinProgress
