// Registered benchmarks of the transfers: 20 plain copies of 4 MiB between two buffers (the
// baseline), and 20 reads of a 1024 x 1024 8-bit RGBA image of swapped tiles into a 4 MiB buffer.

#include "tiles/transfer/TiledImageUtils.h"

#include "tiles/image/SwappedTiledImage.h"

#include "platform/Process.h"
#include "runtime/selftest/Benchmarks.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kBytes = 4u << 20;

double BenchMegaPixelMemCpy() {
    std::vector<unsigned char> from(kBytes, 1), to(kBytes);
    const std::int64_t start = platform::PerformanceCounter();
    for (int i = 0; i < 20; ++i) {
        std::memcpy(to.data(), from.data(), kBytes);
        from[i] = to[kBytes - 1 - i];
    }
    const double seconds = Benchmarks::SecondsSince(start);
    Benchmarks::Consume(to[0]);
    return seconds;
}

double BenchMegaPixelGetRect() {
    const std::shared_ptr<ITiledImage> image = MakeTemporaryTiledImageFactory()(1, 4, 1024, 1024);
    std::vector<unsigned char> buffer(kBytes);
    const std::int64_t start = platform::PerformanceCounter();
    for (int i = 0; i < 20; ++i) TiledImageUtils::GetRect(image, 0, 0, 1024, 1024, buffer.data(), 4096);
    const double seconds = Benchmarks::SecondsSince(start);
    Benchmarks::Consume(buffer[0]);
    return seconds;
}

const Benchmarks::Register gBenchMemCpy("BenchMegaPixelMemCpy", BenchMegaPixelMemCpy);
const Benchmarks::Register gBenchGetRect("BenchMegaPixelGetRect", BenchMegaPixelGetRect);

}  // namespace
