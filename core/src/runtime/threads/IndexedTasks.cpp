#include "runtime/threads/IndexedTasks.h"

#include "runtime/threads/Cancellation.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/thread_pool.h"

#include <exception>
#include <mutex>

void RunIndexedTasks(std::size_t count, const std::function<void(std::size_t)>& function) {
    ProgressFraction* const fraction = CurrentProgress();
    SetCurrentProgress(nullptr);
    parallel_job job(thread_pool::Instance());
    SetCurrentProgress(fraction);
    std::mutex lock;
    std::exception_ptr error;
    job.AddTasks(count, [&](std::size_t i) {
        try {
            function(i);
        } catch (const cancel_exception&) {
            throw;
        } catch (...) {
            const std::lock_guard<std::mutex> guard(lock);
            if (!error) error = std::current_exception();
        }
    });
    job.Start();
    job.Wait();
    if (error) std::rethrow_exception(error);
    if (job.GetState() != parallel_job::kDone) ThrowCancelled();
}
