/*
 * Alternates cancel checks with timed tries, so throwing never leaves the handle taken.
 */
#include "runtime/threads/WaitForEvent.h"

#include "runtime/threads/Cancellation.h"

namespace Thread {

void WaitForEvent(platform::Waitable& handle) {
    for (;;) {
        CheckCancelled();
        if (handle.TryWait(kWaitSliceMilliseconds)) return;
    }
}

}  // namespace Thread
