/*
 * Alternates a cancel check with a timed acquire; a set flag wins even over an available count.
 */
#include "runtime/threads/Semaphore.h"

#include "runtime/threads/Cancellation.h"

#include <chrono>

void Semaphore::AcquireCancellable() {
    for (;;) {
        CheckCancelled();
        if (fSemaphore.try_acquire_for(std::chrono::milliseconds(10))) return;
    }
}
