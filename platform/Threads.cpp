/*
 * Runs threads on POSIX threads and lets them sleep on a memory word through the Linux futex call.
 * StartThread opens a handle, and a successful WaitForThread or a DetachThread closes it, after
 * which the pthread id is not used again. The remaining functions ask the scheduler about the
 * calling thread or suspend it.
 */
#include "platform/Threads.h"

#include <cerrno>
#include <ctime>
#include <limits.h>
#include <linux/futex.h>
#include <sched.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

struct StartBlock {
    void (*entry)(void*);
    void* argument;
};

void* Trampoline(void* raw) {
    StartBlock block = *static_cast<StartBlock*>(raw);
    // The new thread owns the block and frees it before the entry runs, so nothing leaks if the
    // entry never returns.
    delete static_cast<StartBlock*>(raw);
    block.entry(block.argument);
    return nullptr;
}

}  // namespace

bool StartThread(ThreadHandle& handle, void (*entry)(void*), void* argument, std::size_t stackSize) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    // pthread_attr_setstacksize refuses sizes below this minimum, which would leave the default
    // size in force.
    if (stackSize < static_cast<std::size_t>(PTHREAD_STACK_MIN)) stackSize = PTHREAD_STACK_MIN;
    pthread_attr_setstacksize(&attributes, stackSize);
    auto* block = new StartBlock{entry, argument};
    const int rc = pthread_create(&handle.thread, &attributes, Trampoline, block);
    pthread_attr_destroy(&attributes);
    if (rc != 0) {
        // No thread started, so Trampoline will not free the block.
        delete block;
        handle.open = false;
        return false;
    }
    handle.open = true;
    return true;
}

bool WaitForThread(ThreadHandle& handle, std::int64_t milliseconds) {
    // A handle that was joined, detached or never started counts as ended; joining a thread twice
    // is undefined.
    if (!handle.open) return true;
    int rc;
    if (milliseconds < 0) {
        rc = pthread_join(handle.thread, nullptr);
    } else if (milliseconds == 0) {
        rc = pthread_tryjoin_np(handle.thread, nullptr);
    } else {
        timespec deadline;
        // The timed join takes an absolute time on the realtime clock, not a duration.
        clock_gettime(CLOCK_REALTIME, &deadline);
        deadline.tv_sec += milliseconds / 1000;
        deadline.tv_nsec += (milliseconds % 1000) * 1000000;
        // Carries into the seconds, as tv_nsec must stay below one second: 1500 ms added to 0.7 s
        // gives 1 s and 1200000000 ns, which becomes 2 s and 200000000 ns.
        if (deadline.tv_nsec >= 1000000000) {
            deadline.tv_sec += 1;
            deadline.tv_nsec -= 1000000000;
        }
        rc = pthread_timedjoin_np(handle.thread, nullptr, &deadline);
    }
    // Still running and not joined, so the handle stays open for another wait.
    if (rc == EBUSY || rc == ETIMEDOUT) return false;
    handle.open = false;
    return true;
}

void DetachThread(ThreadHandle& handle) {
    if (!handle.open) return;
    pthread_detach(handle.thread);
    handle.open = false;
}

unsigned ProcessorsAvailable() noexcept {
    // The mask grows until the kernel takes it: machines may have more than CPU_SETSIZE processors.
    for (int size = CPU_SETSIZE; size <= (1 << 16); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (set == nullptr) break;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        const int rc = sched_getaffinity(0, bytes, set);
        const int count = rc == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (rc == 0 && count > 0) return static_cast<unsigned>(count);
        // EINVAL means that the mask is too small for the kernel, so the next round doubles it;
        // other errors would not change with size.
        if (rc != 0 && errno != EINVAL) break;
    }
    return std::thread::hardware_concurrency();
}

bool RunsRealTime() noexcept {
    const int policy = sched_getscheduler(0);
    return policy == SCHED_FIFO || policy == SCHED_RR;
}

void Sleep(std::uint32_t milliseconds) {
    timespec delay{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000};
    // An interrupted nanosleep stores the time left in its second argument, so the loop sleeps
    // only the remainder.
    while (nanosleep(&delay, &delay) != 0 && errno == EINTR) {}
}

// The word is a plain 32-bit integer to the kernel.
static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t) && std::atomic<std::uint32_t>::is_always_lock_free);

// The kernel compares the word and queues the sleeper as one step with respect to wakers. Change
// the word before calling WakeWord; a waiter then either sees the new value or is already asleep
// and can be woken.
void WaitOnWord(const std::atomic<std::uint32_t>& word, std::uint32_t expected, std::int64_t milliseconds) {
    timespec limit{};
    timespec* timeout = nullptr;
    if (milliseconds >= 0) {
        limit.tv_sec = static_cast<time_t>(milliseconds / 1000);
        limit.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000;
        timeout = &limit;
    }
    // A relative time-out; an interruption or a changed word simply returns.
    ::syscall(SYS_futex, reinterpret_cast<const std::uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, timeout,
              nullptr, 0);
}

// The private form matches sleepers of this process only and must pair with the private wait
// above.
void WakeWord(const std::atomic<std::uint32_t>& word, int count) {
    ::syscall(SYS_futex, reinterpret_cast<const std::uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr,
              0);
}

}  // namespace platform
