#pragma once
// A mutex on cache lines of its own, so that locks never share a line with each other or with the
// data beside them. Satisfies Lockable, for std::lock_guard and std::unique_lock.

#include <cstddef>
#include <mutex>

// The span kept between data that different threads write: two 64-byte lines, since processors
// fetch lines in adjacent pairs.
inline constexpr std::size_t kCacheLineSize = 128;

class alignas(kCacheLineSize) PaddedLock {
public:
    void lock() { fMutex.lock(); }
    bool try_lock() { return fMutex.try_lock(); }
    void unlock() { fMutex.unlock(); }

private:
    std::mutex fMutex;  // alignas rounds the object up to whole 128-byte lines
};
