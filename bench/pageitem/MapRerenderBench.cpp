// A map churn's render from scratch (every layer drawn by the scripted layer routines of the
// tests: a filled raster image and two recorded bands rasterised) against the churn made after a
// change that keeps every layer (settings compared, images taken over, no renderer started).
// The goal: re-rendering after such a change costs under 1 % of the first render (Reuse's time
// per iteration at most 0.01 of FirstRender's).

#include "framework/tests/support/map/MapTestSupport.h"
#include "framework/tests/support/map/FakeLayers.h"

#include "map/pageitem/MapPageItemChurn.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

MapPageItemChurnDescriptor::Class BenchMap() {
    MapPageItemChurnDescriptor::Class map = MapTest::Built("Mercator", 4, 1);
    map.fKind = MapPageItemChurnDescriptor::kRasterDatabases;
    return map;
}

std::shared_ptr<MapPageItemChurn> Rendered(ProgressFraction* progress, const MapPageItemChurnDescriptor::Class& map,
                                           const std::shared_ptr<MapPageItemChurn>& old) {
    auto churn = std::make_shared<MapPageItemChurn>(progress, map, old);
    churn->Poll();
    while (churn->Update()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    return churn;
}

void BM_FirstRender(benchmark::State& state) {
    const MapPageItemTest::InstalledFakeLayers layers;
    const MapPageItemChurnDescriptor::Class map = BenchMap();
    ProgressFraction progress{0};
    for (auto _ : state) benchmark::DoNotOptimize(Rendered(&progress, map, nullptr));
}

void BM_Reuse(benchmark::State& state) {
    const MapPageItemTest::InstalledFakeLayers layers;
    const MapPageItemChurnDescriptor::Class map = BenchMap();
    ProgressFraction progress{0};
    std::shared_ptr<MapPageItemChurn> current = Rendered(&progress, map, nullptr);
    for (auto _ : state) {
        current = Rendered(&progress, map, current);
        benchmark::DoNotOptimize(current);
    }
}

BENCHMARK(BM_FirstRender)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Reuse)->Unit(benchmark::kMillisecond);

}  // namespace
