/*
 * Keeps one process-wide shared IRoutines object behind a mutex; Install swaps it and returns the
 * former one, and Installed throws when there is none.
 */
#include "map/pageitem/MapLayerRoutines.h"

#include "runtime/formatting/Formatting.h"

#include <mutex>

namespace MapLayerRoutines {

namespace {

std::mutex gRoutinesLock;
std::shared_ptr<IRoutines> gRoutines;

}  // namespace

std::shared_ptr<IRoutines> Install(std::shared_ptr<IRoutines> routines) {
    const std::lock_guard<std::mutex> hold(gRoutinesLock);
    std::swap(gRoutines, routines);
    return routines;
}

std::shared_ptr<IRoutines> Installed() {
    std::shared_ptr<IRoutines> routines;
    {
        const std::lock_guard<std::mutex> hold(gRoutinesLock);
        // The copy shares ownership, so a later Install cannot destroy the object during use.
        routines = gRoutines;
    }
    if (!routines) throw Formatting::Exception(UTF8String("The map layers are not available."));
    return routines;
}

}  // namespace MapLayerRoutines
