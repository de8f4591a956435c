/*
 * Runs indexed tasks as one pool job, keeping the first ordinary exception in the caller's frame
 * and rethrowing it after the wait.
 */
#include "runtime/threads/IndexedTasks.h"

#include "runtime/threads/Cancellation.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/thread_pool.h"

#include <exception>
#include <mutex>

void RunIndexedTasks(std::size_t count, const std::function<void(std::size_t)>& function) {
    RunIndexedTasks(count, function, [] {});
}

void RunIndexedTasks(std::size_t count, const std::function<void(std::size_t)>& function,
                     const std::function<void()>& meanwhile) {
    // Made before the job: a job left by an exception from `meanwhile` waits for its tasks in
    // flight, which may still report here.
    std::mutex lock;
    std::exception_ptr error;
    ProgressFraction* const fraction = CurrentProgress();
    // Null only while the job is constructed, so that the job does not pick up the caller's
    // fraction.
    SetCurrentProgress(nullptr);
    parallel_job job(thread_pool::Instance());
    SetCurrentProgress(fraction);
    job.AddTasks(count, [&](std::size_t i) {
        try {
            function(i);
        } catch (const cancel_exception&) {
            throw;
        } catch (...) {
            // Keeping the exception here, not passing it to the job, lets the other indices still
            // run.
            const std::lock_guard<std::mutex> guard(lock);
            if (!error) error = std::current_exception();
        }
    });
    job.Start();
    meanwhile();
    job.Wait();
    if (error) std::rethrow_exception(error);
    // Cancellation leaves `error` empty, so the job's state has to reveal it.
    if (job.GetState() != parallel_job::kDone) ThrowCancelled();
}
