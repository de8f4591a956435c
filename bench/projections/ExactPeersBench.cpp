// The exact transverse Mercator and the ellipsoidal Cassini-Soldner beside GeographicLib's
// TransverseMercatorExact and CassiniSoldner on the same points, forward and inverse per point
// through full projections made by name. PROJ's series are faster there but not exact, so these
// are the fair peers. Points: a row-ordered grid.
//
//   transverse Mercator, exact region   Gauss-Krüger on WGS 84 (a = 1), 20° S to 20° N, 75° to 88° E
//   Cassini-Soldner                     WGS 84 (a = 1), 60° S to 60° N, 30° W to 30° E
//
// Each benchmark reports items (points) per second; ours over GeographicLib's is the ratio.

#if defined(LUM_BENCH_GEOGRAPHICLIB)

#include "catalogue/aspects/AspectList.h"
#include "catalogue/factories/IProjectionFactory.h"
#include "catalogue/registry/ProjectionRegistry.h"
#include "earth/Datum.h"
#include "evaluation/full/FullProjection.h"
#include "projection/parameters/ProjectionParameterArray.h"
#include "runtime/math/Constants.h"

#include "PeerTiming.h"

#include <benchmark/benchmark.h>

#include <GeographicLib/CassiniSoldner.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/TransverseMercatorExact.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kDegree = lum::kRadiansPerDegree;
constexpr double kFlattening = 1 / 298.257223563;
constexpr int kRows = 64;
constexpr int kColumns = 128;

struct Region {
    const char* label;
    const char* name;  // registered
    double south, north, west, east;  // degrees
};

const Region kTransverse = {"transverse Mercator, exact region", "Gauss-Krüger", -20, 20, 75, 88};
const Region kCassini = {"Cassini-Soldner", "Cassini-Soldner", -60, 60, -30, 30};

// Cell centres row by row, in degrees (latitude, longitude).
std::vector<std::pair<double, double>> Grid(const Region& r) {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < kRows; ++i) {
        const double lat = r.south + (r.north - r.south) * (i + 0.5) / kRows;
        for (int j = 0; j < kColumns; ++j) points.emplace_back(lat, r.west + (r.east - r.west) * (j + 0.5) / kColumns);
    }
    return points;
}

std::shared_ptr<IFullProjection> Made(const Region& r) {
    const auto datum = std::make_shared<const Datum>(Datum::WGS84());
    const auto entry = ProjectionManager::FindEntry(UTF8String(r.name));
    const auto factory = entry->descriptor->GetAspectList()->At(entry->aspects.front());
    const ProjectionCenter center(0, 0, 0);
    std::shared_ptr<const IProjection> projection = factory->Create(datum, center, center, factory->GetDefaultValues()->Clone());
    return FullProjection::Create(std::move(projection), datum);
}

// The region's grid as points of the sphere's angles.
std::vector<Spherical> Points(const Region& r) {
    std::vector<Spherical> points;
    for (const auto& [lat, lon] : Grid(r)) points.emplace_back(lat * kDegree, lon * kDegree, 0.0);
    return points;
}

void LumoraForward(benchmark::State& state, const Region* r) { PeerTiming::Forward(state, *Made(*r), Points(*r)); }

void LumoraInverse(benchmark::State& state, const Region* r) { PeerTiming::Inverse(state, *Made(*r), Points(*r)); }

// GeographicLib's exact transverse Mercator on the ellipsoid of semimajor axis 1, central meridian 0.
void PeerTransverse(benchmark::State& state, bool forward) {
    const GeographicLib::TransverseMercatorExact tm(1.0, kFlattening, 1.0);
    const auto grid = Grid(kTransverse);
    std::vector<std::pair<double, double>> images;
    for (const auto& [lat, lon] : grid) {
        double x, y;
        tm.Forward(0, lat, lon, x, y);
        images.emplace_back(x, y);
    }
    std::vector<double> a(grid.size()), b(grid.size());
    for (auto _ : state) {
        for (std::size_t k = 0; k < grid.size(); ++k) {
            if (forward)
                tm.Forward(0, grid[k].first, grid[k].second, a[k], b[k]);
            else
                tm.Reverse(0, images[k].first, images[k].second, a[k], b[k]);
        }
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * grid.size()));
}

// GeographicLib's Cassini-Soldner centred on (0, 0) of the same ellipsoid.
void PeerCassini(benchmark::State& state, bool forward) {
    const GeographicLib::Geodesic geodesic(1.0, kFlattening);
    const GeographicLib::CassiniSoldner cassini(0, 0, geodesic);
    const auto grid = Grid(kCassini);
    std::vector<std::pair<double, double>> images;
    for (const auto& [lat, lon] : grid) {
        double x, y;
        cassini.Forward(lat, lon, x, y);
        images.emplace_back(x, y);
    }
    std::vector<double> a(grid.size()), b(grid.size());
    for (auto _ : state) {
        for (std::size_t k = 0; k < grid.size(); ++k) {
            if (forward)
                cassini.Forward(grid[k].first, grid[k].second, a[k], b[k]);
            else
                cassini.Reverse(images[k].first, images[k].second, a[k], b[k]);
        }
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * grid.size()));
}

[[maybe_unused]] const bool gRegistered = [] {
    for (const Region* r : {&kTransverse, &kCassini}) {
        const std::string label = r->label;
        const bool transverse = r == &kTransverse;
        benchmark::RegisterBenchmark(("Exact/forward/" + label + "/Lumora").c_str(), LumoraForward, r);
        benchmark::RegisterBenchmark(("Exact/forward/" + label + "/GeographicLib").c_str(),
                                     [transverse](benchmark::State& s) { transverse ? PeerTransverse(s, true) : PeerCassini(s, true); });
        benchmark::RegisterBenchmark(("Exact/inverse/" + label + "/Lumora").c_str(), LumoraInverse, r);
        benchmark::RegisterBenchmark(("Exact/inverse/" + label + "/GeographicLib").c_str(),
                                     [transverse](benchmark::State& s) { transverse ? PeerTransverse(s, false) : PeerCassini(s, false); });
    }
    return true;
}();

}  // namespace

#endif
