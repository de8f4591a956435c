// Loading a 20000 x 10000 map-like RGB JPEG (quality 90) into a tiled image through the
// default 200 MiB tile cache (so most tiles go on to the backing file), against libjpeg's own
// djpeg decoding the same file to /dev/null:
//   Djpeg/float and Djpeg/integer: `djpeg -dct float` (the inverse DCT the raster library uses)
//     and djpeg's default, timed around the command;
//   DecodeRows: the raster library's reader delivering every row, nothing else;
//   LoadIntoTiles: LumRasterFormatLoader into a new swapped tiled image, from opening the file;
//   LoadIntoSameTiles: the same into one image loaded once before timing, so that with a cache
//     that holds the whole image (LUM_BENCH_CACHE_MB=1200) only the loader's own work is timed.
// Bytes per second count the decoded RGB bytes. djpeg is skipped when not installed. djpeg's
// "CPU s" is the processor time its process used per run, to set beside the CPU column of the
// loader's single-threaded runs on a busy machine.

#include "JpegLoading.h"

#include "runtime/persist/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

namespace {

constexpr std::uint32_t kWidth = 20000, kHeight = 10000;
constexpr std::int64_t kRgbBytes = std::int64_t{kWidth} * kHeight * 3;

struct TheJpeg {
    std::string path = JpegLoading::WriteMapJpeg(kWidth, kHeight);
    ~TheJpeg() { std::remove(path.c_str()); }
};

const std::string& Path() {
    static const TheJpeg jpeg;
    return jpeg.path;
}

double ChildrenProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void Djpeg(benchmark::State& state) {
    if (std::system("command -v djpeg > /dev/null") != 0) {
        state.SkipWithError("djpeg is not installed");
        return;
    }
    const std::string command =
        std::string("djpeg ") + (state.range(0) != 0 ? "-dct float " : "") + "-outfile /dev/null " + Path();
    const double cpu = ChildrenProcessorSeconds();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("djpeg failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["CPU s"] = benchmark::Counter(ChildrenProcessorSeconds() - cpu, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * kRgbBytes);
}

void DecodeRows(benchmark::State& state) {
    for (auto _ : state) {
        LumRasterFormatIOAdapter stream(File::Open(UTF8String(Path()), File::kRead));
        LumRasterFormat::IJPEGReader* reader = LumRasterFormat::JPEGReaderFactory(&stream);
        std::vector<std::uint8_t> row(reader->RowBytes());
        for (std::uint32_t y = 0; y < kHeight; ++y) reader->ReadRow(row.data());
        benchmark::DoNotOptimize(row.data());
        LumRasterFormat::DisposeReaderWriter(reader);
    }
    state.SetBytesProcessed(state.iterations() * kRgbBytes);
}

void LoadIntoTiles(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(JpegLoading::Load(Path()));
    state.SetBytesProcessed(state.iterations() * kRgbBytes);
}

// Into one image loaded before timing starts: with a cache that holds the whole image, only the
// loader's own work (decoding, converting, copying into cached tiles) is timed.
void LoadIntoSameTiles(benchmark::State& state) {
    auto image = JpegLoading::Load(Path());
    for (auto _ : state) JpegLoading::Load(Path(), image);
    state.SetBytesProcessed(state.iterations() * kRgbBytes);
}

BENCHMARK(Djpeg)->ArgName("float")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(DecodeRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(LoadIntoTiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(LoadIntoSameTiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // LUM_BENCH_CACHE_MB overrides the tile cache's size (default: the preference's 200 MiB).
    if (const char* megabytes = std::getenv("LUM_BENCH_CACHE_MB")) {
        PreferenceStore::Install(std::make_shared<PreferenceStore>());
        PreferenceStore::SetInt32(UTF8String("tileCacheMegabytes"), std::atoi(megabytes));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
