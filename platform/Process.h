#pragma once
// Process-level services: ending the process, breaking into a debugger, environment variables,
// the process identifier and the clocks.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Ends the process at once with `exitCode`, after flushing the standard streams; no unwinding.
[[noreturn]] void ExitProcess(int exitCode);

// Stops in an attached debugger; without one the process ends abnormally, as an unhandled
// breakpoint would.
void DebugBreak();

// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> GetEnvironmentVariable(const char* name);

// The home folder that the system's user database records for the user running the process
// (whatever HOME says); nothing when the user has no entry or the entry names no folder.
std::optional<std::string> AccountHomeFolder();

std::uint32_t ProcessId();

// Whether a process with this identifier runs on this machine now (perhaps one of another user).
// Identifiers are reused, so a true answer may concern another program; 0 and identifiers beyond
// the system's range are no process.
bool ProcessExists(std::uint32_t processId);

// Milliseconds since an arbitrary start, wrapping at 32 bits.
std::uint32_t TickCount();

// A monotonic high-resolution counter and its frequency in counts per second.
std::int64_t PerformanceCounter();
std::int64_t PerformanceFrequency();

// The running operating system: its name, release and machine, lower-cased names as the kernel
// reports them ("linux", "6.1.0-13-amd64", "x86_64"); nothing when the system does not tell.
struct OperatingSystem {
    std::string name, release, machine;
};
std::optional<OperatingSystem> RunningOperatingSystem();

// The machine's physical memory in bytes; 0 when the system does not tell.
std::uint64_t PhysicalMemoryBytes();

}  // namespace platform
