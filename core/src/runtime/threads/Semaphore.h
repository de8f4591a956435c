#pragma once
// A counting semaphore whose wait gives way to cancellation: it waits in slices of 10 ms and
// tests the calling thread's cancel flag before each, so a cancelled task or thread stops
// waiting within one slice.

#include <cstddef>
#include <semaphore>

class Semaphore {
public:
    static constexpr std::ptrdiff_t kMaxCount = 0x7fffffff;

    explicit Semaphore(std::ptrdiff_t initial = 0) : fSemaphore(initial) {}
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds `count` to the count (the total stays at most kMaxCount).
    void Release(std::ptrdiff_t count = 1) { fSemaphore.release(count); }
    // Takes one count when there is one; never waits.
    bool TryAcquire() noexcept { return fSemaphore.try_acquire(); }
    // Takes one count, waiting as long as it takes; cancel_exception (the flag cleared) when the
    // calling thread's cancel flag is set before a count is had.
    void AcquireCancellable();

private:
    std::counting_semaphore<kMaxCount> fSemaphore;
};
