/*
 * Answers questions about the process, its user and the machine through POSIX calls and Linux's
 * /proc, and ends or interrupts the process. The functions share no state and can be called in any
 * order. Failed lookups come back as an empty optional or 0 rather than as an exception.
 */
#include "platform/Process.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <limits>
#include <string>
#include <pwd.h>
#include <sys/types.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace platform {

void ExitProcess(int exitCode) {
    // _Exit runs no atexit handlers or static destructors and need not flush stdio, hence the
    // flushes by hand.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

namespace {
bool DebuggerAttached() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The field is 0 when nothing traces this process; 10 is the length of the prefix, and
        // atoi skips the blank after it.
        if (line.rfind("TracerPid:", 0) == 0) return std::atoi(line.c_str() + 10) != 0;
    }
    return false;
}
}  // namespace

void DebugBreak() {
    if (DebuggerAttached()) std::raise(SIGTRAP);
    else std::abort();
}

std::optional<std::string> GetEnvironmentVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> AccountHomeFolder() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no limit, so a starting size is chosen here.
    if (size <= 0) size = 16384;
    std::string buffer(static_cast<std::size_t>(size), '\0');
    for (;;) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
        // A long entry: ask again with more room, within reason.
        if (error == ERANGE && buffer.size() < (std::size_t{1} << 20)) {
            // From 16384 bytes, six doublings reach the 1 MiB cap; ERANGE after that returns
            // nothing.
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !found || !found->pw_dir || !*found->pw_dir) return std::nullopt;
        // pw_dir points into the local buffer, so the text is copied out before that goes away.
        return std::string(found->pw_dir);
    }
}

std::uint32_t ProcessId() { return static_cast<std::uint32_t>(getpid()); }

bool ProcessExists(std::uint32_t processId) {
    // 0 and negative values would address process groups.
    if (processId == 0 || processId > static_cast<std::uint32_t>(std::numeric_limits<pid_t>::max())) return false;
    // Signal 0 delivers nothing and only checks the target; EPERM means that it exists but may not
    // be signalled by this user.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

std::uint32_t TickCount() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The cast keeps the low 32 bits, which wrap after about 49.7 days; unsigned subtraction of
    // two readings still gives the right interval across one wrap.
    return static_cast<std::uint32_t>(std::uint64_t(now.tv_sec) * 1000u + std::uint64_t(now.tv_nsec) / 1000000u);
}

std::int64_t PerformanceCounter() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Counts nanoseconds, which PerformanceFrequency must match.
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::int64_t PerformanceFrequency() { return 1000000000; }

std::optional<OperatingSystem> RunningOperatingSystem() {
    struct utsname names {};
    if (::uname(&names) != 0) return std::nullopt;
    OperatingSystem system{names.sysname, names.release, names.machine};
    for (char& c : system.name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return system;
}

std::uint64_t PhysicalMemoryBytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace platform
