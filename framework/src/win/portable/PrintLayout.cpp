/*
 * Derives the scale and page-sized tile from a printer's printable area, then cuts an image into
 * such tiles. Tiles takes plain sizes, so it depends on TilingFor only through the numbers passed
 * in.
 */
#include "win/portable/PrintLayout.h"

#include <algorithm>
#include <cmath>

namespace WinPrint {

WinViews::PointD PageSizeInPoints(const PrintableArea& area) {
    return {area.horzSizeMM * 72 / 25.4, area.vertSizeMM * 72 / 25.4};
}

Tiling TilingFor(const PrintableArea& area) {
    Tiling tiling;
    if (!(area.horzSizeMM > 0) || !(area.vertSizeMM > 0) || area.horzRes <= 0 || area.vertRes <= 0) return tiling;
    // An area of 210 mm and 4961 pixels across has about 23.6 pixels per millimetre, which is held
    // to 11.811, so the tile is 2480 pixels wide.
    tiling.pixelsPerMillimetre = std::min(std::max(area.vertRes / area.vertSizeMM, area.horzRes / area.horzSizeMM),
                                          kMostPixelsPerMillimetre);
    tiling.pixelsPerPoint = tiling.pixelsPerMillimetre * 25.4 / 72;
    const auto pixels = [&tiling](double millimetres) {
        return std::int32_t(std::min(std::trunc(tiling.pixelsPerMillimetre * millimetres), 2147483647.0));
    };
    tiling.tileWidth = pixels(area.horzSizeMM);
    tiling.tileHeight = pixels(area.vertSizeMM);
    return tiling;
}

std::vector<Tile> Tiles(std::uint32_t imageWidth, std::uint32_t imageHeight, std::int32_t tileWidth, std::int32_t tileHeight) {
    std::vector<Tile> tiles;
    if (tileWidth <= 0 || tileHeight <= 0) return tiles;
    // 64-bit steps keep x + w and y + h from wrapping around near the 32-bit limit, which would
    // make the loops endless.
    const auto w = std::uint64_t(tileWidth), h = std::uint64_t(tileHeight);
    for (std::uint64_t y = 0; y < imageHeight; y += h)
        for (std::uint64_t x = 0; x < imageWidth; x += w)
            tiles.push_back({std::uint32_t(x), std::uint32_t(y), std::uint32_t(std::min<std::uint64_t>(imageWidth, x + w) - x),
                             std::uint32_t(std::min<std::uint64_t>(imageHeight, y + h) - y)});
    return tiles;
}

}  // namespace WinPrint
