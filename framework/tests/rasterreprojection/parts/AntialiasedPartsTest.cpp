// Antialiased parts: the kernel's profile, a constant source staying constant inside the map and
// scaled by the coverage on its edge, full-scale samples staying full scale, and the
// contribution palette.

#include "../ReprojectionTestSupport.h"

#include "rasterreprojection/parts/ReprojectionParts.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

namespace {

using namespace ReprojectionTests;

TEST(AntialiasedParts, TheKernelFollowsItsProfileAndEndsAtTheRadius) {
    for (const double r2 : {0.5, 1.44}) {
        EXPECT_DOUBLE_EQ(Reprojection::Weight(0, 1 / r2), 0.98408);
        EXPECT_DOUBLE_EQ(Reprojection::Weight(-1, 1 / r2), 0.98408) << "negative distances count as 0";
        // At the rim itself 1/r² may leave x a rounding error below 1.
        EXPECT_NEAR(Reprojection::Weight(r2, 1 / r2), 0.0, 1e-12);
        for (const double d2 : {r2 * 1.0001, 10 * r2}) EXPECT_EQ(Reprojection::Weight(d2, 1 / r2), 0.0);
        // Through tabulated points: rho = 0.5 is x_21, 0.51341.
        EXPECT_NEAR(Reprojection::Weight(0.25 * r2, 1 / r2), 0.51341, 1e-12);
        // Decreasing from the centre to the rim.
        double last = 1;
        for (int k = 0; k < 100; ++k) {
            const double w = Reprojection::Weight(k / 100.0 * r2, 1 / r2);
            EXPECT_LE(w, last + 1e-3) << k;
            last = w;
        }
    }
}

TEST(AntialiasedParts, TheContributionPaletteNamesTheSampleCount) {
    std::uint16_t rgb[3];
    Reprojection::ContributionColor(2, rgb);
    EXPECT_EQ(rgb[0], 65535);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);
    Reprojection::ContributionColor(9, rgb);
    EXPECT_EQ(rgb[0], 32767);
    EXPECT_EQ(rgb[2], 65535);
    for (const auto& [samples, grey] : std::vector<std::pair<std::uint32_t, std::uint16_t>>{{19, 3000}, {20, 3500}, {200, 63000}}) {
        Reprojection::ContributionColor(samples, rgb);
        EXPECT_EQ(rgb[0], grey);
        EXPECT_EQ(rgb[1], grey);
        EXPECT_EQ(rgb[2], grey);
    }
}

struct ConstantWorld {
    TestRoot root;
    std::string path = root.Temp() + "/constant.tif";
    std::unique_ptr<RasterDatabaseReader> reader;

    explicit ConstantWorld(std::uint32_t pixel) {
        WriteRGBATiff(path, 360, 180, [pixel](std::uint32_t, std::uint32_t) { return pixel; });
        reader = std::make_unique<RasterDatabaseReader>(UTF8String(path));
    }
};

TEST(AntialiasedParts, AConstantSourceIsConstantInsideAndScaledByCoverageOnTheEdge) {
    for (const std::uint32_t pixel : {0xff336699u, 0xffffffffu}) {
        ConstantWorld world(pixel);
        // 361 columns over the whole turn: the first and the last are half covered.
        const double scale = 361 / (2 * std::numbers::pi);
        const auto map = IRangeMap::RangeMap::MakeForPlateCarree(std::numbers::pi / 2, -std::numbers::pi, -std::numbers::pi / 2,
                                                                 std::numbers::pi, GraphicsMatrix(scale, 0, 0, 180 / std::numbers::pi, 0, 0));
        ASSERT_EQ(map->Width(), 362u);
        const auto projection = Full("plate carrée");
        for (const int mode : {1, 2}) {
            SCOPED_TRACE(mode);
            const auto image = RGBAImage(map->Width(), map->Height());
            Reprojection::PartsFactory(*world.reader, nullptr, image, map, projection, projection, nullptr, mode)->Run();
            std::uint32_t inside = 0, wrong = 0;
            for (std::uint32_t y = 0; y < map->Height(); ++y)
                for (std::uint32_t x = 1; x + 1 < map->Width(); ++x, ++inside) wrong += PixelOf(image, x, y) != pixel;
            EXPECT_EQ(wrong, 0u) << "of " << inside;
            // Half covered: every channel, alpha included, halved (premultiplied).
            for (const std::uint32_t x : {0u, map->Width() - 1})
                for (const std::uint32_t y : {0u, 90u}) {
                    const std::uint32_t got = PixelOf(image, x, y);
                    for (int k = 0; k < 4; ++k)
                        EXPECT_NEAR(static_cast<int>(got >> (8 * k) & 0xff), (pixel >> (8 * k) & 0xff) / 2.0, 1.0) << x << "," << y;
                }
        }
    }
}

TEST(AntialiasedParts, WithTheContributionSwitchPixelsShowTheirSampleCounts) {
    ConstantWorld world(0xff808080u);
    const auto projection = Full("plate carrée");
    const auto image = RGBAImage(360, 180);
    Reprojection::SetVisualizeContributions(true);
    Reprojection::PartsFactory(*world.reader, nullptr, image, WorldPlateCarreeMap(360), projection, projection, nullptr, 1)->Run();
    Reprojection::SetVisualizeContributions(false);
    // Same grid: one source pixel lies within the footprint of 0.5 pixels squared (the four
    // diagonal neighbours are 1 away), so every pixel is the one-sample colour, dark red.
    std::uint32_t other = 0;
    for (std::uint32_t y = 0; y < 180; ++y)
        for (std::uint32_t x = 0; x < 360; ++x) other += PixelOf(image, x, y) != 0xff00007fu;
    EXPECT_EQ(other, 0u);
}

}  // namespace
