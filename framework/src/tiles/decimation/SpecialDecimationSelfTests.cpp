// Registered self-tests and benchmarks of special decimation: the two mappings on small sizes,
// the vector resize against the scalar reference around three scales of two odd sources, and
// 20 resizes of a 1500 x 1500 bitmap to 1000 x 1000 in each form.

#include "tiles/decimation/SpecialDecimation.h"

#include "numerics/random/SmallPRNG.h"
#include "platform/Process.h"
#include "runtime/selftest/Benchmarks.h"
#include "runtime/selftest/UnitTests.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Mapping = std::vector<std::pair<std::uint32_t, double>>;
using Compute = void (*)(std::uint32_t, std::uint32_t, const SpecialDecimation::MappingCallback&);

// Fractions such as 2/3 or 7/6 have no exact binary form, and the mapping may reach them by
// another order of operations than the literals here, so equality allows 1e-9.
bool CloseEnough(double a, double b) { return std::fabs(a - b) < 0.000000001; }

// Records the callbacks in the order they arrive, so the order and number of indices are checked
// as well as their values. The size test comes first because the loop indexes expected by
// positions of got.
bool MapsTo(Compute compute, std::uint32_t from, std::uint32_t to, const Mapping& expected) {
    Mapping got;
    compute(from, to, [&](std::uint32_t index, double fraction) { got.emplace_back(index, fraction); });
    if (got.size() != expected.size()) return false;
    for (std::size_t i = 0; i < got.size(); ++i)
        if (got[i].first != expected[i].first || !CloseEnough(got[i].second, expected[i].second)) return false;
    return true;
}

// Worked case 3 to 2: the centre of destination pixel 0 is at 0.5 x 3 / 2 = 0.75, a quarter past
// the centre of source pixel 0 (0.5), hence index 0 and fraction 3/4.
void TestBilinearComputeGoodMapping() {
    const Compute good = SpecialDecimation::ComputeGoodMapping;
    UNIT_TEST_CHECK(MapsTo(good, 3, 3, {{0, 1.0}, {1, 1.0}, {1, 0.0}}));
    UNIT_TEST_CHECK(MapsTo(good, 3, 2, {{0, 3.0 / 4}, {1, 1.0 / 4}}));
    // When enlarging, the outer centres fall outside the source centres: the first is at 1/3 - 1/2
    // = -1/6, so the fraction is 7/6, and the last gives -1/6. Fractions outside 0 to 1 are
    // expected of this mapping.
    UNIT_TEST_CHECK(MapsTo(good, 2, 3, {{0, 7.0 / 6}, {0, 3.0 / 6}, {0, -1.0 / 6}}));
}

void TestBilinearComputeBoxMapping() {
    const Compute box = SpecialDecimation::ComputeBoxMapping;
    UNIT_TEST_CHECK(MapsTo(box, 3, 3, {{0, 1.0}, {1, 1.0}, {1, 0.0}}));
    // Destination pixel 0 covers source 0 to 1.5, of which source pixel 0 fills 1 / 1.5 = 2/3.
    UNIT_TEST_CHECK(MapsTo(box, 3, 2, {{0, 2.0 / 3}, {1, 1.0 / 3}}));
    // The middle pixel covers 2/3 to 4/3 and straddles the border evenly; the outer two lie within
    // one source pixel each.
    UNIT_TEST_CHECK(MapsTo(box, 2, 3, {{0, 1.0}, {0, 0.5}, {0, 0.0}}));
}

// Whether the two forms agree within 3 in every byte when resizing `source` to w x h.
bool Same(const std::vector<unsigned char>& source, std::uint32_t sw, std::uint32_t sh, std::uint32_t w, std::uint32_t h) {
    // Both buffers start as zeros, so a pixel that just one form writes shows up as a difference
    // unless its bytes are at most 3.
    std::vector<unsigned char> scalar(std::size_t{w} * h * 4), vector(scalar.size());
    const std::vector<SpecialDecimation::Rect> all = {{0, 0, std::int32_t(w), std::int32_t(h)}};
    SpecialDecimation::DecimateScalar(scalar.data(), 4 * w, w, h, source.data(), 4 * sw, sw, sh, all);
    SpecialDecimation::Decimate(vector.data(), 4 * w, w, h, source.data(), 4 * sw, sw, sh, all);
    for (std::size_t i = 0; i < scalar.size(); ++i)
        if (std::abs(int(scalar[i]) - int(vector[i])) > 3) return false;
    return true;
}

void TestSSE2Bilinear8888Resize() {
    const struct {
        std::uint32_t sw, sh;
        std::uint32_t sizes[3][2];
    } cases[] = {{70, 130, {{36, 66}, {70, 130}, {139, 259}}}, {71, 131, {{37, 67}, {71, 131}, {141, 261}}}};
    for (const auto& c : cases) {
        std::vector<unsigned char> source(std::size_t{c.sw} * c.sh * 4);
        SmallPRNG random(0);
        random.Fill(source.data(), source.size());
        bool same = true;
        // The offsets mix directions: 69 x 131 from 70 x 130 shrinks one axis and enlarges the
        // other. Adding -1 to an unsigned size wraps to one less, as intended. After a first
        // mismatch, && skips the remaining resizes.
        for (const auto& size : c.sizes)
            for (int i = -1; i <= 1; ++i)
                for (int j = -1; j <= 1; ++j) same = same && Same(source, c.sw, c.sh, size[0] + i, size[1] + j);
        UNIT_TEST_CHECK(same);
    }
}

template <bool Vector>
double BenchBilinear8888Resize() {
    // 6000 and 4000 are row bytes, 1500 and 1000 pixels of 4 bytes; allocation stays outside the
    // timed span.
    std::vector<unsigned char> source(std::size_t{6000} * 1500), destination(std::size_t{4000} * 1000);
    const std::vector<SpecialDecimation::Rect> all = {{0, 0, 1000, 1000}};
    const std::int64_t start = platform::PerformanceCounter();
    for (int i = 0; i < 20; ++i) {
        if constexpr (Vector) SpecialDecimation::Decimate(destination.data(), 4000, 1000, 1000, source.data(), 6000, 1500, 1500, all);
        else SpecialDecimation::DecimateScalar(destination.data(), 4000, 1000, 1000, source.data(), 6000, 1500, 1500, all);
    }
    const double seconds = Benchmarks::SecondsSince(start);
    Benchmarks::Consume(destination[0]);
    return seconds;
}

const UnitTests::Register gTestGood("TestBilinearComputeGoodMapping", TestBilinearComputeGoodMapping);
const UnitTests::Register gTestBox("TestBilinearComputeBoxMapping", TestBilinearComputeBoxMapping);
const UnitTests::Register gTestResize("TestSSE2Bilinear8888Resize", TestSSE2Bilinear8888Resize);
const Benchmarks::Register gBenchScalar("BenchScalarBilinear8888Resize", BenchBilinear8888Resize<false>);
const Benchmarks::Register gBenchSSE2("BenchSSE2Bilinear8888Resize", BenchBilinear8888Resize<true>);

}  // namespace
