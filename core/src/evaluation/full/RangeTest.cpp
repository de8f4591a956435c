/*
 * Keeps one mutex-guarded slot for the factory that makes range tests and passes each request to
 * the factory in it, or, while the slot is empty, to a built-in one whose test contains every
 * point.
 */
#include "evaluation/full/RangeTest.h"

#include <mutex>

namespace {

class WholeGlobe final : public RangeTest {
public:
    bool Contains(const Spherical&) const override { return true; }
    bool ContainsEverything() const override { return true; }
};

class WholeGlobeFactory final : public RangeTestFactory {
public:
    std::shared_ptr<const RangeTest> MakeForUserPath(std::shared_ptr<const UserPath>) const override {
        // The test holds no state, so one shared instance can answer for every path.
        static const auto whole = std::make_shared<const WholeGlobe>();
        return whole;
    }
};

struct Installed {
    std::mutex lock;
    std::shared_ptr<const RangeTestFactory> factory;
};

// Built on the first call, so the slot also works when another file's static initialiser uses it.
Installed& GetInstalled() {
    static Installed installed;
    return installed;
}

std::shared_ptr<const RangeTestFactory> DefaultFactory() {
    static const auto factory = std::make_shared<const WholeGlobeFactory>();
    return factory;
}

// The lock covers only the copying of the pointer. The copy keeps the factory alive while it makes
// a test outside the lock, even if another thread replaces it meanwhile.
std::shared_ptr<const RangeTestFactory> CurrentFactory() {
    Installed& installed = GetInstalled();
    const std::lock_guard<std::mutex> lock(installed.lock);
    return installed.factory ? installed.factory : DefaultFactory();
}

}  // namespace

std::shared_ptr<const RangeTest> RangeMap::MakeForUserPath(std::shared_ptr<const UserPath> path) {
    return CurrentFactory()->MakeForUserPath(std::move(path));
}

std::shared_ptr<const RangeTestFactory> RangeMap::InstallRangeTestFactory(std::shared_ptr<const RangeTestFactory> factory) {
    Installed& installed = GetInstalled();
    const std::lock_guard<std::mutex> lock(installed.lock);
    // An empty slot is reported as the default factory, so the caller gets a usable pointer that
    // it can install again later.
    std::shared_ptr<const RangeTestFactory> previous = installed.factory ? installed.factory : DefaultFactory();
    installed.factory = std::move(factory);
    return previous;
}
