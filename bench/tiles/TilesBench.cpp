// Bandwidths in bytes per second (the source bytes a pass reads):
//   Memcpy / GetRect / TransferRectSetA: a 16384 x 16384 8-bit RGBA image (1 GiB) read from
//     tiles that are all in the tile cache into one buffer, against memcpy of the same 1 GiB;
//   ReadBandwidth / DecimateKernel / UpdateReducedLevels: a plain read of 1 GiB (the memory's
//     bandwidth), the vector decimation kernel over the same 1 GiB of tiles, and the mip-mapped
//     image halving a whole 16384 x 16384 level through the cache;
//   CacheHits/0 and /1: tiles locked and unlocked per second by 8 threads, each over tiles of
//     its own that stay cached in a 64 MiB cache, without and with a ninth thread forcing
//     dirty write-backs through the same cache.
// The process-wide cache is made with 1600 MiB, enough for every tile above.

#include "tiles/backing/TileBackingFile.h"
#include "tiles/cache/TileCache.h"
#include "tiles/decimation/TileDecimation.h"
#include "tiles/mipmap/TiledMipMappedImage.h"
#include "tiles/transfer/TiledImageUtils.h"

#include "numerics/random/SmallPRNG.h"
#include "runtime/persist/PreferenceStore.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr std::uint32_t kSide = 16384;
constexpr std::size_t kBytes = std::size_t{kSide} * kSide * 4;

struct Buffer {
    explicit Buffer(std::size_t n) : bytes(static_cast<unsigned char*>(std::aligned_alloc(4096, n))), size(n) {
        // Touched once, so that page faults are not timed.
        std::memset(bytes, 1, n);
    }
    ~Buffer() { std::free(bytes); }
    unsigned char* bytes;
    std::size_t size;
};

Buffer& Destination() {
    static Buffer buffer(kBytes);
    return buffer;
}

Buffer& Source() {
    static Buffer buffer(kBytes);
    return buffer;
}

// A 16384 x 16384 mip-mapped image of varied pixels, every tile of level 0 cached.
std::shared_ptr<ITiledMipMappedImage>& Image() {
    static std::shared_ptr<ITiledMipMappedImage> image = [] {
        auto made = TiledMipMappedImages::Create(1, 4, kSide, kSide);
        std::vector<unsigned char> row(std::size_t{kSide} * 4 * 32);
        SmallPRNG random(1);
        for (std::uint32_t y = 0; y < kSide; y += 32) {
            random.Fill(row.data(), row.size());
            made->SetRect(0, y, kSide, 32, row.data(), kSide * 4);
        }
        made->UpdateReducedLevels();
        return made;
    }();
    return image;
}

void Report(benchmark::State& state, std::size_t bytes) { state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes)); }

void Memcpy(benchmark::State& state) {
    Buffer& from = Source();
    Buffer& to = Destination();
    for (auto _ : state) {
        std::memcpy(to.bytes, from.bytes, kBytes);
        benchmark::ClobberMemory();
    }
    Report(state, kBytes);
}

void GetRect(benchmark::State& state) {
    const auto base = Image()->GetBaseImage();
    Buffer& to = Destination();
    for (auto _ : state) {
        TiledImageUtils::GetRect(base, 0, 0, kSide, kSide, to.bytes, kSide * 4);
        benchmark::ClobberMemory();
    }
    Report(state, kBytes);
}

void TransferRectSetA(benchmark::State& state) {
    const auto base = Image()->GetBaseImage();
    Buffer& to = Destination();
    for (auto _ : state) {
        TiledImageUtils::TransferRectSetA(base, 0, 0, kSide, kSide, to.bytes, kSide * 4);
        benchmark::ClobberMemory();
    }
    Report(state, kBytes);
}

void ReadBandwidth(benchmark::State& state) {
    Buffer& from = Source();
    for (auto _ : state) {
        const auto* words = reinterpret_cast<const std::uint64_t*>(from.bytes);
        std::uint64_t sum = 0;
        for (std::size_t i = 0; i < kBytes / 8; i += 4) sum += words[i] ^ words[i + 1] ^ words[i + 2] ^ words[i + 3];
        benchmark::DoNotOptimize(sum);
    }
    Report(state, kBytes);
}

void DecimateKernel(benchmark::State& state) {
    Buffer& from = Source();
    Buffer& to = Destination();
    const std::size_t tiles = kBytes / 4096;
    for (auto _ : state) {
        // Each source tile into its quarter of a destination tile, as the mip-mapped image does.
        for (std::size_t t = 0; t < tiles; ++t)
            TileDecimation::DecimateSSE2<std::uint8_t, 4>(to.bytes + (t / 4) * 4096 + (t % 4 / 2) * 2048 + (t % 2) * 64, 128,
                                                          from.bytes + t * 4096, 128, 128, 32);
        benchmark::ClobberMemory();
    }
    Report(state, kBytes);
}

void UpdateReducedLevels(benchmark::State& state) {
    auto& image = Image();
    const auto base = image->GetBaseImage();
    const std::uint32_t tiles = base->TilesAcross() * base->TilesDown();
    for (auto _ : state) {
        state.PauseTiming();
        for (std::uint32_t t = 0; t < tiles; ++t) base->MarkTileChanged(t);
        state.ResumeTiming();
        image->UpdateReducedLevels();
    }
    Report(state, kBytes);
}

void CacheHits(benchmark::State& state) {
    constexpr int kThreads = 8;
    constexpr std::uint32_t kTilesEach = 512, kRounds = 400;
    // A cache of its own, so that the write-backs cycle through it quickly.
    TileCache cache(std::uint64_t{64} << 20);
    auto file = std::make_shared<TileBackingFile>(0);
    file->NewTiles(kThreads * kTilesEach + 4096);
    for (std::uint32_t t = 0; t < kThreads * kTilesEach; ++t) cache.UnlockTile(cache.LockTile(*file, t));
    for (auto _ : state) {
        std::atomic<bool> done{false};
        std::thread writer;
        if (state.range(0) != 0)
            writer = std::thread([&] {
                // Dirty tiles of another file, evicted and written back one after the other.
                auto other = std::make_shared<TileBackingFile>(0);
                const std::uint32_t count = cache.SlotCount() + 64;
                other->NewTiles(count);
                for (std::uint32_t t = 0; !done; t = (t + 1) % count) {
                    auto* tile = static_cast<unsigned char*>(cache.LockTile(*other, t));
                    tile[t % 4096] ^= 1;
                    tile[0] ^= 2;
                    cache.MarkDirty(tile);
                    cache.UnlockTile(tile);
                }
                cache.ForgetFile(*other);
            });
        std::vector<std::thread> readers;
        for (int r = 0; r < kThreads; ++r)
            readers.emplace_back([&, r] {
                for (std::uint32_t round = 0; round < kRounds; ++round)
                    for (std::uint32_t t = 0; t < kTilesEach; ++t) {
                        void* tile = cache.LockTile(*file, r * kTilesEach + t);
                        benchmark::DoNotOptimize(*static_cast<volatile unsigned char*>(tile));
                        cache.UnlockTile(tile);
                    }
            });
        for (auto& reader : readers) reader.join();
        done = true;
        if (writer.joinable()) writer.join();
    }
    cache.ForgetFile(*file);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kThreads * kTilesEach * kRounds);
}

BENCHMARK(Memcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GetRect)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TransferRectSetA)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadBandwidth)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecimateKernel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UpdateReducedLevels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(CacheHits)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    PreferenceStore::SetInt32(UTF8String("tileCacheMegabytes"), 1600);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
