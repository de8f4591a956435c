#pragma once
// A child process of the running test program that runs one of its disabled tests and reports
// numbers back through a pipe: the saving and exporting tests start one that saves or exports in
// a loop, read which pieces of work it finished and kill it at a random moment.

#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <pthread.h>
#include <csignal>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

struct ReportingChild {
    pid_t pid = -1;    // -1 when no child could be made
    int reports = -1;  // the read end of the report pipe; the caller closes it
};

// A reporting child that also reads orders (numbers) from this program: it can be started ahead
// of time and wait, made ready, for the order to begin.
struct OrderedChild {
    pid_t pid = -1;
    int reports = -1;
    int orders = -1;  // the write end of the order pipe; the caller closes it
};

// Starts this program running only `test` (a disabled test is run too), with each variable of
// `environment` set and `reportVariable` naming the descriptor it writes its reports to; with
// `ordersVariable` not empty, that variable names the descriptor it reads its orders from, and the
// orders' write end is this program's alone, so that the child reads the pipe's end once this
// program ends. Its standard output and error go to /dev/null.
inline OrderedChild StartOrderedChild(const std::string& test, const std::vector<std::pair<std::string, std::string>>& environment,
                                      const std::string& reportVariable, const std::string& ordersVariable) {
    OrderedChild started;
    const std::string executable = platform::ExecutablePath();
    const std::string filter = "--gtest_filter=" + test;
    const char* const arguments[] = {executable.c_str(), filter.c_str(), "--gtest_also_run_disabled_tests", nullptr};
    // Every end is made with close-on-start, so that no later child holds one; the child's own ends
    // are then opened to it.
    int pipeEnds[2];
    int orderEnds[2] = {-1, -1};
    if (executable.empty() || ::pipe2(pipeEnds, O_CLOEXEC) != 0) return started;
    if (!ordersVariable.empty() && ::pipe2(orderEnds, O_CLOEXEC) != 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return started;
    }
    std::vector<std::pair<std::string, std::string>> set = environment;
    set.emplace_back(reportVariable, std::to_string(pipeEnds[1]));
    if (orderEnds[0] >= 0) set.emplace_back(ordersVariable, std::to_string(orderEnds[0]));
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view name = std::string_view(*variable).substr(0, std::string_view(*variable).find('='));
        if (std::none_of(set.begin(), set.end(), [&](const auto& s) { return s.first == name; })) variables.emplace_back(*variable);
    }
    for (const auto& [name, value] : set) variables.push_back(name + "=" + value);
    std::vector<char*> variablePointers;
    for (std::string& variable : variables) variablePointers.push_back(variable.data());
    variablePointers.push_back(nullptr);
    // Spawned rather than forked: the child shares nothing of this program's memory, threads or
    // locks, and a large test program is not copied page table by page table for each child.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    for (const int end : {pipeEnds[1], orderEnds[0]})
        if (end >= 0) ::posix_spawn_file_actions_adddup2(&actions, end, end);  // clears close-on-start
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = -1;
    if (::posix_spawn(&child, arguments[0], &actions, nullptr, const_cast<char* const*>(arguments), variablePointers.data()) != 0)
        child = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (orderEnds[0] >= 0) ::close(orderEnds[0]);
    if (child < 0) {
        ::close(pipeEnds[0]);
        if (orderEnds[1] >= 0) ::close(orderEnds[1]);
        return started;
    }
    started.pid = child;
    started.reports = pipeEnds[0];
    started.orders = orderEnds[1];
    return started;
}

// The children of a kill test, started ahead of their rounds: `depth` wait for their orders at
// a time, so that a child's start (a whole test program's, and what it prepares before its
// order) overlaps the rounds before its own rather than only the check of the last kill. `total`
// are started in all.
class ChildrenAhead {
public:
    ChildrenAhead(std::function<OrderedChild()> start, int total, int depth) : fStart(std::move(start)), fLeft(total), fDepth(depth) {
        TopUp();
    }
    // The child started first of those waiting (pid -1 when none is left).
    OrderedChild Next() {
        if (fWaiting.empty()) return {};
        const OrderedChild child = fWaiting.front();
        fWaiting.pop_front();
        return child;
    }
    // Starts children until `depth` wait or none is left to start.
    void TopUp() {
        for (; fLeft > 0 && static_cast<int>(fWaiting.size()) < fDepth; --fLeft) fWaiting.push_back(fStart());
    }

private:
    std::function<OrderedChild()> fStart;
    int fLeft;
    int fDepth;
    std::deque<OrderedChild> fWaiting;
};

// StartOrderedChild without orders.
inline ReportingChild StartReportingChild(const std::string& test,
                                          const std::vector<std::pair<std::string, std::string>>& environment,
                                          const std::string& reportVariable) {
    const OrderedChild started = StartOrderedChild(test, environment, reportVariable, "");
    return {started.pid, started.reports};
}

// The child's side: the next order, waiting for it as long as it takes; false once this program's
// parent has ended (or closed the pipe) without one.
inline bool NextOrder(int orders, std::uint32_t& number) {
    for (;;) {
        const ssize_t got = ::read(orders, &number, sizeof number);
        if (got == static_cast<ssize_t>(sizeof number)) return true;
        if (got < 0 && errno == EINTR) continue;
        return false;
    }
}

// Sends `number` to a child's orders; false when the child is gone (the broken pipe's signal is
// held back and taken, so that it does not end this program).
inline bool SendOrder(int orders, std::uint32_t number) {
    sigset_t brokenPipe, previous;
    ::sigemptyset(&brokenPipe);
    ::sigaddset(&brokenPipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &brokenPipe, &previous);
    const bool sent = ::write(orders, &number, sizeof number) == static_cast<ssize_t>(sizeof number);
    if (!sent) {
        const timespec now{0, 0};
        ::sigtimedwait(&brokenPipe, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return sent;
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

// What one round of a kill test saw.
struct KillRound {
    bool reported = false;   // the child finished a piece of work before it was killed
    bool signalled = false;  // it ended by the kill, not by itself
    std::uint32_t last = 0;  // the number of the last piece it reported (the one given when none)
};

// One round of a kill test: orders `child`, which waits for its order, to begin at `last` + 1;
// waits up to two minutes for its first report and, when `timeOne`, for a second, whose time then
// stands for `workTime`; kills the child at a random moment within one work time after that,
// waits for it to end, reads the reports it made before it died and closes its pipes.
inline KillRound KillDuringWork(const OrderedChild& child, std::uint32_t last, bool timeOne,
                                std::chrono::steady_clock::duration workTime, std::mt19937& random) {
    using Clock = std::chrono::steady_clock;
    KillRound round;
    round.last = last;
    const bool ordered = SendOrder(child.orders, last + 1);
    ::close(child.orders);
    const auto limit = Clock::now() + std::chrono::seconds(120);
    std::uint32_t number = 0;
    round.reported = ordered && NextReport(child.reports, number, limit);
    const auto begun = Clock::now();
    if (round.reported) round.last = number;
    if (timeOne && NextReport(child.reports, number, limit)) {
        round.last = number;
        workTime = Clock::now() - begun;
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds(std::uniform_int_distribution<long long>(
        0, std::chrono::duration_cast<std::chrono::nanoseconds>(workTime).count())(random)));
    int status = 0;
    round.signalled = ::kill(child.pid, SIGKILL) == 0 && ::waitpid(child.pid, &status, 0) == child.pid && WIFSIGNALED(status);
    while (::read(child.reports, &number, sizeof number) == sizeof number) round.last = number;
    ::close(child.reports);
    return round;
}
