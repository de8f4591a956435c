// Point-sampled reprojection through the whole job: a plate carrée world redrawn in the same
// plate carrée reproduces its pixels exactly, and redrawn with its centre meridian moved by a
// whole number of pixels reproduces them rolled.

#include "../ReprojectionTestSupport.h"

#include "rasterreprojection/context/ReprojectionContext.h"

#include "TestRoot.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using namespace ReprojectionTests;

std::uint32_t SourcePixel(std::uint32_t x, std::uint32_t y) {
    // Opaque and distinct in every column and row.
    return (x * 37u & 0xff) | (y * 91u & 0xff) << 8 | ((x * 7u + y * 13u) & 0xff) << 16 | 0xffu << 24;
}

TEST(AliasedReprojection, APlateCarreeToItselfIsTheSourceAndShiftedByWholePixelsIsItRolled) {
    TestRoot root;
    constexpr std::uint32_t kWidth = 360, kHeight = 180;
    const std::string path = root.Temp() + "/world.tif";
    WriteRGBATiff(path, kWidth, kHeight, SourcePixel);
    RasterDatabaseReader reader{UTF8String(path)};
    ASSERT_TRUE(reader.IsReadable());

    for (const int shift : {0, 1, 45, -90, 180}) {
        SCOPED_TRACE(shift);
        const auto image = RGBAImage(kWidth, kHeight);
        const auto destination = Full("plate carrée");
        // The destination's west edge `shift` degrees (pixels) east of the source's.
        const auto context = Reprojection::PartsFactory({.reader = reader,
                                                         .destination = {.image = image, .rangeMap = WorldPlateCarreeMap(kWidth, shift),
                                                                         .base = destination, .bounded = destination}});
        context->Run();
        std::uint32_t wrong = 0;
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const std::uint32_t from = (x + kWidth + shift) % kWidth;
                wrong += PixelOf(image, x, y) != SourcePixel(from, y);
            }
        EXPECT_EQ(wrong, 0u);
    }
}

}  // namespace
