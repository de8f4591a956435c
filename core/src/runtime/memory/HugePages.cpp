/*
 * Gets huge-page alignment out of ordinary anonymous mappings by reserving more than asked and
 * unmapping both ends. What stays is one mapping of exactly the requested size, so a single munmap
 * releases it later.
 */
#include "runtime/memory/HugePages.h"

#include <sys/mman.h>

void* MapHugePageRegion(std::uint64_t bytes) noexcept {
    // Over-reserve by a huge page, then give back the unaligned head and the tail.
    const std::uint64_t reserved = bytes + kHugePageBytes;
    void* raw = ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = (address + (kHugePageBytes - 1)) & ~std::uintptr_t(kHugePageBytes - 1);
    // For bytes of 2 MiB and raw at 5 MiB, aligned is 6 MiB, and head and tail are 1 MiB each.
    const std::uint64_t head = aligned - address, tail = reserved - head - bytes;
    if (head != 0) ::munmap(raw, head);
    if (tail != 0) ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    ::madvise(reinterpret_cast<void*>(aligned), bytes, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void UnmapHugePageRegion(void* region, std::uint64_t bytes) noexcept {
    if (region != nullptr) ::munmap(region, bytes);
}
