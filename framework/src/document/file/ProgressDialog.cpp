/*
 * Runs a thread to its end through the installed runner or, with none, by starting and joining it;
 * the runner is one atomic pointer.
 */
#include "document/file/ProgressDialog.h"

#include <atomic>

namespace ProgressDialog {
namespace {

std::atomic<Runner> gRunner{nullptr};

}  // namespace

void RunThread(thread_base& thread, bool determinate) {
    if (const Runner runner = gRunner.load()) {
        runner(thread, determinate);
        return;
    }
    thread.Start();
    if (thread.IsJoinable()) thread.Join();
}

void InstallRunner(Runner runner) { gRunner.store(runner); }

}  // namespace ProgressDialog
