/*
 * Keeps the one installed implementation behind a mutex; callers get their own shared pointer, so
 * a later replacement cannot destroy it during use.
 */
#include "catalogue/spec/BlendComponents.h"

#include <mutex>

namespace {

std::mutex gLock;
std::shared_ptr<const BlendComponents> gInstalled;

}  // namespace

void BlendComponents::Install(std::shared_ptr<const BlendComponents> components) {
    const std::lock_guard lock(gLock);
    gInstalled = std::move(components);
}

std::shared_ptr<const BlendComponents> BlendComponents::Installed() {
    const std::lock_guard lock(gLock);
    return gInstalled;
}
