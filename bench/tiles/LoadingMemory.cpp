// The memory of loading a 20000 x 10000 map-like RGB JPEG into a tiled image through the default
// 200 MiB tile cache: writes the JPEG, forgets the process's peak resident memory, loads the file
// and reports the new peak beside the cache's size and the loader's bands (32 delivered RGB rows
// each, as many as the loader decodes ahead).
// Linux only (the peak is reset through /proc/self/clear_refs); run by hand:
//   build/bench/tiles/bench_tiles_loading_memory

#include "JpegLoading.h"

#include "tiles/cache/TileCache.h"

#include <chrono>
#include <fstream>

namespace {

double PeakResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

}  // namespace

int main() {
    constexpr std::uint32_t kWidth = 20000, kHeight = 10000;
    const std::string path = JpegLoading::WriteMapJpeg(kWidth, kHeight);
    std::printf("JPEG %u x %u: %.1f MiB; tile cache %u MiB\n", kWidth, kHeight,
                static_cast<double>(std::filesystem::file_size(path)) / 1048576.0, TileCache::Instance()->SlotCount() / 256);
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = ResidentMiB();
    const auto start = std::chrono::steady_clock::now();
    auto image = JpegLoading::Load(path);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("loaded in %.2f s: resident before %.1f MiB, peak while loading %.1f MiB (%u bands of %.1f MiB)\n", seconds,
                before, PeakResidentMiB(), LumRasterFormatLoader::kRingBands,
                LumRasterFormatLoader::kBandRows * double{kWidth} * 3 / 1048576.0);
    std::remove(path.c_str());
    return 0;
}
