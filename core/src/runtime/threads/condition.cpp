#include "runtime/threads/condition.h"

#include <chrono>

condition::Ticket condition::BeginWait() {
    std::lock_guard lock(fMutex);
    return fGeneration;
}

void condition::EndWait(Ticket ticket) {
    std::unique_lock lock(fMutex);
    fNotified.wait(lock, [&] { return fGeneration != ticket; });
}

bool condition::TimedWait(Ticket ticket, double seconds) {
    // Beyond about 30 years the deadline would overflow the clock; nobody waits that long.
    constexpr double kLongestMilliseconds = 1e12;
    const double milliseconds = seconds > 0 ? seconds * 1000.0 : 0.0;
    const auto limit = std::chrono::milliseconds(
        static_cast<std::int64_t>(milliseconds < kLongestMilliseconds ? milliseconds : kLongestMilliseconds));
    std::unique_lock lock(fMutex);
    return fNotified.wait_for(lock, limit, [&] { return fGeneration != ticket; });
}

void condition::NotifyAll() {
    std::lock_guard lock(fMutex);
    ++fGeneration;
    // Notified while holding the mutex: once the waiter can proceed, this object is not touched.
    fNotified.notify_all();
}
