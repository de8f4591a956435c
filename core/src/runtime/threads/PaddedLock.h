#pragma once
// A mutex on cache lines of its own, so that locks never share a line with each other or with the
// data beside them. Satisfies Lockable, for std::lock_guard and std::unique_lock.
//
// Meant for short sections: a thread that finds the lock taken spins a little (about a
// microsecond) before it sleeps on the lock's word, and the holder wakes a sleeper only when one
// is there, so handing a lock from thread to thread rarely enters the kernel. Not recursive.

#include <atomic>
#include <cstddef>
#include <cstdint>

// The span kept between data that different threads write: two 64-byte lines, since processors
// fetch lines in adjacent pairs.
inline constexpr std::size_t kCacheLineSize = 128;

class alignas(kCacheLineSize) PaddedLock {
public:
    constexpr PaddedLock() noexcept = default;
    PaddedLock(const PaddedLock&) = delete;
    PaddedLock& operator=(const PaddedLock&) = delete;

    void lock() noexcept {
        std::uint32_t free = kFree;
        if (!fWord.compare_exchange_strong(free, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            LockContended();
    }
    bool try_lock() noexcept {
        std::uint32_t free = kFree;
        return fWord.compare_exchange_strong(free, kHeld, std::memory_order_acquire, std::memory_order_relaxed);
    }
    // A snapshot, for a thread that would rather not take the line from the holder by trying.
    bool IsHeld() const noexcept { return fWord.load(std::memory_order_relaxed) != kFree; }
    void unlock() noexcept {
        if (fWord.exchange(kFree, std::memory_order_release) == kHeldWithSleepers) WakeOne();
    }

private:
    enum : std::uint32_t { kFree = 0, kHeld = 1, kHeldWithSleepers = 2 };
    void LockContended() noexcept;
    void WakeOne() noexcept;

    std::atomic<std::uint32_t> fWord{kFree};  // alignas rounds the object up to whole 128-byte lines
};
