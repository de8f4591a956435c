// A typesetting database of one million toponyms: load it and read every toponym, reporting
// toponyms per second and the process's peak resident memory; against the floor of the same
// file split into lines with the two coordinates read by strtod.

#include "mapdata/typeset/TypesetDatabase.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr std::int64_t kToponyms = 1000000;

// Written once: three stylesheets, then toponyms of which every fourth gives all its fields and
// the others only location and name.
const std::string& Database() {
    static const std::string path = [] {
        const std::string name = LUM_BENCH_TYPESET;
        if (std::filesystem::exists(name)) return name;
        std::ofstream out(name + ".part", std::ios::binary);
        out << "Lumora Typesetting Data Base Version 1\n"
               "% 1 \"Helvetica\" 9 0 0 0 0 100 0\n% 2 \"Helvetica-Bold\" 12 1 0 100 100 0 0.25\n"
               "% 3 \"Times-Italic\" 8.5 2 100 0 0 0 -0.1\n";
        std::uint64_t state = 88172645463325252ull;
        const auto next = [&] {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return state;
        };
        char line[160];
        for (std::int64_t i = 0; i < kToponyms; ++i) {
            const double lon = static_cast<double>(next() % 36000000) / 100000.0 - 180.0;
            const double lat = static_cast<double>(next() % 18000000) / 100000.0 - 90.0;
            if (i % 4 == 0)
                std::snprintf(line, sizeof line, "%.5f %.5f \"Place %lld\" %d %d \\ %d 0 0\n", lon, lat,
                              static_cast<long long>(i), static_cast<int>(next() % 10), static_cast<int>(1 + next() % 3),
                              static_cast<int>(1 + next() % 3));
            else
                std::snprintf(line, sizeof line, "%.5f %.5f \"Place %lld\"\n", lon, lat, static_cast<long long>(i));
            out << line;
        }
        out.close();
        std::filesystem::rename(name + ".part", name);
        return name;
    }();
    return path;
}

void ReportPeakMemory(benchmark::State& state) {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.counters["file_MiB"] = static_cast<double>(std::filesystem::file_size(Database())) / (1024.0 * 1024.0);
}

void BM_TypesetDatabase_LoadAndReadAll(benchmark::State& state) {
    const UTF8String path(Database());
    std::int64_t read = 0;
    for (auto _ : state) {
        const Typeset::Database database(path);
        const auto toponyms = database.Toponyms();
        Typeset::Toponym t;
        while (toponyms->Next(t)) ++read;
        benchmark::DoNotOptimize(t.location.latitude);
    }
    state.SetItemsProcessed(read);
    state.counters["toponyms/s"] = benchmark::Counter(static_cast<double>(read), benchmark::Counter::kIsRate);
    ReportPeakMemory(state);
}
BENCHMARK(BM_TypesetDatabase_LoadAndReadAll)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor: lines and two numbers each, nothing checked.
void BM_PlainLinesAndStrtod(benchmark::State& state) {
    std::int64_t read = 0;
    for (auto _ : state) {
        std::ifstream in(Database(), std::ios::binary);
        double sum = 0;
        for (std::string line; std::getline(in, line);) {
            char* end = nullptr;
            sum += std::strtod(line.c_str(), &end);
            sum += std::strtod(end, nullptr);
            ++read;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(read);
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(read), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLinesAndStrtod)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
