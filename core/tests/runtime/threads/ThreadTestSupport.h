#pragma once
// Helpers shared by the threading tests.

#include "runtime/errors/ErrorMessages.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace threadtest {

// Empties the error queue and returns what it held, oldest first.
inline std::vector<std::string> DrainErrors() {
    std::vector<std::string> texts;
    for (UTF8String text; ErrorMessages::Pop(text);) texts.push_back(text.s);
    return texts;
}

// A one-shot signal that can also be waited for with a limit.
class Signal {
public:
    void Raise() {
        std::lock_guard lock(fMutex);
        fRaised = true;
        fChanged.notify_all();
    }
    void Wait() {
        std::unique_lock lock(fMutex);
        fChanged.wait(lock, [&] { return fRaised; });
    }
    // True when raised within `limit`.
    bool WaitFor(std::chrono::milliseconds limit) {
        std::unique_lock lock(fMutex);
        return fChanged.wait_for(lock, limit, [&] { return fRaised; });
    }
    bool Raised() {
        std::lock_guard lock(fMutex);
        return fRaised;
    }

private:
    std::mutex fMutex;
    std::condition_variable fChanged;
    bool fRaised = false;
};

}  // namespace threadtest
