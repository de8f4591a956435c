// Writes an image of 65536 x 32768 8-bit RGBA pixels (8 GiB of varied pixels, so that every
// tile reaches the backing file) through a 256 MiB tile cache, reads it back checking every
// pixel, and reports the process's resident memory: the cache must keep it near its own size.
// Needs about 8.5 GiB free in the temporary folder ($TMPDIR or /tmp); run by hand:
//   build/bench/tiles/bench_tiles_memory

#include "tiles/cache/TileCache.h"
#include "tiles/transfer/TiledImageUtils.h"
#include "tiles/image/SwappedTiledImage.h"

#include "runtime/persist/PreferenceStore.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kWidth = 65536, kHeight = 32768, kBand = 32;

// Resident and peak resident memory in MiB, from /proc/self/status.
std::pair<double, double> ResidentMiB() {
    std::ifstream status("/proc/self/status");
    double rss = 0, hwm = 0;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) rss = std::stod(line.substr(6)) / 1024;
        if (line.rfind("VmHWM:", 0) == 0) hwm = std::stod(line.substr(6)) / 1024;
    }
    return {rss, hwm};
}

std::uint32_t Pixel(std::uint32_t x, std::uint32_t y) { return (x * 2654435761u) ^ (y * 40503u) ^ (x >> 3); }

}  // namespace

int main() {
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    PreferenceStore::SetInt32(UTF8String("tileCacheMegabytes"), 256);
    const auto start = std::chrono::steady_clock::now();
    const auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    std::printf("cache: %u slots (%u MiB)\n", TileCache::Instance()->SlotCount(), TileCache::Instance()->SlotCount() / 256);
    auto image = MakeTemporaryTiledImageFactory()(1, 4, kWidth, kHeight);
    std::vector<std::uint32_t> band(std::size_t{kWidth} * kBand);
    double peak = 0;
    for (std::uint32_t y = 0; y < kHeight; y += kBand) {
        for (std::uint32_t r = 0; r < kBand; ++r)
            for (std::uint32_t x = 0; x < kWidth; ++x) band[std::size_t{r} * kWidth + x] = Pixel(x, y + r);
        TiledImageUtils::CopyTile(image, 0, y, kWidth, kBand, band.data(), kWidth * 4);
        if (y % 4096 == 0) {
            const auto [rss, hwm] = ResidentMiB();
            peak = std::max(peak, rss);
            std::printf("written %5u rows  %6.1f s  resident %7.1f MiB  peak %7.1f MiB\n", y, seconds(), rss, hwm);
            std::fflush(stdout);
        }
    }
    std::uint64_t wrong = 0;
    for (std::uint32_t y = 0; y < kHeight; y += kBand) {
        TiledImageUtils::GetRect(image, 0, y, kWidth, kBand, band.data(), kWidth * 4);
        for (std::uint32_t r = 0; r < kBand; ++r)
            for (std::uint32_t x = 0; x < kWidth; ++x) wrong += band[std::size_t{r} * kWidth + x] != Pixel(x, y + r);
        if (y % 4096 == 0) {
            const auto [rss, hwm] = ResidentMiB();
            peak = std::max(peak, rss);
            std::printf("read    %5u rows  %6.1f s  resident %7.1f MiB  peak %7.1f MiB\n", y, seconds(), rss, hwm);
            std::fflush(stdout);
        }
    }
    const auto [rss, hwm] = ResidentMiB();
    std::printf("done in %.1f s: %llu wrong pixels; resident %.1f MiB, peak %.1f MiB (band buffer %.1f MiB)\n", seconds(),
                static_cast<unsigned long long>(wrong), rss, hwm, band.size() * 4 / 1048576.0);
    return wrong == 0 ? 0 : 1;
}
