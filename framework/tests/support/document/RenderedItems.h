#pragma once
// Waiting for a thread-rendered page item's drawing, for the tests of the items (placed images,
// display lists, maps) and of what draws or exports them.

#include "document/pageitems/ThreadRenderedImageItem.h"

#include <chrono>
#include <thread>

namespace RenderedItems {

// Polls every 2 ms until `item` has no drawing job left: true once it has none, false when that
// takes longer than `limit` (the job is then still running).
inline bool DrawnWithin(ThreadRenderedImageItem& item, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (item.IsDrawing()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace RenderedItems
