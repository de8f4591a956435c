/*
 * Stores each cell in one of three places, tried in the same order everywhere: a bit in the window
 * around the origin, a flag for a key the hash set reserves, or the overflow hash set. Locate
 * makes the first choice, so a given cell always lands in the same place for a given origin. The
 * cell count is kept by testAndInsert and erase, which change it only when presence really
 * changes. FloodFill uses such a map as the visited set of one fill and drops it on return.
 */
#include "numerics/gridmap/GridLocaleMap.h"

#include <algorithm>

using GridLocale::Cell;

GridLocaleMap::GridLocaleMap(const Cell& origin, GridLocale::OverflowSet& lent)
    : fOrigin(origin), fOverflow(&lent) {
    // Cells left from an earlier fill would otherwise read as already visited.
    lent.clear_no_resize();
    lent.resize(128);
}

GridLocaleMap::~GridLocaleMap() {
    if (fOwnsOverflow) delete fOverflow;
}

bool GridLocaleMap::Locate(const Cell& cell, std::uint32_t& word, std::uint64_t& bit) const noexcept {
    // Unsigned arithmetic: offsets wrap instead of overflowing, and a cell left of or below the
    // window wraps to a large value, so one comparison per axis decides.
    const std::uint32_t u = static_cast<std::uint32_t>(cell.x) - static_cast<std::uint32_t>(fOrigin.x) + kWindowHalf;
    const std::uint32_t v = static_cast<std::uint32_t>(cell.y) - static_cast<std::uint32_t>(fOrigin.y) + kWindowHalf;
    if (u >= kWindowSide || v >= kWindowSide) return false;
    // Four words per row: with origin (0, 0), cell (0, 0) gives u = v = 128, hence word 514, bit
    // 0.
    word = v * (kWindowSide / 64) + u / 64;
    bit = std::uint64_t{1} << (u % 64);
    return true;
}

// Must run before a window word is modified, since the window starts uninitialised. A second
// clearing would wipe cells already stored, hence the early return.
void GridLocaleMap::UseRow(std::uint32_t word) noexcept {
    const std::uint32_t row = word / kWordsPerRow;
    std::uint64_t& used = fRowsUsed[row / 64];
    const std::uint64_t bit = std::uint64_t{1} << (row % 64);
    if ((used & bit) != 0) return;
    used |= bit;
    std::fill_n(fWindow.begin() + row * kWordsPerRow, kWordsPerRow, std::uint64_t{0});
}

GridLocale::OverflowSet& GridLocaleMap::Overflow() {
    if (!fOverflow) {
        // The set holds up to half its buckets before it grows.
        fOverflow = new GridLocale::OverflowSet(kOwnOverflowBuckets / 2 - 1);
        fOwnsOverflow = true;
    }
    return *fOverflow;
}

// Meant for cells Locate has turned down; a reserved cell inside the window is an ordinary bit
// there.
bool* GridLocaleMap::ReservedFlag(const Cell& cell) noexcept {
    if (cell == GridLocale::kEmptyKey) return &fHasEmptyKeyCell;
    if (cell == GridLocale::kDeletedKey) return &fHasDeletedKeyCell;
    return nullptr;
}

// Never allocates: an unused row or an absent overflow set simply means the cell is not present.
bool GridLocaleMap::test(const Cell& cell) const {
    std::uint32_t word;
    std::uint64_t bit;
    if (Locate(cell, word, bit)) return RowUsed(word) && (fWindow[word] & bit) != 0;
    if (cell == GridLocale::kEmptyKey) return fHasEmptyKeyCell;
    if (cell == GridLocale::kDeletedKey) return fHasDeletedKeyCell;
    return fOverflow && fOverflow->find(cell) != fOverflow->end();
}

bool GridLocaleMap::testAndInsert(const Cell& cell) {
    std::uint32_t word;
    std::uint64_t bit;
    bool present;
    if (Locate(cell, word, bit)) {
        UseRow(word);
        present = (fWindow[word] & bit) != 0;
        fWindow[word] |= bit;
    } else if (bool* flag = ReservedFlag(cell)) {
        present = *flag;
        *flag = true;
    } else {
        present = !Overflow().insert(cell).second;
    }
    if (!present) ++fCount;
    return present;
}

void GridLocaleMap::insert(const Cell& cell) {
    testAndInsert(cell);
}

void GridLocaleMap::erase(const Cell& cell) {
    std::uint32_t word;
    std::uint64_t bit;
    bool present;
    if (Locate(cell, word, bit)) {
        present = RowUsed(word) && (fWindow[word] & bit) != 0;
        if (present) fWindow[word] &= ~bit;
    } else if (bool* flag = ReservedFlag(cell)) {
        present = *flag;
        *flag = false;
    } else {
        present = fOverflow && fOverflow->erase(cell) != 0;
    }
    if (present) --fCount;
}

bool GridLocaleMap::empty() const noexcept {
    if (fOverflow && !fOverflow->empty()) return false;
    if (fHasEmptyKeyCell || fHasDeletedKeyCell) return false;
    // Words of unused rows hold indeterminate values, so RowUsed is checked first.
    for (std::uint32_t word = 0; word < fWindow.size(); ++word)
        if (RowUsed(word) && fWindow[word] != 0) return false;
    return true;
}

void GridLocaleMap::FloodFill(const Cell& start, GridLocale::HitFilter& filter, std::vector<Cell>* stack,
                              GridLocale::OverflowSet* overflow) {
    std::vector<Cell> ownStack;
    if (!stack) {
        ownStack.reserve(100);
        stack = &ownStack;
    }
    // The map can be neither copied nor moved; both branches construct it directly in place.
    GridLocaleMap visited = overflow ? GridLocaleMap(start, *overflow) : GridLocaleMap(start);
    FloodFillWith(start, filter, *stack, visited);
}
