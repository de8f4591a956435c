#pragma once
// A child process of the running test program that runs one of its disabled tests and reports
// numbers back through a pipe: the saving tests start one that saves in a loop, read which saves
// it finished and kill it at a random moment.

#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

struct ReportingChild {
    pid_t pid = -1;    // -1 when no child could be made
    int reports = -1;  // the read end of the report pipe; the caller closes it
};

// Starts this program running only `test` (a disabled test is run too), with each variable of
// `environment` set and `reportVariable` naming the descriptor it writes its reports to. Its
// standard output and error go to /dev/null.
inline ReportingChild StartReportingChild(const std::string& test,
                                          const std::vector<std::pair<std::string, std::string>>& environment,
                                          const std::string& reportVariable) {
    ReportingChild started;
    const std::string executable = platform::ExecutablePath();
    const std::string filter = "--gtest_filter=" + test;
    const char* const arguments[] = {executable.c_str(), filter.c_str(), "--gtest_also_run_disabled_tests", nullptr};
    int pipeEnds[2];
    if (executable.empty() || ::pipe(pipeEnds) != 0) return started;
    const pid_t child = ::fork();
    if (child == 0) {
        // A fresh process: nothing of this one's threads or locks comes along.
        ::close(pipeEnds[0]);
        for (const auto& [name, value] : environment) ::setenv(name.c_str(), value.c_str(), 1);
        ::setenv(reportVariable.c_str(), std::to_string(pipeEnds[1]).c_str(), 1);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        ::execv(arguments[0], const_cast<char* const*>(arguments));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    if (child < 0) {
        ::close(pipeEnds[0]);
        return started;
    }
    started.pid = child;
    started.reports = pipeEnds[0];
    return started;
}

// The next number the child reports, waiting until `deadline` at most: false when none came (the
// child ended or the time ran out).
inline bool NextReport(int reports, std::uint32_t& number, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd wait{reports, POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0 && errno != EINTR) return false;
        if (ready > 0) return ::read(reports, &number, sizeof number) == sizeof number;
    }
}
