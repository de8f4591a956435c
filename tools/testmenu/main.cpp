// Runs what the Test menu offers: every registered self-test ("Run Tests"), each failure shown as
// the frame window shows it, then every benchmark ("Run Benchmarks") into "benchmarks.txt".
// Exit code 1 when a self-test failed. "--tests-only" skips the benchmarks.

#include "appshell/ErrorDisplay.h"
#include "platform/Messages.h"
#include "selftest/Benchmarks.h"
#include "selftest/UnitTests.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const bool runBenchmarks = !(argc > 1 && std::strcmp(argv[1], "--tests-only") == 0);
    ErrorDisplay::HeadlessMainWindow window;

    const std::size_t count = UnitTests::List().size();
    std::printf("Running %zu self-tests\n", count);
    std::fflush(stdout);
    UnitTests::RunAll();
    // Each failure posted one distinct text; the window shows each in a box of its own.
    platform::DispatchPendingMessages();
    const std::size_t failed = static_cast<std::size_t>(window.BoxesShown());
    std::printf("Self-tests: %zu passed, %zu failed\n", count - failed, failed);

    if (runBenchmarks) {
        std::printf("Running %zu benchmarks\n", Benchmarks::List().size());
        std::fflush(stdout);
        const UTF8String path = Benchmarks::RunAll();
        std::printf("Benchmark timings written to %s\n", path.c_str());
    }
    return failed == 0 ? 0 : 1;
}
