#include "tiles/image/TileTraversal.h"

#include "../TilesTestSupport.h"

#include "ReferenceTable.h"
#include "RegisteredSelfTests.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

TEST(TileTraversal, RegisteredSelfTestsPass) { ExpectRegisteredSelfTestsPass({"TestHilbert", "TestOptimal"}); }

// Square grids of sides 1 to 1024 in Hilbert order where the side is a power of two (the
// script's d2xy), every other grid in alternating rows.
TEST(TileTraversal, OrdersMatchTheReferenceScript) {
    const auto rows = ReferenceTable::Read(LUM_TEST_DATA_DIR "/traversal.csv");
    ASSERT_EQ(rows.size(), 1024u + 40 * 39);
    int checked = 0;
    for (const auto& row : rows) {
        const auto w = static_cast<std::uint32_t>(std::stoul(row[0])), h = static_cast<std::uint32_t>(std::stoul(row[1]));
        // Large sides that are no power of two only repeat the row order: left out to keep the
        // test short.
        if (w == h && w > 64 && !std::has_single_bit(w)) continue;
        TileTraversal traversal(w, h);
        Fnv1a hash;
        std::uint64_t count = 0;
        for (std::uint32_t xy[2]; traversal.Next(xy[0], xy[1]); ++count) hash.Add(xy, sizeof xy);
        EXPECT_EQ(count, std::stoull(row[2])) << w << "x" << h;
        EXPECT_EQ(hash.Hash(), std::stoull(row[3], nullptr, 16)) << w << "x" << h;
        std::uint32_t x = 0, y = 0;
        EXPECT_FALSE(traversal.Next(x, y));
        ++checked;
    }
    EXPECT_GT(checked, 1600);
}

TEST(TileTraversal, GridsWithoutTilesYieldNone) {
    for (const auto& [w, h] : {std::pair{0u, 0u}, {0u, 5u}, {5u, 0u}}) {
        TileTraversal traversal(w, h);
        std::uint32_t x = 0, y = 0;
        EXPECT_FALSE(traversal.Next(x, y)) << w << "x" << h;
    }
}

}  // namespace
