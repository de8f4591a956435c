#include "runtime/threads/Cores.h"

#include "platform/Process.h"
#include "platform/Threads.h"
#include "runtime/settings/SpecialSettings.h"
#include "runtime/threads/PaddedLock.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

PaddedLock gCoresLock;
unsigned gCores = 0;  // 0 until a look-up found a count

// A count written as decimal digits, optionally surrounded by blanks; 0 for anything else
// (empty, signed, fractional or trailing text). Large values are capped.
unsigned ParseCount(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    if (first == std::string::npos) return 0;
    unsigned long long value = 0;
    for (auto i = first; i <= last; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > kMaxCores) value = kMaxCores;  // also keeps the sum from overflowing
    }
    return static_cast<unsigned>(value);
}

unsigned LookUpCores() {
    if (const unsigned configured = SpecialSettings::NumberOfCores()) return configured;
    // Normally unset outside Windows; a missing or unusable value is not an error.
    if (const auto value = platform::GetEnvironmentVariable("NUMBER_OF_PROCESSORS")) {
        if (const unsigned count = ParseCount(*value)) return count;
    }
    // The processors this process may run on: a pool of the machine's size on two processors of
    // it (taskset, a container's processor set) runs four times the clones and warm-ups, to no gain.
    return platform::ProcessorsAvailable();  // 0 when unknown
}

}  // namespace

unsigned GetNumberOfCores() {
    std::lock_guard lock(gCoresLock);
    if (gCores == 0) {
        const unsigned found = LookUpCores();
        gCores = found < kMaxCores ? found : kMaxCores;
        // A library writes nothing to standard output: the note goes where the program's
        // diagnostics go.
        std::fprintf(stderr, "using %u cores\n", gCores);
    }
    return gCores != 0 ? gCores : 1;
}

void ForgetNumberOfCores() {
    std::lock_guard lock(gCoresLock);
    gCores = 0;
}
