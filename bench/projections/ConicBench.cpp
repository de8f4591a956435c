// The conic family against PROJ: per-point forward and inverse through the full projection a map
// builds (centre 0, 0) with the aspect's default cone, beside PROJ's proj_trans_generic on the
// same points, in one run. The points are a grid of 64 latitudes by 128 longitudes over the map
// (latitudes -80 to 85, longitudes -179 to 179); the inverses start from the forward images of
// the same points. Compare items_per_second of the Lumora and PROJ rows of a case; each Lumora
// inverse row is labelled "closed" or "numeric" by how the full projection inverts.
//
//   Lambert conformal conic   lcc  (0, 30, 60)        sphere +R=1 and WGS 84 +a=1 +rf
//   Albers equal-area conic   aea  (0, 29.5, 45.5)    sphere and WGS 84
//   equidistant conic         eqdc (0, 20, 60) on the sphere, (0, 32.5, 47.5) on WGS 84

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
#include <proj.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* label;
    const char* name;  // registered
    bool ellipsoid;
    const char* proj;  // PROJ's definition of the same map
};

const Case kCases[] = {
    {"lcc", "Lambert conformal conic", false, "+proj=lcc +lat_0=0 +lat_1=30 +lat_2=60 +R=1"},
    {"lcc, WGS 84", "ellipsoidal Lambert conformal conic", true, "+proj=lcc +lat_0=0 +lat_1=30 +lat_2=60 +a=1 +rf=298.257223563"},
    {"aea", "Albers equal-area conic", false, "+proj=aea +lat_0=0 +lat_1=29.5 +lat_2=45.5 +R=1"},
    {"aea, WGS 84", "Albers equal-area conic", true, "+proj=aea +lat_0=0 +lat_1=29.5 +lat_2=45.5 +a=1 +rf=298.257223563"},
    {"eqdc", "equidistant conic", false, "+proj=eqdc +lat_0=0 +lat_1=20 +lat_2=60 +R=1"},
    {"eqdc, WGS 84", "equidistant conic", true, "+proj=eqdc +lat_0=0 +lat_1=32.5 +lat_2=47.5 +a=1 +rf=298.257223563"},
};

void LumoraForward(benchmark::State& state, const Case* c) { PeerTiming::Forward(state, *BenchMaps::DefaultMap(c->name, c->ellipsoid), BenchMaps::GridPoints()); }

void LumoraInverse(benchmark::State& state, const Case* c) { PeerTiming::Inverse(state, *BenchMaps::DefaultMap(c->name, c->ellipsoid), BenchMaps::GridPoints()); }

void ProjRun(benchmark::State& state, const Case* c, PJ_DIRECTION direction) {
    const std::vector<Spherical> points = BenchMaps::GridPoints();
    const auto full = BenchMaps::DefaultMap(c->name, c->ellipsoid);
    PeerTiming::Proj(state, c->proj, points, direction, [&](PJ* operation) { return PeerTiming::SameMap(operation, *full, points); });
}

[[maybe_unused]] const bool gRegistered = [] {
    for (const Case& c : kCases) {
        const std::string label = c.label;
        benchmark::RegisterBenchmark(("Conic/forward/" + label + "/Lumora").c_str(), LumoraForward, &c);
        benchmark::RegisterBenchmark(("Conic/forward/" + label + "/PROJ").c_str(),
                                     [](benchmark::State& s, const Case* k) { ProjRun(s, k, PJ_FWD); }, &c);
        benchmark::RegisterBenchmark(("Conic/inverse/" + label + "/Lumora").c_str(), LumoraInverse, &c);
        benchmark::RegisterBenchmark(("Conic/inverse/" + label + "/PROJ").c_str(),
                                     [](benchmark::State& s, const Case* k) { ProjRun(s, k, PJ_INV); }, &c);
    }
    return true;
}();

}  // namespace
