/*
 * Collects timing functions through static Register objects, then runs them one after another and
 * writes each result as a line of text. The functions time themselves, typically with
 * SecondsSince, and can pass results to Consume.
 */
#include "runtime/selftest/Benchmarks.h"

#include "runtime/files/Folders.h"
#include "platform/Process.h"
#include "platform/Threads.h"

#include <cstdio>

namespace Benchmarks {
namespace {

std::vector<Entry>& Entries() {
    // Created on first use, so registrations from static initialisers in other modules work in
    // whatever order they run.
    static std::vector<Entry> entries;
    return entries;
}

// A write to a volatile counts as observable behaviour, so the value stored must really be
// computed.
volatile double gSink;

}  // namespace

Register::Register(const char* name, BenchmarkFunction function) { Entries().push_back({name, function}); }

const std::vector<Entry>& List() { return Entries(); }

double SecondsSince(std::int64_t start) {
    return double(platform::PerformanceCounter() - start) / double(platform::PerformanceFrequency());
}

void Consume(double value) { gSink = value; }

bool RunAll(const UTF8String& path) {
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    platform::Sleep(2000);  // let the machine settle after the command
    for (const Entry& entry : Entries()) {
        const double seconds = entry.function();
        // Seconds become microseconds: 0.0015 is written as 1500.
        std::fprintf(file, "%.0f\t%s\n", seconds * 1000000.0, entry.name);
    }
    std::fclose(file);
    return true;
}

UTF8String RunAll() {
    const UTF8String path = File::Concat(File::GetFolderPath(File::kUserApplicationFolder), "benchmarks.txt");
    RunAll(path);
    return path;
}

}  // namespace Benchmarks
