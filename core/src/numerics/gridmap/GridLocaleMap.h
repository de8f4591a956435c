#pragma once
// A set of grid cells tuned for regions that grow around one start cell: cells within 128 of the
// origin in both directions live in a 256 x 256 bit window (a bit test, no allocation); only
// cells farther away go to a hash set.

#include "numerics/gridmap/GridLocale.h"

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

class GridLocaleMap {
public:
    using Cell = GridLocale::Cell;

    // An empty map whose window is centred on `origin`: it spans origin.x - 128 .. origin.x + 127
    // and likewise in y.
    explicit GridLocaleMap(const Cell& origin) noexcept : fOrigin(origin) {}
    // The same, keeping the cells outside the window in `lent`, which is cleared (keeping its
    // buckets) and grown to room for at least 128 cells. `lent` must outlive the map.
    GridLocaleMap(const Cell& origin, GridLocale::OverflowSet& lent);
    ~GridLocaleMap();

    GridLocaleMap(const GridLocaleMap&) = delete;
    GridLocaleMap& operator=(const GridLocaleMap&) = delete;

    bool test(const Cell& cell) const;
    // Adds the cell (counted only when it was absent).
    void insert(const Cell& cell);
    // Whether the cell was present before; adds it either way.
    bool testAndInsert(const Cell& cell);
    // Removes the cell (counted only when it was present).
    void erase(const Cell& cell);

    std::uint64_t size() const noexcept { return fCount; }
    bool empty() const noexcept;

    // Eight-connected flood fill from `start`, driven by `filter`: a cell classified kHit is taken
    // and its neighbours are visited; a neighbour classified kEdge lets the fill jump across the
    // discontinuity through HitFilter::Jump. Every cell is classified at most once. `stack` and
    // `overflow`, when given, are used instead of fresh ones so that repeated fills reuse their
    // memory. Exceptions of the filter and allocation failures propagate.
    static void FloodFill(const Cell& start, GridLocale::HitFilter& filter,
                          std::vector<Cell>* stack = nullptr, GridLocale::OverflowSet* overflow = nullptr);

    // The same fill over the caller's own filter type and visited set, for a caller that fills
    // once per pixel: a filter of a final class is called directly, and `visited` (an empty set
    // of the caller's choice with testAndInsert and insert as here) may suit its regions better
    // than the map's 256 x 256 window; where it also has claimThree(left) (adds the cell and the
    // two to its right, answering which of the three were absent as bits 0 to 2, or -1, adding
    // nothing, where it cannot take them at once) the fill asks it a row of neighbours at a time;
    // and where the filter also has KnownMisses(centre, bits) (of the new neighbours of a cell,
    // given as bits 3 (dy + 1) + dx + 1, the bits of some it would classify kMiss) those are taken
    // as misses without being classified; a set with claimNine(centre) (the same for the cell
    // and its eight neighbours, as those bits) is then asked for all of them at once. `stack` is
    // cleared first. The same cells are classified in the same order as by FloodFill, less
    // those known misses.
    template <class Filter, class Visited>
    static void FloodFillWith(const Cell& start, Filter& filter, std::vector<Cell>& stack, Visited& visited);

private:
    static constexpr int kWindowSide = 256;
    static constexpr int kWindowHalf = 128;
    // Buckets of an overflow set the map makes for itself.
    static constexpr std::size_t kOwnOverflowBuckets = 131072;

    // The bit of the cell in the window, or false when the cell lies outside it.
    bool Locate(const Cell& cell, std::uint32_t& word, std::uint64_t& bit) const noexcept;
    GridLocale::OverflowSet& Overflow();
    // Flag for one of the two cells the hash set cannot hold, or null for any other cell.
    bool* ReservedFlag(const Cell& cell) noexcept;

    static constexpr int kWordsPerRow = kWindowSide / 64;

    // Whether the window row holding `word` has been written since the map was made: the
    // window's words are cleared a row at a time when first written, so that a fill touching a
    // handful of rows (the usual case, made once per destination pixel) does not clear 8 KiB.
    bool RowUsed(std::uint32_t word) const noexcept {
        const std::uint32_t row = word / kWordsPerRow;
        return (fRowsUsed[row / 64] >> (row % 64) & 1) != 0;
    }
    // Clears the row of `word` when it is written for the first time.
    void UseRow(std::uint32_t word) noexcept;

    Cell fOrigin;
    std::uint64_t fCount = 0;
    std::array<std::uint64_t, kWindowSide / 64> fRowsUsed{};
    std::array<std::uint64_t, kWindowSide * kWindowSide / 64> fWindow;  // valid in used rows only
    GridLocale::OverflowSet* fOverflow = nullptr;
    bool fOwnsOverflow = false;
    // Presence of the hash set's reserved cells, kept beside it since the set cannot store them.
    bool fHasEmptyKeyCell = false;
    bool fHasDeletedKeyCell = false;
};

template <class Filter, class Visited>
void GridLocaleMap::FloodFillWith(const Cell& start, Filter& filter, std::vector<Cell>& stack, Visited& visited) {
    stack.clear();
    if (filter.Classify(start) == GridLocale::kHit) stack.push_back(start);
    visited.insert(start);

    while (!stack.empty()) {
        const Cell c = stack.back();
        stack.pop_back();

        Cell edges[8];
        int edgeCount = 0;
        const auto classify = [&](const Cell& n) {
            switch (filter.Classify(n)) {
            case GridLocale::kHit: stack.push_back(n); break;
            case GridLocale::kEdge: edges[edgeCount++] = n; break;
            default: break;
            }
        };
        if constexpr (requires(Visited& v, const Cell& x) { v.claimThree(x); } &&
                      requires(Filter& f, unsigned b) { f.KnownMisses(c, b); }) {
            // All eight neighbours are claimed first (a classification never reads the set),
            // their new ones as bits 3 (dy + 1) + dx + 1; those the filter knows to miss are left
            // out, and the rest classified in the same order as one by one.
            int nine = -1;
            if constexpr (requires(Visited& v, const Cell& x) { v.claimNine(x); }) nine = visited.claimNine(c);
            unsigned fresh = static_cast<unsigned>(nine);
            if (nine < 0) {
                fresh = 0;
                for (std::int32_t dy = -1; dy <= 1; ++dy) {
                    const Cell left = GridLocale::Offset(c, -1, dy);
                    int row = visited.claimThree(left);
                    if (row < 0) {
                        row = 0;
                        for (std::int32_t dx = 0; dx <= 2; ++dx)
                            if ((dx != 1 || dy != 0) && !visited.testAndInsert(GridLocale::Offset(left, dx, 0))) row |= 1 << dx;
                    }
                    fresh |= static_cast<unsigned>(row) << (3 * (dy + 1));
                }
            }
            fresh &= ~(1u << 4);  // the cell itself, present since it was pushed
            if (fresh != 0) fresh &= ~filter.KnownMisses(c, fresh);
            for (; fresh != 0; fresh &= fresh - 1) {
                const auto k = static_cast<std::int32_t>(std::countr_zero(fresh));
                classify(GridLocale::Offset(c, k % 3 - 1, k / 3 - 1));
            }
        } else {
            for (std::int32_t dy = -1; dy <= 1; ++dy) {
                // A set that takes a row's three neighbours at once tells which were new; they are
                // then classified in the same order as one by one (a classification never reads
                // the set). The cell itself, present since it was pushed, is never new.
                if constexpr (requires(Visited& v, const Cell& x) { v.claimThree(x); }) {
                    const int fresh = visited.claimThree(GridLocale::Offset(c, -1, dy));
                    if (fresh >= 0) {
                        // The new ones' bits from the lowest (dx = -1) up.
                        for (auto bits = static_cast<unsigned>(fresh) & (dy == 0 ? 5u : 7u); bits != 0; bits &= bits - 1)
                            classify(GridLocale::Offset(c, std::countr_zero(bits) - 1, dy));
                        continue;
                    }
                }
                for (std::int32_t dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0) continue;
                    const Cell n = GridLocale::Offset(c, dx, dy);
                    if (visited.testAndInsert(n)) continue;
                    classify(n);
                }
            }
        }

        // Each edge neighbour E continues the step from the neighbour opposite it, B, through C.
        for (int i = edgeCount - 1; i >= 0; --i) {
            const Cell b = GridLocale::Mirror(edges[i], c);
            Cell jumped;
            if (filter.Jump(b, c, jumped) == 0 && !visited.testAndInsert(jumped) &&
                filter.Classify(jumped) == GridLocale::kHit)
                stack.push_back(jumped);
        }
    }
}
