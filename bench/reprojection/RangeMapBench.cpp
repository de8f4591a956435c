// Building the range map of a 16384 x 8192 Mercator (normal aspect, on the sphere) and of a
// 16384 x 16384 oblique transverse Mercator (spherical Mercator turned transverse, then oblique),
// each a map of fixed bounds with the worker pool at 8 workers, beside the forward projection of
// the same projection over the map's pixels. Reported per map:
//   ns/pixel     construction time / pixels
//   forward ns   one forward projection of a point of the map
//   ratio        ns/pixel / forward ns: the construction must stay under 0.1 of a projection
//   cpu ns/pixel the processor time of all threads / pixels
//   projection   the share of the construction spent inside the projection (timed around every
//                call, so a slight overstatement), and the calls made

#include "core/tests/reprojection/rangemap/RangeMapTestSupport.h"
#include "projection/object/Projection.h"
#include "reprojection/rangemap/RangeMap.h"
#include "runtime/math/Constants.h"

#include "bench/support/ProcessorSeconds.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <sys/resource.h>
#include <memory>
#include <vector>

namespace {

using lum::kPi;
constexpr double kDegree = lum::kRadiansPerDegree;

// The pool's size, read when the pool is first made.
[[maybe_unused]] const int gWorkers = setenv("NUMBER_OF_PROCESSORS", "8", 0);

// The time and the count of the calls into a projection, shared by its copies.
struct CallClock {
    std::int64_t nanoseconds = 0;
    std::int64_t calls = 0;
};

template <class F>
auto TimeCall(CallClock& clock, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    auto result = f();
    clock.nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
    ++clock.calls;
    return result;
}

// An outline curve (each of its points a forward projection), timed.
class TimedCurve final : public IParametricCurve {
public:
    TimedCurve(std::shared_ptr<IParametricCurve> inner, std::shared_ptr<CallClock> clock)
        : fInner(std::move(inner)), fClock(std::move(clock)) {}
    Vector2 Evaluate(UnitInterval t) const override { return TimeCall(*fClock, [&] { return fInner->Evaluate(t); }); }

private:
    std::shared_ptr<IParametricCurve> fInner;
    std::shared_ptr<CallClock> fClock;
};

// A projection class that hands every call to a full projection, timing it, and whose outline
// is the full projection's, its curves timed.
class Timed final : public Projection {
public:
    Timed(std::shared_ptr<const IFullProjection> inner, std::shared_ptr<CallClock> clock)
        : Projection(inner->GetDatum(), inner->GetCenter(), inner->GetCenter2(), inner->GetParameters(), kHasInverse),
          fInner(std::move(inner)), fClock(std::move(clock)) {
        BuildBoundary();
    }
    Timed(const Timed& source) : IProjection(source), Projection(source), fInner(source.fInner), fClock(source.fClock) {
        BuildBoundary();
    }
    std::shared_ptr<IProjection> Clone() const override { return std::make_shared<Timed>(*this); }
    bool IsForwardDefined(const Spherical& p) const override {
        return TimeCall(*fClock, [&] { return fInner->IsForwardDefined(p); });
    }

protected:
    Vector2 ForwardImpl(const Spherical& p) const override { return TimeCall(*fClock, [&] { return fInner->Forward(p); }); }
    Spherical InverseImpl(const Vector2& v) const override { return TimeCall(*fClock, [&] { return fInner->Inverse(v); }); }
    void BuildBoundary() override {
        auto outline = std::make_shared<IPlanePath::ReadableList>();
        for (const auto& path : *fInner->GetBoundary()) {
            const auto timed = IPlanePath::NewWritable();
            const auto end = path->End();
            for (auto it = path->Begin(); !it->Equals(*end); it->Next()) timed->AddCurve(std::make_shared<TimedCurve>(it->Current(), fClock));
            timed->Finish();
            outline->push_back(timed);
        }
        StoreBoundary(outline);
    }

private:
    std::shared_ptr<const IFullProjection> fInner;
    std::shared_ptr<CallClock> fClock;
};

struct Subject {
    const char* name;
    ProjectionCenter centre;
    std::uint32_t width, height;
};

const Subject kMercator{"Mercator", ProjectionCenter(0, 0, 0), 16384, 8192};
const Subject kObliqueTransverse{"Mercator", ProjectionCenter(40 * kDegree, 20 * kDegree, 120 * kDegree), 16384, 16384};

// The map's matrix: the map's width across the plane's 2 pi (and a hair), centred.
GraphicsMatrix ToMap(const Subject& s) {
    const double scale = s.width / (2 * kPi + 0.01);
    return GraphicsMatrix(scale, 0, 0, scale, -0.5 * s.width, 0.5 * s.height);
}

// One forward projection per point of a grid over the map, in nanoseconds.
double ForwardNanoseconds(const IFullProjection& projection, const Subject& s) {
    const GraphicsMatrix toPlane = !ToMap(s);
    std::vector<Spherical> points;
    for (int i = 0; i < 256; ++i)
        for (int j = 0; j < 256; ++j) {
            const Vector2 map(-0.5 * s.width + (j + 0.5) * s.width / 256, 0.5 * s.height - (i + 0.5) * s.height / 256);
            points.push_back(projection.Inverse(map * toPlane));
        }
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (const Spherical& p : points) benchmark::DoNotOptimize(projection.Forward(p));
        best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / points.size());
    }
    return best;
}

void BuildRangeMap(benchmark::State& state, const Subject* s) {
    const auto projection = RangeMapTest::Catalogue(s->name, RangeMapTest::Sphere(), s->centre);
    const double forward = ForwardNanoseconds(*projection, *s);
    const auto clock = std::make_shared<CallClock>();
    const auto timed = FullProjection::Create(std::make_shared<const Timed>(projection, clock), projection->GetDatum());
    const GraphicsMatrix toMap = ToMap(*s);
    const Vector2 topLeft(-0.5 * s->width, 0.5 * s->height), bottomRight(0.5 * s->width, -0.5 * s->height);
    double seconds = 0, processSeconds = 0;
    std::int64_t projectionNanoseconds = 0, calls = 0;
    for (auto _ : state) {
        *clock = CallClock();
        const double processStart = BenchTiming::ProcessorSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        auto map = IRangeMap::RangeMap::MakeFreeRangeMap(timed, timed, nullptr, toMap, topLeft, bottomRight);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        processSeconds += BenchTiming::ProcessorSeconds(RUSAGE_SELF) - processStart;
        projectionNanoseconds += clock->nanoseconds;
        calls += clock->calls;
        benchmark::DoNotOptimize(map.get());
    }
    const double pixels = double(s->width) * s->height * state.iterations();
    const double perPixel = seconds * 1e9 / pixels;
    state.counters["ns/pixel"] = perPixel;
    state.counters["forward ns"] = forward;
    state.counters["ratio"] = perPixel / forward;
    // The processor time of all threads: what the construction costs on a machine busy elsewhere.
    state.counters["cpu ns/pixel"] = processSeconds * 1e9 / pixels;
    state.counters["projection %"] = 100 * projectionNanoseconds / (seconds * 1e9);
    state.counters["projection calls"] = double(calls) / state.iterations();
}

BENCHMARK_CAPTURE(BuildRangeMap, mercator_16384x8192, &kMercator)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(BuildRangeMap, oblique_transverse_mercator_16384x16384, &kObliqueTransverse)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
