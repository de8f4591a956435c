// Loading a 20000 x 10000 map-like RGB JPEG (quality 90) into a tiled image through the
// default 200 MiB tile cache (so most tiles go on to the backing file), against libjpeg's own
// djpeg decoding the same file to /dev/null:
//   Djpeg/float and Djpeg/float:0: `djpeg -dct float` (the inverse DCT and the fancy upsampling
//     the raster library uses, so the same pixels) and djpeg's default, timed around the command;
//   DecodeRows: the raster library's reader delivering every row, nothing else;
//   LoadIntoTiles/steady:0: LumRasterFormatLoader into a new swapped tiled image, from opening
//     the file, the image destroyed inside the timing and the first run touching the cache's
//     pages for the first time in the process;
//   LoadIntoTiles/steady:1: the same after one untimed load, each image destroyed (its file
//     closed) outside the timing: the load alone, as in a process that has used its cache;
//   ahead:1 is the loader's own choice for this picture (decoding on a thread of its own while
//     the calling thread places the bands), ahead:0 decodes on the calling thread, for
//     comparison in the same run;
//   WriteBack: the floor under the loading thread's write-back: as many bytes as one load hands
//     to the backing file's writes, written the way it writes them (runs of 64 tiles from a
//     buffer the cache's size, into a new anonymous temporary file) and nothing else;
//   LoadIntoSameTiles: into one image loaded once before timing, so that with a cache that holds
//     the whole image (LUM_BENCH_CACHE_MB=1200) only the loader's own work is timed.
// Bytes per second count the decoded RGB bytes. djpeg is skipped when not installed. djpeg's
// "CPU s" is the processor time its process used per run; the loads' "CPU s" is this process's
// processor time per load, all threads (the CPU column counts the benchmark thread alone, which
// leaves out the decoding thread). The time column is the wall-clock time, the one to set beside
// djpeg's.

#include "JpegLoading.h"

#include "runtime/files/Folders.h"
#include "runtime/persist/PreferenceStore.h"
#include "tiles/backing/TileBackingFile.h"
#include "tiles/cache/TileCache.h"

#include "bench/support/ProcessorSeconds.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

constexpr std::uint32_t kWidth = 20000, kHeight = 10000;
constexpr std::int64_t kRgbBytes = std::int64_t{kWidth} * kHeight * 3;

// LUM_BENCH_JPEG names where the picture is kept between runs (written there when missing), so
// that a profiler or djpeg by hand sees the same file; without it the picture is written anew
// and removed at the end.
struct TheJpeg {
    const char* kept = std::getenv("LUM_BENCH_JPEG");
    std::string path = kept ? Kept(kept) : JpegLoading::WriteMapJpeg(kWidth, kHeight);
    ~TheJpeg() {
        if (!kept) std::remove(path.c_str());
    }
    static std::string Kept(const std::string& at) {
        if (!std::filesystem::exists(at)) {
            const std::string written = JpegLoading::WriteMapJpeg(kWidth, kHeight);
            std::filesystem::copy_file(written, at);
            std::remove(written.c_str());
        }
        return at;
    }
};

const std::string& Path() {
    static const TheJpeg jpeg;
    return jpeg.path;
}

// Whether `djpeg -dct float` decodes the picture to exactly the rows the raster library's reader
// delivers, so that the peer does the same work.
bool DjpegDecodesTheSamePixels() {
    FILE* ppm = popen(("djpeg -dct float -pnm " + Path()).c_str(), "r");
    if (!ppm) return false;
    std::uint32_t width = 0, height = 0, maximum = 0;
    bool same = std::fscanf(ppm, "P6 %u %u %u", &width, &height, &maximum) == 3 && std::fgetc(ppm) == '\n' &&
                width == kWidth && height == kHeight && maximum == 255;
    LumRasterFormatIOAdapter stream(File::Open(UTF8String(Path()), File::kRead));
    LumRasterFormat::IJPEGReader* reader = LumRasterFormat::JPEGReaderFactory(&stream);
    std::vector<std::uint8_t> ours(std::size_t{kWidth} * 3), theirs(ours.size());
    for (std::uint32_t y = 0; same && y < kHeight; ++y)
        same = reader->ReadRow(ours.data()) && std::fread(theirs.data(), 1, theirs.size(), ppm) == theirs.size() && ours == theirs;
    LumRasterFormat::DisposeReaderWriter(reader);
    return pclose(ppm) == 0 && same;
}

void Djpeg(benchmark::State& state) {
    if (std::system("command -v djpeg > /dev/null") != 0) {
        state.SkipWithError("djpeg is not installed");
        return;
    }
    if (state.range(0) != 0 && !DjpegDecodesTheSamePixels()) {
        state.SkipWithError("djpeg -dct float decodes other pixels than the reader");
        return;
    }
    const std::string command =
        std::string("djpeg ") + (state.range(0) != 0 ? "-dct float " : "") + "-outfile /dev/null " + Path();
    const double cpu = BenchTiming::ProcessorSeconds(RUSAGE_CHILDREN);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) state.SkipWithError("djpeg failed");
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["CPU s"] = benchmark::Counter(BenchTiming::ProcessorSeconds(RUSAGE_CHILDREN) - cpu, benchmark::Counter::kAvgIterations);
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

double ProcessProcessorSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void LoadIntoTiles(benchmark::State& state) {
    const auto decoding =
        state.range(1) != 0 ? LumRasterFormatLoader::Decoding::kAuto : LumRasterFormatLoader::Decoding::kOnCallingThread;
    double cpu = 0;
    if (state.range(0) == 0) {
        for (auto _ : state) {
            const double before = ProcessProcessorSeconds();
            benchmark::DoNotOptimize(JpegLoading::Load(Path(), nullptr, decoding));
            cpu += ProcessProcessorSeconds() - before;
        }
    } else {
        auto image = JpegLoading::Load(Path(), nullptr, decoding);
        for (auto _ : state) {
            state.PauseTiming();
            image.reset();
            state.ResumeTiming();
            const double before = ProcessProcessorSeconds();
            image = JpegLoading::Load(Path(), nullptr, decoding);
            cpu += ProcessProcessorSeconds() - before;
        }
    }
    state.counters["CPU s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * kRgbBytes);
}

// Bytes this process has handed to write calls so far ("wchar" of /proc/self/io).
std::uint64_t BytesWritten() {
    std::ifstream io("/proc/self/io");
    for (std::string line; std::getline(io, line);)
        if (line.rfind("wchar:", 0) == 0) return std::stoull(line.substr(6));
    return 0;
}

void WriteBack(benchmark::State& state) {
    auto image = JpegLoading::Load(Path());
    image.reset();
    const std::uint64_t before = BytesWritten();
    image = JpegLoading::Load(Path());
    const std::uint64_t bytes = BytesWritten() - before;
    image.reset();
    constexpr std::size_t kRun = TileBackingFile::kMaxWriteBatch, kTile = TileBackingFile::kTileBytes;
    const std::size_t slots = TileCache::Instance()->SlotCount();
    std::unique_ptr<std::uint64_t[]> buffer(new std::uint64_t[slots * kTile / 8]);
    for (std::size_t i = 0; i < slots * kTile / 8; ++i) buffer[i] = i * 0x9E3779B97F4A7C15u;  // no two tiles alike
    const void* pieces[kRun];
    for (auto _ : state) {
        state.PauseTiming();
        auto file = File::CreateAnonymousTempFile(UTF8String(), UTF8String("lumtmp"));
        state.ResumeTiming();
        std::size_t slot = 0;
        for (std::uint64_t at = 0; at < bytes; at += kRun * kTile) {
            const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kRun, (bytes - at) / kTile));
            if (count == 0) break;
            for (std::size_t i = 0; i < count; ++i, slot = (slot + 1) % slots)
                pieces[i] = reinterpret_cast<const unsigned char*>(buffer.get()) + slot * kTile;
            file->WritePiecesAt(at, pieces, count, kTile);
        }
        state.PauseTiming();
        file.reset();
        state.ResumeTiming();
    }
    state.counters["MiB"] = static_cast<double>(bytes) / 1048576.0;
    state.SetBytesProcessed(state.iterations() * kRgbBytes);
}

// Into one image loaded before timing starts: with a cache that holds the whole image, only the
// loader's own work (decoding, converting, copying into cached tiles) is timed.
void LoadIntoSameTiles(benchmark::State& state) {
    auto image = JpegLoading::Load(Path());
    const double before = ProcessProcessorSeconds();
    for (auto _ : state) JpegLoading::Load(Path(), image);
    state.counters["CPU s"] = benchmark::Counter(ProcessProcessorSeconds() - before, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(state.iterations() * kRgbBytes);
}

BENCHMARK(Djpeg)->ArgName("float")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(DecodeRows)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(LoadIntoTiles)
    ->ArgNames({"steady", "ahead"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(WriteBack)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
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
