// The compressed streams against gzip's parallel and single-threaded tools on the same 1 GiB of
// map-like RGBA pixels (16384 x 16384), at the same zlib level (6, zlib's default):
//   CompressZlib/8 and CompressLZJB/8: the bytes through a compressed stream with 8 workers into
//     a stream that only counts them; counters: the ratio of stored to raw bytes;
//   ExpandZlib/8 and ExpandLZJB/8: the stored streams read back with 8 workers;
//   PigzCompress, PigzExpand, GzipCompress, GzipExpand: `pigz -p 8 -6`, `pigz -d -p 8`, `gzip -6`
//     and `gzip -d` over the same bytes in a temporary file (read from the page cache), output
//     to /dev/null, timed around the command.
// Bytes per second count the raw bytes throughout. The tools are skipped when not installed.
// "CPU s" is the processor time of one iteration, all threads: the streams' from the process's
// own use, the tools' from what the finished child processes used. On a busy machine compare
// those as well as the times.

#include "MapLikePixels.h"

#include "runtime/persist/CompressedStream.h"
#include "runtime/persist/PersistMemStream.h"

#include "bench/support/ProcessorSeconds.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t kSide = 16384;
constexpr std::size_t kBytes = std::size_t{kSide} * kSide * 4;
constexpr unsigned kWorkers = 8;

void CountProcessorSeconds(benchmark::State& state, int who, double start) {
    state.counters["CPU s"] = benchmark::Counter(BenchTiming::ProcessorSeconds(who) - start, benchmark::Counter::kAvgIterations);
}

const std::vector<std::uint8_t>& Pixels() {
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> bytes(kBytes);
        for (std::uint32_t y = 0; y < kSide; ++y) MapLikePixels::Row(y, kSide, 4, bytes.data() + std::size_t{y} * kSide * 4);
        return bytes;
    }();
    return pixels;
}

// Discards what is written and counts it.
class CountingStream final : public PersistOStream {
public:
    void WriteBytes(const void*, std::size_t n) override { bytes += n; }
    std::size_t bytes = 0;
};

// The pixels written through a compressed stream of `method`, kept for the readers.
const PersistMemIOBuffer& Stored(int method) {
    static PersistMemIOBuffer stored[3];
    if (stored[method].fSize == 0) {
        PersistMemOStream out(stored[method]);
        CompressedOStream stream(out, method, kWorkers);
        stream.WriteBytes(Pixels().data(), kBytes);
        stream.Close();
    }
    return stored[method];
}

void Compress(benchmark::State& state, int method) {
    const auto& pixels = Pixels();
    std::size_t stored = 0;
    const double start = BenchTiming::ProcessorSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        CountingStream out;
        CompressedOStream stream(out, method, kWorkers);
        stream.WriteBytes(pixels.data(), pixels.size());
        stream.Close();
        stored = out.bytes;
    }
    CountProcessorSeconds(state, RUSAGE_SELF, start);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
    state.counters["ratio"] = static_cast<double>(stored) / kBytes;
}

void Expand(benchmark::State& state, int method) {
    const PersistMemIOBuffer& stored = Stored(method);
    std::vector<std::uint8_t> out(std::size_t{1} << 20);
    const double start = BenchTiming::ProcessorSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        PersistMemIStream in(stored);
        CompressedIStream stream(in, kWorkers);
        for (std::size_t done = 0; done < kBytes; done += out.size()) stream.ReadBytes(out.data(), out.size());
        benchmark::DoNotOptimize(out.data());
    }
    CountProcessorSeconds(state, RUSAGE_SELF, start);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void CompressZlib(benchmark::State& state) { Compress(state, CompressedStreams::kMethodZlib); }
void CompressLZJB(benchmark::State& state) { Compress(state, CompressedStreams::kMethodLZJB); }
void ExpandZlib(benchmark::State& state) { Expand(state, CompressedStreams::kMethodZlib); }
void ExpandLZJB(benchmark::State& state) { Expand(state, CompressedStreams::kMethodLZJB); }

// The raw pixels and their gzip form in temporary files, made once.
struct Files {
    std::string raw, gz;
    Files() {
        const auto folder = std::filesystem::temp_directory_path();
        raw = folder / ("lum-bench-pixels-" + std::to_string(getpid()) + ".raw");
        gz = raw + ".gz";
        std::ofstream(raw, std::ios::binary).write(reinterpret_cast<const char*>(Pixels().data()), kBytes);
        std::system(("pigz -p 8 -6 -c " + raw + " > " + gz).c_str());
    }
    ~Files() {
        std::remove(raw.c_str());
        std::remove(gz.c_str());
    }
};

const Files& TheFiles() {
    static const Files files;
    return files;
}

void Tool(benchmark::State& state, const char* tool, const std::string& arguments) {
    if (std::system((std::string("command -v ") + tool + " > /dev/null").c_str()) != 0) {
        state.SkipWithError((std::string(tool) + " is not installed").c_str());
        return;
    }
    const std::string command = std::string(tool) + " " + arguments + " > /dev/null";
    const double start = BenchTiming::ProcessorSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError(("failed: " + command).c_str());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count());
    }
    CountProcessorSeconds(state, RUSAGE_CHILDREN, start);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBytes));
}

void PigzCompress(benchmark::State& state) { Tool(state, "pigz", "-p 8 -6 -c " + TheFiles().raw); }
void PigzExpand(benchmark::State& state) { Tool(state, "pigz", "-d -p 8 -c " + TheFiles().gz); }
void GzipCompress(benchmark::State& state) { Tool(state, "gzip", "-6 -c " + TheFiles().raw); }
void GzipExpand(benchmark::State& state) { Tool(state, "gzip", "-d -c " + TheFiles().gz); }

BENCHMARK(CompressZlib)->Name("CompressZlib/8")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PigzCompress)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(GzipCompress)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(CompressLZJB)->Name("CompressLZJB/8")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(ExpandZlib)->Name("ExpandZlib/8")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(PigzExpand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(GzipExpand)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(ExpandLZJB)->Name("ExpandLZJB/8")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
