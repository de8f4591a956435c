// Empty tasks per second through the worker pool, beside a plain queue (std::thread workers
// around one std::mutex, a std::deque and std::condition_variable) with as many workers, in the
// same run. Submitters build a job of N empty tasks, start it and wait for it, as the program's
// parallel stages do: one submitter with jobs of 1000 tasks, and four with jobs of 100.

#include "runtime/threads/Cores.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/task_base.h"
#include "runtime/threads/thread_pool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The plain queue: a submitter puts its whole batch in under one lock and wakes the workers once;
// a worker takes one callable at a time under the lock and sleeps on the condition when there is
// none. A batch counts its tasks down atomically and wakes its submitter after the last.
class PlainQueue {
public:
    explicit PlainQueue(unsigned workers) {
        for (unsigned i = 0; i < workers; ++i) fWorkers.emplace_back([this] { Work(); });
    }
    ~PlainQueue() {
        {
            std::lock_guard lock(fMutex);
            fStopping = true;
        }
        fWake.notify_all();
        for (auto& worker : fWorkers) worker.join();
    }
    void Push(std::vector<std::function<void()>>& tasks) {
        {
            std::lock_guard lock(fMutex);
            for (auto& task : tasks) fTasks.push_back(std::move(task));
        }
        fWake.notify_all();
    }

private:
    void Work() {
        std::unique_lock lock(fMutex);
        for (;;) {
            fWake.wait(lock, [&] { return fStopping || !fTasks.empty(); });
            if (fTasks.empty()) return;
            std::function<void()> task = std::move(fTasks.front());
            fTasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex fMutex;
    std::condition_variable fWake;
    std::deque<std::function<void()>> fTasks;
    bool fStopping = false;
    std::vector<std::thread> fWorkers;
};

struct PlainBatch {
    std::atomic<int> remaining{0};
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;

    void TaskDone() {
        if (remaining.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return finished; });
    }
};

PlainQueue& Queue() {
    static PlainQueue queue(GetNumberOfCores());
    return queue;
}

void PoolJobs(benchmark::State& state) {
    const int tasks = static_cast<int>(state.range(0));
    thread_pool& pool = thread_pool::Instance();
    for (auto _ : state) {
        parallel_job job(pool);
        for (int i = 0; i < tasks; ++i) job.AddTask(MakeFunctionalTask([] {}));
        job.Start();
        job.Wait();
        if (job.GetState() != parallel_job::kDone) state.SkipWithError("job failed");
    }
    state.SetItemsProcessed(state.iterations() * tasks);
}

void PlainQueueJobs(benchmark::State& state) {
    const int tasks = static_cast<int>(state.range(0));
    PlainQueue& queue = Queue();
    std::vector<std::function<void()>> batchTasks;
    for (auto _ : state) {
        PlainBatch batch;
        batch.remaining = tasks;
        batchTasks.clear();
        for (int i = 0; i < tasks; ++i) batchTasks.emplace_back([&batch] { batch.TaskDone(); });
        queue.Push(batchTasks);
        batch.Wait();
    }
    state.SetItemsProcessed(state.iterations() * tasks);
}

BENCHMARK(PoolJobs)->Name("Pool/1 submitter/1000 tasks")->Arg(1000)->UseRealTime();
BENCHMARK(PlainQueueJobs)->Name("Queue/1 submitter/1000 tasks")->Arg(1000)->UseRealTime();
BENCHMARK(PoolJobs)->Name("Pool/4 submitters/100 tasks")->Arg(100)->Threads(4)->UseRealTime();
BENCHMARK(PlainQueueJobs)->Name("Queue/4 submitters/100 tasks")->Arg(100)->Threads(4)->UseRealTime();

}  // namespace
