// Drawing a 4096 x 2048 areal-distortion map (a logarithmic areal transfer function in eight
// gradations) of the Lowry far-side perspective, a catalogue preset without a closed-form inverse
// (every pixel is inverted numerically), of the transverse Mercator on WGS 84 and of the whole
// world in the cylindric equal-area (standard parallel 30 degrees) on the sphere, on a pool of
// eight workers, beside the same map on a pool of one worker in the same run. The range map and
// the image are made before timing. Reported per map:
//   ns/pixel       wall time of one drawing on eight workers / pixels
//   ns/pixel 1     the same on one worker
//   speedup        ns/pixel 1 / ns/pixel (the goal: at least 6 on eight otherwise idle cores)
//   cpu ns/pixel   processor time of all threads / pixels, on eight workers and (cpu ns/pixel 1)
//                  on one: their ratio (work ratio) shows what the threads cost beyond the work
//                  itself, whatever else the machine is running

#include "core/tests/reprojection/rangemap/RangeMapTestSupport.h"
#include "imaging/color/ColorSpace.h"
#include "imaging/model/IImageModel.h"
#include "numerics/units/DistanceUnitClasses.h"
#include "numerics/units/DistanceUnits.h"
#include "reprojection/distortion/DistortionMap.h"
#include "runtime/math/Constants.h"
#include "runtime/threads/thread_pool.h"

#include "bench/support/ProcessorSeconds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr std::uint32_t kWidth = 4096, kHeight = 2048;

struct Subject {
    IRangeMap::SharedProjection projection;
    std::shared_ptr<const IRangeMap::Class> rangeMap;
    GraphicsMatrix matrix;
};

// The box of kWidth x kHeight pixels centred on the projection plane's origin, at a scale that
// fits `planeHeight` plane units into the map's height.
Subject Make(IRangeMap::SharedProjection projection, double planeHeight) {
    const double scale = kHeight / planeHeight, w = kWidth / 2.0, h = kHeight / 2.0;
    auto rangeMap = IRangeMap::RangeMap::MakeFreeRangeMap(projection, projection, nullptr,
                                                          GraphicsMatrix(scale, 0, 0, scale, -w, h), {-w, h}, {w, -h});
    const GraphicsMatrix matrix = rangeMap->GetMatrix(0, false);
    return {std::move(projection), std::move(rangeMap), matrix};
}

const Subject& Lowry() {
    static const Subject subject = [] {
        auto projection = RangeMapTest::Catalogue("Lowry", RangeMapTest::Sphere());
        // The disc's height on the plane, from the range of a small map of the whole range.
        Vector2 topLeft, bottomRight;
        IRangeMap::RangeMap::MeasureForProjection(projection, projection, nullptr, Matrix22(100, 0, 0, 100), topLeft,
                                                  bottomRight);
        return Make(projection, (topLeft.y - bottomRight.y) / 100 * 1.02);
    }();
    return subject;
}

const Subject& TransverseMercator() {
    // The central meridian runs along the plane's x axis: 2 units of it across, 1 of the equator.
    static const Subject subject = Make(RangeMapTest::Catalogue("Gauss-Kr\u00fcger", RangeMapTest::WGS84()), 1);
    return subject;
}

const Subject& CylindricEqualArea() {
    // The whole world 4096 pixels across (2 pi cos 30 units); towards the poles' lines the inverse's
    // latitudes curve too fast for polynomials over pixels, and the analyzer's partials take over.
    static const Subject subject =
        Make(RangeMapTest::Catalogue("cylindric equal-area", RangeMapTest::Sphere()), lum::kPi * std::cos(lum::kPi / 6));
    return subject;
}

double DrawSeconds(const Subject& subject, const std::shared_ptr<IImageModel>& image, thread_pool& pool) {
    const DistortionMap::ExpressionList transfer = {
        DistortionMap::MakeGradationMapper(DistortionMap::MakeLogarithmic(0, 1, 10), 8u, subject.matrix)};
    const auto context = DistortionMap::Prepare(subject.projection, subject.projection, nullptr, subject.matrix, image,
                                                subject.rangeMap, {0, 0}, {double(kWidth), double(kHeight)}, 0);
    const auto start = std::chrono::steady_clock::now();
    context->Run(transfer, pool);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void DrawAreal(benchmark::State& state, const Subject& (*subjectOf)()) {
    const Subject& subject = subjectOf();
    const auto image = IImageModel::Create(kWidth, kHeight, ColorSpace::MakeRGB(), 8, {1, 1},
                                           DistanceUnits(std::make_shared<KilometerClass>(), 1));
    static thread_pool one(1), eight(8);
    const double pixels = double(kWidth) * kHeight;
    const double cpuStart = BenchTiming::ProcessorSeconds(RUSAGE_SELF);
    const double single = DrawSeconds(subject, image, one);
    const double singleCpu = BenchTiming::ProcessorSeconds(RUSAGE_SELF) - cpuStart;
    double seconds = 0, cpu = 0;
    for (auto _ : state) {
        const double before = BenchTiming::ProcessorSeconds(RUSAGE_SELF);
        const double s = DrawSeconds(subject, image, eight);
        cpu += BenchTiming::ProcessorSeconds(RUSAGE_SELF) - before;
        state.SetIterationTime(s);
        seconds += s;
    }
    const double perPixel = seconds * 1e9 / pixels / state.iterations();
    state.counters["ns/pixel"] = perPixel;
    state.counters["ns/pixel 1"] = single * 1e9 / pixels;
    state.counters["speedup"] = single * 1e9 / pixels / perPixel;
    state.counters["cpu ns/pixel"] = cpu * 1e9 / pixels / state.iterations();
    state.counters["cpu ns/pixel 1"] = singleCpu * 1e9 / pixels;
    state.counters["work ratio"] = cpu / state.iterations() / singleCpu;
}

BENCHMARK_CAPTURE(DrawAreal, lowry_4096x2048, &Lowry)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(DrawAreal, transverse_mercator_4096x2048, &TransverseMercator)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(DrawAreal, cylindric_equal_area_4096x2048, &CylindricEqualArea)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
