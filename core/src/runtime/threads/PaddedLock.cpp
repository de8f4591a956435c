#include "runtime/threads/PaddedLock.h"

#include "platform/Threads.h"

void PaddedLock::LockContended() noexcept {
    // Sections under these locks take well under a microsecond: spin that long first.
    for (int spin = 0; spin < 100; ++spin) {
        platform::SpinPause();
        std::uint32_t free = kFree;
        if (fWord.load(std::memory_order_relaxed) == kFree &&
            fWord.compare_exchange_weak(free, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
    // Marking the word tells the holder to wake a sleeper. A thread that gets the lock this way
    // keeps the mark, since others may still sleep; at worst one wake-up finds nobody.
    while (fWord.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
        platform::WaitOnWord(fWord, kHeldWithSleepers, -1);
}

void PaddedLock::WakeOne() noexcept { platform::WakeWord(fWord, 1); }
