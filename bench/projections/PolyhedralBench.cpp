// The polyhedral maps, van Leeuwen's net and the retroazimuthal maps: per-point forward through
// the full projection a map builds (centre 0, 0, default parameters) over a grid of 64 latitudes
// by 128 longitudes (latitudes -80 to 85, longitudes -179 to 179). No peer has these maps (PROJ
// has none of them), so the rows stand alone. The first-use row times what a new rendering thread
// pays on its first points: its own cache of the hypergeometric function's gamma factors (the
// solids' face tables and placements are process-wide and built once, in microseconds).

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include "BenchMaps.h"
#include "PeerTiming.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* const kPolyMaps[] = {"Adams world in a hexagon", "Cahill conformal butterfly", "Cox world in a triangle", "chaise lounge conformal",
                                 "dymaxion-like conformal", "Cahill-Concialdi bat", "van Leeuwen", "Craig retroazimuthal", "Littrow"};

void PolyForward(benchmark::State& state, const char* name) { PeerTiming::Forward(state, *BenchMaps::DefaultMap(name), BenchMaps::GridPoints()); }

// One forward of the Adams hexagon and one of Cox's triangle on a new thread (its 2F1 caches
// empty), against the same on a thread that has warmed them.
void FirstUse(benchmark::State& state) {
    const auto adams = BenchMaps::DefaultMap("Adams world in a hexagon"), cox = BenchMaps::DefaultMap("Cox world in a triangle");
    const Spherical p(0.3, 0.4, 0);
    for (auto _ : state) {
        std::thread t([&adams, &cox, &p] {
            benchmark::DoNotOptimize(adams->Forward(p));
            benchmark::DoNotOptimize(cox->Forward(p));
        });
        t.join();
    }
}

void WarmThread(benchmark::State& state) {
    const auto adams = BenchMaps::DefaultMap("Adams world in a hexagon"), cox = BenchMaps::DefaultMap("Cox world in a triangle");
    const Spherical p(0.3, 0.4, 0);
    for (auto _ : state) {
        std::thread t([&adams, &cox, &p] { benchmark::DoNotOptimize(p.latitude + p.longitude); });
        t.join();
        benchmark::DoNotOptimize(adams->Forward(p));
        benchmark::DoNotOptimize(cox->Forward(p));
    }
}

[[maybe_unused]] const bool gPolyhedralBenchRegistered = [] {
    for (const char* name : kPolyMaps) benchmark::RegisterBenchmark((std::string("Polyhedral/forward/") + name).c_str(), PolyForward, name);
    benchmark::RegisterBenchmark("Polyhedral/first-use/new-thread", FirstUse);
    benchmark::RegisterBenchmark("Polyhedral/first-use/warm-thread", WarmThread);
    return true;
}();

}  // namespace
