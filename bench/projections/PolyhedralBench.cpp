// The polyhedral maps, van Leeuwen's net and the retroazimuthal maps: per-point forward through
// the full projection a map builds (centre 0, 0, default parameters) over a grid of 64 latitudes
// by 128 longitudes (latitudes -80 to 85, longitudes -179 to 179). No peer has these maps (PROJ
// has none of them), so the rows stand alone. The first-use row times what a new rendering thread
// pays on its first points: its own cache of the hypergeometric function's gamma factors (the
// solids' face tables and placements are process-wide and built once, in microseconds).
//
// The icosahedron approximate face (no catalogue entry) beside the conformal face map it stands in
// for, over face 0 (latitudes 70 to 89.9 degrees, every longitude); its table row times the
// process's one build of the conformal table (33,153 points), so it means something only when it
// runs first: the rows are registered in that order.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "catalogue/spec/ProjectionSpec.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projections/polyhedral/PolyhedralMaps.h"
#include "projections/polyhedral/UnofferedFaces.h"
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

std::shared_ptr<IProjection> IcosahedronFace(bool approximate) {
    const auto sphere = std::make_shared<const Datum>(Datum::DefaultSphere());
    const ProjectionCenter pole(lum::kHalfPi, 0, 0);
    if (approximate) return std::make_shared<IcosahedronApproxFace>(sphere, pole, pole, std::make_shared<ProjectionParameterArray>(), 0);
    return std::make_shared<PolyhedronConformalFace>(sphere, pole, pole, PolyhedralMaps::SolidAndFaceParameters(Polyhedral::kIcosahedron), 0);
}

void IcosahedronTable(benchmark::State& state) {
    const auto face = IcosahedronFace(true);
    const auto& formulas = dynamic_cast<const IcosahedronApproxFace&>(*face).GetFormulas();
    for (auto _ : state) benchmark::DoNotOptimize(formulas.ConformalTable().data());
}

void IcosahedronForward(benchmark::State& state, bool approximate) {
    const auto face = IcosahedronFace(approximate);
    std::vector<Spherical> points;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 128; ++j) points.emplace_back((70 + 19.9 * i / 63) * lum::kRadiansPerDegree, (-179 + 358.0 * j / 127) * lum::kRadiansPerDegree, 0);
    std::vector<Vector2> out(points.size());
    for (auto _ : state) {
        for (std::size_t k = 0; k < points.size(); ++k) out[k] = face->Forward(points[k]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points.size()));
}

[[maybe_unused]] const bool gPolyhedralBenchRegistered = [] {
    benchmark::RegisterBenchmark("Polyhedral/icosahedron face/table", IcosahedronTable)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Polyhedral/icosahedron face/approximate", IcosahedronForward, true);
    benchmark::RegisterBenchmark("Polyhedral/icosahedron face/conformal", IcosahedronForward, false);
    for (const char* name : kPolyMaps) benchmark::RegisterBenchmark((std::string("Polyhedral/forward/") + name).c_str(), PolyForward, name);
    benchmark::RegisterBenchmark("Polyhedral/first-use/new-thread", FirstUse);
    benchmark::RegisterBenchmark("Polyhedral/first-use/warm-thread", WarmThread);
    return true;
}();

}  // namespace
