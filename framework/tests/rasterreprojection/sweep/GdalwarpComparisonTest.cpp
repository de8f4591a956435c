// Point-sampled reprojection against gdalwarp -r near (GDAL from the distribution): a world of
// distinct pixels in plate carrée redrawn in several projections of the sphere; every interior
// destination pixel must name the same source pixel, but for sampling ties (a centre that lands
// on a source pixel's edge, where the two round differently), which are counted and shown.
// gdalwarp runs with -et 0: by default it interpolates its transformation along rows to within
// an eighth of a pixel, which moves a few pixels in a thousand of an oblique map by one source
// column.

#include "../ReprojectionTestSupport.h"

#include "rasterreprojection/context/ReprojectionContext.h"

#include "TestRoot.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ReprojectionTests;

constexpr std::uint32_t kWidth = 720, kHeight = 360;
constexpr double kRadius = 6371007.181;  // the GRS 1980 authalic sphere

std::uint32_t Distinct(std::uint32_t x, std::uint32_t y) {
    return (x & 0xff) | (y & 0xff) << 8 | ((x >> 8) | (y >> 8) << 4) << 16 | 0xffu << 24;
}

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

struct Target {
    const char* name;  // in the catalogue
    const char* proj;  // for gdalwarp, on the same sphere
    double xMax, yMax; // the box drawn, in units of the sphere's radius
    // The map's centre in degrees (latitude, longitude, rotation); the factory's own when absent.
    std::optional<std::array<double, 3>> centre = std::nullopt;
    Matrix22 plane = Matrix22::Identity();
};

// The transverse aspect lays the central meridian along the plane's x axis, north towards -x;
// this quarter turn stands it up, north up, as the reference draws it.
constexpr Matrix22 kNorthUp(0, -1, 1, 0);

TEST(GdalwarpComparison, NearestNeighbourMatchesGdalwarpOnInteriorPixels) {
    if (!Shell("command -v gdalwarp") || !Shell("command -v gdal_translate")) GTEST_SKIP() << "gdalwarp is not installed";
    TestRoot root;
    const std::string source = root.Temp() + "/source.tif", georeferenced = root.Temp() + "/source_geo.tif";
    WriteRGBATiff(source, kWidth, kHeight, Distinct);
    ASSERT_TRUE(Shell("gdal_translate -q -b 1 -b 2 -b 3 -a_srs '+proj=longlat +R=6371007.181 +no_defs' -a_ullr -180 90 180 -90 " +
                    source + " " + georeferenced));
    RasterDatabaseReader reader{UTF8String(source)};
    ASSERT_TRUE(reader.IsReadable());

    const Target targets[] = {
        {"Mercator", "+proj=merc +R=6371007.181 +no_defs", lum::kPi, 2.4},
        {"Lambert equal-area cylindric", "+proj=cea +R=6371007.181 +no_defs", lum::kPi, 1.0},
        {"Behrmann equal-area", "+proj=cea +lat_ts=30 +R=6371007.181 +no_defs", 2.7206990463513265, 1.1547005383792515},
        // The transverse aspect about a zone's central meridian, over both poles and onto the
        // far side, where the central line continues on the opposite meridian.
        {"Mercator", "+proj=tmerc +lon_0=9 +R=6371007.181 +no_defs", 1.8, 2.4, std::array{0.0, 9.0, 90.0}, kNorthUp},
        // Oblique azimuthal maps of the whole sphere (the equal-area disc's rim is the antipode)
        // and of a hemisphere, each with a pole inside.
        {"Lambert azimuthal equal-area", "+proj=laea +lat_0=50 +lon_0=15 +R=6371007.181 +no_defs", 2.0, 2.0,
         std::array{50.0, 15.0, 0.0}},
        {"stereographic", "+proj=stere +lat_0=-35 +lon_0=140 +R=6371007.181 +no_defs", 2.2, 2.2, std::array{-35.0, 140.0, 0.0}},
        {"orthographic", "+proj=ortho +lat_0=30 +lon_0=-100 +R=6371007.181 +no_defs", 1.0, 1.0, std::array{30.0, -100.0, 0.0}},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.proj);
        const double scale = kWidth / (2 * t.xMax);  // pixels per radius
        // A whole number of rows, so that both grids have the same pixel height.
        const double yMax = std::floor(t.yMax * scale) / scale;
        const auto projection = t.centre ? Centred(t.name, (*t.centre)[0], (*t.centre)[1], (*t.centre)[2], t.plane) : Full(t.name);
        // The free range map puts its grid's top-left corner where the translation says.
        const GraphicsMatrix toMap(scale, 0, 0, scale, -t.xMax * scale, yMax * scale);
        const auto map = IRangeMap::RangeMap::MakeFreeRangeMap(projection, projection, nullptr, toMap,
                                                               Vector2(-t.xMax * scale, yMax * scale),
                                                               Vector2(t.xMax * scale, -yMax * scale));

        ASSERT_TRUE(map);
        const std::uint32_t width = map->Width(), height = map->Height();
        const auto image = RGBAImage(width, height);
        Reprojection::PartsFactory({.reader = reader,
                                    .destination = {.image = image, .rangeMap = map, .base = projection, .bounded = projection}})->Run();

        const std::string warped = root.Temp() + "/warped.tif";
        char box[256];
        std::snprintf(box, sizeof box, " -te %.17g %.17g %.17g %.17g -ts %u %u ", -t.xMax * kRadius, -yMax * kRadius,
                      t.xMax * kRadius, yMax * kRadius, width, height);
        std::remove(warped.c_str());
        ASSERT_TRUE(Shell(std::string("gdalwarp -q -et 0 -r near -t_srs '") + t.proj + "'" + box + georeferenced + " " + warped));
        std::uint32_t gw = 0, gh = 0;
        const std::vector<std::uint8_t> reference = ReadTiffRows(warped, gw, gh);
        ASSERT_EQ(gw, width);
        ASSERT_EQ(gh, height);

        std::uint32_t compared = 0, differ = 0;
        for (std::uint32_t y = 1; y + 1 < height; ++y)
            for (std::uint32_t x = 1; x + 1 < width; ++x) {
                const std::uint32_t ours = PixelOf(image, x, y);
                if ((ours >> 24) != 0xff) continue;  // off the map
                const std::uint8_t* g = reference.data() + (std::size_t{y} * width + x) * 3;
                const std::uint32_t theirs = g[0] | g[1] << 8 | g[2] << 16 | 0xffu << 24;
                ++compared;
                if (ours != theirs) {
                    if (++differ <= 5)
                        std::printf("%s: pixel (%u, %u) ours %06x gdalwarp %06x\n", t.proj, x, y, ours & 0xffffff, theirs & 0xffffff);
                }
            }
        std::printf("%s: %u of %u interior pixels differ\n", t.proj, differ, compared);
        EXPECT_GT(compared, width * height / 3);
        EXPECT_LE(differ, compared / 1000);
    }
}

// The antialiased reprojection of a checkerboard of 6-pixel squares against gdalwarp's average
// resampling at a scale that halves the source: both give mean greys; the mean absolute
// difference over interior pixels is shown and bounded.
TEST(GdalwarpComparison, AntialiasedCheckerboardIsCloseToGdalwarpAverage) {
    if (!Shell("command -v gdalwarp") || !Shell("command -v gdal_translate")) GTEST_SKIP() << "gdalwarp is not installed";
    TestRoot root;
    const std::string source = root.Temp() + "/board.tif", georeferenced = root.Temp() + "/board_geo.tif";
    WriteRGBATiff(source, kWidth, kHeight, [](std::uint32_t x, std::uint32_t y) {
        return ((x / 6 + y / 6) % 2 != 0) ? 0xffffffffu : 0xff000000u;
    });
    ASSERT_TRUE(Shell("gdal_translate -q -b 1 -b 2 -b 3 -a_srs '+proj=longlat +R=6371007.181 +no_defs' -a_ullr -180 90 180 -90 " +
                      source + " " + georeferenced));
    RasterDatabaseReader reader{UTF8String(source)};
    const double scale = 360 / (2 * lum::kPi), yMax = std::floor(2.4 * scale) / scale;
    const auto projection = Full("Mercator");
    const GraphicsMatrix toMap(scale, 0, 0, scale, -lum::kPi * scale, yMax * scale);
    const auto map = IRangeMap::RangeMap::MakeFreeRangeMap(projection, projection, nullptr, toMap,
                                                           Vector2(-lum::kPi * scale, yMax * scale),
                                                           Vector2(lum::kPi * scale, -yMax * scale));
    const std::uint32_t width = map->Width(), height = map->Height();
    const std::string warped = root.Temp() + "/board_warped.tif";
    char box[256];
    std::snprintf(box, sizeof box, " -te %.17g %.17g %.17g %.17g -ts %u %u ", -lum::kPi * kRadius, -yMax * kRadius,
                  lum::kPi * kRadius, yMax * kRadius, width, height);
    ASSERT_TRUE(Shell(std::string("gdalwarp -q -r average -t_srs '+proj=merc +R=6371007.181 +no_defs'") + box + georeferenced +
                      " " + warped));
    std::uint32_t gw = 0, gh = 0;
    const std::vector<std::uint8_t> reference = ReadTiffRows(warped, gw, gh);
    ASSERT_EQ(gw, width);
    for (const int mode : {1, 2}) {
        const auto image = RGBAImage(width, height);
        Reprojection::PartsFactory({.reader = reader,
                                    .destination = {.image = image, .rangeMap = map, .base = projection, .bounded = projection},
                                    .mode = static_cast<Reprojection::Filtering>(mode)})->Run();
        double sum = 0;
        std::uint32_t compared = 0;
        for (std::uint32_t y = 1; y + 1 < height; ++y)
            for (std::uint32_t x = 1; x + 1 < width; ++x) {
                const std::uint32_t ours = PixelOf(image, x, y);
                if ((ours >> 24) != 0xff) continue;
                sum += std::abs(static_cast<int>(ours & 0xff) - reference[(std::size_t{y} * width + x) * 3]);
                ++compared;
            }
        const double mean = sum / compared;
        std::printf("antialiased mode %d against gdalwarp -r average: mean absolute difference %.2f of 255 over %u pixels\n",
                    mode, mean, compared);
        EXPECT_GT(compared, width * height / 2);
        EXPECT_LT(mean, 40.0);
    }
}

}  // namespace
