// The test program's operator new, which records the largest request while a watch is alive.

#include "LargestAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> gWatching{false};
std::atomic<std::size_t> gLargest{0};
}  // namespace

LargestAllocation::LargestAllocation() {
    // Cleared before watching starts, so that a size recorded by another thread is not wiped.
    gLargest = 0;
    gWatching = true;
}

LargestAllocation::~LargestAllocation() { gWatching = false; }

std::size_t LargestAllocation::Bytes() const { return gLargest.load(); }

void* operator new(std::size_t size) {
    if (gWatching.load(std::memory_order_relaxed)) {
        std::size_t seen = gLargest.load(std::memory_order_relaxed);
        // A failed exchange reloads seen, so the loop ends once this size is stored or one at
        // least as large is found.
        while (size > seen && !gLargest.compare_exchange_weak(seen, size)) {}
    }
    // malloc(0) may return null, which would look like exhausted memory.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
