// Geodesic inverse and direct solutions per second on random WGS 84 problems: ours, and beside
// them, on the very same problems, GeographicLib's Geodesic (an independent solver of the same
// accuracy; built in when CMake finds it).

#include "numerics/geodesy/Geodesics.h"
#include "runtime/math/Constants.h"

#include <benchmark/benchmark.h>

#ifdef LUM_BENCH_GEOGRAPHICLIB
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicLine.hpp>
#endif

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Each benchmark walks one shared list of seeded problems in order, wrapping at its end, and makes
// one solver call per iteration, so its item rate is solutions per second. The list is built on
// first use and kept. Every benchmark fetches it, and prepares any fixed origin or line, before
// its timed loop, so that work stays out of the figures. Each problem is stored in the units of
// both solvers, so no conversion is timed either.
constexpr double kA = 6378137.0;
constexpr double kF = 1 / 298.257223563;
constexpr double kDegree = lum::kRadiansPerDegree;
constexpr std::size_t kCount = 4096;  // problems, cycled through

// The two arguments are the eccentricity, sqrt(f(2 - f)), about 0.0818, and the axis ratio b/a = 1
// - f, about 0.99665; their squares add up to 1. No length enters here, which is why distances for
// this solver must be divided by kA first.
const Moduli& Wgs84() {
    static const Moduli m(std::sqrt(kF * (2 - kF)), 1 - kF);
    return m;
}

// One problem in both units: degrees and metres for the reference, radians and units of the
// semimajor axis for ours.
struct Problem {
    double lat1, lon1, lat2, lon2, azi1, s12;  // degrees, metres
    Spherical p1, p2;                          // radians
    // A distance of 1 is kA metres, so the longest drawn, 2.0e7 m, becomes about 3.136.
    double azimuth, distance;                  // radians, units of a
};

const std::vector<Problem>& Problems() {
    static const std::vector<Problem> problems = [] {
        // The fixed seed gives the same problems on every run with the same standard library. All
        // fields draw from this one generator, so adding or reordering draws below changes every
        // later problem.
        std::mt19937_64 random(20240613);
        // The upper limit for s, 20,000 km, is just short of the roughly 20,004 km from pole to
        // pole along a meridian.
        std::uniform_real_distribution<double> u(-1, 1), lon(-180, 180), s(0, 2.0e7);
        std::vector<Problem> list(kCount);
        for (Problem& q : list) {
            // The arcsine of a uniform value spreads points evenly over a sphere's area: half of
            // them fall within 30 degrees of the equator, since asin(0.5) is 30 degrees. Uniform
            // latitudes would crowd the poles.
            q.lat1 = std::asin(u(random)) / kDegree;
            q.lon1 = lon(random);
            q.lat2 = std::asin(u(random)) / kDegree;
            q.lon2 = lon(random);
            q.azi1 = lon(random);
            q.s12 = s(random);
            // Converted from the stored degrees rather than drawn again, so both solvers get the
            // same points.
            q.p1 = Spherical(q.lat1 * kDegree, q.lon1 * kDegree, 0.0);
            q.p2 = Spherical(q.lat2 * kDegree, q.lon2 * kDegree, 0.0);
            q.azimuth = q.azi1 * kDegree;
            q.distance = q.s12 / kA;
        }
        return list;
    }();
    return problems;
}

void Inverse(benchmark::State& state) {
    const std::vector<Problem>& p = Problems();
    std::size_t i = 0;
    for (auto _ : state) {
        // The index only grows and the remainder wraps it: call 4096 takes problem 0 again.
        const Problem& q = p[i++ % kCount];
        double d, a;
        Geodesics::Inverse(q.p1, q.p2, d, a, Wgs84());
        // Without a use of the results the optimiser could drop the work being timed.
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(Inverse);

void Direct(benchmark::State& state) {
    const std::vector<Problem>& p = Problems();
    std::size_t i = 0;
    for (auto _ : state) {
        const Problem& q = p[i++ % kCount];
        const Spherical r = Geodesics::Destination(q.p1, q.distance, q.azimuth, Wgs84());
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(Direct);

// From one origin to many points, and many azimuths and distances from one origin.
void InverseFromOrigin(benchmark::State& state) {
    const std::vector<Problem>& p = Problems();
    // The origin is prepared once, outside the loop, so the gap to Inverse shows what reusing it
    // saves.
    const auto origin = IGeodesicsFromOrigin::Create(p[0].p1, Wgs84());
    std::size_t i = 0;
    for (auto _ : state) {
        const Problem& q = p[i++ % kCount];
        double d, a;
        origin->Inverse(q.p2, d, a);
        benchmark::DoNotOptimize(d);
        benchmark::DoNotOptimize(a);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(InverseFromOrigin);

void DirectFromOrigin(benchmark::State& state) {
    const std::vector<Problem>& p = Problems();
    const auto origin = IGeodesicsFromOrigin::Create(p[0].p1, Wgs84());
    std::size_t i = 0;
    for (auto _ : state) {
        const Problem& q = p[i++ % kCount];
        const Spherical r = origin->Destination(q.distance, q.azimuth);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(DirectFromOrigin);

// Points along one line by distance.
void PointAtDistance(benchmark::State& state) {
    const std::vector<Problem>& p = Problems();
    // Origin and azimuth both come from problem 0, and only the distance varies between calls.
    const auto line = IGeodesic::FromAzimuth(p[0].p1, p[0].azimuth, 1, Wgs84());
    std::size_t i = 0;
    for (auto _ : state) {
        const Spherical r = line->PointAtDistance(p[i++ % kCount].distance);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(PointAtDistance);

#ifdef LUM_BENCH_GEOGRAPHICLIB

const GeographicLib::Geodesic& Reference() {
    // Built with the semimajor axis in metres, so its distances are metres, not units of the axis.
    static const GeographicLib::Geodesic g(kA, kF);
    return g;
}

void GeographicLibInverse(benchmark::State& state) {
    const std::vector<Problem>& p = Problems();
    std::size_t i = 0;
    for (auto _ : state) {
        const Problem& q = p[i++ % kCount];
        double s12, azi1, azi2;
        // This overload also computes the azimuth at the second point, which is received but not
        // used.
        Reference().Inverse(q.lat1, q.lon1, q.lat2, q.lon2, s12, azi1, azi2);
        benchmark::DoNotOptimize(s12);
        benchmark::DoNotOptimize(azi1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(GeographicLibInverse);

void GeographicLibDirect(benchmark::State& state) {
    const std::vector<Problem>& p = Problems();
    std::size_t i = 0;
    for (auto _ : state) {
        const Problem& q = p[i++ % kCount];
        double lat2, lon2;
        Reference().Direct(q.lat1, q.lon1, q.azi1, q.s12, lat2, lon2);
        benchmark::DoNotOptimize(lat2);
        benchmark::DoNotOptimize(lon2);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(GeographicLibDirect);

void GeographicLibPosition(benchmark::State& state) {
    const std::vector<Problem>& p = Problems();
    // The line is set up once from the same problem 0 as in PointAtDistance, so the two loops time
    // matching work.
    const GeographicLib::GeodesicLine line = Reference().Line(p[0].lat1, p[0].lon1, p[0].azi1);
    std::size_t i = 0;
    for (auto _ : state) {
        double lat2, lon2;
        line.Position(p[i++ % kCount].s12, lat2, lon2);
        benchmark::DoNotOptimize(lat2);
        benchmark::DoNotOptimize(lon2);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(GeographicLibPosition);

#endif

}  // namespace
