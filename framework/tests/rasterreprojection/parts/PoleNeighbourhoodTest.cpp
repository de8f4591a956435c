// Maps whose image holds a pole, drawn point-sampled and antialiased. The source's colour is a
// steep linear function of the point's position across the pole (red and green follow the
// globe's x and y, blue is constant), so a destination pixel's colour says where on the globe
// its samples came from: a pixel left unpainted is a gap, a pixel whose samples stop at the
// source's top or bottom row instead of continuing from the columns half the width away, or that
// gathers a whole polar row, is pulled off the colour of its centre.

#include "../ReprojectionTestSupport.h"

#include "TestRoot.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using namespace ReprojectionTests;

constexpr std::uint32_t kWidth = 1440, kHeight = 720;  // quarter-degree pixels
constexpr double kDegree = lum::kPi / 180;
// Levels of red and green per unit of the globe's x and y: about 9 levels a degree near a pole,
// unsaturated within 14 degrees of it.
constexpr double kSlope = 508;
constexpr std::uint32_t kBlue = 0x40;

// The colour at latitude and longitude (radians), channels as doubles, unclamped.
void ColourAt(double latitude, double longitude, double rgb[3]) {
    const double c = std::cos(latitude);
    rgb[0] = 128 + kSlope * c * std::cos(longitude);
    rgb[1] = 128 + kSlope * c * std::sin(longitude);
    rgb[2] = kBlue;
}

std::uint32_t SourcePixel(std::uint32_t x, std::uint32_t y) {
    double rgb[3];
    ColourAt((90 - (y + 0.5) / 4) * kDegree, (-180 + (x + 0.5) / 4) * kDegree, rgb);
    const auto level = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    return level(rgb[0]) | level(rgb[1]) << 8 | kBlue << 16 | 0xffu << 24;
}

struct PolarWorld {
    TestRoot root;
    std::string path = root.Temp() + "/polar.tif";
    std::unique_ptr<RasterDatabaseReader> reader;

    PolarWorld() {
        WriteRGBATiff(path, kWidth, kHeight, SourcePixel);
        reader = std::make_unique<RasterDatabaseReader>(UTF8String(path));
    }
};

struct Case {
    const char* name;
    double latitude, longitude;  // the map's centre, degrees
    double poleLatitude;         // the pole inside the image
};

// Square maps 21 pixels of 1.5 degrees' arc near the centre, the centre on a pixel's centre.
constexpr std::uint32_t kSide = 21;
constexpr double kHalfBox = kSide * 1.5 / 2 * kDegree;  // radians (radii) either way

TEST(PoleNeighbourhood, EveryPixelAroundAPoleTakesTheColourOfItsPoint) {
    PolarWorld world;
    ASSERT_TRUE(world.reader->IsReadable());
    const Case cases[] = {
        // The pole at the centre pixel's centre.
        {"azimuthal equidistant", 90, 0, 90},
        {"Lambert azimuthal equal-area", -90, 0, -90},
        // Oblique: the pole 10 degrees from the centre, not on a pixel's centre, the centre
        // meridian off the source's columns.
        {"stereographic", 80, 33.3, 90},
        {"orthographic", -82, -121.7, -90},
    };
    for (const Case& t : cases) {
        const auto projection = Centred(t.name, t.latitude, t.longitude);
        const double scale = kSide / (2 * kHalfBox);
        const GraphicsMatrix toMap(scale, 0, 0, scale, -kHalfBox * scale, kHalfBox * scale);
        const auto map = IRangeMap::RangeMap::MakeFreeRangeMap(projection, projection, nullptr, toMap,
                                                               Vector2(-kHalfBox * scale, kHalfBox * scale),
                                                               Vector2(kHalfBox * scale, -kHalfBox * scale));
        ASSERT_TRUE(map);
        ASSERT_EQ(map->Width(), kSide);
        ASSERT_EQ(map->Height(), kSide);
        const auto context = map->NewContext();
        // Point sampling misses a point's colour by at most the half pixel of the source
        // (1/8 degree, 1.1 levels) and the rounding to levels. An average leans towards the pole
        // within a footprint of it, where the source's pixels crowd (a plain mean of pixels, as
        // a resampler averages them): up to 1.3 levels with the small footprint and 3.6 with the
        // large one beside the pole. Samples taken from one side only of the antimeridian or the
        // pole miss by 3 and 5.
        for (const int mode : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << t.name << " mode " << mode);
            const auto image = RGBAImage(kSide, kSide);
            Reprojection::PartsFactory({.reader = *world.reader,
                                        .destination = {.image = image, .rangeMap = map, .base = projection, .bounded = projection},
                                        .mode = static_cast<Reprojection::Filtering>(mode)})->Run();
            double worst = 0;
            std::uint32_t worstX = 0, worstY = 0, unpainted = 0, nearPole = 0, compared = 0;
            for (std::uint32_t y = 0; y < kSide; ++y)
                for (std::uint32_t x = 0; x < kSide; ++x) {
                    Spherical point;
                    ASSERT_TRUE(map->PixelToSpherical(*context, x, y, &point, false));
                    double want[3];
                    ColourAt(point.latitude, point.longitude, want);
                    const std::uint32_t got = PixelOf(image, x, y);
                    if ((got >> 24) != 0xff) {
                        if (++unpainted <= 5) std::printf("unpainted: pixel (%u, %u)\n", x, y);
                        continue;
                    }
                    if (std::abs(std::abs(point.latitude) - lum::kPi / 2) < 3 * kDegree) ++nearPole;
                    // Where the source's levels saturate within a pixel's reach the mean is not
                    // the colour of the centre.
                    if (std::min(want[0], want[1]) < 24 || std::max(want[0], want[1]) > 231) continue;
                    ++compared;
                    for (int k = 0; k < 3; ++k) {
                        const double error = std::abs(static_cast<double>(got >> (8 * k) & 0xff) - want[k]);
                        if (error > worst) {
                            worst = error;
                            worstX = x;
                            worstY = y;
                        }
                    }
                }
            std::printf("%s at (%g, %g), mode %d: worst channel error %.2f levels at pixel (%u, %u) of %u\n", t.name,
                        t.latitude, t.longitude, mode, worst, worstX, worstY, compared);
            EXPECT_EQ(unpainted, 0u);
            EXPECT_GE(nearPole, 9u) << "the pole's neighbourhood is in the image";
            EXPECT_GE(compared, kSide * kSide / 3);
            EXPECT_LE(worst, mode == 0 ? 1.7 : mode == 1 ? 2.0 : 4.0) << "at pixel (" << worstX << ", " << worstY << ")";
        }
    }
}

// The north polar map about the prime meridian is its own mirror image about the vertical
// through the pole (longitude to minus longitude): red and blue repeat, green turns about 128.
// The column through the pole runs down the antimeridian above the pole and the prime meridian
// below it, so it is green 128 throughout only when samples come from both sides of both.
// Averaged maps only: the meridians 90 degrees east and west fall between source columns, where
// point sampling rounds both ways to the eastern column.
TEST(PoleNeighbourhood, AnAveragedPolarMapIsSymmetricAboutItsCentralMeridian) {
    PolarWorld world;
    const auto projection = Centred("azimuthal equidistant", 90, 0);
    const double scale = kSide / (2 * kHalfBox);
    const GraphicsMatrix toMap(scale, 0, 0, scale, -kHalfBox * scale, kHalfBox * scale);
    const auto map = IRangeMap::RangeMap::MakeFreeRangeMap(projection, projection, nullptr, toMap,
                                                           Vector2(-kHalfBox * scale, kHalfBox * scale),
                                                           Vector2(kHalfBox * scale, -kHalfBox * scale));
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        const auto image = RGBAImage(kSide, kSide);
        Reprojection::PartsFactory({.reader = *world.reader,
                                    .destination = {.image = image, .rangeMap = map, .base = projection, .bounded = projection},
                                    .mode = static_cast<Reprojection::Filtering>(mode)})->Run();
        std::uint32_t asymmetric = 0;
        for (std::uint32_t y = 0; y < kSide; ++y)
            for (std::uint32_t x = 0; x <= kSide / 2; ++x) {
                const std::uint32_t left = PixelOf(image, x, y), right = PixelOf(image, kSide - 1 - x, y);
                const int red = static_cast<int>(left & 0xff) - static_cast<int>(right & 0xff);
                const int green = static_cast<int>(left >> 8 & 0xff) + static_cast<int>(right >> 8 & 0xff) - 256;
                if (std::abs(red) > 1 || std::abs(green) > 1 || (left >> 16) != (right >> 16)) {
                    if (++asymmetric <= 5)
                        std::printf("mode %d: pixels (%u, %u) %08x and (%u, %u) %08x\n", mode, x, y, left, kSide - 1 - x, y, right);
                }
            }
        EXPECT_EQ(asymmetric, 0u);
    }
}

}  // namespace
