// Tasks per second, by the wall clock, through the worker pool and through its peers, on the same
// shapes of work: owners that build a job of N tasks, start it and wait for it, as the program's
// parallel stages do.
//
//   Pool         a parallel_job of index tasks (AddTasks), the form for work over indices
//   PoolTasks    a parallel_job of task objects, one made per task (AddTask), as callers that
//                make their own tasks do
//   TaskGroup    oneTBB's task_group: run() per task, then wait()
//   ParallelFor  oneTBB's parallel_for over the indices, simple partitioner, one task per index
//   Queue        a plain queue: std::thread workers around one mutex, a deque and a condition
//
// Every pool has the same number of threads (--threads, by default the program's core count);
// oneTBB's count includes the waiting thread, ours and the queue's are workers. The oneTBB rows
// are there only when the benchmark was built with oneTBB (Debian: libtbb-dev).
//
// Run without arguments, the program compares: it runs each pool on each shape in a process of
// its own, the pools one after another shape by shape, for several rounds (--rounds, default 5;
// --min_time per run, default 0.3 s), and prints the median tasks per second of every pool and
// shape with our ratios to the peers, as Google Benchmark counts it (over the owners' mean time)
// and over the owners' common span (see Span), the median processor time the process spent per task
// (which other work on the machine disturbs less), and the load average before and after. With Google Benchmark's flags
// (say --benchmark_filter=^Pool/) it is an ordinary benchmark run in one process.
//
// compare-builds.py runs the children of several builds interleaved, for figures before and after
// a change; --calibrate prints the pace of the work it hands them all.
//
// With --instructions=objects or --instructions=indices (and --tasks, --jobs) it runs one owner's
// jobs of empty tasks for count-instructions.sh to count under callgrind, which a busy machine
// does not disturb at all: the submit path (making and adding the tasks) and the run path
// (starting the job, waiting for it and destroying it), each in a function of its own.

#include "runtime/threads/Cores.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/task_base.h"
#include "runtime/threads/thread_pool.h"

#include <benchmark/benchmark.h>

#if LUM_BENCH_TBB
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_group.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <fstream>
#include <latch>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// ---- settings, shared by the comparing parent and its children

unsigned gThreads = 0;           // threads per pool
double gIterationsPerMicro = 0;  // of Spin, measured once by the parent and handed to children

struct Shape {
    int owners;
    int tasks;
    int micros;  // work per task
    std::string Name() const {
        return std::to_string(owners) + (owners == 1 ? " owner/" : " owners/") + std::to_string(tasks) + " tasks/" +
               std::to_string(micros) + "us";
    }
};

const Shape kShapes[] = {
    {1, 1000, 0}, {1, 1000, 1}, {1, 1000, 50}, {4, 100, 0}, {4, 100, 1}, {4, 100, 50}, {1, 2048, 20},
};

// Work that takes a fixed number of dependent multiply-adds, the same for every pool.
void Spin(std::uint64_t iterations) {
    std::uint64_t x = iterations;
    for (std::uint64_t i = 0; i < iterations; ++i) x = x * 6364136223846793005ull + 1442695040888963407ull;
    benchmark::DoNotOptimize(x);
}

double MeasureIterationsPerMicro() {
    constexpr std::uint64_t kIterations = 2'000'000;
    double best = 0;
    for (int attempt = 0; attempt < 15; ++attempt) {  // the fastest run is the least disturbed
        const auto start = std::chrono::steady_clock::now();
        Spin(kIterations);
        const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
        best = std::max(best, static_cast<double>(kIterations) / took.count());
    }
    return best;
}

std::uint64_t IterationsFor(int micros) { return static_cast<std::uint64_t>(micros * gIterationsPerMicro + 0.5); }

// ---- the pools

thread_pool& Pool() {
    static thread_pool pool(gThreads);
    return pool;
}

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
    static PlainQueue queue(gThreads);
    return queue;
}

#if LUM_BENCH_TBB
void LimitTbb() {
    static tbb::global_control limit(tbb::global_control::max_allowed_parallelism, gThreads);
}
#endif

// ---- one benchmark per pool and shape

// The processor time of the whole process (every thread of every pool in it), in seconds.
double ProcessSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The wall time from the owners' common start to the end of the last owner's last job. Google
// Benchmark times each owner on its own and divides the tasks of all by the mean of those times,
// so an owner that finishes its jobs early, while the others still run theirs on the processors it
// left, raises that rate, up to beyond what the processors can run. Every owner leaves the start
// barrier together and reaches the end of its loop only once the last owner is done, so each
// measures the same span, and the tasks of all over it is the rate the pool really delivered.
class Span {
public:
    // At the top of every iteration: the first one marks the start.
    void Mark() {
        if (fStart == 0) fStart = Now();
    }
    // After the loop.
    double Seconds() const { return fStart == 0 ? 0.0 : Now() - fStart; }

private:
    static double Now() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    double fStart = 0;
};

// Tasks per second by the wall clock, and beside it the processor time the process spent per
// task (work, overhead and spinning), which a busy machine disturbs less. The counters are summed
// over the owners, the span averaged; the first owner measures the process.
void Finish(benchmark::State& state, const Shape& shape, double processStart, const Span& span) {
    state.SetItemsProcessed(state.iterations() * shape.tasks);
    state.counters["tasks"] = static_cast<double>(state.iterations()) * shape.tasks;
    state.counters["cpu"] = state.thread_index() == 0 ? ProcessSeconds() - processStart : 0.0;
    state.counters["span"] = benchmark::Counter(span.Seconds(), benchmark::Counter::kAvgThreads);
}

// Jobs on our pool, each filled by `fill(job, work)`, started and waited for.
template <class Fill>
void RunJobs(benchmark::State& state, const Shape& shape, Fill fill) {
    const double processStart = ProcessSeconds();
    thread_pool& pool = Pool();
    const std::uint64_t work = IterationsFor(shape.micros);
    Span span;
    for (auto _ : state) {
        span.Mark();
        parallel_job job(pool);
        fill(job, work);
        job.Start();
        job.Wait();
        if (job.GetState() != parallel_job::kDone) state.SkipWithError("job failed");
    }
    Finish(state, shape, processStart, span);
}

void RunPool(benchmark::State& state, Shape shape) {
    RunJobs(state, shape, [&](parallel_job& job, std::uint64_t work) {
        job.AddTasks(static_cast<std::size_t>(shape.tasks), [work](std::size_t) { Spin(work); });
    });
}

void RunPoolTasks(benchmark::State& state, Shape shape) {
    RunJobs(state, shape, [&](parallel_job& job, std::uint64_t work) {
        for (int i = 0; i < shape.tasks; ++i) job.AddTask(MakeFunctionalTask([work] { Spin(work); }));
    });
}

#if LUM_BENCH_TBB
void RunTaskGroup(benchmark::State& state, Shape shape) {
    const double processStart = ProcessSeconds();
    LimitTbb();
    const std::uint64_t work = IterationsFor(shape.micros);
    Span span;
    for (auto _ : state) {
        span.Mark();
        tbb::task_group group;
        for (int i = 0; i < shape.tasks; ++i) group.run([work] { Spin(work); });
        group.wait();
    }
    Finish(state, shape, processStart, span);
}

void RunParallelFor(benchmark::State& state, Shape shape) {
    const double processStart = ProcessSeconds();
    LimitTbb();
    const std::uint64_t work = IterationsFor(shape.micros);
    Span span;
    for (auto _ : state) {
        span.Mark();
        tbb::parallel_for(
            tbb::blocked_range<int>(0, shape.tasks, 1),
            [work](const tbb::blocked_range<int>& range) {
                for (int i = range.begin(); i != range.end(); ++i) Spin(work);
            },
            tbb::simple_partitioner());
    }
    Finish(state, shape, processStart, span);
}
#endif

void RunQueue(benchmark::State& state, Shape shape) {
    const double processStart = ProcessSeconds();
    PlainQueue& queue = Queue();
    const std::uint64_t work = IterationsFor(shape.micros);
    std::vector<std::function<void()>> tasks;
    Span span;
    for (auto _ : state) {
        span.Mark();
        PlainBatch batch;
        batch.remaining = shape.tasks;
        tasks.clear();
        for (int i = 0; i < shape.tasks; ++i) {
            tasks.emplace_back([&batch, work] {
                Spin(work);
                batch.TaskDone();
            });
        }
        queue.Push(tasks);
        batch.Wait();
    }
    Finish(state, shape, processStart, span);
}

using Runner = void (*)(benchmark::State&, Shape);

std::vector<std::pair<std::string, Runner>> Pools() {
    std::vector<std::pair<std::string, Runner>> pools = {{"Pool", RunPool}, {"PoolTasks", RunPoolTasks}};
#if LUM_BENCH_TBB
    pools.emplace_back("TaskGroup", RunTaskGroup);
    pools.emplace_back("ParallelFor", RunParallelFor);
#endif
    pools.emplace_back("Queue", RunQueue);
    return pools;
}

void RegisterAll() {
    for (const auto& [name, runner] : Pools()) {
        for (const Shape& shape : kShapes) {
            benchmark::RegisterBenchmark((name + "/" + shape.Name()).c_str(), runner, shape)
                ->Threads(shape.owners)
                ->UseRealTime();
        }
    }
}

// ---- the comparison: children report one line per benchmark, the parent collects

class LineReporter : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto rate = run.counters.find("items_per_second");
            const auto tasks = run.counters.find("tasks");
            const auto cpu = run.counters.find("cpu");
            const auto span = run.counters.find("span");
            if (run.error_occurred || rate == run.counters.end() || tasks == run.counters.end() ||
                cpu == run.counters.end() || span == run.counters.end() || !(span->second > 0))
                continue;
            std::printf("result\t%s\t%.6g\t%.6g\t%.6g\n", run.benchmark_name().c_str(),
                        static_cast<double>(rate->second),
                        1e6 * static_cast<double>(cpu->second) / static_cast<double>(tasks->second),
                        static_cast<double>(tasks->second) / static_cast<double>(span->second));
        }
        std::fflush(stdout);
    }
};

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

std::string SelfPath() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "bench_threads";
    return std::string(path, static_cast<std::size_t>(length));
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Compare(int rounds, double minTime) {
    const std::vector<std::pair<std::string, Runner>> pools = Pools();
    std::printf("%u threads per pool, %.1f iterations of work per microsecond, %d rounds of %.2f s per shape\n",
                gThreads, gIterationsPerMicro, rounds, minTime);
    const std::string loadBefore = LoadAverage();
    std::map<std::string, std::vector<double>> rates, cpus, spanRates;  // by benchmark name
    // Shape by shape, the pools one after another, so that each shape's figures are taken close
    // together in time on a machine whose load changes.
    for (int round = 0; round < rounds; ++round) {
        for (const Shape& shape : kShapes) {
            for (std::size_t p = 0; p < pools.size(); ++p) {
                const std::string& pool = pools[(p + static_cast<std::size_t>(round)) % pools.size()].first;
                char command[8192];
                std::snprintf(command, sizeof command,
                              "'%s' --child --threads=%u --iterations_per_us=%.6f --benchmark_min_time=%.3f "
                              "'--benchmark_filter=^%s/%s/'",
                              SelfPath().c_str(), gThreads, gIterationsPerMicro, minTime, pool.c_str(),
                              shape.Name().c_str());
                FILE* child = popen(command, "r");
                if (child == nullptr) return 1;
                char line[1024];
                while (std::fgets(line, sizeof line, child)) {
                    char name[512];
                    double rate, cpu, spanRate;
                    if (std::sscanf(line, "result\t%511[^\t]\t%lf\t%lf\t%lf", name, &rate, &cpu, &spanRate) == 4) {
                        rates[name].push_back(rate);
                        cpus[name].push_back(cpu);
                        spanRates[name].push_back(spanRate);
                    }
                }
                if (pclose(child) != 0) std::fprintf(stderr, "%s: the child process failed\n", pool.c_str());
            }
        }
    }
    const std::string loadAfter = LoadAverage();

    const auto median = [&](const std::map<std::string, std::vector<double>>& figures, const std::string& pool,
                            const Shape& shape) {
        const std::string name = pool + "/" + shape.Name() + "/real_time/threads:" + std::to_string(shape.owners);
        const auto found = figures.find(name);
        return found == figures.end() ? 0.0 : Median(found->second);
    };
    const auto table = [&](const char* title, const std::map<std::string, std::vector<double>>& figures,
                           double scale, bool higherIsBetter) {
        std::printf("\n%s\n%-22s", title, "shape");
        for (const auto& [pool, runner] : pools) std::printf("%12s", pool.c_str());
#if LUM_BENCH_TBB
        std::printf("%14s%14s%14s", "Pool/TG", "Pool/PF", "PoolTasks/TG");
#endif
        std::printf("\n");
        for (const Shape& shape : kShapes) {
            std::printf("%-22s", shape.Name().c_str());
            for (const auto& [pool, runner] : pools) std::printf("%12.3f", median(figures, pool, shape) * scale);
#if LUM_BENCH_TBB
            // Our speed over the peer's: a ratio of rates, or the inverse ratio of costs.
            const auto ratio = [&](const char* ours, const char* peer) {
                const double a = median(figures, ours, shape), b = median(figures, peer, shape);
                return a == 0 || b == 0 ? 0.0 : higherIsBetter ? a / b : b / a;
            };
            std::printf("%14.2f%14.2f%14.2f", ratio("Pool", "TaskGroup"), ratio("Pool", "ParallelFor"),
                        ratio("PoolTasks", "TaskGroup"));
#endif
            std::printf("\n");
        }
    };
    table("median tasks per second as Google Benchmark counts them: all owners' tasks over the owners' mean time "
          "(millions)",
          rates, 1e-6, true);
    table("median tasks per second by the wall clock: all owners' tasks over the time from their common start to "
          "the last one's end (millions)",
          spanRates, 1e-6, true);
    table("median processor time of the process per task (microseconds)", cpus, 1.0, false);
    std::printf("\nload average before: %s, after: %s\n", loadBefore.c_str(), loadAfter.c_str());
    return 0;
}

// ---- instruction counts

// Keeps every worker of `pool` inside a task of another thread's job until destroyed, so that the
// jobs started meanwhile run on their owner alone, the same way every time.
class HeldWorkers {
public:
    explicit HeldWorkers(thread_pool& pool) : fArrived(static_cast<std::ptrdiff_t>(pool.ThreadCount()) + 2) {
        fOwner = std::thread([this, &pool] {
            parallel_job job(pool);
            // One task for each worker and one for this owner, which helps.
            for (unsigned i = 0; i <= pool.ThreadCount(); ++i) {
                job.AddTask(MakeFunctionalTask([this] {
                    fArrived.arrive_and_wait();
                    fReleased.wait(false);
                }));
            }
            job.Start();
            job.Wait();
        });
        fArrived.arrive_and_wait();
    }
    ~HeldWorkers() {
        fReleased = true;
        fReleased.notify_all();
        fOwner.join();
    }

private:
    std::latch fArrived;
    std::atomic<bool> fReleased{false};
    std::thread fOwner;
};

// The two paths that count-instructions.sh counts, by these names.
[[gnu::noinline]] void InstructionsSubmit(parallel_job& job, bool objects, int tasks) {
    if (objects) {
        for (int i = 0; i < tasks; ++i) job.AddTask(MakeFunctionalTask([] { Spin(0); }));
    } else {
        job.AddTasks(static_cast<std::size_t>(tasks), [](std::size_t) { Spin(0); });
    }
}

[[gnu::noinline]] void InstructionsRun(std::optional<parallel_job>& job) {
    job->Start();
    job->Wait();
    if (job->GetState() != parallel_job::kDone) std::abort();
    job.reset();
}

int CountInstructions(const std::string& form, int tasks, int jobs) {
    if (form != "objects" && form != "indices") {
        std::fprintf(stderr, "--instructions takes objects or indices\n");
        return 2;
    }
    const HeldWorkers held(Pool());
    for (int i = 0; i < jobs; ++i) {
        std::optional<parallel_job> job(std::in_place, Pool());
        InstructionsSubmit(*job, form == "objects", tasks);
        InstructionsRun(job);
    }
    std::printf("%d jobs of %d tasks\n", jobs, tasks);
    return 0;
}

// Takes "--name=value" out of the arguments; true when it was there.
bool TakeFlag(int& argc, char** argv, const char* name, std::string& value) {
    const std::size_t length = std::strlen(name);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], name, length) == 0 && (argv[i][length] == '=' || argv[i][length] == 0)) {
            value = argv[i][length] == '=' ? argv[i] + length + 1 : "";
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string value;
    const bool child = TakeFlag(argc, argv, "--child", value);
    gThreads = TakeFlag(argc, argv, "--threads", value) ? static_cast<unsigned>(std::atoi(value.c_str())) : 0;
    if (gThreads == 0) gThreads = GetNumberOfCores();
    gIterationsPerMicro = TakeFlag(argc, argv, "--iterations_per_us", value) ? std::atof(value.c_str()) : 0;
    if (!(gIterationsPerMicro > 0)) gIterationsPerMicro = MeasureIterationsPerMicro();
    const int rounds = TakeFlag(argc, argv, "--rounds", value) ? std::max(1, std::atoi(value.c_str())) : 5;
    const double minTime = TakeFlag(argc, argv, "--min_time", value) ? std::atof(value.c_str()) : 0.3;

    if (TakeFlag(argc, argv, "--calibrate", value)) {  // for compare-builds.py
        std::printf("%.6f\n", gIterationsPerMicro);
        return 0;
    }
    if (TakeFlag(argc, argv, "--instructions", value)) {
        const std::string form = value;
        const int tasks = TakeFlag(argc, argv, "--tasks", value) ? std::atoi(value.c_str()) : 1000;
        const int jobs = TakeFlag(argc, argv, "--jobs", value) ? std::atoi(value.c_str()) : 100;
        return CountInstructions(form, tasks, jobs);
    }
    if (!child && argc == 1) return Compare(rounds, minTime);
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (child) {
        LineReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
