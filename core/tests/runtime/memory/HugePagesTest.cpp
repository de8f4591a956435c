// Huge-page regions: whole huge pages, aligned to one, zero-filled and writable to the last
// byte, and released without disturbing what lies around them.

#include "runtime/memory/HugePages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(HugePages, SizesAreRoundedUpToWholeHugePages) {
    const struct {
        std::uint64_t bytes, rounded;
    } cases[] = {
        {0, 0},
        {1, kHugePageBytes},
        {kHugePageBytes - 1, kHugePageBytes},
        {kHugePageBytes, kHugePageBytes},
        {kHugePageBytes + 1, 2 * kHugePageBytes},
        {100 * kHugePageBytes, 100 * kHugePageBytes},
        {std::uint64_t(1) << 40, std::uint64_t(1) << 40},
    };
    for (const auto& c : cases) EXPECT_EQ(HugePageMultiple(c.bytes), c.rounded) << c.bytes;
}

TEST(HugePages, ARegionIsAlignedZeroAndWritableToItsEnd) {
    const std::uint64_t bytes = 3 * kHugePageBytes;
    auto* region = static_cast<unsigned char*>(MapHugePageRegion(bytes));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(region) % kHugePageBytes, 0u);
    for (std::uint64_t at = 0; at < bytes; at += 4096) ASSERT_EQ(region[at], 0) << at;
    EXPECT_EQ(region[bytes - 1], 0);
    std::memset(region, 0xA5, bytes);
    EXPECT_EQ(region[0], 0xA5);
    EXPECT_EQ(region[bytes - 1], 0xA5);
    // A second region is a mapping of its own: the first one's bytes do not show in it.
    auto* second = static_cast<unsigned char*>(MapHugePageRegion(kHugePageBytes));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second[0], 0);
    UnmapHugePageRegion(region, bytes);
    EXPECT_EQ(second[kHugePageBytes - 1], 0);
    UnmapHugePageRegion(second, kHugePageBytes);
    UnmapHugePageRegion(nullptr, bytes);
}

}  // namespace
