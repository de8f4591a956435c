// Geodesic inverse and direct solutions per second on random WGS 84 pairs.

#include "numerics/geodesy/Geodesics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

const Moduli& Wgs84() {
    static const Moduli m(std::sqrt(0.0066943799901413165), 0.9966471893352525);
    return m;
}

std::vector<Spherical> RandomPoints(std::size_t n) {
    std::mt19937_64 random(20240607);
    std::uniform_real_distribution<double> u(-1, 1), lon(-3.14159, 3.14159);
    std::vector<Spherical> points;
    for (std::size_t i = 0; i < n; ++i) points.emplace_back(std::asin(u(random)), lon(random), 0.0);
    return points;
}

void GeodesicInverse(benchmark::State& state) {
    const std::vector<Spherical> p = RandomPoints(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        double d, a;
        Geodesics::Inverse(p[i & 1023], p[(i + 1) & 1023], d, a, Wgs84());
        benchmark::DoNotOptimize(d);
        ++i;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(GeodesicInverse);

void GeodesicDirect(benchmark::State& state) {
    const std::vector<Spherical> p = RandomPoints(1024);
    std::size_t i = 0;
    for (auto _ : state) {
        const Spherical q = Geodesics::Destination(p[i & 1023], 0.001 + (i % 997) * 0.003, (i % 359) * 0.0175 - 3.1, Wgs84());
        benchmark::DoNotOptimize(q);
        ++i;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(GeodesicDirect);

}  // namespace
