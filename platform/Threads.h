#pragma once
// Native threads for the core's thread objects: explicit stack sizes and waits with a time limit,
// on POSIX threads.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <pthread.h>

namespace platform {

struct ThreadHandle {
    pthread_t thread{};
    bool open = false;  // a started thread that has not been joined or detached yet
};

// Starts `entry(argument)` on a new thread with the given stack size (bytes). False on failure.
bool StartThread(ThreadHandle& handle, void (*entry)(void*), void* argument, std::size_t stackSize);

// Waits for the thread to end: milliseconds < 0 waits without limit, 0 only looks. True when it
// has ended; the handle is then closed. False on time-out (the handle stays open).
bool WaitForThread(ThreadHandle& handle, std::int64_t milliseconds);

// Closes the handle without waiting; the thread runs on and cleans up after itself.
void DetachThread(ThreadHandle& handle);

// Suspends the calling thread.
void Sleep(std::uint32_t milliseconds);

// The processors the calling thread may run on (its affinity mask: fewer than the machine's under
// taskset or a container's processor set); the machine's hardware thread count where the mask
// cannot be read, 0 when that is unknown too.
unsigned ProcessorsAvailable() noexcept;

// Whether the calling thread runs under a real-time scheduling policy (first in, first out or
// round robin): it then keeps its processor until it blocks or yields, so a thread of the same
// priority that wakes while every processor is so held waits for one to block. Under time-sharing
// the system lets a woken thread in itself.
bool RunsRealTime() noexcept;

// Tells the processor that the calling thread spins, waiting for another: the other hardware
// thread of the core runs meanwhile. A few tens of cycles.
inline void SpinPause() noexcept {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Sleeping on a word of memory, the building block of conditions and events: WaitOnWord returns
// at once when `word` does not hold `expected`, and otherwise sleeps until WakeWord wakes it,
// `milliseconds` have passed (< 0: no limit) or for no reason at all; callers look again at what
// they wait for in any case. WakeWord wakes up to `count` sleepers of the word, and touches only
// the word's address, never its memory: it may be called on a word whose owner a woken thread
// has destroyed meanwhile.
void WaitOnWord(const std::atomic<std::uint32_t>& word, std::uint32_t expected, std::int64_t milliseconds);
void WakeWord(const std::atomic<std::uint32_t>& word, int count);
inline constexpr int kWakeAll = 0x7fffffff;

}  // namespace platform
