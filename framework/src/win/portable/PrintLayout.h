#pragma once
// The arithmetic of printing a page as a raster image: the rendering's resolution from the
// printer's printable area (never above 300 dots per inch), the size of the part of the image that
// fills one printer page, and the tiles the image is cut into, one printer page each. Plain types
// only (the Winelib side includes this header); any thread.

#include "win/portable/ViewCoordinates.h"

#include <cstdint>
#include <vector>

namespace WinPrint {

// 300 dots per inch.
constexpr double kMostPixelsPerMillimetre = 11.811023622047244;

// The printable area of a printer page as the device reports it: in printer pixels (HORZRES,
// VERTRES) and in millimetres (HORZSIZE, VERTSIZE).
struct PrintableArea {
    std::int32_t horzRes = 0, vertRes = 0;
    double horzSizeMM = 0, vertSizeMM = 0;
};

// The printable area in points (millimetres x 72 / 25.4), the size the views draw page boundaries
// at.
WinViews::PointD PageSizeInPoints(const PrintableArea& area);

struct Tiling {
    double pixelsPerMillimetre = 0;  // the larger of the two directions' resolutions, at most 300 dpi
    double pixelsPerPoint = 0;       // the rendering's scale: pixels per millimetre x 25.4 / 72
    std::int32_t tileWidth = 0;      // image pixels one printer page holds: truncated p x size
    std::int32_t tileHeight = 0;
};
// The rendering for the printer. A printable area of no pixels or no millimetres gives empty tiles
// (nothing can be printed).
Tiling TilingFor(const PrintableArea& area);

// One printer page: the image rectangle it shows from its top-left corner; what the last column
// and row of tiles lack of a whole tile is white.
struct Tile {
    std::uint32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Tile&) const = default;
};
// The tiles of an image, rows from the top and tiles in a row from the left; none for empty
// tiles or an empty image.
std::vector<Tile> Tiles(std::uint32_t imageWidth, std::uint32_t imageHeight, std::int32_t tileWidth, std::int32_t tileHeight);

}  // namespace WinPrint
