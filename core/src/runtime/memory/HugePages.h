#pragma once
// Large blocks that are touched page by page (a world-sized pixel map, the tile cache's slots)
// live in mappings of their own that the kernel is asked to back with transparent huge pages:
// the first touch of a huge page costs far less than that of its 512 small ones, and a walk
// across the block needs one TLB entry where it needed 512. Where the kernel refuses huge
// pages, the mapping keeps small ones and behaves the same.

#include <cstddef>
#include <cstdint>

// The kernel's transparent huge page, in bytes.
inline constexpr std::uint64_t kHugePageBytes = std::uint64_t(1) << 21;

// `bytes` rounded up to a whole number of huge pages.
constexpr std::uint64_t HugePageMultiple(std::uint64_t bytes) noexcept {
    return bytes / kHugePageBytes * kHugePageBytes + (bytes % kHugePageBytes != 0 ? kHugePageBytes : 0);
}

// Work that is mostly the first touch of fresh pages runs in this many tasks, not one a worker.
// The kernel (and a virtual machine's host, which backs each fresh page again once the guest has
// handed it back) serialises that touch: on an eight-processor virtual machine, 176 MB took 0.34 s
// on one thread, 0.19 s on two and 0.15 s on four or eight, for 0.34, 0.37, 0.57 and 1.0 s of
// processor time. Two threads take nearly all of the gain in wall time for none of that cost.
inline constexpr std::size_t kFirstTouchTasks = 2;

// A zero-filled mapping of `bytes` (a multiple of kHugePageBytes, not 0) that starts on a huge
// page boundary. Null when the mapping cannot be had. Released with UnmapHugePageRegion.
void* MapHugePageRegion(std::uint64_t bytes) noexcept;

// Releases a region that MapHugePageRegion returned for `bytes`; a null region is ignored.
void UnmapHugePageRegion(void* region, std::uint64_t bytes) noexcept;
