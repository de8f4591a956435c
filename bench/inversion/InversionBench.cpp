// Forward and numeric inverse per point of the sinusoidal and the Winkel tripel (the test
// projection classes, inverted through their projection base), on one thread, over the images of
// the grid of latitudes -1.5 .. 1.5 and longitudes -3.1 .. 3.1: visited along raster rows, where
// the inverter predicts each start from its last two answers, and in scattered order, where it
// starts from the nearest sample; and the Winkel tripel's inverse of points just off its rim. The counter evaluations/inverse is the mean number of forward
// evaluations per inverse. The shared sample is built before timing starts.

#include "core/tests/projection/support/TestProjections.h"
#include "runtime/math/Constants.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

namespace {

using TestProjections::Counted;

constexpr int kRows = 61;

// The grid of kRows rows of `columns` points, row by row or shuffled.
std::vector<Spherical> Grid(bool scattered, int columns) {
    std::vector<Spherical> points;
    for (int i = 0; i < kRows; ++i)
        for (int j = 0; j < columns; ++j)
            points.emplace_back(-1.5 + 3.0 * i / (kRows - 1), -3.1 + 6.2 * j / (columns - 1), 0);
    if (scattered) std::shuffle(points.begin(), points.end(), std::mt19937_64(4102));
    return points;
}

template <class Projection>
void Forward(benchmark::State& state) {
    const Projection projection;
    const std::vector<Spherical> points = Grid(state.range(0) != 0, static_cast<int>(state.range(1)));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(projection.Forward(points[i]));
        if (++i == points.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

// Inverts `targets` in turn, counting the forward evaluations from here on.
template <class Projection>
void TimeInverses(benchmark::State& state, const Projection& projection, const std::vector<Vector2>& targets) {
    projection.evaluations = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(projection.Inverse(targets[i]));
        if (++i == targets.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["evaluations/inverse"] = static_cast<double>(projection.evaluations) / static_cast<double>(state.iterations());
}

template <class Projection>
void Inverse(benchmark::State& state) {
    const Projection projection;
    const std::vector<Spherical> points = Grid(state.range(0) != 0, static_cast<int>(state.range(1)));
    std::vector<Vector2> targets;
    for (const Spherical& p : points) targets.push_back(projection.Map(p.latitude, p.longitude));
    projection.Inverse(targets.back());  // builds the inverter and the shared sample
    TimeInverses(state, projection, targets);
}

// Plane points just beyond the map's rim, as a raster's pixels around a map find them: the images
// of the seam's two sides at `range(0)` latitudes from -1.5 to 1.5, pushed out from the map's
// centre by 1e-3 and by 1e-2 of their length, visited in that order. The inverter has refused a
// point far off the map first, so that its cover is made before timing starts.
template <class Projection>
void InverseBeyondTheRim(benchmark::State& state) {
    const Projection projection;
    const int count = static_cast<int>(state.range(0));
    std::vector<Vector2> targets;
    for (int i = 0; i < count; ++i)
        for (const double side : {-1.0, 1.0})
            for (const double push : {1e-3, 1e-2})
                targets.push_back(projection.Map(-1.5 + 3.0 * i / (count - 1), side * (lum::kPi - 1e-9)) * (1 + push));
    projection.Inverse({1e3, 1e3});
    TimeInverses(state, projection, targets);
}

// Arguments: 0 along raster rows or 1 scattered; the points per row.
void Orders(benchmark::internal::Benchmark* b) {
    b->ArgNames({"scattered", "columns"});
    for (int columns : {125, 2000}) b->Args({0, columns})->Args({1, columns});
}

BENCHMARK(Forward<TestProjections::Sinusoidal>)->Name("Sinusoidal/Forward")->Apply(Orders);
BENCHMARK(Inverse<TestProjections::Sinusoidal>)->Name("Sinusoidal/Inverse")->Apply(Orders);
BENCHMARK(Forward<TestProjections::WinkelTripel>)->Name("WinkelTripel/Forward")->Apply(Orders);
BENCHMARK(Inverse<TestProjections::WinkelTripel>)->Name("WinkelTripel/Inverse")->Apply(Orders);
BENCHMARK(InverseBeyondTheRim<TestProjections::WinkelTripel>)->Name("WinkelTripel/InverseBeyondTheRim")->ArgName("latitudes")->Arg(61);

}  // namespace
