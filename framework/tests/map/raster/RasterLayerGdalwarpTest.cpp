// The draft raster layer of Debian's earth image against GDAL's nearest-neighbour warp of the
// same image into the same box and grid (data/warp-earth.sh): a map on the sphere, and a WGS 84
// map whose database is on the Tokyo datum, which both shift onto WGS 84 before projecting.
// Interior pixels (the pixel and its eight neighbours on the map) must agree on 99.9 % or more;
// the same WGS 84 map drawn without the shift must not, so the shift is what makes it agree.
// GDAL is given the image as our reader decodes it (written out as a TIFF): its own JPEG decoder
// gives some 6 % of the pixels one or two levels apart, which says nothing of the reprojection.

#include "RasterLayerTestSupport.h"

#include "framework/tests/support/map/MapTestSupport.h"
#include "map/raster/RasterDatabaseLayer.h"

#include "rasterreprojection/rasterdb/RasterDatabaseReader.h"

#include "TestRoot.h"
#include "earth/Datum.h"
#include "reprojection/rangemap/IRangeMap.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace RasterLayerTest;

struct Comparison {
    std::size_t compared = 0, differ = 0;
};

// The earth image as the raster database reader decodes it, written as an RGBA TIFF once.
std::string DecodedEarth(const TestRoot& root) {
    const std::string path = root.Temp() + "/earth-decoded.tif";
    if (File::Exist(UTF8String(path))) return path;
    RasterDatabaseReader reader{UTF8String(kEarth)};
    EXPECT_TRUE(reader.IsReadable());
    const auto pixels = RasterDatabasePixelAccessor::CreatePixelAccessor(reader, 0, 0, reader.GetPixelsWide() - 1,
                                                                        reader.GetPixelsHigh() - 1, nullptr);
    EXPECT_EQ(pixels->PixelBytes(), 4u);
    WriteRGBATiff(path, reader.GetPixelsWide(), reader.GetPixelsHigh(), [&](std::uint32_t x, std::uint32_t y) {
        std::uint32_t p = 0;
        pixels->GetPixel(x, y, &p);
        return p;
    });
    return path;
}

// The layer of `map` with the earth on `sourceDatum` (null: the map's) against gdalwarp from
// `sourceSrs` to `targetSrs`.
Comparison Compare(const TestRoot& root, MapPageItemChurnDescriptor::Class map, std::shared_ptr<const Datum> sourceDatum,
                   const std::string& sourceSrs, const std::string& targetSrs) {
    map.fRenderQuality = 0;
    map.fDatabases = {Record(kEarth, DatabaseAttr::kRasterImage, true, std::move(sourceDatum))};
    RecordingSetter setter;
    Render::RenderRasterDatabases(0, map, setter);
    const std::vector<std::uint8_t> ours = Pixels(setter.Image());
    const std::uint32_t width = map.fRangeWidth, height = map.fRangeHeight;

    // The grid's outer corners in the plane, in metres.
    const GraphicsMatrix toPlane = !map.fMatrix;
    const Vector2 a = Vector2(-0.5, -0.5) * toPlane, b = Vector2(width - 0.5, height - 0.5) * toPlane;
    const double metres = map.GetSemiMajorAxisMeters();
    char box[256];
    std::snprintf(box, sizeof box, " %.17g %.17g %.17g %.17g %u %u", std::min(a.x, b.x) * metres, std::min(a.y, b.y) * metres,
                  std::max(a.x, b.x) * metres, std::max(a.y, b.y) * metres, width, height);
    const std::string warped = root.Temp() + "/warped.tif";
    const std::string command = std::string("sh ") + LUM_TEST_DATA_DIR + "/warp-earth.sh " + DecodedEarth(root) + " " + warped + " '" +
                                sourceSrs + "' '" + targetSrs + "'" + box;
    EXPECT_TRUE(Shell(command)) << command;
    std::uint32_t gw = 0, gh = 0;
    const std::vector<std::uint8_t> reference = ReadTiffRows(warped, gw, gh);
    EXPECT_EQ(gw, width);
    EXPECT_EQ(gh, height);
    if (gw != width || gh != height) return {};

    const auto opaque = [&](std::uint32_t x, std::uint32_t y) { return ours[(std::size_t{y} * width + x) * 4 + 3] == 0xff; };
    Comparison result;
    for (std::uint32_t y = 1; y + 1 < height; ++y)
        for (std::uint32_t x = 1; x + 1 < width; ++x) {
            bool interior = true;
            for (int dy = -1; dy <= 1 && interior; ++dy)
                for (int dx = -1; dx <= 1 && interior; ++dx) interior = opaque(x + dx, y + dy);
            if (!interior) continue;
            ++result.compared;
            const std::uint8_t* o = ours.data() + (std::size_t{y} * width + x) * 4;
            const std::uint8_t* g = reference.data() + (std::size_t{y} * width + x) * 3;
            if (o[0] != g[0] || o[1] != g[1] || o[2] != g[2]) ++result.differ;
        }
    return result;
}

bool HaveTools() { return HaveEarth() && Shell("command -v gdalwarp") && Shell("command -v gdal_translate"); }

TEST(RasterLayerGdalwarp, ASphereMapOfTheEarthImageMatchesGdalwarpOnInteriorPixels) {
    if (!HaveTools()) GTEST_SKIP() << "gdalwarp or the earth image is not installed";
    TestRoot root;
    const auto map = MapTest::Built("Lambert azimuthal equal-area", 4);
    const double radius = map.GetSemiMajorAxisMeters();
    char srs[512];
    std::snprintf(srs, sizeof srs, "+proj=laea +lat_0=%.17g +lon_0=%.17g +R=%.17g +no_defs", map.fCenter.GetLatitude() * lum::kDegreesPerRadian,
                  map.fCenter.GetLongitude() * lum::kDegreesPerRadian, radius);
    char sphere[128];
    std::snprintf(sphere, sizeof sphere, "+proj=longlat +R=%.17g +no_defs", radius);
    const Comparison c = Compare(root, map, nullptr, sphere, srs);
    std::printf("sphere (%s): %zu of %zu interior pixels differ\n", srs, c.differ, c.compared);
    EXPECT_GT(c.compared, std::size_t{map.fRangeWidth} * map.fRangeHeight / 2);
    EXPECT_LE(c.differ * 1000, c.compared);
}

TEST(RasterLayerGdalwarp, AWGS84MapOfATokyoDatumImageMatchesGdalwarpOnlyWithTheDatumShift) {
    if (!HaveTools()) GTEST_SKIP() << "gdalwarp or the earth image is not installed";
    TestRoot root;
    const auto map = MapTest::Built("Mercator", 2, 1, MapTest::WGS84());
    const auto tokyo = std::make_shared<const Datum>(Datum::FromName(UTF8String("Tokyo Datum::Region Molodensky")));
    const std::string tokyoSrs = "+proj=longlat +a=6377397.155 +b=6356078.966 +towgs84=-148,507,685 +no_defs";
    const std::string target = "+proj=merc +datum=WGS84 +no_defs";
    const Comparison shifted = Compare(root, map, tokyo, tokyoSrs, target);
    std::printf("WGS 84, Tokyo datum source: %zu of %zu interior pixels differ\n", shifted.differ, shifted.compared);
    EXPECT_GT(shifted.compared, std::size_t{map.fRangeWidth} * map.fRangeHeight / 2);
    EXPECT_LE(shifted.differ * 1000, shifted.compared);
    // Without the record's datum nothing is shifted, and GDAL's shifted warp is missed.
    const Comparison unshifted = Compare(root, map, nullptr, tokyoSrs, target);
    std::printf("WGS 84, no datum assigned: %zu of %zu interior pixels differ\n", unshifted.differ, unshifted.compared);
    EXPECT_GT(unshifted.differ, 5 * shifted.differ + 100);
}

}  // namespace
