// Runs what the Test menu offers: every registered self-test ("Run Tests"), each failure shown as
// the frame window shows it, then every benchmark ("Run Benchmarks") into "benchmarks.txt".
// Exit code 1 when any error message was shown. "--tests-only" skips the benchmarks.
// "--script NAME [--export FILE]" runs a script of the Script menu instead (ScriptCommand.h).

#include "ScriptCommand.h"

#include "appshell/ErrorDisplay.h"
#include "platform/Messages.h"
#include "runtime/selftest/Benchmarks.h"
#include "runtime/selftest/UnitTests.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--script") == 0) {
        const bool exports = argc > 4 && std::strcmp(argv[3], "--export") == 0;
        return TestMenu::RunScriptCommand(argv[2], exports ? std::optional<std::string>(argv[4]) : std::nullopt);
    }
    const bool runBenchmarks = !(argc > 1 && std::strcmp(argv[1], "--tests-only") == 0);
    ErrorDisplay::HeadlessMainWindow window;

    const std::size_t count = UnitTests::List().size();
    std::printf("Running %zu self-tests\n", count);
    std::fflush(stdout);
    UnitTests::RunAll();
    // The window shows each distinct posted text in a box of its own: one per failed test, plus
    // whatever else a test posted.
    platform::DispatchPendingMessages();
    const int shown = window.BoxesShown();
    std::printf("Ran %zu self-tests; %d error message%s shown\n", count, shown, shown == 1 ? "" : "s");

    if (runBenchmarks) {
        std::printf("Running %zu benchmarks\n", Benchmarks::List().size());
        std::fflush(stdout);
        const UTF8String path = Benchmarks::RunAll();
        std::printf("Benchmark timings written to %s\n", path.c_str());
    }
    return shown == 0 ? 0 : 1;
}
