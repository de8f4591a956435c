#pragma once
// How a thread's or a task's work ended. The values are shared by thread_base and task_base:
// 2 finished, 3 cancelled, 4 failed.

#include <cstdint>

enum WorkOutcome : std::uint32_t { kWorkFinished = 2, kWorkCancelled = 3, kWorkFailed = 4 };

// Runs `work` and tells how it ended: cancel_exception ends it quietly as cancelled; any other
// exception is reported to the error queue and ends it as failed. Nothing escapes, not even an
// exception that is not a std::exception, so whoever waits for the work always learns its end.
WorkOutcome RunReportingOutcome(void (*work)(void*), void* context) noexcept;

template <class Work>
WorkOutcome RunReportingOutcome(Work& work) noexcept {
    return RunReportingOutcome([](void* w) { (*static_cast<Work*>(w))(); }, &work);
}
