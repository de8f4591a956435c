/*
 * Checks a set of grid cells that keeps cells near its origin in a 256 by 256 window and the rest
 * in an overflow hash set, and the flood fill built on it. The map tests watch a lent overflow set
 * to see where a cell went, and compare results with std::set. In the fill tests a filter decides
 * whether a cell is a hit, a miss or an edge, and an edge asks the filter for the cell to continue
 * from. PictureFilter records those calls, so the tests can check the region taken, the order of
 * visits and that no cell is classified twice.
 */
#include "numerics/gridmap/GridLocaleMap.h"

#include <gtest/gtest.h>

#include <cstring>

#include <functional>
#include <limits>
#include <map>
#include <new>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using GridLocale::Cell;
using GridLocale::HitResult;

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// The cell hash is the sum of the two mixed coordinates modulo 2^32: for {1, 2}, 0xb48681b6 +
// 0xe90f1258 gives 0x19d95940e, and dropping the carry leaves 0x9d95940e. Negative coordinates
// enter as their unsigned bit patterns.
TEST(GridLocaleHash, MatchesTheMixingFunctions) {
    struct Row { Cell cell; std::uint32_t six, seven, hash; };
    const Row rows[] = {
        {{0, 0}, 0x6b4ed927u, 0x0u, 0x6b4ed927u},
        {{1, 2}, 0xb48681b6u, 0xe90f1258u, 0x9d95940eu},
        {{-5, 7}, 0x35ca2dc0u, 0xc7b4d712u, 0xfd7f04d2u},
        {{123456, -98765}, 0xedbe1deau, 0x3edcca05u, 0x2c9ae7efu},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(GridLocale::HashSixShift(static_cast<std::uint32_t>(r.cell.x)), r.six);
        EXPECT_EQ(GridLocale::HashSevenShift(static_cast<std::uint32_t>(r.cell.y)), r.seven);
        EXPECT_EQ(GridLocale::HashObj()(r.cell), r.hash);
    }
}

TEST(GridLocaleMap, WindowSpansMinus128To127AroundTheOrigin) {
    // The window covers x from 1000 - 128 = 872 to 1000 + 127 = 1127 and y from -2128 to -1873.
    // The outside cells each miss it by one step on one side, so an error of one in a bound
    // changes the size of the lent set.
    const Cell origin{1000, -2000};
    GridLocale::OverflowSet lent;
    GridLocaleMap map(origin, lent);
    const Cell inWindow[] = {{872, -2128}, {1127, -1873}, {872, -1873}, {1127, -2128}, origin};
    for (const Cell& c : inWindow) map.insert(c);
    EXPECT_EQ(lent.size(), 0u);
    const Cell outside[] = {{1128, -2000}, {1000, -2129}, {871, -2000}, {1000, -1872}};
    for (const Cell& c : outside) map.insert(c);
    EXPECT_EQ(lent.size(), 4u);
    EXPECT_EQ(map.size(), 9u);
    for (const Cell& c : inWindow) EXPECT_TRUE(map.test(c));
    for (const Cell& c : outside) EXPECT_TRUE(map.test(c));
    EXPECT_FALSE(map.test({1001, -2000}));
    EXPECT_FALSE(map.test({1129, -2000}));
}

TEST(GridLocaleMap, CountsOnlyChanges) {
    GridLocaleMap map({0, 0});
    EXPECT_TRUE(map.empty());
    // One cell lies in the window and one in the overflow set, so both stores must leave the count
    // alone on a repeated insert. testAndInsert returns whether the cell was there before the
    // call.
    for (const Cell& c : {Cell{3, 4}, Cell{500, -700}}) {
        map.insert(c);
        map.insert(c);
        EXPECT_TRUE(map.testAndInsert(c));
    }
    EXPECT_EQ(map.size(), 2u);
    EXPECT_FALSE(map.testAndInsert({9, 9}));
    EXPECT_EQ(map.size(), 3u);
    map.erase({7, 7});          // absent, in the window
    map.erase({-9000, 9000});   // absent, outside
    EXPECT_EQ(map.size(), 3u);
    for (const Cell& c : {Cell{3, 4}, Cell{500, -700}, Cell{9, 9}}) map.erase(c);
    EXPECT_EQ(map.size(), 0u);
    EXPECT_TRUE(map.empty());
}

TEST(GridLocaleMap, LentSetIsClearedAndShared) {
    GridLocale::OverflowSet lent;
    lent.insert({123, 456});
    {
        GridLocaleMap map({0, 0}, lent);
        // Constructing the map empties the lent set, so a caller loses whatever it held.
        // Destroying the map does not clear it: the cell inserted below remains afterwards.
        EXPECT_TRUE(lent.empty());
        EXPECT_FALSE(map.test({123, 456}));
        map.insert({5000, 5000});
        EXPECT_TRUE(lent.find({5000, 5000}) != lent.end());
    }
    // The map does not own what it was lent.
    EXPECT_EQ(lent.size(), 1u);
}

// The two cells the hash set reserves are still ordinary cells of the map.
TEST(GridLocaleMap, ReservedHashKeysAreStoredAsCells) {
    GridLocaleMap map({0, 0});
    const Cell reserved[] = {GridLocale::kEmptyKey, GridLocale::kDeletedKey};
    for (const Cell& c : reserved) {
        // A new map must not report the hash set's own marker for a free slot as a stored cell.
        EXPECT_FALSE(map.test(c));
        EXPECT_FALSE(map.testAndInsert(c));
        EXPECT_TRUE(map.testAndInsert(c));
    }
    EXPECT_EQ(map.size(), 2u);
    EXPECT_FALSE(map.empty());
    EXPECT_FALSE(map.test({kMin, kMin + 2}));
    for (const Cell& c : reserved) map.erase(c);
    EXPECT_EQ(map.size(), 0u);
    EXPECT_TRUE(map.empty());
}

// Offsets are taken modulo 2^32, so the window wraps at the ends of the coordinate range.
TEST(GridLocaleMap, OriginAtTheEndsOfTheRange) {
    for (const Cell& origin : {Cell{kMax, kMax}, Cell{kMin, kMin}, Cell{kMax, kMin}}) {
        GridLocale::OverflowSet lent;
        GridLocaleMap map(origin, lent);
        // For an origin at kMax, x + 100 wraps to kMin + 99; for one at kMin, y - 100 wraps to
        // kMax - 99. Both still count as near, while the offset of 1000 goes to the lent set.
        const Cell across = GridLocale::Offset(origin, 100, -100);
        map.insert(across);
        map.insert(GridLocale::Offset(origin, 1000, 1000));
        EXPECT_TRUE(map.test(across));
        EXPECT_EQ(lent.size(), 1u);
        EXPECT_EQ(map.size(), 2u);
    }
}

// A map made over memory full of set bits holds nothing: the window's words count only once
// written, and a row's first write clears its other cells.
TEST(GridLocaleMap, AMapMadeOverDirtyMemoryIsEmpty) {
    alignas(GridLocaleMap) unsigned char storage[sizeof(GridLocaleMap)];
    // With all bits set beforehand, a window word that is read without having been written would
    // show up as a stored cell.
    std::memset(storage, 0xff, sizeof storage);
    const Cell origin{1000, -1000};
    auto* map = new (storage) GridLocaleMap(origin);
    EXPECT_TRUE(map->empty());
    for (int dy = -128; dy < 128; dy += 5)
        for (int dx = -128; dx < 128; ++dx) ASSERT_FALSE(map->test(GridLocale::Offset(origin, dx, dy))) << dx << "," << dy;
    const Cell a = GridLocale::Offset(origin, -128, 3), b = GridLocale::Offset(origin, 127, 3), c = GridLocale::Offset(origin, 0, -128);
    EXPECT_FALSE(map->testAndInsert(a));
    map->erase(GridLocale::Offset(origin, 5, 90));  // an unwritten row: nothing to remove
    EXPECT_EQ(map->size(), 1u);
    EXPECT_FALSE(map->testAndInsert(b));
    EXPECT_FALSE(map->testAndInsert(c));
    // Cells a and b sit at the two ends of one row, so this scan finds stale bits anywhere between
    // them, and the second check does the same for the row of c.
    for (int dx = -128; dx < 128; ++dx) {
        EXPECT_EQ(map->test(GridLocale::Offset(origin, dx, 3)), dx == -128 || dx == 127) << dx;
        EXPECT_EQ(map->test(GridLocale::Offset(origin, dx, -128)), dx == 0) << dx;
    }
    EXPECT_EQ(map->size(), 3u);
    for (const Cell& cell : {a, b, c}) map->erase(cell);
    EXPECT_TRUE(map->empty());
    // Placement new on a local buffer needs an explicit destructor call; delete would try to free
    // memory that was not allocated.
    map->~GridLocaleMap();
}

TEST(GridLocaleMap, AgreesWithAnOrderedSet) {
    std::mt19937 random(7);
    // Near offsets reach 200 while the window ends at -128 and 127, so about 41 percent of them,
    // (256 / 401) squared, fall inside and the rest overflow. One cell in ten is drawn from the
    // far range, and three operations in ten are erasures.
    std::uniform_int_distribution<int> near(-200, 200), far(-100000, 100000), coin(0, 9);
    for (int round = 0; round < 3; ++round) {
        const Cell origin{far(random), far(random)};
        GridLocaleMap map(origin);
        std::set<Cell> reference;
        for (int i = 0; i < 20000; ++i) {
            const Cell c = coin(random) == 0 ? Cell{far(random), far(random)}
                                             : GridLocale::Offset(origin, near(random), near(random));
            if (coin(random) < 3) {
                map.erase(c);
                reference.erase(c);
            } else {
                EXPECT_EQ(map.testAndInsert(c), !reference.insert(c).second);
            }
        }
        ASSERT_EQ(map.size(), reference.size());
        for (const Cell& c : reference) EXPECT_TRUE(map.test(c));
        for (const Cell& c : reference) map.erase(c);
        EXPECT_TRUE(map.empty());
        EXPECT_EQ(map.size(), 0u);
    }
}

// A filter over a picture: '#' cells belong to the region, '.' cells do not, and every cell left
// or right of the picture lies beyond the map's edge, which joins the two sides like a cylinder.
class PictureFilter : public GridLocale::HitFilter {
public:
    explicit PictureFilter(std::vector<std::string> rows) : fRows(std::move(rows)) {}

    // The row is checked before the column, so a cell beyond both a corner's row and column is a
    // miss and causes no jump. Both checks must precede the lookup in fRows. All rows need the
    // same length, since Width looks at the first one only.
    HitResult Classify(const Cell& c) override {
        ++fClassified[c];
        fOrder.push_back(c);
        if (c.y < 0 || c.y >= Height()) return GridLocale::kMiss;
        if (c.x < 0 || c.x >= Width()) return fEdges ? GridLocale::kEdge : GridLocale::kMiss;
        if (fRows[c.y][c.x] != '#') return GridLocale::kMiss;
        fTaken.insert(c);
        return GridLocale::kHit;
    }

    // Repeats the step from "from" to "through" once more and wraps x, so the landing cell is two
    // steps from the start. In a picture 6 wide, going from x = 0 through -1 gives -2, which
    // becomes 4. Width is added before the second remainder because % keeps the sign of a negative
    // number. The row is not wrapped, so a landing row outside the picture is left for Classify to
    // reject.
    int Jump(const Cell& from, const Cell& through, Cell& out) override {
        ++fJumps;
        const std::int32_t x = through.x + (through.x - from.x);
        out = {((x % Width()) + Width()) % Width(), through.y + (through.y - from.y)};
        return 0;
    }

    int Width() const { return static_cast<int>(fRows[0].size()); }
    int Height() const { return static_cast<int>(fRows.size()); }

    std::vector<std::string> fRows;
    bool fEdges = true;
    std::map<Cell, int> fClassified;
    std::vector<Cell> fOrder;
    std::set<Cell> fTaken;
    int fJumps = 0;
};

std::set<Cell> CellsOf(const std::vector<std::string>& rows, char mark) {
    std::set<Cell> cells;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y)
        for (int x = 0; x < static_cast<int>(rows[y].size()); ++x)
            if (rows[y][x] == mark) cells.insert({x, y});
    return cells;
}

void ExpectEachClassifiedOnce(const PictureFilter& f) {
    for (const auto& [cell, calls] : f.fClassified) EXPECT_EQ(calls, 1) << cell.x << "," << cell.y;
}

TEST(GridLocaleFloodFill, TakesTheEightConnectedRegion) {
    // 'a' is reached diagonally; 'b' is cut off by the column of dots.
    const std::vector<std::string> rows = {
        "##.#..",
        "#..#..",
        ".#.#..",
        "..#...",
    };
    PictureFilter filter(rows);
    filter.fEdges = false;
    GridLocaleMap::FloodFill({0, 0}, filter);
    EXPECT_EQ(filter.fTaken, CellsOf(rows, '#'));
    ExpectEachClassifiedOnce(filter);

    const std::vector<std::string> split = {
        "##.##",
        "##.##",
    };
    PictureFilter halves(split);
    halves.fEdges = false;
    GridLocaleMap::FloodFill({1, 1}, halves);
    EXPECT_EQ(halves.fTaken, (std::set<Cell>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
}

TEST(GridLocaleFloodFill, StartOutsideTheRegionEndsAtOnce) {
    for (bool edge : {false, true}) {
        PictureFilter filter({".#", "##"});
        // Even when the start itself is an edge there is no jump, as no earlier cell gives it a
        // direction.
        const Cell start = edge ? Cell{-1, 0} : Cell{0, 0};
        GridLocaleMap::FloodFill(start, filter);
        EXPECT_TRUE(filter.fTaken.empty());
        EXPECT_EQ(filter.fClassified.size(), 1u);
        EXPECT_EQ(filter.fJumps, 0);
    }
}

TEST(GridLocaleFloodFill, SingleCellClassifiesNineCells) {
    PictureFilter filter({"...", ".#.", "..."});
    GridLocaleMap::FloodFill({1, 1}, filter);
    EXPECT_EQ(filter.fTaken, (std::set<Cell>{{1, 1}}));
    EXPECT_EQ(filter.fClassified.size(), 9u);
    ExpectEachClassifiedOnce(filter);
}

TEST(GridLocaleFloodFill, JumpsAcrossTheEdgeOfTheMap) {
    // The wall of dots separates the two parts inside the picture; they meet across the edge.
    const std::vector<std::string> rows = {
        "##..##",
        "##..##",
        "#....#",
    };
    PictureFilter filter(rows);
    GridLocaleMap::FloodFill({1, 0}, filter);
    EXPECT_EQ(filter.fTaken, CellsOf(rows, '#'));
    EXPECT_GT(filter.fJumps, 0);
    ExpectEachClassifiedOnce(filter);

    // Without the jump the fill stays on its side.
    PictureFilter noJump(rows);
    noJump.fEdges = false;
    GridLocaleMap::FloodFill({1, 0}, noJump);
    EXPECT_EQ(noJump.fTaken, (std::set<Cell>{{0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}}));
}

// A region reaching far beyond the window, filled twice with a lent stack and overflow set.
TEST(GridLocaleFloodFill, LargeRegionWithLentStorage) {
    // At 700 columns the region cannot fit a window 256 wide, so the fill must use the overflow
    // set. The second pass starts with that set still full from the first; unless it is cleared,
    // those cells would seem visited and be left out.
    std::vector<std::string> rows(3, std::string(700, '#'));
    rows[1][350] = '.';
    std::vector<Cell> stack;
    GridLocale::OverflowSet overflow;
    for (int pass = 0; pass < 2; ++pass) {
        PictureFilter filter(rows);
        filter.fEdges = false;
        stack.assign(5, Cell{99, 99});  // stale content must not be filled from
        GridLocaleMap::FloodFill({0, 0}, filter, &stack, &overflow);
        EXPECT_EQ(filter.fTaken, CellsOf(rows, '#'));
        ExpectEachClassifiedOnce(filter);
        EXPECT_TRUE(stack.empty());
        EXPECT_GT(overflow.size(), 0u);
    }
}

// A visited set that takes three cells of a row at once only where the leftmost one's x is
// even, so that a fill mixes both ways of asking.
class RowClaimingSet {
public:
    bool testAndInsert(const Cell& c) { return !fCells.insert(c).second; }
    void insert(const Cell& c) { fCells.insert(c); }
    // Returns -1 and inserts nothing when x is odd, so the caller has to ask cell by cell.
    // Otherwise it inserts all three and sets bit d for each cell that was new: with only the
    // leftmost one present, the result is 2 + 4 = 6. The cells count as visited from then on, so
    // the caller must handle every set bit.
    int claimThree(const Cell& left) {
        if (left.x % 2 != 0) return -1;
        int fresh = 0;
        for (int d = 0; d < 3; ++d)
            if (!testAndInsert(GridLocale::Offset(left, d, 0))) fresh |= 1 << d;
        return fresh;
    }

private:
    std::set<Cell> fCells;
};

TEST(GridLocaleFloodFill, RowsClaimedAtOnceClassifyInTheSameOrder) {
    const std::vector<std::vector<std::string>> pictures = {
        {"##..##", "##..##", "#....#"},  // joined across the edge only
        {".#.#.", "##.##", "#####", ".#.#."},
        {"###", "#.#", "###"},  // a ring around a hole
    };
    for (const auto& rows : pictures) {
        for (int startColumn = 0; startColumn < static_cast<int>(rows[0].size()); ++startColumn) {
            PictureFilter one(rows), rowwise(rows);
            GridLocaleMap::FloodFill({startColumn, 1}, one);
            std::vector<Cell> stack;
            RowClaimingSet visited;
            GridLocaleMap::FloodFillWith(Cell{startColumn, 1}, rowwise, stack, visited);
            // Comparing the order of calls, and not just the region, shows that claiming three
            // cells together changes nothing a filter could notice. Starts on a dot are included
            // and end after one call.
            EXPECT_EQ(rowwise.fOrder, one.fOrder) << rows[0] << " from " << startColumn;
            EXPECT_EQ(rowwise.fTaken, one.fTaken);
            EXPECT_EQ(rowwise.fJumps, one.fJumps);
            ExpectEachClassifiedOnce(rowwise);
        }
    }
}

TEST(GridLocaleFloodFill, FilterExceptionsPropagate) {
    struct Throwing : GridLocale::HitFilter {
        int calls = 0;
        HitResult Classify(const Cell&) override {
            // Every earlier answer is a hit, so the region has no border and the throw is what
            // ends the fill. Call 1 is the start and call 5 comes while cells are still waiting.
            // Jump is not reached, since Classify never answers kEdge.
            if (++calls == 5) throw std::runtime_error("filter");
            return GridLocale::kHit;
        }
        int Jump(const Cell&, const Cell&, Cell&) override { return 1; }
    } filter;
    EXPECT_THROW(GridLocaleMap::FloodFill({0, 0}, filter), std::runtime_error);
}

}  // namespace
