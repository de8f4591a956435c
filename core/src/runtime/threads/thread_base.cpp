/*
 * Carries a thread object from start to join: Start passes it to ThreadEntry, which executes run()
 * under a guard on the new thread and stores the outcome as the end state. The state is shared
 * under fLock; fJoinable tells the destructor whether a join is still owed.
 */
#include "runtime/threads/thread_base.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/threads/Outcome.h"

#include <mutex>

thread_base::~thread_base() {
    // The subclass part is already destroyed here, so a subclass whose run() uses its own members
    // must join in its own destructor.
    if (fJoinable) Join();
}

void thread_base::SetState(std::uint32_t state) {
    std::lock_guard lock(fLock);
    fState = state;
}

std::uint32_t thread_base::GetState() const {
    std::lock_guard lock(fLock);
    return fState;
}

void thread_base::Start() {
    fJoinable = true;
    // Set before the thread exists, so that it cannot overwrite the kRunning that ThreadEntry
    // stores.
    SetState(kNotStarted);
    if (!platform::StartThread(fHandle, &thread_base::ThreadEntry, this, StackSize())) {
        fJoinable = false;
        SetState(kFailed);
        ErrorMessages::Post(UTF8String("Cannot start a thread"));
    }
}

void thread_base::ThreadEntry(void* self) {
    auto* thread = static_cast<thread_base*>(self);
    thread->SetState(kRunning);
    SetCurrentCancelFlag(&thread->fCancelFlag);
    auto work = [thread] { thread->run(); };
    const std::uint32_t outcome = RunReportingOutcome(work);
    thread->Finish(outcome);
}

void thread_base::Finish(std::uint32_t outcome) { SetState(outcome); }

void thread_base::Join() {
    platform::WaitForThread(fHandle, -1);
    fJoinable = false;
}

bool thread_base::TryJoin() {
    if (!platform::WaitForThread(fHandle, 0)) return false;
    fJoinable = false;
    return true;
}

std::int64_t TimedJoinMilliseconds(double seconds) noexcept {
    if (!(seconds > 0.001)) return 1;  // also NaN
    // Capped, so that the conversion and the deadline arithmetic cannot overflow.
    constexpr double kLongest = static_cast<double>(kLongestTimedJoinMilliseconds);
    const double milliseconds = seconds * 1000.0;
    // For example, 2.5 s gives 2500 ms; infinity fails the comparison and gives the cap.
    return milliseconds < kLongest ? static_cast<std::int64_t>(milliseconds) : kLongestTimedJoinMilliseconds;
}

bool thread_base::TimedJoin(double seconds) {
    // After a time-out fJoinable stays set, so the thread can still be joined.
    if (!platform::WaitForThread(fHandle, TimedJoinMilliseconds(seconds))) return false;
    fJoinable = false;
    return true;
}

void thread_base::Detach() {
    platform::DetachThread(fHandle);
    fJoinable = false;
}

functional_thread::~functional_thread() {
    // Join here, while the callable the thread may still be running is alive.
    if (IsJoinable()) Join();
}

std::shared_ptr<functional_thread> MakeFunctionalThread(std::function<void()> function) {
    return std::make_shared<functional_thread>(std::move(function));
}
