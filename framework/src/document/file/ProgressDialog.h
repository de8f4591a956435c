#pragma once
// Running a long operation's thread to its end behind the progress dialog. The window layer
// installs the runner that starts the thread, waits a second and then shows the modal "Progress"
// dialog (a determinate bar driven by the progress stack, or a marquee bar) whose Cancel button
// cancels the thread. Until one is installed, and in programs without windows, the thread is
// started and joined; its progress still goes to the progress stack.

#include "runtime/threads/thread_base.h"

namespace ProgressDialog {

using Runner = void (*)(thread_base& thread, bool determinate);

// Returns when the thread has ended; the caller reads its end state and results.
void RunThread(thread_base& thread, bool determinate);
// Null puts the plain runner back.
void InstallRunner(Runner runner);

}  // namespace ProgressDialog
