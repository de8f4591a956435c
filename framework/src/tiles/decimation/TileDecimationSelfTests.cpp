// Registered self-tests and benchmarks of tile decimation: the vector kernel of each format
// against the scalar one on a pseudo-random tile, and 10,000 calls of each on a tile that stays in
// the processor's cache.

#include "tiles/decimation/TileDecimation.h"

#include "numerics/random/SmallPRNG.h"
#include "platform/Process.h"
#include "runtime/selftest/Benchmarks.h"
#include "runtime/selftest/UnitTests.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint32_t kTileBytes = 4096;

// The alignment is required by the aligned loads of DecimateSSE2. Rows of 128 or 256 bytes then
// keep each row start aligned too.
struct alignas(16) Tile {
    unsigned char bytes[kTileBytes];
};

// Compares the whole tile, including the parts a reduction should leave alone, so a stray write
// outside the reduced quarter is noticed as well.
bool TilesSame(const Tile& a, const Tile& b) { return std::memcmp(a.bytes, b.bytes, kTileBytes) == 0; }

// Row bytes and rows of one tile of the format.
template <class Sample, unsigned SPP>
constexpr std::uint32_t kRowBytes = sizeof(Sample) * SPP == 8 ? 256 : 128;
// Gives 16 rows of 256 bytes for 16-bit samples with SPP 4, and 32 rows of 128 bytes for the other
// formats. Both counts are even, so no source row is dropped.
template <class Sample, unsigned SPP>
constexpr std::uint32_t kRows = kTileBytes / kRowBytes<Sample, SPP>;

template <class Sample, unsigned SPP>
void TestDecimateSSE2() {
    // The results start as zeros because the kernels write half of each row in half of the rows;
    // the untouched rest must match for the comparison to mean anything.
    Tile source, scalarResult{}, vectorResult{};
    SmallPRNG random(0);
    random.Fill(source.bytes, kTileBytes);
    constexpr std::uint32_t r = kRowBytes<Sample, SPP>;
    TileDecimation::DecimateScalar<Sample, SPP>(scalarResult.bytes, r, source.bytes, r, r, kRows<Sample, SPP>);
    TileDecimation::DecimateSSE2<Sample, SPP>(vectorResult.bytes, r, source.bytes, r, r, kRows<Sample, SPP>);
    UNIT_TEST_CHECK(TilesSame(scalarResult, vectorResult));
}

// Each instantiation has its own static pair of tiles, reused over all calls. The timed span
// includes the small update of the source after each call, the same in both forms.
template <class Sample, unsigned SPP, bool Vector>
double BenchDecimateInCache() {
    static Tile source, destination;
    SmallPRNG random(0);
    random.Fill(source.bytes, kTileBytes);
    constexpr std::uint32_t r = kRowBytes<Sample, SPP>;
    const std::int64_t start = platform::PerformanceCounter();
    for (int i = 0; i < 10000; ++i) {
        if constexpr (Vector) TileDecimation::DecimateSSE2<Sample, SPP>(destination.bytes, r, source.bytes, r, r, kRows<Sample, SPP>);
        else TileDecimation::DecimateScalar<Sample, SPP>(destination.bytes, r, source.bytes, r, r, kRows<Sample, SPP>);
        // Feeding an output byte back into the source makes a call depend on the one before, so
        // the repeated work cannot be folded into one call. The read index stays in the first 2048
        // bytes, where the reduced rows lie: at i = 5000, source byte 904 takes destination byte
        // 184.
        source.bytes[i % kTileBytes] ^= destination.bytes[(i * 7) % (kTileBytes / 2)];
    }
    const double seconds = Benchmarks::SecondsSince(start);
    Benchmarks::Consume(destination.bytes[0]);
    return seconds;
}

using u8 = std::uint8_t;
using u16 = std::uint16_t;

// In a build without SSE2, DecimateSSE2 forwards to the scalar code, so these tests then compare
// that code with itself.
const UnitTests::Register gTest8x2("TestDecimateSSE2<unsigned char,2>", TestDecimateSSE2<u8, 2>);
const UnitTests::Register gTest8x4("TestDecimateSSE2<unsigned char,4>", TestDecimateSSE2<u8, 4>);
const UnitTests::Register gTest16x2("TestDecimateSSE2<unsigned short,2>", TestDecimateSSE2<u16, 2>);
const UnitTests::Register gTest16x4("TestDecimateSSE2<unsigned short,4>", TestDecimateSSE2<u16, 4>);

// The last template argument selects the form: false times the scalar kernel, true the vector one.
const Benchmarks::Register gBenchScalar8x2("BenchDecimateScalarInCache<unsigned char,2>", BenchDecimateInCache<u8, 2, false>);
const Benchmarks::Register gBenchScalar8x4("BenchDecimateScalarInCache<unsigned char,4>", BenchDecimateInCache<u8, 4, false>);
const Benchmarks::Register gBenchScalar16x2("BenchDecimateScalarInCache<unsigned short,2>", BenchDecimateInCache<u16, 2, false>);
const Benchmarks::Register gBenchScalar16x4("BenchDecimateScalarInCache<unsigned short,4>", BenchDecimateInCache<u16, 4, false>);
const Benchmarks::Register gBenchSSE28x2("BenchDecimateSSE2InCache<unsigned char,2>", BenchDecimateInCache<u8, 2, true>);
const Benchmarks::Register gBenchSSE28x4("BenchDecimateSSE2InCache<unsigned char,4>", BenchDecimateInCache<u8, 4, true>);
const Benchmarks::Register gBenchSSE216x2("BenchDecimateSSE2InCache<unsigned short,2>", BenchDecimateInCache<u16, 2, true>);
const Benchmarks::Register gBenchSSE216x4("BenchDecimateSSE2InCache<unsigned short,4>", BenchDecimateInCache<u16, 4, true>);

}  // namespace
