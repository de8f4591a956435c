// The program's elementary functions against the C library on the same inputs. Each benchmark
// sums the results over a fixed table of arguments, so both sides see identical work.

#include "runtime/math/Constants.h"
#include "runtime/math/Elementary.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Arguments come from tables that are filled on first use and then shared, so the C library's row
// and ours for a function read the same numbers. Sum and Sum2 make calls that don't depend on each
// other, which the processor may overlap, so they show throughput; Chain2 makes each call wait for
// the one before and shows latency. Every rate is in calls per second, except that a sine and
// cosine pair counts as one item.
constexpr std::size_t kCount = 4096;

// A fixed seed repeats the same table on every run with one standard library; another library's
// distribution may turn the same engine output into other values.
std::vector<double> Uniform(double lower, double upper, unsigned seed) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> dist(lower, upper);
    std::vector<double> v(kCount);
    for (double& x : v) x = dist(engine);
    return v;
}

const std::vector<double>& Angles() { static const auto v = Uniform(-lum::kTwoPi, lum::kTwoPi, 1); return v; }
// The range stops short of the poles at pi/2, about 1.5708; the tangent of 1.5 is about 14.1, so
// no single term swamps the sum.
const std::vector<double>& TanAngles() { static const auto v = Uniform(-1.5, 1.5, 2); return v; }
const std::vector<double>& Ys() { static const auto v = Uniform(-10, 10, 3); return v; }
// The seed must differ from that of Ys: with the same seed and range x would equal y in every
// pair, and atan2 would see only the two diagonal directions.
const std::vector<double>& Xs() { static const auto v = Uniform(-10, 10, 4); return v; }
const std::vector<double>& Exponents() { static const auto v = Uniform(-10, 10, 5); return v; }
// The lower bound keeps zero out, where the logarithm is infinite; ln(1e-7) is about -16.1.
const std::vector<double>& Positives() { static const auto v = Uniform(1e-7, 10, 6); return v; }
const std::vector<double>& Sines() { static const auto v = Uniform(-1, 1, 7); return v; }

// F is the lambda's own type, so the call can be inlined and no function pointer adds to the time.
template <class F>
void Sum(benchmark::State& state, const std::vector<double>& args, F f) {
    for (auto _ : state) {
        double sum = 0;
        for (double a : args) sum += f(a);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(args.size()));
}

void LibmSin(benchmark::State& s) { Sum(s, Angles(), [](double a) { return std::sin(a); }); }
void LumSin(benchmark::State& s) { Sum(s, Angles(), [](double a) { return lum::Sin(a); }); }
void LibmCos(benchmark::State& s) { Sum(s, Angles(), [](double a) { return std::cos(a); }); }
void LumCos(benchmark::State& s) { Sum(s, Angles(), [](double a) { return lum::Cos(a); }); }
void LibmTan(benchmark::State& s) { Sum(s, TanAngles(), [](double a) { return std::tan(a); }); }
void LumTan(benchmark::State& s) { Sum(s, TanAngles(), [](double a) { return lum::Tan(a); }); }
void LibmAtan(benchmark::State& s) { Sum(s, Ys(), [](double a) { return std::atan(a); }); }
// Turning the result into a plain number is part of the timed work here, as in the other rows that
// use ToScalar.
void LumAtan(benchmark::State& s) { Sum(s, Ys(), [](double a) { return lum::Atan(a).ToScalar(); }); }
void LibmAsin(benchmark::State& s) { Sum(s, Sines(), [](double a) { return std::asin(a); }); }
void LumAsin(benchmark::State& s) { Sum(s, Sines(), [](double a) { return lum::Asin(a).ToScalar(); }); }
void LibmExp(benchmark::State& s) { Sum(s, Exponents(), [](double a) { return std::exp(a); }); }
void LumExp(benchmark::State& s) { Sum(s, Exponents(), [](double a) { return lum::Exp(a); }); }
void LibmLn(benchmark::State& s) { Sum(s, Positives(), [](double a) { return std::log(a); }); }
void LumLn(benchmark::State& s) { Sum(s, Positives(), [](double a) { return lum::Ln(a); }); }

template <class F>
void Sum2(benchmark::State& state, F f) {
    const std::vector<double>& ys = Ys();
    const std::vector<double>& xs = Xs();
    for (auto _ : state) {
        double sum = 0;
        for (std::size_t i = 0; i < kCount; ++i) sum += f(ys[i], xs[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

void LibmAtan2(benchmark::State& s) { Sum2(s, [](double y, double x) { return std::atan2(y, x); }); }
void LumAtan2(benchmark::State& s) { Sum2(s, [](double y, double x) { return lum::Atan2(y, x).ToScalar(); }); }

// Each call's y carries a thousandth of the previous result, so the calls form one chain: the time
// a call takes from its argument to its result, as a projection's inverse that feeds one angle
// into the next sees it.
template <class F>
void Chain2(benchmark::State& state, F f) {
    const std::vector<double>& ys = Ys();
    const std::vector<double>& xs = Xs();
    for (auto _ : state) {
        double r = 0;
        // An atan2 result is at most pi in size, so y moves by no more than about 0.0031 and the
        // inputs stay close to those of Sum2. The multiplication and addition that link the calls
        // are timed too, equally on both sides.
        for (std::size_t i = 0; i < kCount; ++i) r = f(ys[i] + 1e-3 * r, xs[i]);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kCount));
}

void LibmAtan2Chain(benchmark::State& s) { Chain2(s, [](double y, double x) { return std::atan2(y, x); }); }
void LumAtan2Chain(benchmark::State& s) { Chain2(s, [](double y, double x) { return lum::Atan2(y, x).ToScalar(); }); }

void LibmSinCos(benchmark::State& s) {
    // These are two calls in the source, set against one combined call below, though a compiler
    // may merge them.
    Sum(s, Angles(), [](double a) { return std::sin(a) + std::cos(a); });
}
void LumSinCos(benchmark::State& s) {
    Sum(s, Angles(), [](double a) {
        double sn, cs;
        lum::SinCos(a, sn, cs);
        return sn + cs;
    });
}

BENCHMARK(LibmSin);
BENCHMARK(LumSin);
BENCHMARK(LibmCos);
BENCHMARK(LumCos);
BENCHMARK(LibmSinCos);
BENCHMARK(LumSinCos);
BENCHMARK(LibmTan);
BENCHMARK(LumTan);
BENCHMARK(LibmAtan);
BENCHMARK(LumAtan);
BENCHMARK(LibmAsin);
BENCHMARK(LumAsin);
BENCHMARK(LibmAtan2);
BENCHMARK(LumAtan2);
BENCHMARK(LibmAtan2Chain);
BENCHMARK(LumAtan2Chain);
BENCHMARK(LibmExp);
BENCHMARK(LumExp);
BENCHMARK(LibmLn);
BENCHMARK(LumLn);

}  // namespace

// This defines the program's main, so no other file linked into it may define one.
BENCHMARK_MAIN();
