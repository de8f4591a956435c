#pragma once
// A reader/writer spin lock for short sections: readers never enter the kernel, and a writer that
// has raised the process-wide writer flag keeps new readers out until it is done. Both spins are
// busy loops, so hold the lock only for a few instructions' worth of work.
//
// A lock object takes the lock through one of its Lock calls and releases it when destroyed (or
// at Unlock). SpinLock works on a reader count the caller supplies; SharedSpinLock on the
// process-wide one. Every lock shares the single process-wide writer flag.

#include <atomic>
#include <cstdint>

using SpinReaderCount = std::atomic<std::uint32_t>;

class SpinLock {
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;
    ~SpinLock() { Unlock(); }

    // Shared with other readers of `readers`; waits while any writer holds the flag.
    void LockSharedOn(SpinReaderCount& readers) noexcept;
    // Alone: raises the writer flag, then waits until `readers` has drained to 0.
    void LockExclusiveOn(SpinReaderCount& readers) noexcept;
    // Undoes whichever Lock call was made; nothing when none was.
    void Unlock() noexcept;

private:
    std::atomic<std::uint32_t>* fTaken = nullptr;  // the word to decrement at release
};

class SharedSpinLock : public SpinLock {
public:
    void LockShared() noexcept { LockSharedOn(ProcessReaders()); }
    void LockExclusive() noexcept { LockExclusiveOn(ProcessReaders()); }

private:
    static SpinReaderCount& ProcessReaders() noexcept;
};
