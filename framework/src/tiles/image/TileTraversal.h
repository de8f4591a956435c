#pragma once
// TileTraversal hands out the tiles of a grid of width x height tiles one at a time, each a
// neighbour of the one before: on a square grid whose side is a power of two (2 or more) in
// Hilbert order (the order of the classic index-to-coordinates conversion d2xy, starting at
// (0, 0) and ending at (side - 1, 0)), on every other grid row by row in alternating directions
// (row 0 left to right, row 1 right to left, ...). A grid with no tiles (width or height 0)
// yields none. A small value object: constant time per tile on average, no allocation.

#include <cstdint>

class TileTraversal {
public:
    // The Hilbert walk over a 2^order square (order 1 to 31), driven by one state byte per level.
    class Hilbert {
    public:
        Hilbert() noexcept : Hilbert(1) {}
        explicit Hilbert(std::uint32_t order) noexcept;
        // The next tile and true, or false once every tile has been handed out (and ever after).
        bool Next(std::uint32_t& x, std::uint32_t& y) noexcept;

    private:
        std::uint32_t fOrder;
        std::int32_t fX = 0;
        std::int32_t fY = 0;
        std::uint32_t fDepth = 0;
        std::uint8_t fStates[32] = {};
    };

    TileTraversal(std::uint32_t width, std::uint32_t height) noexcept;
    bool Next(std::uint32_t& x, std::uint32_t& y) noexcept;

private:
    bool fHilbertMode;
    Hilbert fHilbert;
    std::int32_t fX = 0;
    std::uint32_t fRow = 0;
    std::int32_t fStep = 1;
    std::uint32_t fWidth;
    std::uint32_t fHeight;
};
