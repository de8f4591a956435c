#include "runtime/threads/condition.h"

#include "platform/Threads.h"

#include <chrono>

void condition::EndWait(Ticket ticket) noexcept {
    while (fGeneration.load(std::memory_order_seq_cst) == ticket) {
        // Counted before the system compares the word, so a notifier that has changed the word
        // since then sees a sleeper and wakes it.
        fSleepers.fetch_add(1, std::memory_order_seq_cst);
        platform::WaitOnWord(fGeneration, ticket, -1);
        fSleepers.fetch_sub(1, std::memory_order_relaxed);
    }
}

bool condition::TimedWait(Ticket ticket, double seconds) noexcept {
    // Beyond about 30 years the deadline would overflow the clock; nobody waits that long.
    constexpr double kLongestMilliseconds = 1e12;
    const double milliseconds = seconds > 0 ? seconds * 1000.0 : 0.0;
    const auto limit = std::chrono::milliseconds(
        static_cast<std::int64_t>(milliseconds < kLongestMilliseconds ? milliseconds : kLongestMilliseconds));
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (fGeneration.load(std::memory_order_seq_cst) != ticket) return true;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        fSleepers.fetch_add(1, std::memory_order_seq_cst);
        platform::WaitOnWord(fGeneration, ticket, left.count());
        fSleepers.fetch_sub(1, std::memory_order_relaxed);
    }
}

void condition::Notify(int sleepers) noexcept {
    fGeneration.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers > 0 && fSleepers.load(std::memory_order_seq_cst) != 0) platform::WakeWord(fGeneration, sleepers);
}

void condition::NotifyAll() noexcept { Notify(platform::kWakeAll); }

void condition::NotifyOne() noexcept { Notify(1); }
