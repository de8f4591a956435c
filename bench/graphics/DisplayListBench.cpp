// Display lists at map scale: ten million path segments (polylines of 100 segments, each with its
// move and its stroke) recorded into a list and played into a port that does nothing. The peer
// is the physical limit of playback: reading the same bytes sequentially from the same backing
// file (the list's Save into an output that keeps nothing reads the file in 64 KiB pieces).
// Counters: segments per second, bytes per segment, and replay speed over read speed.

#include "graphics/displaylist/DisplayList.h"
#include "graphics/displaylist/GraphicsPortRecorder.h"
#include "graphics/port/NullGraphicsPort.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr std::int64_t kSegments = 10'000'000;
constexpr std::int64_t kSegmentsPerPath = 100;

// Keeps nothing and counts what it was given.
class CountingOStream : public PersistOStream {
public:
    void WriteBytes(const void*, std::size_t n) override { fCount += n; }
    std::uint64_t fCount = 0;
};

void Draw(IGraphicsPort& port) {
    port.set_defaults();
    for (std::int64_t path = 0; path < kSegments / kSegmentsPerPath; ++path) {
        double x = static_cast<double>(path % 1000), y = static_cast<double>(path / 1000);
        port.move_to(x, y);
        for (std::int64_t i = 0; i < kSegmentsPerPath; ++i) {
            x += 0.25;
            y += (i & 1) ? 0.5 : -0.375;
            port.line_to(x, y);
        }
        port.stroke();
    }
}

std::shared_ptr<DisplayList> Recorded() {
    auto list = std::make_shared<DisplayList>();
    GraphicsPortRecorder recorder(list);
    Draw(recorder);
    return list;
}

std::uint64_t StoredBytes(DisplayList& list) {
    CountingOStream out;
    out.fTyped = false;
    list.Save(out);
    return out.fCount - 12;  // less the version and the length
}

void BM_RecordSegments(benchmark::State& state) {
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        auto list = Recorded();
        state.PauseTiming();
        bytes = StoredBytes(*list);
        list.reset();
        state.ResumeTiming();
    }
    state.counters["segments/s"] = benchmark::Counter(double(kSegments), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/segment"] = double(bytes) / double(kSegments);
}
BENCHMARK(BM_RecordSegments)->Unit(benchmark::kMillisecond)->Iterations(3);

// Replay and the sequential read of the same list, alternately, so that both meet the same
// state of the machine.
void BM_ReplaySegmentsAgainstSequentialRead(benchmark::State& state) {
    const auto list = Recorded();
    const std::uint64_t bytes = StoredBytes(*list);
    const auto target = std::make_shared<NullGraphicsPort>();
    using Clock = std::chrono::steady_clock;
    double replaySeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        GraphicsPortRecorder::DangerousReplay(list, target);
        const auto t1 = Clock::now();
        CountingOStream sink;
        list->Save(sink);
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(sink.fCount);
        replaySeconds += std::chrono::duration<double>(t1 - t0).count();
        readSeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = double(state.iterations());
    state.counters["segments/s"] = double(kSegments) * n / replaySeconds;
    state.counters["bytes/segment"] = double(bytes) / double(kSegments);
    state.counters["replay_MB/s"] = double(bytes) * n / replaySeconds / 1e6;
    state.counters["read_MB/s"] = double(bytes) * n / readSeconds / 1e6;
    state.counters["replay/read"] = readSeconds / replaySeconds;
}
BENCHMARK(BM_ReplaySegmentsAgainstSequentialRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
