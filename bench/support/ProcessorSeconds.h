#pragma once
// Processor time for the benchmarks: on a loaded machine a fairer figure than the wall clock, and
// the only one that counts a peer tool run as a child process.

#include <sys/resource.h>
#include <sys/time.h>

namespace BenchTiming {

// The processor seconds (user and system) used so far by `who`: RUSAGE_SELF, every thread of
// this process; RUSAGE_CHILDREN, its children that have been waited for.
inline double ProcessorSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// This process's and its waited-for children's together.
inline double ProcessorSecondsWithChildren() { return ProcessorSeconds(RUSAGE_SELF) + ProcessorSeconds(RUSAGE_CHILDREN); }

}  // namespace BenchTiming
