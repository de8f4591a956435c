#pragma once
// A once-guard for lazily built process-wide state. RunOnce runs the function on the first call
// and never again once it has returned normally; callers arriving meanwhile wait for it, and every
// caller that returns sees all the function built. A function that throws leaves the guard unset
// and its exception passes to the caller, so the next caller tries again.
// Guards are constant-initialised, so they may be used from other static initialisers.

#include "runtime/threads/PaddedLock.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class OnceFlag {
public:
    constexpr OnceFlag() noexcept = default;
    OnceFlag(const OnceFlag&) = delete;
    OnceFlag& operator=(const OnceFlag&) = delete;

    bool Done() const noexcept { return fDone.load(std::memory_order_acquire) != 0; }

private:
    template <class Function>
    friend void RunOnce(OnceFlag& guard, Function&& function);

    std::atomic<std::uint32_t> fDone{0};
    PaddedLock fLock;
};

template <class Function>
void RunOnce(OnceFlag& guard, Function&& function) {
    if (guard.Done()) return;
    std::lock_guard lock(guard.fLock);
    if (guard.fDone.load(std::memory_order_relaxed) != 0) return;
    function();
    guard.fDone.store(1, std::memory_order_release);
}
