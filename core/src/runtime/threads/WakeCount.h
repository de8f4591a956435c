#pragma once
// How many sleeping workers a job's unclaimed tasks call for.

#include <algorithm>
#include <cstdint>

// The idle workers still awake take their share of the `left` tasks first; sleepers are woken
// for the rest, never more than the pool's workers in all nor more than are asleep.
constexpr std::uint64_t SleepersToWake(std::uint64_t left, std::uint64_t workers, std::uint64_t idleAwake,
                                       std::uint64_t asleep) noexcept {
    const std::uint64_t wanted = std::min(left, workers);
    return wanted > idleAwake ? std::min(wanted - idleAwake, asleep) : 0;
}
