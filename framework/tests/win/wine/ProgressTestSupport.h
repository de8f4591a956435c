#pragma once
// The progress dialog's tests' window into the core (plain types: the Wine side includes it too).

#include <string>

namespace ProgressTestSupport {
struct WorkerRun {
    int endState = 0;  // thread_base's: 2 finished, 3 cancelled, 4 failed
    double seconds = 0;  // from the start of the run to its return
};
// Runs, through the core's path for long operations (ProgressDialog::RunThread), a worker that
// publishes `message` and a fraction rising evenly over about `seconds`, checking its cancel flag
// every 20 milliseconds.
WorkerRun RunWorker(double seconds, bool determinate, const std::string& message) noexcept;
}  // namespace ProgressTestSupport
