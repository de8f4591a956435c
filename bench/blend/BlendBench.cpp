// Time per point of a blended projection's forward (Lambert equal-area cylindric with Ortelius
// oval at 0.5) against the forwards of its two sources over the same points, run one after the
// other: the blend mixes two forwards, so it should cost no more than the pair plus 10 %
// (Blend's items per second at least 0.91 of Sources').

#include "framework/tests/support/map/MapTestSupport.h"

#include "map/blend/BlendedMapProjection.h"

#include "evaluation/full/IFullProjection.h"
#include "runtime/math/Constants.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

struct Blend {
    Blend() {
        const auto a = MapTest::Built("Lambert equal-area cylindric");
        const auto b = MapTest::Built("Ortelius oval");
        blend = BlendedProjection::Create(a, b, a.fCenter, 0.5);
        std::mt19937_64 random(3);
        std::uniform_real_distribution<double> lat(-1.4, 1.4), lon(-3.1, 3.1);
        for (int i = 0; i < 4096; ++i) points.push_back(Spherical(lat(random), lon(random), 0));
    }
    std::shared_ptr<BlendedProjection::Class> blend;
    std::vector<Spherical> points;
};

const Blend& TheBlend() {
    static const Blend blend;
    return blend;
}

void BM_BlendForward(benchmark::State& state) {
    const Blend& b = TheBlend();
    std::vector<Vector2> out(b.points.size());
    for (auto _ : state) {
        for (std::size_t k = 0; k < b.points.size(); ++k) out[k] = b.blend->Forward(b.points[k]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * b.points.size()));
}

void BM_SourcesForward(benchmark::State& state) {
    const Blend& b = TheBlend();
    const IFullProjection& first = *b.blend->GetSourceA();
    const IFullProjection& second = *b.blend->GetSourceB();
    std::vector<Vector2> out(2 * b.points.size());
    for (auto _ : state) {
        for (std::size_t k = 0; k < b.points.size(); ++k) {
            out[2 * k] = first.Forward(b.points[k]);
            out[2 * k + 1] = second.Forward(b.points[k]);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * b.points.size()));
}

BENCHMARK(BM_BlendForward);
BENCHMARK(BM_SourcesForward);

}  // namespace
