// The pseudoconic and miscellaneous families against PROJ: per-point forward and inverse through
// the full projection a map builds (centre 0, 0) with the aspect's default parameters, beside
// PROJ's proj_trans_generic on the same points, in one run. The points are a grid of 64 latitudes
// by 128 longitudes (latitudes -80 to 85, longitudes -179 to 179); the inverses start from the
// forward images of the same points. Compare items_per_second of the Lumora and PROJ rows of a
// case; each Lumora inverse row is labelled "closed" or "numeric" by how the full projection
// inverts.
//
//   Bonne                bonne +lat_1=45 (our latitude of origin 45 too)     sphere
//   American polyconic   poly +lat_0=0                                       sphere and WGS 84
//   van der Grinten I    vandg (closed inverse)                              sphere
//   Natural Earth        natearth (our default polynomial style)             sphere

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

#include <memory>
#include <string>
#include <vector>

namespace {

struct PseudoconicCase {
    const char* label;
    const char* name;  // registered
    bool ellipsoid;
    const char* proj;  // PROJ's definition of the same map
};

const PseudoconicCase kPseudoconicCases[] = {
    {"bonne", "Bonne", false, "+proj=bonne +lat_1=45 +R=1"},
    {"poly", "American polyconic", false, "+proj=poly +lat_0=0 +R=1"},
    {"poly, WGS 84", "American polyconic", true, "+proj=poly +lat_0=0 +a=1 +rf=298.257223563"},
    {"vandg", "van der Grinten I", false, "+proj=vandg +R=1"},
    {"natearth", "Natural Earth", false, "+proj=natearth +R=1"},
};

void PseudoconicProj(benchmark::State& state, const PseudoconicCase* c, PJ_DIRECTION direction) {
    const std::vector<Spherical> points = BenchMaps::GridPoints();
    const auto full = BenchMaps::DefaultMap(c->name, c->ellipsoid);
    PeerTiming::Proj(state, c->proj, points, direction, [&](PJ* operation) { return PeerTiming::SameMap(operation, *full, points); });
}

[[maybe_unused]] const bool gPseudoconicRegistered = [] {
    for (const PseudoconicCase& c : kPseudoconicCases) {
        const std::string label = c.label;
        benchmark::RegisterBenchmark(("Pseudoconic/forward/" + label + "/Lumora").c_str(),
                                     [](benchmark::State& s, const PseudoconicCase* k) { PeerTiming::Forward(s, *BenchMaps::DefaultMap(k->name, k->ellipsoid), BenchMaps::GridPoints()); }, &c);
        benchmark::RegisterBenchmark(("Pseudoconic/forward/" + label + "/PROJ").c_str(),
                                     [](benchmark::State& s, const PseudoconicCase* k) { PseudoconicProj(s, k, PJ_FWD); }, &c);
        benchmark::RegisterBenchmark(("Pseudoconic/inverse/" + label + "/Lumora").c_str(),
                                     [](benchmark::State& s, const PseudoconicCase* k) { PeerTiming::Inverse(s, *BenchMaps::DefaultMap(k->name, k->ellipsoid), BenchMaps::GridPoints()); }, &c);
        benchmark::RegisterBenchmark(("Pseudoconic/inverse/" + label + "/PROJ").c_str(),
                                     [](benchmark::State& s, const PseudoconicCase* k) { PseudoconicProj(s, k, PJ_INV); }, &c);
    }
    return true;
}();

}  // namespace
