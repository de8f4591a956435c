#include "tiles/image/TileTraversal.h"

#include <bit>

namespace {

// The four patterns: a letter visits a quarter square with that pattern one level down, a move
// goes one tile (rows count downward).
enum Step : std::uint8_t { A, B, C, D, kDown, kRight, kUp, kLeft };
constexpr std::uint8_t kEnd = 7;  // a level's state: pattern x 8 + index of its next step
constexpr Step kPatterns[4][7] = {
    {B, kDown, A, kRight, A, kUp, C},   // A
    {A, kRight, B, kDown, B, kLeft, D}, // B
    {D, kLeft, C, kUp, C, kRight, A},   // C
    {C, kUp, D, kLeft, D, kDown, B},    // D
};

constexpr std::uint8_t State(std::uint8_t pattern, std::uint8_t index) noexcept { return static_cast<std::uint8_t>(pattern * 8 + index); }

}  // namespace

TileTraversal::Hilbert::Hilbert(std::uint32_t order) noexcept : fOrder(order) { fStates[0] = State(A, 0); }

bool TileTraversal::Hilbert::Next(std::uint32_t& x, std::uint32_t& y) noexcept {
    if (fDepth == 0 && fStates[0] % 8 == kEnd) return false;
    x = static_cast<std::uint32_t>(fX);
    y = static_cast<std::uint32_t>(fY);
    for (;;) {
        const std::uint8_t pattern = fStates[fDepth] / 8, index = fStates[fDepth] % 8;
        if (index == kEnd) {
            if (fDepth == 0) return true;  // finished; the next call says so
            --fDepth;
            continue;
        }
        const Step step = kPatterns[pattern][index];
        fStates[fDepth] = State(pattern, static_cast<std::uint8_t>(index + 1));
        switch (step) {
        case kDown: ++fY; return true;
        case kRight: ++fX; return true;
        case kUp: --fY; return true;
        case kLeft: --fX; return true;
        default:
            // At the deepest level a quarter is a single tile: only the moves remain.
            if (fDepth + 1 < fOrder) fStates[++fDepth] = State(step, 0);
        }
    }
}

TileTraversal::TileTraversal(std::uint32_t width, std::uint32_t height) noexcept
    : fHilbertMode(width >= 2 && width == height && std::has_single_bit(width)),
      fHilbert(fHilbertMode ? static_cast<std::uint32_t>(std::countr_zero(width)) : 1),
      fWidth(width),
      fHeight(width == 0 ? 0 : height) {}

bool TileTraversal::Next(std::uint32_t& x, std::uint32_t& y) noexcept {
    if (fHilbertMode) return fHilbert.Next(x, y);
    if (fRow >= fHeight) return false;
    x = static_cast<std::uint32_t>(fX);
    y = fRow;
    const std::int64_t next = std::int64_t{fX} + fStep;
    if (next < 0 || next >= std::int64_t{fWidth}) {
        ++fRow;
        fStep = -fStep;
    } else {
        fX = static_cast<std::int32_t>(next);
    }
    return true;
}
