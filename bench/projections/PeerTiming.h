#pragma once
// The timing loops of the projection benchmarks: ours through a full projection, and PROJ's
// proj_trans_generic over the same points, so that the two rows of a case compare like with like.
// Items are points; ours over PROJ's items_per_second is the ratio a pair of rows reports, and a
// paired row (Paired) takes both sides in alternation within the row, which is the ratio to read
// where the machine is loaded or its clock moves.

#include "evaluation/full/IFullProjection.h"
#include "evaluation/interruption/IInterruption.h"

#include "BenchMaps.h"

#include <benchmark/benchmark.h>
#include <proj.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <time.h>

namespace PeerTiming {

// Our forward of every point, each iteration.
inline void Forward(benchmark::State& state, const IFullProjection& full, const std::vector<Spherical>& points) {
    std::vector<Vector2> out(points.size());
    for (auto _ : state) {
        for (std::size_t k = 0; k < points.size(); ++k) out[k] = full.Forward(points[k]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * points.size()));
}

// Our inverse of the points' forward images, labelled "closed" or "numeric" by how the full
// projection inverts. A numeric inverter is built on first use, before the timing starts.
inline void Inverse(benchmark::State& state, const IFullProjection& full, const std::vector<Spherical>& points) {
    std::vector<Vector2> images;
    images.reserve(points.size());
    for (const Spherical& p : points) images.push_back(full.Forward(p));
    std::vector<Spherical> out(images.size());
    if (!images.empty()) out[0] = full.Inverse(images[0]);
    state.SetLabel(full.InvertsDirectly() ? "closed" : "numeric");
    for (auto _ : state) {
        for (std::size_t k = 0; k < images.size(); ++k) out[k] = full.Inverse(images[k]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * images.size()));
}

// PROJ's operation and our full projection draw the same map: they agree within `match` (1e-9
// unless a case says otherwise) on every 97th point, PROJ's x and y taken times `xScale` and
// `yScale` (where PROJ draws the map stretched), else a benchmark would compare different maps.
inline bool SameMap(PJ* operation, const IFullProjection& full, const std::vector<Spherical>& points, double match = 1e-9,
                    double xScale = 1, double yScale = 1) {
    for (std::size_t k = 0; k < points.size(); k += 97) {
        const Spherical& p = points[k];
        const PJ_COORD xy = proj_trans(operation, PJ_FWD, proj_coord(p.longitude, p.latitude, 0, 0));
        const Vector2 v = full.Forward(p);
        if (!(std::fabs(xy.xy.x * xScale - v.x) < match && std::fabs(xy.xy.y * yScale - v.y) < match)) return false;
    }
    return true;
}

// PROJ's operation of `definition` over longitudes and latitudes in radians, transformed in place
// from a fresh copy each iteration; an inverse starts from PROJ's own forward images. `agrees` is
// asked first: a missing operation, one that draws another map, or an inverse row of an
// operation without one skips the row, since the comparison would mean nothing.
inline void Proj(benchmark::State& state, const char* definition, std::vector<double> lon, std::vector<double> lat,
                 PJ_DIRECTION direction, const std::function<bool(PJ*)>& agrees) {
    PJ_CONTEXT* context = proj_context_create();
    PJ* operation = proj_create(context, definition);
    if (!operation || !agrees(operation)) {
        state.SkipWithError("PROJ's operation is missing or does not match");
        if (operation) proj_destroy(operation);
        proj_context_destroy(context);
        return;
    }
    // Where PROJ has no inverse its row would time the error it returns for every point.
    if (direction == PJ_INV && !proj_pj_info(operation).has_inverse) {
        state.SkipWithError("PROJ's operation has no inverse");
        proj_destroy(operation);
        proj_context_destroy(context);
        return;
    }
    const std::size_t n = lon.size();
    if (direction == PJ_INV)
        proj_trans_generic(operation, PJ_FWD, lon.data(), sizeof(double), n, lat.data(), sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
    std::vector<double> x(n), y(n);
    for (auto _ : state) {
        x = lon;
        y = lat;
        proj_trans_generic(operation, direction, x.data(), sizeof(double), n, y.data(), sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    proj_destroy(operation);
    proj_context_destroy(context);
}

// The points as PROJ takes them, unchanged.
inline void Proj(benchmark::State& state, const char* definition, const std::vector<Spherical>& points, PJ_DIRECTION direction,
                 const std::function<bool(PJ*)>& agrees) {
    std::vector<double> lon, lat;
    lon.reserve(points.size());
    lat.reserve(points.size());
    for (const Spherical& p : points) {
        lon.push_back(p.longitude);
        lat.push_back(p.latitude);
    }
    Proj(state, definition, std::move(lon), std::move(lat), direction, agrees);
}

// One map of a family against PROJ: the registered name's default map (centre 0, 0) on the sphere
// or on WGS 84, PROJ's definition of the same map, and how near PROJ's images must come to ours.
struct Case {
    const char* label;
    const char* name;  // registered
    bool ellipsoid;
    const char* proj;
    double match = 1e-9;
    bool inverse = true;  // false where PROJ's operation has no inverse: forward rows only
    // PROJ's image times these is ours, where PROJ draws the map stretched unevenly (a uniform
    // scale is PROJ's +R); PROJ's own images are timed.
    double xScale = 1, yScale = 1;
    // The map's interruption scheme; none where empty.
    std::shared_ptr<IInterruption::Base> (*interruption)() = nullptr;
};

// A case's map of ours.
inline std::shared_ptr<IFullProjection> CaseMap(const Case& c) {
    return BenchMaps::DefaultMap(c.name, c.ellipsoid, c.interruption ? c.interruption() : nullptr);
}

// Our map and PROJ's operation of a case over the benchmarks' grid of points.
inline void ProjCase(benchmark::State& state, const Case& c, PJ_DIRECTION direction) {
    const std::vector<Spherical> points = BenchMaps::GridPoints();
    const auto full = CaseMap(c);
    Proj(state, c.proj, points, direction, [&](PJ* operation) { return SameMap(operation, *full, points, c.match, c.xScale, c.yScale); });
}

// The seconds of processor time this thread spends in one call of `pass`: not the wall clock,
// on which a pass the scheduler interrupts on a loaded machine (a pass lasts about as long as a
// time slice) would carry the other jobs' time as well.
inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}
template <class Pass>
double TimedPass(const Pass& pass) {
    const double start = ThreadSeconds();
    pass();
    return ThreadSeconds() - start;
}

// The median of `values` (reordered; NaN for none).
inline double Median(std::vector<double>& values) {
    if (values.empty()) return std::nan("");
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Ours and PROJ's passes over the same points in one row, alternating: each iteration times ours,
// PROJ's, PROJ's again and ours again (each pass over every point, a millisecond or so), and takes
// PROJ's time over ours from those four. The row reports the median of that ratio over every
// iteration ("PROJ/ours", above 1: ours is faster), and each side's mean nanoseconds a point.
// Rows timed one after the other meet the machine in different states (another job starting, the
// clock's frequency, a warm or cold cache), which moved a ratio across 1 between runs where the
// instruction counts said 1.5; within one alternation both sides meet the same state, and the
// order ours, PROJ, PROJ, ours gives neither the advantage of going first. Both sides run one
// untimed pass before the first, and PROJ's fresh copy of its input (it transforms in place) is
// made outside its timing, while ours writes to a separate output. Manual time: the row's own time
// is the four passes' processor time (TimedPass).
inline void Paired(benchmark::State& state, const Case& c, PJ_DIRECTION direction) {
    const std::vector<Spherical> points = BenchMaps::GridPoints();
    const auto full = CaseMap(c);
    const std::size_t n = points.size();
    PJ_CONTEXT* context = proj_context_create();
    PJ* operation = proj_create(context, c.proj);
    const bool usable = operation && SameMap(operation, *full, points, c.match, c.xScale, c.yScale) &&
                        (direction == PJ_FWD || proj_pj_info(operation).has_inverse);
    if (!usable) {
        state.SkipWithError("PROJ's operation is missing, does not match or has no inverse");
        if (operation) proj_destroy(operation);
        proj_context_destroy(context);
        return;
    }
    std::vector<double> lon(n), lat(n);
    for (std::size_t k = 0; k < n; ++k) lon[k] = points[k].longitude, lat[k] = points[k].latitude;
    std::vector<Vector2> images(n);
    std::vector<Spherical> inverted(n);
    if (direction == PJ_INV) {
        for (std::size_t k = 0; k < n; ++k) images[k] = full->Forward(points[k]);
        proj_trans_generic(operation, PJ_FWD, lon.data(), sizeof(double), n, lat.data(), sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
    }
    std::vector<double> x(n), y(n);
    const IFullProjection& map = *full;
    const auto ours = [&] {
        if (direction == PJ_FWD) {
            for (std::size_t k = 0; k < n; ++k) images[k] = map.Forward(points[k]);
            benchmark::DoNotOptimize(images.data());
        } else {
            for (std::size_t k = 0; k < n; ++k) inverted[k] = map.Inverse(images[k]);
            benchmark::DoNotOptimize(inverted.data());
        }
        benchmark::ClobberMemory();
    };
    const auto peer = [&] {
        proj_trans_generic(operation, direction, x.data(), sizeof(double), n, y.data(), sizeof(double), n, nullptr, 0, 0, nullptr, 0, 0);
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    };
    const auto fresh = [&] {
        x = lon;
        y = lat;
        benchmark::ClobberMemory();
    };
    ours();
    fresh();
    peer();
    std::vector<double> ratios;
    double oursTotal = 0, peerTotal = 0;
    for (auto _ : state) {
        fresh();
        const double ours1 = TimedPass(ours), peer1 = TimedPass(peer);
        fresh();
        const double peer2 = TimedPass(peer), ours2 = TimedPass(ours);
        state.SetIterationTime(ours1 + peer1 + peer2 + ours2);
        ratios.push_back((peer1 + peer2) / (ours1 + ours2));
        oursTotal += ours1 + ours2;
        peerTotal += peer1 + peer2;
    }
    const double passes = 2.0 * static_cast<double>(state.iterations()) * static_cast<double>(n);
    state.counters["PROJ/ours"] = Median(ratios);
    state.counters["ours_ns"] = passes > 0 ? oursTotal / passes * 1e9 : 0;
    state.counters["PROJ_ns"] = passes > 0 ? peerTotal / passes * 1e9 : 0;
    proj_destroy(operation);
    proj_context_destroy(context);
}

// Registers "<family>/forward|inverse/<label>/Lumora|PROJ" for each case (forward only where PROJ
// cannot invert), and beside them "<family>/forward|inverse/<label>/paired" (Paired, above), the
// rows whose ratio to read; returns true, for a file's registration constant.
template <std::size_t N>
bool RegisterCases(const std::string& family, const Case (&cases)[N]) {
    for (const Case& c : cases) {
        const std::string stem = family + "/", label = std::string("/") + c.label + "/";
        benchmark::RegisterBenchmark((stem + "forward" + label + "paired").c_str(), [](benchmark::State& s, const Case* k) {
            Paired(s, *k, PJ_FWD);
        }, &c)->UseManualTime();
        if (c.inverse)
            benchmark::RegisterBenchmark((stem + "inverse" + label + "paired").c_str(), [](benchmark::State& s, const Case* k) {
                Paired(s, *k, PJ_INV);
            }, &c)->UseManualTime();
        benchmark::RegisterBenchmark((stem + "forward" + label + "Lumora").c_str(), [](benchmark::State& s, const Case* k) {
            Forward(s, *CaseMap(*k), BenchMaps::GridPoints());
        }, &c);
        benchmark::RegisterBenchmark((stem + "forward" + label + "PROJ").c_str(), [](benchmark::State& s, const Case* k) { ProjCase(s, *k, PJ_FWD); }, &c);
        if (!c.inverse) continue;
        benchmark::RegisterBenchmark((stem + "inverse" + label + "Lumora").c_str(), [](benchmark::State& s, const Case* k) {
            Inverse(s, *CaseMap(*k), BenchMaps::GridPoints());
        }, &c);
        benchmark::RegisterBenchmark((stem + "inverse" + label + "PROJ").c_str(), [](benchmark::State& s, const Case* k) { ProjCase(s, *k, PJ_INV); }, &c);
    }
    return true;
}

}  // namespace PeerTiming
