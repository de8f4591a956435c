// What the progress dialog's tests under Wine need of the core beyond the facade, built by g++
// into the tests' copy of the core (lum_shell_core_testing): a worker of known length.

#include "ProgressTestSupport.h"

#include "document/file/ProgressDialog.h"
#include "runtime/persist/Progress.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/thread_base.h"

#include <chrono>
#include <thread>

namespace ProgressTestSupport {

WorkerRun RunWorker(double seconds, bool determinate, const std::string& message) noexcept {
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    const auto elapsed = [&started] { return std::chrono::duration<double>(Clock::now() - started).count(); };
    functional_thread worker([&] {
        Progress::Level level(0, 1, UTF8String(message));
        for (double done = elapsed() / seconds; done < 1; done = elapsed() / seconds) {
            CheckCancelled();
            Progress::SetCurrent(done, done);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    ProgressDialog::RunThread(worker, determinate);
    return {int(worker.GetState()), elapsed()};
}

}  // namespace ProgressTestSupport
