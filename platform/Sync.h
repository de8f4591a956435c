#pragma once
// Synchronisation objects with the behaviour the program's code was written against: a mutex
// that a thread may take again while it owns it and that other threads wait for with a time
// limit, a counting semaphore with a ceiling, and a recursive critical section. Built on the
// wait-on-word service of Threads.h; no system object, nothing to close.
//
// Mutex and Semaphore are Waitable: one call takes them (ownership of a mutex, one unit of a
// semaphore) or gives up after a time limit, which is what a cancellable wait is built from
// (Thread::WaitForEvent polls in slices and looks at the caller's cancel flag between them).

#include <atomic>
#include <cstdint>

namespace platform {

class Waitable {
public:
    virtual ~Waitable() = default;
    // Takes the object within `milliseconds` (< 0: no limit; 0: only looks). True when taken.
    virtual bool TryWait(std::int64_t milliseconds) noexcept = 0;
};

// A lock owned by one thread, which may take it again (each take balanced by one Release). Not
// owned at construction. Releasing a lock the calling thread does not own is refused.
class Mutex final : public Waitable {
public:
    Mutex() noexcept = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    bool TryWait(std::int64_t milliseconds) noexcept override;
    // Gives up one take; the last one frees the lock and wakes one waiter. False (nothing done)
    // when the calling thread does not own the lock.
    bool Release() noexcept;
    // Whether the calling thread owns the lock.
    bool IsOwned() const noexcept;

    // For std::lock_guard and std::unique_lock: a wait without limit.
    void lock() noexcept { TryWait(-1); }
    void unlock() noexcept { Release(); }

private:
    enum : std::uint32_t { kFree = 0, kHeld = 1, kHeldWithSleepers = 2 };
    std::atomic<std::uint32_t> fWord{kFree};
    std::atomic<const void*> fOwner{nullptr};  // the owning thread's token, null when free
    std::uint32_t fDepth = 0;                  // takes by the owner; touched by the owner only
};

// A count of available units between 0 and a maximum.
class Semaphore final : public Waitable {
public:
    // `initial` units, at most `maximum` (the initial count is held to the maximum).
    explicit Semaphore(std::uint32_t initial = 0, std::uint32_t maximum = 0x7fffffff) noexcept;
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Takes one unit.
    bool TryWait(std::int64_t milliseconds) noexcept override;
    // Adds `count` units and wakes as many waiters. False, with the count unchanged, when that
    // would pass the maximum (or `count` is 0).
    bool Release(std::uint32_t count = 1) noexcept;
    // The units available now (a snapshot).
    std::uint32_t Count() const noexcept { return fCount.load(std::memory_order_acquire); }

private:
    std::atomic<std::uint32_t> fCount;
    std::uint32_t fMaximum;
};

// A lock for short sections that its owner may enter again; a thread that finds it taken waits
// without limit. Every Enter is balanced by one Leave on every way out (std::lock_guard).
class CriticalSection {
public:
    CriticalSection() noexcept = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() noexcept { fMutex.TryWait(-1); }
    bool TryEnter() noexcept { return fMutex.TryWait(0); }
    void Leave() noexcept { fMutex.Release(); }
    void lock() noexcept { Enter(); }
    bool try_lock() noexcept { return TryEnter(); }
    void unlock() noexcept { Leave(); }

private:
    Mutex fMutex;
};

}  // namespace platform
