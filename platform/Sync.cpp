#include "platform/Sync.h"

#include "platform/Threads.h"

#include <chrono>

namespace platform {

namespace {

// One byte per thread whose address names the thread.
thread_local const char tThreadToken = 0;

const void* ThisThread() noexcept { return &tThreadToken; }

using Clock = std::chrono::steady_clock;

// The end of a wait of `milliseconds` (< 0: none), and the time left until it.
class Deadline {
public:
    explicit Deadline(std::int64_t milliseconds) noexcept
        : fUnlimited(milliseconds < 0), fEnd(Clock::now() + std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds)) {}
    // -1 without a limit, 0 once passed, else the whole milliseconds left (at least 1).
    std::int64_t Left() const noexcept {
        if (fUnlimited) return -1;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(fEnd - Clock::now()).count();
        if (left <= 0) return 0;
        return (left + 999) / 1000;
    }

private:
    bool fUnlimited;
    Clock::time_point fEnd;
};

}  // namespace

bool Mutex::TryWait(std::int64_t milliseconds) noexcept {
    const void* self = ThisThread();
    if (fOwner.load(std::memory_order_relaxed) == self) {
        ++fDepth;
        return true;
    }
    std::uint32_t free = kFree;
    if (!fWord.compare_exchange_strong(free, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) {
        const Deadline deadline(milliseconds);
        // Once a thread has slept, it takes the lock as "held with sleepers", so that the lock's
        // release never forgets a sleeper that has not woken yet.
        for (;;) {
            if (fWord.exchange(kHeldWithSleepers, std::memory_order_acquire) == kFree) break;
            const std::int64_t left = deadline.Left();
            if (left == 0) return false;
            WaitOnWord(fWord, kHeldWithSleepers, left);
        }
    }
    fOwner.store(self, std::memory_order_relaxed);
    fDepth = 1;
    return true;
}

bool Mutex::Release() noexcept {
    if (fOwner.load(std::memory_order_relaxed) != ThisThread()) return false;
    if (--fDepth > 0) return true;
    fOwner.store(nullptr, std::memory_order_relaxed);
    if (fWord.exchange(kFree, std::memory_order_release) == kHeldWithSleepers) WakeWord(fWord, 1);
    return true;
}

bool Mutex::IsOwned() const noexcept { return fOwner.load(std::memory_order_relaxed) == ThisThread(); }

Semaphore::Semaphore(std::uint32_t initial, std::uint32_t maximum) noexcept
    : fCount(initial < maximum ? initial : maximum), fMaximum(maximum) {}

bool Semaphore::TryWait(std::int64_t milliseconds) noexcept {
    const Deadline deadline(milliseconds);
    std::uint32_t count = fCount.load(std::memory_order_relaxed);
    for (;;) {
        if (count > 0) {
            if (fCount.compare_exchange_weak(count, count - 1, std::memory_order_acquire, std::memory_order_relaxed))
                return true;
            continue;
        }
        const std::int64_t left = deadline.Left();
        if (left == 0) return false;
        WaitOnWord(fCount, 0, left);
        count = fCount.load(std::memory_order_relaxed);
    }
}

bool Semaphore::Release(std::uint32_t count) noexcept {
    if (count == 0) return false;
    std::uint32_t now = fCount.load(std::memory_order_relaxed);
    do {
        if (count > fMaximum || now > fMaximum - count) return false;
    } while (!fCount.compare_exchange_weak(now, now + count, std::memory_order_release, std::memory_order_relaxed));
    WakeWord(fCount, count > 0x7fffffff ? kWakeAll : static_cast<int>(count));
    return true;
}

}  // namespace platform
