// The reprojection context's set-up from a raster database's bounds: the scales of a whole-world
// database, a box across the antimeridian painted where it lies, and the error texts.

#include "../ReprojectionTestSupport.h"

#include "rasterreprojection/context/ReprojectionContext.h"

#include "TestRoot.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <fstream>

namespace {

using namespace ReprojectionTests;

// A raw database of grey-ish RGB.
void WriteRawBox(const std::string& path, double west, double north, double east, double south, std::uint32_t width,
                 std::uint32_t height) {
    WriteRawRGB(path, west, north, east, south, width, height, [](std::uint32_t, std::uint32_t) { return 0x404040u; });
}

TEST(ReprojectionContext, AWholeWorldDatabaseHasPixelsPerRadianScales) {
    TestRoot root;
    const std::string path = root.Temp() + "/world.tif";
    WriteRGBATiff(path, 2000, 1000, [](std::uint32_t, std::uint32_t) { return 0xff000000u; });
    RasterDatabaseReader reader{UTF8String(path)};
    const auto projection = Full("plate carrée");
    const auto context = std::dynamic_pointer_cast<Reprojection::ContextImpl>(Reprojection::PartsFactory(
        reader, nullptr, RGBAImage(360, 180), WorldPlateCarreeMap(360), projection, projection, nullptr, 0));
    ASSERT_TRUE(context);
    const GraphicsMatrix m = context->sourcePlaneToPixel;
    EXPECT_NEAR(m[0].x, 2000 / (2 * lum::kPi), 1e-9);
    EXPECT_NEAR(-m[1].y, 1000 / lum::kPi, 1e-9);
    EXPECT_FALSE(context->sourceProjection->GetPreTransform()) << "centred on 0: no turn";
    // The plane's corner (-pi, pi/2) is the image's top-left corner.
    const Vector2 corner = Vector2(-lum::kPi, lum::kPi / 2) * m;
    EXPECT_NEAR(corner.x, -0.5, 1e-9);
    EXPECT_NEAR(corner.y, -0.5, 1e-9);
}

TEST(ReprojectionContext, ABoxAcrossTheAntimeridianIsPaintedWhereItLies) {
    TestRoot root;
    const std::string path = root.Temp() + "/box.raw";
    // 170 E to 170 W and 10 S to 10 N, two pixels a degree.
    WriteRawBox(path, 170, 10, -170, -10, 40, 40);
    RasterDatabaseReader reader{UTF8String(path)};
    ASSERT_TRUE(reader.IsReadable());
    const auto projection = Full("plate carrée");
    const auto image = RGBAImage(360, 180);
    const auto context = std::dynamic_pointer_cast<Reprojection::ContextImpl>(
        Reprojection::PartsFactory(reader, nullptr, image, WorldPlateCarreeMap(360), projection, projection, nullptr, 0));
    EXPECT_NEAR(context->sourcePlaneToPixel[0].x, 40 / (20 * lum::kPi / 180), 1e-9);
    EXPECT_TRUE(context->sourceProjection->GetPreTransform()) << "centred on 10 W";
    context->Run();
    // Destination column c shows longitude c - 179.5; row r latitude 89.5 - r.
    for (std::uint32_t y = 0; y < 180; ++y)
        for (std::uint32_t x = 0; x < 360; ++x) {
            const bool inside = (x >= 350 || x < 10) && y >= 80 && y < 100;
            EXPECT_EQ(PixelOf(image, x, y) == 0xff404040u, inside) << x << "," << y;
            if (::testing::Test::HasFailure()) return;
        }
}

TEST(ReprojectionContext, ErrorsSayWhatFailed) {
    const std::pair<std::int32_t, const char*> texts[] = {
        {0, "Reprojection::Error: cannotAllocate"},
        {1, "Reprojection::Error: negative radius"},
        {2, "Reprojection::Error: Color channel count is incoherent"},
        {3, "Reprojection::Error: Color channel bit count is neither 8 nor 16"},
        {4, "Reprojection::Error: unknown error"},
    };
    for (const auto& [code, text] : texts) EXPECT_STREQ(Reprojection::Error(code).what(), text);
}

}  // namespace
