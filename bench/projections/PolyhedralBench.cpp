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

#include "PeerTiming.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kPolyDegree = lum::kRadiansPerDegree;

const char* const kPolyMaps[] = {"Adams world in a hexagon", "Cahill conformal butterfly", "Cox world in a triangle", "chaise lounge conformal",
                                 "dymaxion-like conformal", "Cahill-Concialdi bat", "van Leeuwen", "Craig retroazimuthal", "Littrow"};

std::vector<Spherical> PolyPoints() {
    std::vector<Spherical> points;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 128; ++j) points.emplace_back((-80 + 165.0 * i / 63) * kPolyDegree, (-179 + 358.0 * j / 127) * kPolyDegree, 0);
    return points;
}

std::shared_ptr<IFullProjection> PolyMade(const char* name) {
    const auto entry = ProjectionManager::FindEntry(UTF8String(name));
    ProjectionSpec spec;
    spec.fProjectionName = UTF8String(name);
    spec.fDatum = std::make_shared<const Datum>(Datum::DefaultSphere());
    spec.fParameters = entry->descriptor->GetAspectList()->At(entry->aspects.front())->GetDefaultValues()->Clone();
    spec.fCenter = ProjectionCenter(0, 0, 0);
    spec.fInterruption = IInterruption::MakeNil();
    spec.BuildFullProjection();
    return spec.fFullProjection;
}

void PolyForward(benchmark::State& state, const char* name) { PeerTiming::Forward(state, *PolyMade(name), PolyPoints()); }

// One forward of the Adams hexagon and one of Cox's triangle on a new thread (its 2F1 caches
// empty), against the same on a thread that has warmed them.
void FirstUse(benchmark::State& state) {
    const auto adams = PolyMade("Adams world in a hexagon"), cox = PolyMade("Cox world in a triangle");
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
    const auto adams = PolyMade("Adams world in a hexagon"), cox = PolyMade("Cox world in a triangle");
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
