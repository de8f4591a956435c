#pragma once
// Measures the largest single allocation that operator new serves on the calling thread while an
// action runs, so readers of damaged input can be shown to refuse before allocating.

#include <cstddef>
#include <functional>

namespace AllocationProbe {

std::size_t LargestDuring(const std::function<void()>& action);

}  // namespace AllocationProbe
