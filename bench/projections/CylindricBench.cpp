// The cylindric family against PROJ: per-point forward and inverse through the full projection,
// beside PROJ's proj_trans_generic on the same points, in one run. The points form a grid taken
// row by row (as a map is drawn and read back): 64 parallels from 85 S to 85 N by 512 meridians.
// The inverses start from the forward images of the same grid.
//
// Cases: the spherical cylindric equal-area and equidistant cylindric (standard parallel 30) and
// the Miller cylindric (closed forms on both sides); the ellipsoidal cylindric equal-area, whose
// aspect declares no closed-form inverse (its class inverts by Newton's method, and the full
// projection goes through the class) against PROJ's closed-form series; the ellipsoidal
// equidistant cylindric (its y the rectifying latitude), which PROJ has no peer of. Compare items_per_second of the Lumora and PROJ rows of a case; the "Lumora
// class" rows time the ellipsoidal classes' own inverses, outside the full projection.

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/full/FullProjection.h"
#include "projection/object/IProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "projection/parameters/ScalarParameterValues.h"
#include "runtime/math/Constants.h"

#include "PeerTiming.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 64;
constexpr int kColumns = 512;
constexpr double kDegree = lum::kRadiansPerDegree;

struct Case {
    const char* label;
    const char* name;  // registered name
    std::uint64_t aspect;
    bool ellipsoid;
    const char* proj;  // PROJ's definition, or none
};

const Case kCases[] = {
    {"cylindric equal-area, sphere", "cylindric equal-area", 0, false, "+proj=cea +R=1 +lat_ts=30"},
    {"equidistant cylindric, sphere", "equidistant cylindric", 0, false, "+proj=eqc +R=1 +lat_ts=30"},
    {"Miller cylindric", "Miller cylindric", 0, false, "+proj=mill +R=1"},
    {"cylindric equal-area, WGS 84 (numeric inverse)", "cylindric equal-area", 1, true,
     "+proj=cea +a=1 +rf=298.257223563 +lat_ts=30"},
    {"equidistant cylindric, WGS 84", "equidistant cylindric", 1, true, nullptr},
};

// The grid, row by row, in radians.
const std::vector<Spherical>& Grid() {
    static const std::vector<Spherical> grid = [] {
        std::vector<Spherical> points;
        for (int i = 0; i < kRows; ++i)
            for (int j = 0; j < kColumns; ++j)
                points.emplace_back((-85 + 170 * (i + 0.5) / kRows) * kDegree, (-180 + 360 * (j + 0.5) / kColumns) * kDegree, 0);
        return points;
    }();
    return grid;
}

std::shared_ptr<const IFullProjection> FullOf(const Case& c) {
    const auto datum = std::make_shared<const Datum>(c.ellipsoid ? Datum::WGS84() : Datum::DefaultSphere());
    const auto factory = ProjectionManager::FindEntry(UTF8String(c.name))->descriptor->GetAspectList()->At(c.aspect);
    const ProjectionCenter center = factory->GetDefaultCenter();
    std::shared_ptr<const IProjection> projectionClass =
        factory->Create(datum, center, center, factory->GetDefaultValues()->Clone());
    return FullProjection::Create(std::move(projectionClass), datum);
}

void LumoraForward(benchmark::State& state, const Case* c) { PeerTiming::Forward(state, *FullOf(*c), Grid()); }

void LumoraInverse(benchmark::State& state, const Case* c) { PeerTiming::Inverse(state, *FullOf(*c), Grid()); }

// The projection class's own inverse on the same images: for the ellipsoidal aspects the latitude
// by a one-dimensional root search, which the full projection does not use (it inverts the whole
// chain numerically when the aspect declares no closed form).
void LumoraClassInverse(benchmark::State& state, const Case* c) {
    const auto full = FullOf(*c);
    const std::shared_ptr<const IProjection> projectionClass = full->GetProjectionClass();
    std::vector<Vector2> plane;
    for (const Spherical& p : Grid()) plane.push_back(full->Forward(p));
    for (auto _ : state)
        for (const Vector2& v : plane) benchmark::DoNotOptimize(projectionClass->Inverse(v));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * plane.size()));
}

void Proj(benchmark::State& state, const Case* c, PJ_DIRECTION direction) {
    const auto full = FullOf(*c);
    PeerTiming::Proj(state, c->proj, Grid(), direction, [&](PJ* operation) { return PeerTiming::SameMap(operation, *full, Grid()); });
}

bool Register() {
    for (const Case& c : kCases) {
        const std::string label(c.label);
        benchmark::RegisterBenchmark(("Forward/" + label + "/Lumora").c_str(), LumoraForward, &c)->Unit(benchmark::kMicrosecond);
        if (c.proj)
            benchmark::RegisterBenchmark(("Forward/" + label + "/PROJ").c_str(), Proj, &c, PJ_FWD)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("Inverse/" + label + "/Lumora").c_str(), LumoraInverse, &c)->Unit(benchmark::kMicrosecond);
        if (c.ellipsoid)
            benchmark::RegisterBenchmark(("Inverse/" + label + "/Lumora class").c_str(), LumoraClassInverse, &c)
                ->Unit(benchmark::kMicrosecond);
        if (c.proj)
            benchmark::RegisterBenchmark(("Inverse/" + label + "/PROJ").c_str(), Proj, &c, PJ_INV)->Unit(benchmark::kMicrosecond);
    }
    return true;
}

[[maybe_unused]] const bool gRegistered = Register();

}  // namespace
