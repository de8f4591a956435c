#pragma once
// Watches the largest single allocation through operator new while a watch is alive, so that a
// test can show that refused input allocated nothing large. One watch at a time.

#include <cstddef>

class LargestAllocation {
public:
    LargestAllocation();
    ~LargestAllocation();
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    // The largest size requested since the watch began.
    std::size_t Bytes() const;
};
