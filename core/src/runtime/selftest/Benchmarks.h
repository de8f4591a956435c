#pragma once
// Named timing functions registered by modules. RunAll runs them in registration order and writes
// "benchmarks.txt" in the per-user application folder: one line per benchmark, the microseconds
// rounded to a whole number, a tab, the name.

#include "runtime/encoding/UTFString.h"

#include <vector>

namespace Benchmarks {

// A benchmark times its own work and returns the elapsed seconds.
using BenchmarkFunction = double (*)();

struct Entry {
    const char* name;
    BenchmarkFunction function;
};

class Register {
public:
    Register(const char* name, BenchmarkFunction function);
};

const std::vector<Entry>& List();

// Writes the result file at `path` after a 2-second pause; false when it cannot be created.
bool RunAll(const UTF8String& path);
// RunAll into "benchmarks.txt" in the per-user application folder; returns that path.
UTF8String RunAll();

// Seconds elapsed on the high-resolution counter since `start` (a PerformanceCounter reading).
double SecondsSince(std::int64_t start);

// Keeps a benchmark's result alive so the optimiser cannot drop the work that made it.
void Consume(double value);

}  // namespace Benchmarks
