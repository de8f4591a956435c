#pragma once
// Measures what operator new serves on the calling thread while an action runs: the largest
// single request (so readers of damaged input can be shown to refuse before allocating) or the
// number of requests (so hot paths can be shown to allocate nothing). Every test program links it.

#include <cstddef>
#include <functional>

namespace AllocationProbe {

std::size_t LargestDuring(const std::function<void()>& action);
// How many allocations operator new serves on the calling thread while the action runs.
std::size_t CountDuring(const std::function<void()>& action);

}  // namespace AllocationProbe
