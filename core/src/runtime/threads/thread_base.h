#pragma once
// The base of every thread of the program. A subclass supplies run(); the thread object owns a
// cancel flag that run() sees as the current flag. The end state tells how run() ended:
// cancel_exception gives kCancelled, any other exception is reported and gives kFailed.

#include "platform/Threads.h"
#include "runtime/threads/Cancellation.h"
#include "runtime/threads/PaddedLock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class thread_base {
public:
    enum State : std::uint32_t { kNotStarted = 0, kRunning = 1, kFinished = 2, kCancelled = 3, kFailed = 4 };

    thread_base() = default;
    thread_base(const thread_base&) = delete;
    thread_base& operator=(const thread_base&) = delete;
    // Joins without limit when the thread is still joinable.
    virtual ~thread_base();

    // Starts run() on a new thread with StackSize() bytes of stack. When the system cannot start
    // a thread the end state becomes kFailed at once and the failure is reported.
    void Start();
    // Requests cancellation; run() notices at its next check.
    void Cancel() noexcept { fCancelFlag = 1; }
    std::uint32_t GetState() const;

    void Join();                    // waits without limit
    bool TryJoin();                 // does not wait; false while still running
    bool TimedJoin(double seconds); // waits seconds (at least 1 ms); false on time-out
    void Detach();                  // gives up the handle without waiting

    bool IsJoinable() const noexcept { return fJoinable; }

protected:
    virtual void run() = 0;
    virtual std::size_t StackSize() const { return kDefaultStackSize; }

public:
    static constexpr std::size_t kDefaultStackSize = 262144;

private:
    static void ThreadEntry(void* self);
    void Finish(std::uint32_t outcome);
    void SetState(std::uint32_t state);

    CancelFlag fCancelFlag = 0;
    bool fJoinable = false;
    mutable PaddedLock fLock;
    std::uint32_t fState = kNotStarted;
    platform::ThreadHandle fHandle;
};

// A thread that runs a stored callable; an empty callable fails the thread (std::bad_function_call).
class functional_thread : public thread_base {
public:
    explicit functional_thread(std::function<void()> function) : fFunction(std::move(function)) {}
    ~functional_thread() override;

protected:
    void run() override { fFunction(); }

private:
    std::function<void()> fFunction;
};

std::shared_ptr<functional_thread> MakeFunctionalThread(std::function<void()> function);

// Milliseconds TimedJoin waits for a time limit in seconds: truncated, and 1 ms at the least
// (also for NaN); limits beyond about 30 years are taken as kLongestTimedJoinMilliseconds.
std::int64_t TimedJoinMilliseconds(double seconds) noexcept;
constexpr std::int64_t kLongestTimedJoinMilliseconds = 1'000'000'000'000;
