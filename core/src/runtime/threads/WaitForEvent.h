#pragma once
// The cancellable wait of the render threads and the workers: for a mutex (which the caller then
// owns) or a semaphore (one unit taken), in slices of 10 milliseconds, looking at the calling
// thread's cancel flag before each slice, so that a cancelled thread leaves a wait promptly.

#include "platform/Sync.h"

namespace Thread {

// Returns once `handle` is taken. Throws cancel_exception (clearing the flag, ThrowCancelled)
// when the calling thread's cancel flag is set before a slice; the handle is then not taken.
void WaitForEvent(platform::Waitable& handle);

// The length of one slice.
inline constexpr int kWaitSliceMilliseconds = 10;

}  // namespace Thread
