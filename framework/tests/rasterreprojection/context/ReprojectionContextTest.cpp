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
    const auto context = std::dynamic_pointer_cast<Reprojection::ContextImpl>(
        Reprojection::PartsFactory({.reader = reader,
                                    .destination = {.image = RGBAImage(360, 180), .rangeMap = WorldPlateCarreeMap(360),
                                                    .base = projection, .bounded = projection}}));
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
        Reprojection::PartsFactory({.reader = reader,
                                    .destination = {.image = image, .rangeMap = WorldPlateCarreeMap(360),
                                                    .base = projection, .bounded = projection}}));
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

// The projected source's factory puts each named argument where the job reads it: the source
// range map given (or one built from the source's projections at the placement's scale), the
// bounded source projection as the one carried, the destination's four and the filtering.
TEST(ReprojectionContext, AProjectedSourceTakesEachArgumentWhereTheJobReadsIt) {
    TestRoot root;
    const std::string path = root.Temp() + "/world.tif";
    WriteRGBATiff(path, 400, 200, [](std::uint32_t, std::uint32_t) { return 0xff000000u; });
    RasterDatabaseReader reader{UTF8String(path)};
    const auto sourceBase = Full("plate carrée"), sourceBounded = Full("plate carrée");
    const auto destinationBase = Full("Mercator"), destinationBounded = Full("Mercator");
    const auto destinationMap = WorldPlateCarreeMap(360);
    const auto image = RGBAImage(360, 180);
    const GraphicsMatrix placement(400 / (2 * lum::kPi), 0, 0, 200 / lum::kPi, 0, 0);
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given ? "source range map given" : "source range map built");
        const auto sourceMap = given ? WorldPlateCarreeMap(400) : nullptr;
        const auto context = std::dynamic_pointer_cast<Reprojection::ContextImpl>(Reprojection::ProjectedPartsFactory(
            {.reader = reader,
             .sourceRangeMap = sourceMap,
             .sourceBase = sourceBase,
             .sourceBounded = sourceBounded,
             .sourcePlacement = placement,
             .destination = {.image = image, .rangeMap = destinationMap, .base = destinationBase, .bounded = destinationBounded},
             .mode = Reprojection::Filtering::kAntialiasedWide}));
        ASSERT_TRUE(context);
        EXPECT_EQ(context->source, &reader);
        if (given) {
            EXPECT_EQ(context->sourceRangeMap, sourceMap);
        }
        ASSERT_TRUE(context->sourceRangeMap);
        EXPECT_EQ(context->sourceProjection, sourceBounded);
        EXPECT_EQ(context->destination, image);
        EXPECT_EQ(context->destinationRangeMap, destinationMap);
        EXPECT_EQ(context->destinationBase, destinationBase);
        EXPECT_EQ(context->destinationBounded, destinationBounded);
        EXPECT_EQ(context->filteringMode, Reprojection::Filtering::kAntialiasedWide);
        // The placement's scale carries the plane into the source's pixels.
        EXPECT_NEAR(context->sourcePlaneToPixel[0].x, placement[0].x, 1e-9);
        const Vector2 back = Vector2(3, 7) * context->sourcePlaneToPixel * context->sourcePixelToPlane;
        EXPECT_NEAR(back.x, 3, 1e-12);
        EXPECT_NEAR(back.y, 7, 1e-12);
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
