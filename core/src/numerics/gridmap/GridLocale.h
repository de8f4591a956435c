#pragma once
// Grid cells and the pieces a flood fill over them is made of: the cell hash, the overflow set
// for cells far from a fill's start, and the predicate that decides which cells a fill takes.

#include <sparsehash/dense_hash_set>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace GridLocale {

// One cell (pixel) of an integer grid.
struct Cell {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend constexpr bool operator==(const Cell&, const Cell&) noexcept = default;
    // Row-major order (y first), for ordered containers.
    friend constexpr bool operator<(const Cell& a, const Cell& b) noexcept {
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    }
};

// The cell (x + dx, y + dy) with coordinates wrapping around the 32-bit range instead of
// overflowing.
constexpr Cell Offset(const Cell& c, std::int32_t dx, std::int32_t dy) noexcept {
    return {static_cast<std::int32_t>(static_cast<std::uint32_t>(c.x) + static_cast<std::uint32_t>(dx)),
            static_cast<std::int32_t>(static_cast<std::uint32_t>(c.y) + static_cast<std::uint32_t>(dy))};
}

// The reflection of `cell` through `centre`: 2 centre - cell, wrapping like Offset.
constexpr Cell Mirror(const Cell& cell, const Cell& centre) noexcept {
    return {static_cast<std::int32_t>(2u * static_cast<std::uint32_t>(centre.x) - static_cast<std::uint32_t>(cell.x)),
            static_cast<std::int32_t>(2u * static_cast<std::uint32_t>(centre.y) - static_cast<std::uint32_t>(cell.y))};
}

// Robert Jenkins' six-shift 32-bit integer hash.
constexpr std::uint32_t HashSixShift(std::uint32_t a) noexcept {
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

// Robert Jenkins' seven-shift 32-bit integer hash.
constexpr std::uint32_t HashSevenShift(std::uint32_t a) noexcept {
    a -= a << 6;
    a ^= a >> 17;
    a -= a << 9;
    a ^= a << 4;
    a -= a << 3;
    a ^= a << 10;
    a ^= a >> 15;
    return a;
}

// Hash of a cell: the seven-shift hash of y plus the six-shift hash of x (mod 2^32).
struct HashObj {
    std::size_t operator()(const Cell& c) const noexcept {
        return static_cast<std::uint32_t>(HashSevenShift(static_cast<std::uint32_t>(c.y)) +
                                          HashSixShift(static_cast<std::uint32_t>(c.x)));
    }
};

// The two cells the hash set reserves for its own bookkeeping; they can never be stored in it.
inline constexpr Cell kEmptyKey{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
inline constexpr Cell kDeletedKey{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min() + 1};

// Hash set of the cells that fall outside a map's window; made ready for use (its reserved keys
// set). Callers that fill repeatedly keep one and lend it to every fill.
class OverflowSet : public google::dense_hash_set<Cell, HashObj> {
public:
    // `expectedCells`: how many cells the set should hold before it first grows.
    explicit OverflowSet(std::size_t expectedCells = 0)
        : google::dense_hash_set<Cell, HashObj>(expectedCells) {
        set_empty_key(kEmptyKey);
        set_deleted_key(kDeletedKey);
    }
};

// What a fill does with a cell.
enum HitResult : int {
    kHit = 0,   // the cell belongs to the region: it is taken and the fill continues through it
    kMiss = 1,  // the cell does not belong to the region
    kEdge = 2,  // the cell lies beyond a discontinuity of the map: the fill may jump across
};

// The caller's predicate that drives a flood fill; its side effects are the fill's result.
class HitFilter {
public:
    virtual ~HitFilter() = default;
    // Classifies one cell; called at most once per cell and fill.
    virtual HitResult Classify(const Cell& cell) = 0;
    // For a step from cell `from` to its neighbour `through` that crosses a discontinuity, writes
    // to `out` the cell on the far side that continues the step. Returns 0 when there is one,
    // non-zero otherwise.
    virtual int Jump(const Cell& from, const Cell& through, Cell& out) = 0;
};

}  // namespace GridLocale
