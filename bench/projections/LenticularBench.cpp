// The lenticular family against PROJ: per-point forward and inverse through the full projection a
// map builds (centre 0, 0) with the aspect's default parameters, beside PROJ's proj_trans_generic
// on the same points, in one run. The points are a grid of 64 latitudes by 128 longitudes over
// the map (latitudes -80 to 85, longitudes -179 to 179); the inverses start from the forward
// images of the same points. Compare items_per_second of the Lumora and PROJ rows of a case; each
// Lumora inverse row is labelled "closed" or "numeric" by how the full projection inverts (PROJ
// inverts Aitoff and Winkel tripel numerically too).
//
//   Aitoff          aitoff                 Hammer     hammer (W = 1/2)
//   Winkel tripel   wintri (cos phi1 = 2/pi)
//   Wagner VII      wag7: PROJ carries the map's scales to six digits, so its images agree with
//                   ours to 1e-5 rather than 1e-9, which is the match asked of this row.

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
    const char* proj;  // PROJ's definition of the same map
    double match;      // how near PROJ's images must come to ours
};

const Case kCases[] = {
    {"aitoff", "Aitoff", "+proj=aitoff +R=1", 1e-9},
    {"hammer", "Hammer", "+proj=hammer +R=1", 1e-9},
    {"wintri", "Winkel tripel", "+proj=wintri +R=1", 1e-9},
    {"wag7", "Wagner VII", "+proj=wag7 +R=1", 1e-5},
};

void LumoraForward(benchmark::State& state, const Case* c) { PeerTiming::Forward(state, *BenchMaps::DefaultMap(c->name), BenchMaps::GridPoints()); }

void LumoraInverse(benchmark::State& state, const Case* c) { PeerTiming::Inverse(state, *BenchMaps::DefaultMap(c->name), BenchMaps::GridPoints()); }

// PROJ's map is ours where its images on every 97th point come within the case's match.
bool Matches(PJ* operation, const IFullProjection& full, const std::vector<Spherical>& points, double match) {
    for (std::size_t k = 0; k < points.size(); k += 97) {
        const Spherical& p = points[k];
        const PJ_COORD xy = proj_trans(operation, PJ_FWD, proj_coord(p.longitude, p.latitude, 0, 0));
        const Vector2 v = full.Forward(p);
        if (!(std::fabs(xy.xy.x - v.x) < match && std::fabs(xy.xy.y - v.y) < match)) return false;
    }
    return true;
}

void ProjRun(benchmark::State& state, const Case* c, PJ_DIRECTION direction) {
    const std::vector<Spherical> points = BenchMaps::GridPoints();
    const auto full = BenchMaps::DefaultMap(c->name);
    PeerTiming::Proj(state, c->proj, points, direction, [&](PJ* operation) { return Matches(operation, *full, points, c->match); });
}

[[maybe_unused]] const bool gRegistered = [] {
    for (const Case& c : kCases) {
        const std::string label = c.label;
        benchmark::RegisterBenchmark(("Lenticular/forward/" + label + "/Lumora").c_str(), LumoraForward, &c);
        benchmark::RegisterBenchmark(("Lenticular/forward/" + label + "/PROJ").c_str(),
                                     [](benchmark::State& s, const Case* k) { ProjRun(s, k, PJ_FWD); }, &c);
        benchmark::RegisterBenchmark(("Lenticular/inverse/" + label + "/Lumora").c_str(), LumoraInverse, &c);
        benchmark::RegisterBenchmark(("Lenticular/inverse/" + label + "/PROJ").c_str(),
                                     [](benchmark::State& s, const Case* k) { ProjRun(s, k, PJ_INV); }, &c);
    }
    return true;
}();

}  // namespace
