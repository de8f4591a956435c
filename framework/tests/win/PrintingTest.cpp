// Printing without a printer: the rendering's resolution and the printer pages cut from it, the
// writer the raster export renders into, and a document's page rendered through the facade (with
// the export's refusals reported, not printed).

#include "win/portable/PrintLayout.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/TiledImageWriter.h"

#include "support/HeldDocuments.h"
#include "support/PageFixtures.h"

#include "runtime/errors/ErrorMessages.h"
#include "tiles/backing/TileBackingFile.h"
#include "tiles/transfer/TiledImageUtils.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace {

using WinPrint::PrintableArea;
using WinPrint::Tile;

TEST(PrintLayout, TheRenderingNeverExceeds300DotsPerInch) {
    struct Case {
        const char* printer;
        PrintableArea area;
        double pixelsPerMillimetre;
        std::int32_t tileWidth, tileHeight;
    } cases[] = {
        // The generic PostScript printer at 300 dpi, A4 (its printable area a little above 300 dpi
        // by the rounding of its millimetres): capped.
        {"300 dpi", {2329, 3358, 197, 284}, WinPrint::kMostPixelsPerMillimetre, 2326, 3354},
        // 600 dpi: rendered at 300 and stretched by 2 onto each page.
        {"600 dpi", {4658, 6716, 197, 284}, WinPrint::kMostPixelsPerMillimetre, 2326, 3354},
        // 150 dpi: the larger of the two directions' resolutions (1679 / 284 over 1164 / 197); the
        // tiles are truncated, and (1679 / 284) x 284 lies a hair below 1679.
        {"150 dpi", {1164, 1679, 197, 284}, 1679.0 / 284, 1164, 1678},
    };
    for (const auto& c : cases) {
        const WinPrint::Tiling tiling = WinPrint::TilingFor(c.area);
        EXPECT_DOUBLE_EQ(tiling.pixelsPerMillimetre, c.pixelsPerMillimetre) << c.printer;
        EXPECT_DOUBLE_EQ(tiling.pixelsPerPoint, c.pixelsPerMillimetre * 25.4 / 72) << c.printer;
        EXPECT_EQ(tiling.tileWidth, c.tileWidth) << c.printer;
        EXPECT_EQ(tiling.tileHeight, c.tileHeight) << c.printer;
    }
    const WinPrint::Tiling none = WinPrint::TilingFor({2329, 3358, 0, 284});
    EXPECT_EQ(none.tileWidth, 0);
    EXPECT_TRUE(WinPrint::Tiles(100, 100, none.tileWidth, none.tileHeight).empty());
    const WinViews::PointD page = WinPrint::PageSizeInPoints({2329, 3358, 197, 284});
    EXPECT_DOUBLE_EQ(page.x, 197 * 72 / 25.4);
    EXPECT_DOUBLE_EQ(page.y, 284 * 72 / 25.4);
}

TEST(PrintLayout, PagesRunInRowsFromTheTopAndTheLastOnesArePartial) {
    // One sheet holds a page that fits.
    EXPECT_EQ(WinPrint::Tiles(2000, 3000, 2326, 3354), (std::vector<Tile>{{0, 0, 2000, 3000}}));
    // Twice as wide as a sheet: two pages a row, the right one partial (padded with white).
    EXPECT_EQ(WinPrint::Tiles(4000, 3354, 2326, 3354), (std::vector<Tile>{{0, 0, 2326, 3354}, {2326, 0, 1674, 3354}}));
    // Two rows of three.
    const auto tiles = WinPrint::Tiles(250, 150, 100, 100);
    const std::vector<Tile> expected{{0, 0, 100, 100},   {100, 0, 100, 100}, {200, 0, 50, 100},
                                     {0, 100, 100, 50},  {100, 100, 100, 50}, {200, 100, 50, 50}};
    EXPECT_EQ(tiles, expected);
    EXPECT_TRUE(WinPrint::Tiles(0, 150, 100, 100).empty());
}

class TiledImageWriterTest : public testing::Test {
protected:
    std::shared_ptr<TileBackingFile> fBacking = std::make_shared<TileBackingFile>(0);
};

TEST_F(TiledImageWriterTest, OnlyAlphaFormatsOfTwoOrFourChannelsAreTaken) {
    struct Case {
        std::uint32_t bits, channels;
        bool alpha, taken;
        std::uint32_t rowBytes;
    } cases[] = {{8, 4, true, true, 40},  {16, 4, true, true, 80},  {8, 2, true, true, 20},  {16, 2, true, true, 40},
                 {8, 3, true, false, 0},  {32, 4, true, false, 0},  {8, 4, false, false, 0}, {8, 1, true, false, 0}};
    for (const auto& c : cases) {
        WinPrinting::TiledImageWriter writer(fBacking);
        EXPECT_EQ(writer.SetFormat(LumRasterFormat::ColorSpace(0), 10, 3, c.bits, c.channels, c.alpha), c.taken)
            << c.bits << " bits, " << c.channels << " channels";
        EXPECT_EQ(writer.RowBytes(), c.rowBytes);
        EXPECT_STREQ(writer.FormatName(), "TiledImageWriter");
        EXPECT_TRUE(writer.SetResolution(300, 300, 1));
    }
}

TEST_F(TiledImageWriterTest, RowsLandInOrderAndNoneAfterTheLast) {
    WinPrinting::TiledImageWriter writer(fBacking);
    EXPECT_FALSE(writer.WriteRow(nullptr));  // no format yet
    ASSERT_TRUE(writer.SetFormat(LumRasterFormat::ColorSpace(0), 40, 3, 8, 4, true));
    // A second format call answers whether it is the image's own, and changes nothing.
    EXPECT_TRUE(writer.SetFormat(LumRasterFormat::ColorSpace(0), 40, 3, 8, 4, true));
    EXPECT_FALSE(writer.SetFormat(LumRasterFormat::ColorSpace(0), 40, 3, 8, 4, false));
    EXPECT_FALSE(writer.SetFormat(LumRasterFormat::ColorSpace(0), 41, 3, 8, 4, true));
    std::array<std::uint8_t, 160> row{};
    for (std::uint8_t y = 0; y < 3; ++y) {
        for (std::size_t x = 0; x < 40; ++x) {
            row[4 * x] = std::uint8_t(10 * y + 1);  // red by row
            row[4 * x + 1] = std::uint8_t(x);      // green by column
            row[4 * x + 2] = 200;
            row[4 * x + 3] = 255;
        }
        EXPECT_TRUE(writer.WriteRow(row.data()));
    }
    EXPECT_FALSE(writer.WriteRow(row.data()));
    EXPECT_EQ(writer.RowsWritten(), 3u);
    // Read back as blue, green, red, alpha: row 2, column 33.
    std::array<std::uint8_t, 4> pixel{};
    TiledImageUtils::TransferRectSetA(writer.Image(), 33, 2, 1, 1, pixel.data(), 4);
    EXPECT_EQ(pixel, (std::array<std::uint8_t, 4>{200, 33, 21, 255}));
}

using PrintRendering = HeldDocuments;

TEST_F(PrintRendering, ThePageComesBackOverWhiteAtThePrintersScale) {
    // A page of 144 x 72 points: red on its left half; rendered at 2 pixels a point.
    ASSERT_TRUE(PageFixtures::WriteDocument(Path("halves.lum3"), 144, 72, {{0xFF0000, 0, 0, 72, 72}}));
    const ShellFacade::DocumentId document = Open(Path("halves.lum3"));
    const auto image = ShellFacade::RenderForPrinting(document, 2.0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), 288u);
    EXPECT_EQ(image->Height(), 144u);
    std::array<std::uint8_t, 8> two{};
    ASSERT_TRUE(image->CopyRect(50, 70, 1, 1, two.data(), 4));
    ASSERT_TRUE(image->CopyRect(250, 70, 1, 1, two.data() + 4, 4));
    EXPECT_EQ(two, (std::array<std::uint8_t, 8>{0, 0, 255, 255, 255, 255, 255, 255}));
    EXPECT_FALSE(image->CopyRect(280, 140, 10, 10, two.data(), 40));  // beyond the image: reported
    EXPECT_EQ(DrainErrors().size(), 1u);
    EXPECT_FALSE(ShellFacade::RenderForPrinting(9999, 2.0));
}

TEST_F(PrintRendering, WhatTheExportRefusesIsReportedAndNothingIsPrinted) {
    struct Case {
        const char* name;
        double width, height;
        const char* text;
    } cases[] = {
        // 3 metres at 300 dots per inch.
        {"wall.lum3", 3000 * 72 / 25.4, 100, "The result image would be 35434 pixels wide, which exceeds the TIFF/JPEG "
                                             "supported maximum of 30,000 pixels.  Try Photoshop PSB export, which does "
                                             "not have this limit."},
        {"empty.lum3", 0, 0, "The export area is empty"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(PageFixtures::WriteDocument(Path(c.name), c.width, c.height, {}));
        const ShellFacade::DocumentId document = Open(Path(c.name));
        EXPECT_FALSE(ShellFacade::RenderForPrinting(document, WinPrint::kMostPixelsPerMillimetre * 25.4 / 72)) << c.name;
        EXPECT_EQ(DrainErrors(), std::vector<std::string>{c.text}) << c.name;
    }
}

}  // namespace
