// A plate carrée RGB world (LUM_BENCH_SOURCE_WIDTH x half that, 21600 by default) reprojected
// into a Mercator LUM_BENCH_MERCATOR_WIDTH wide to 2.4 radii either side of the equator (16,384 x
// 12,516 by default) and a transverse Mercator square of LUM_BENCH_TM_WIDTH (16,384 x 16,384),
// nearest (aliased) and antialiased, on the process-wide pool (NUMBER_OF_PROCESSORS workers, 8
// by default: run once more with 1 for the scaling), and gdalwarp -multi -wo
// NUM_THREADS=ALL_CPUS with the same resampling on the same files when it is installed, twice:
// rows ...Exact with -et 0 (the exact transform at every pixel, as ours), rows ...Approximate with
// gdalwarp's default approximate transform.
// Reported: seconds per reprojection (real time), processor seconds per reprojection over all
// threads or gdalwarp's processes (cpu_s), megapixels a second, and as each row's label the
// destination's size in pixels, width x height. Our rows also split their seconds into phases:
// dest_s making the destination image, source_s the factory (the source's in-memory copy),
// parts_s running the parts, release_s letting the image and the copy go; parts_busy is how many
// processors the process kept busy while the parts ran (processor over wall seconds), against
// NUMBER_OF_PROCESSORS the idle ones.

#include "bench/rasterreprojection/BenchSupport.h"

#include "bench/support/ProcessorSeconds.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

using Reprojection::Filtering;

[[maybe_unused]] const int gWorkers = setenv("NUMBER_OF_PROCESSORS", "8", 0);

void Ours(benchmark::State& state, const char* target, Filtering mode) {
    Bench::World& world = Bench::World::Get();
    const Bench::Destination destination = Bench::MakeDestination(target);
    const double start = BenchTiming::ProcessorSecondsWithChildren();
    state.SetLabel(Bench::SizeLabel(destination));
    Bench::Phases phases;
    for (auto _ : state) phases += Bench::Reproject(world, destination, mode);
    state.counters["cpu_s"] = benchmark::Counter(BenchTiming::ProcessorSecondsWithChildren() - start, benchmark::Counter::kAvgIterations);
    state.counters["dest_s"] = benchmark::Counter(phases.destination, benchmark::Counter::kAvgIterations);
    state.counters["source_s"] = benchmark::Counter(phases.source, benchmark::Counter::kAvgIterations);
    state.counters["parts_s"] = benchmark::Counter(phases.parts, benchmark::Counter::kAvgIterations);
    state.counters["release_s"] = benchmark::Counter(phases.release, benchmark::Counter::kAvgIterations);
    state.counters["parts_busy"] = phases.parts > 0 ? phases.partsProcessor / phases.parts : 0;
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(destination.width) * destination.height / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void Gdalwarp(benchmark::State& state, const char* target, const char* resampling, bool exact) {
    Bench::World& world = Bench::World::Get();
    const Bench::Destination destination = Bench::MakeDestination(target);
    state.SetLabel(Bench::SizeLabel(destination));
    if (!Bench::HaveGdalwarp()) {
        state.SkipWithError("gdalwarp is not installed");
        return;
    }
    const double start = BenchTiming::ProcessorSecondsWithChildren();
    for (auto _ : state) Bench::RunGdalwarp(world, destination, resampling, exact);
    state.counters["cpu_s"] = benchmark::Counter(BenchTiming::ProcessorSecondsWithChildren() - start, benchmark::Counter::kAvgIterations);
    state.counters["Mpixel/s"] = benchmark::Counter(static_cast<double>(destination.width) * destination.height / 1e6,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK_CAPTURE(Ours, MercatorNearest, "Mercator", Filtering::kNearest)
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(Gdalwarp, MercatorNearestExact, "Mercator", "near", true)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(Gdalwarp, MercatorNearestApproximate, "Mercator", "near", false)
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(Ours, MercatorAntialiased, "Mercator", Filtering::kAntialiased)
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(Gdalwarp, MercatorAverageExact, "Mercator", "average", true)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(Gdalwarp, MercatorAverageApproximate, "Mercator", "average", false)
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(Ours, TransverseNearest, "transverse", Filtering::kNearest)
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(Gdalwarp, TransverseNearestExact, "transverse", "near", true)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(Gdalwarp, TransverseNearestApproximate, "transverse", "near", false)
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(Ours, TransverseAntialiased, "transverse", Filtering::kAntialiased)
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(Gdalwarp, TransverseAverageExact, "transverse", "average", true)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(Gdalwarp, TransverseAverageApproximate, "transverse", "average", false)
    ->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

}  // namespace
