// The registered self-tests of the tile traversal orders.

#include "tiles/image/TileTraversal.h"

#include "runtime/selftest/UnitTests.h"

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

using Tiles = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// Takes the walker by value and collects at most limit + 1 tiles, so one that never ends still
// returns, with a list too long to match. A tile handed out after the end shows up as an extra
// (~0u, ~0u).
template <class Walker>
Tiles Walk(Walker walker, std::size_t limit) {
    Tiles tiles;
    std::uint32_t x = 0, y = 0;
    while (tiles.size() <= limit && walker.Next(x, y)) tiles.emplace_back(x, y);
    // And false ever after.
    if (walker.Next(x, y)) tiles.emplace_back(~0u, ~0u);
    return tiles;
}

const Tiles kHilbert2 = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
// The first quadrant is kHilbert2 with x and y swapped, the next two are kHilbert2 shifted by (0,
// 2) and (2, 2).
const Tiles kHilbert4 = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {1, 2},
                         {2, 2}, {2, 3}, {3, 3}, {3, 2}, {3, 1}, {2, 1}, {2, 0}, {3, 0}};

void TestHilbert() {
    UNIT_TEST_CHECK(Walk(TileTraversal::Hilbert(1), 100) == kHilbert2);
    UNIT_TEST_CHECK(Walk(TileTraversal::Hilbert(2), 100) == kHilbert4);
    // The limit lies above 256 * 256 = 65536, so surplus tiles would show in the size.
    const Tiles tiles = Walk(TileTraversal::Hilbert(8), 70000);
    UNIT_TEST_CHECK(tiles.size() == 65536);
    std::vector<bool> seen(65536);
    bool inside = true, neighbours = true, fresh = true;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const auto [x, y] = tiles[i];
        inside = inside && x < 256 && y < 256;
        // Leaves before an outside tile could index past the end of seen.
        if (!inside) break;
        if (i > 0) {
            const auto [px, py] = tiles[i - 1];
            // Widened to signed 64 bits, since 0 - 1 would wrap in unsigned arithmetic; a diagonal
            // step sums to 2 and fails.
            neighbours = neighbours && std::abs(std::int64_t{x} - px) + std::abs(std::int64_t{y} - py) == 1;
        }
        fresh = fresh && !seen[y * 256 + x];
        seen[y * 256 + x] = true;
    }
    UNIT_TEST_CHECK(inside);
    UNIT_TEST_CHECK(neighbours);
    // With the size and bounds checks, no repeats means that every tile was visited exactly once.
    UNIT_TEST_CHECK(fresh);
}

void TestOptimal() {
    UNIT_TEST_CHECK(Walk(TileTraversal(1, 1), 100) == (Tiles{{0, 0}}));
    UNIT_TEST_CHECK(Walk(TileTraversal(1, 2), 100) == (Tiles{{0, 0}, {0, 1}}));
    UNIT_TEST_CHECK(Walk(TileTraversal(2, 1), 100) == (Tiles{{0, 0}, {1, 0}}));
    UNIT_TEST_CHECK(Walk(TileTraversal(2, 2), 100) == kHilbert2);
    UNIT_TEST_CHECK(Walk(TileTraversal(2, 3), 100) == (Tiles{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 2}, {1, 2}}));
    // Square, but 3 is no power of two, so the rows alternate.
    UNIT_TEST_CHECK(Walk(TileTraversal(3, 3), 100) ==
                    (Tiles{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}));
    UNIT_TEST_CHECK(Walk(TileTraversal(4, 4), 100) == kHilbert4);
}

// Initialised after the expected lists above, which the tests read.
const UnitTests::Register gTestHilbert("TestHilbert", TestHilbert);
const UnitTests::Register gTestOptimal("TestOptimal", TestOptimal);

}  // namespace
