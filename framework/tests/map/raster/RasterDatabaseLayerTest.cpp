// The raster-database layer: the layer image and its hand-over, which records are drawn, the
// missing-database error, datum shifts on a copy of the map's projection, sharpening against a
// direct 3 x 3 convolution, and cancellation.

#include "RasterLayerTestSupport.h"

#include "framework/tests/support/map/MapTestSupport.h"
#include "map/raster/RasterDatabaseLayer.h"

#include "rasterreprojection/context/ReprojectionContext.h"
#include "rasterreprojection/rasterdb/RasterDatabaseReader.h"
#include "tiles/cache/TileCache.h"
#include "tiles/filters/ImageFilter.h"
#include "tiles/image/SwappedTiledImage.h"

#include "TestRoot.h"
#include "earth/Datum.h"
#include "evaluation/full/IFullProjection.h"
#include "imaging/color/ColorSpace.h"
#include "imaging/model/IImageModel.h"
#include "numerics/units/DistanceUnits.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/threads/Cancellation.h"

#include <boost/dynamic_bitset.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace RasterLayerTest;

// A textured opaque world with a transparent block, small enough to draw many times.
void WriteWorld(const std::string& path, std::uint32_t width = 96, std::uint32_t height = 48) {
    // Red is the lowest byte and alpha the highest: pixel (1, 2) gets red 37 + 22 = 59, green 5 +
    // 58 = 63, blue 3 x 7 = 21 and alpha 255. The modulos keep each colour within its own byte. In
    // a 48 x 24 world the clear block is cut short to rows 20 to 23.
    WriteRGBATiff(path, width, height, [](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        if (x >= 10 && x < 16 && y >= 20 && y < 26) return 0;
        return (x * 37 + y * 11) % 256 | ((x * 5 + y * 29) % 256) << 8 | ((x ^ y) * 7 % 256) << 16 | 0xffu << 24;
    });
}

// The quality is set on the finished map and the database list is left for the caller to fill. At
// the default quality, 0, there is no sharpening kernel, so tests that use it see the reprojected
// pixels themselves.
MapPageItemChurnDescriptor::Class SmallMap(const char* projection = "orthographic", std::uint16_t quality = 0) {
    auto map = MapTest::Built(projection, 1.5);
    map.fRenderQuality = quality;
    return map;
}

TEST(RasterDatabaseLayer, AMapWithoutDatabasesGetsAnEmptyRGBLayerImageHandedOverOnce) {
    // Qualities 1 and 2 have a sharpening kernel and 0 has none; a layer with nothing drawn must
    // come out blank in all three cases.
    for (const std::uint16_t quality : {0, 1, 2}) {
        auto map = SmallMap("orthographic", quality);
        // Records that are never drawn, even with files that do not exist.
        map.fDatabases = {Record("/nowhere/inactive.tif", DatabaseAttr::kRasterImage, false),
                          Record("/nowhere/vector.mcam", DatabaseAttr::kVectorDatabase),
                          Record("/nowhere/labels.txt", DatabaseAttr::kTextDatabase),
                          Record("/nowhere/metric.txt", DatabaseAttr::kMetricLineDatabase)};
        // If one of the files that do not exist were looked for, the call would throw the
        // missing-database error and the test would fail here.
        RecordingSetter setter;
        Render::RenderRasterDatabases(7, map, setter);
        ASSERT_EQ(setter.calls.size(), 1u);
        // The number given to the renderer comes back as the first part of the recorded call.
        EXPECT_EQ(setter.calls[0].first, 7u);
        const auto& image = setter.Image();
        EXPECT_EQ(image->Width(), map.fRangeWidth);
        EXPECT_EQ(image->Height(), map.fRangeHeight);
        // Four samples are three colours and alpha. With no database to take a colour from, the
        // layer is RGB at 8 bits.
        EXPECT_EQ(image->SamplesPerPixel(), 4u);
        EXPECT_EQ(image->BitsPerSample(), 8u);
        const auto pixels = Pixels(image);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t b) { return b == 0; }));
    }
}

// The deepest file stands second of three, so neither the first nor the last record alone can
// decide the layer's format.
TEST(RasterDatabaseLayer, TheLayerTakesTheDeepestColourOfItsDatabases) {
    TestRoot root;
    const std::string world = root.Temp() + "/world.tif";
    WriteWorld(world);
    auto map = SmallMap();
    // Grey 8-bit, RGB 16-bit and RGB 8-bit: the layer is RGB at 16 bits.
    map.fDatabases = {Record("framework/tests/map/data/grey8.tif"), Record("framework/tests/map/data/rgb16.tif"),
                      Record(world)};
    RecordingSetter setter;
    Render::RenderRasterDatabases(0, map, setter);
    const auto& image = setter.Image();
    EXPECT_EQ(image->SamplesPerPixel(), 4u);
    EXPECT_EQ(image->BitsPerSample(), 16u);

    // Only a grey database: a grey layer.
    auto grey = SmallMap();
    grey.fDatabases = {Record("framework/tests/map/data/grey8.tif")};
    RecordingSetter greySetter;
    Render::RenderRasterDatabases(0, grey, greySetter);
    // Two samples are grey and alpha: a grey layer still needs alpha for the places no database
    // covers.
    EXPECT_EQ(greySetter.Image()->SamplesPerPixel(), 2u);
    EXPECT_EQ(greySetter.Image()->BitsPerSample(), 8u);
}

TEST(RasterDatabaseLayer, LaterDatabasesAreDrawnOverEarlierOnes) {
    TestRoot root;
    const std::string red = root.Temp() + "/red.tif", blue = root.Temp() + "/blue.tif";
    // With red in the lowest byte, 0xff0000ff is opaque red and 0xffff0000 opaque blue.
    WriteRGBATiff(red, 64, 32, [](std::uint32_t, std::uint32_t) { return 0xff0000ffu; });
    WriteRGBATiff(blue, 64, 32, [](std::uint32_t, std::uint32_t) { return 0xffff0000u; });
    // Both orders are drawn, so the result must follow the order of the records and not something
    // about the two files.
    for (const bool redFirst : {true, false}) {
        auto map = SmallMap();
        map.fDatabases = redFirst ? std::vector{Record(red), Record(blue)} : std::vector{Record(blue), Record(red)};
        RecordingSetter setter;
        Render::RenderRasterDatabases(0, map, setter);
        const auto pixels = Pixels(setter.Image());
        // The offset of the middle pixel, four bytes to a pixel. On an orthographic map the middle
        // lies inside the globe's disk, where both databases have opaque pixels.
        const std::size_t centre = (std::size_t{map.fRangeHeight / 2} * map.fRangeWidth + map.fRangeWidth / 2) * 4;
        // With red first, blue is drawn last and covers it: the red byte is 0 and the blue byte,
        // two further on, is 255.
        EXPECT_EQ(pixels[centre], redFirst ? 0 : 0xff);
        EXPECT_EQ(pixels[centre + 2], redFirst ? 0xff : 0);
        EXPECT_EQ(pixels[centre + 3], 0xff);
    }
}

TEST(RasterDatabaseLayer, TheImageIsHandedOverBeforeAnyDatabaseIsRead) {
    TestRoot root;
    const std::string world = root.Temp() + "/world.tif";
    WriteWorld(world);
    auto map = SmallMap();
    map.fDatabases = {Record(world)};
    RecordingSetter setter;
    bool blankWhenHanded = false;
    // This runs inside the renderer's hand-over call, so it sees the image as it is at that
    // moment. Looking after the renderer returns would find the finished layer.
    setter.onSet = [&](const std::shared_ptr<ITiledImage>& image) {
        const auto pixels = Pixels(image);
        blankWhenHanded = std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t b) { return b == 0; });
    };
    Render::RenderRasterDatabases(1, map, setter);
    EXPECT_TRUE(blankWhenHanded);
    const auto pixels = Pixels(setter.Image());
    // Counts bytes, not pixels: more than 1000 of them take at least 251 pixels of four bytes.
    // This shows that the image handed over blank is the same one that was later drawn into.
    EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](std::uint8_t b) { return b != 0; }), 1000);
}

TEST(RasterDatabaseLayer, AMissingDatabaseEndsTheLayerAfterTheEarlierOnesWereDrawn) {
    TestRoot root;
    const std::string world = root.Temp() + "/world.tif", junk = root.Temp() + "/junk.tif";
    WriteWorld(world);
    {
        // The block lets go of the file handle before the renderer opens the same path.
        auto file = File::Open(UTF8String(junk), File::kCreate);
        file->Write("not an image at all", 19);
    }
    auto map = SmallMap();
    // A file that exists but is no raster database is passed over without a word.
    map.fDatabases = {Record(junk), Record(world), Record("/no/such/folder/lost world.tif"), Record(world)};
    RecordingSetter setter;
    try {
        Render::RenderRasterDatabases(0, map, setter);
        // FAIL returns from the test, so the checks after the catch are reached only when the
        // error was thrown. An exception of another type is not caught here and fails the test as
        // well.
        FAIL() << "no error";
    } catch (const Formatting::Exception& e) {
        // The message carries the file's name without its folder.
        EXPECT_STREQ(e.what(), "Database not available: lost world.tif");
    }
    // The error does not take the layer back: it was handed over once, and what the second record
    // drew is still in it.
    ASSERT_EQ(setter.calls.size(), 1u);
    const auto pixels = Pixels(setter.Image());
    EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](std::uint8_t b) { return b != 0; }), 1000);
}

TEST(RasterDatabaseLayer, ADatumShiftIsMadeOnACopyOfTheMapsProjection) {
    const auto wgs84 = MapTest::WGS84();
    const auto tokyo = std::make_shared<const Datum>(Datum::FromName(UTF8String("Tokyo Datum::Region Molodensky")));
    const auto map = MapTest::Built("Mercator", 1, 1, wgs84);
    // No datum, or the map's own: the map's projection itself.
    EXPECT_EQ(Render::ShiftedDestination(map.fFullProjection, *wgs84, nullptr), map.fFullProjection);
    // This datum is an object of its own with the same content as the map's, so the datums must be
    // compared by value. The projections are compared as pointers: no shift means no copy.
    EXPECT_EQ(Render::ShiftedDestination(map.fFullProjection, *wgs84, std::make_shared<const Datum>(Datum::WGS84())),
              map.fFullProjection);
    // The map's projection is shared with whatever else draws the map, so a shift left on it would
    // move more than this database. Its transform is noted here and must be unchanged after the
    // shifted projection is made.
    const auto preBefore = map.fFullProjection->GetPreTransform();
    const auto shifted = Render::ShiftedDestination(map.fFullProjection, *wgs84, tokyo);
    ASSERT_NE(shifted, map.fFullProjection);
    EXPECT_EQ(map.fFullProjection->GetPreTransform(), preBefore);
    // A point given on the Tokyo datum is moved by the shift (by several hundred metres in Japan),
    // and the inverse brings it back.
    const Spherical onTokyo(0.62, 2.44, 0);
    const Vector2 direct = map.fFullProjection->Forward(onTokyo), viaShift = shifted->Forward(onTokyo);
    // The projections work on a globe of radius 1, so a plane distance times the Earth's radius is
    // in metres at the equator. Mercator stretches lengths by about 1 / cos(latitude), which the
    // cosine, 0.814 here, takes out again: 0.0001 on the plane is about 519 m on the ground.
    const double metres = std::hypot(direct.x - viaShift.x, direct.y - viaShift.y) * 6378137 * std::cos(0.62);
    EXPECT_GT(metres, 300);
    EXPECT_LT(metres, 1500);
    const Spherical back = shifted->Inverse(viaShift);
    // The angles are in radians, so 1e-9 is about 6 mm on the ground, far below the size of the
    // shift.
    EXPECT_NEAR(back.latitude, onTokyo.latitude, 1e-9);
    EXPECT_NEAR(back.longitude, onTokyo.longitude, 1e-9);
}

// ---- sharpening ----

TEST(RasterDatabaseLayer, SharpeningKernelsFollowTheRenderQuality) {
    EXPECT_FALSE(Render::SharpeningKernel(0));
    struct Row {
        std::uint16_t quality;
        double edge, corner;
    };
    // Quality 7 gets the kernel of quality 2. The weights do not add up to 1 (0.864 for quality 1,
    // 0.528 for quality 2), so whoever applies a kernel must divide by the sum of the weights
    // used, or the image darkens.
    for (const Row& row : {Row{1, -0.03, -0.004}, Row{2, -0.103, -0.015}, Row{7, -0.103, -0.015}}) {
        const auto kernel = Render::SharpeningKernel(row.quality);
        ASSERT_TRUE(kernel);
        const std::array<double, 9> expected{row.corner, row.edge, row.corner, row.edge, 1, row.edge, row.corner, row.edge, row.corner};
        EXPECT_EQ(*kernel, expected) << row.quality;
    }
}

// The filter's rule written out: neighbours weighted by kernel x alpha, their unpremultiplied
// colours averaged, premultiplied again by the pixel's alpha and clamped; outside is transparent.
std::vector<std::uint8_t> Convolved(const std::vector<std::uint8_t>& rgba, std::uint32_t width, std::uint32_t height,
                                    const std::array<double, 9>& kernel) {
    // Starting from zeros, a pixel skipped below stays fully transparent.
    std::vector<std::uint8_t> out(rgba.size(), 0);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::size_t at = (std::size_t{y} * width + x) * 4;
            const double alpha = rgba[at + 3];
            // Sharpening does not spread colour into clear pixels, so the layer's outline stays
            // where it was.
            if (alpha == 0) continue;
            double sum[3] = {0, 0, 0}, weights = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    // Signed 64-bit arithmetic: at x = 0 the left neighbour is -1 and is skipped,
                    // where an unsigned sum would wrap to a huge column.
                    const std::int64_t nx = std::int64_t{x} + dx, ny = std::int64_t{y} + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const std::size_t n = (static_cast<std::size_t>(ny) * width + static_cast<std::size_t>(nx)) * 4;
                    const double a = rgba[n + 3];
                    // A clear neighbour has no colour to average, and dividing by its alpha below
                    // would be a division by zero.
                    if (a == 0) continue;
                    // An example with the kernel of quality 1: an opaque pixel of 100 among eight
                    // opaque neighbours of 90 gives (100 - 0.136 x 90) / 0.864 = 101.57, stored as
                    // 102. In an even area the division by the weights gives the same colour back.
                    const double w = kernel[static_cast<std::size_t>((dy + 1) * 3 + dx + 1)] * a;
                    weights += w;
                    for (int c = 0; c < 3; ++c) sum[c] += w * rgba[n + c] / a;
                }
            // The neighbours' weights are negative and can cancel the centre's when the centre is
            // faint, which would leave nothing to divide by.
            if (weights == 0) continue;
            // A premultiplied colour cannot exceed its alpha, so alpha and not 255 is the upper
            // limit. The clamp also keeps the value within what the cast to a byte can hold.
            for (int c = 0; c < 3; ++c)
                out[at + c] = static_cast<std::uint8_t>(std::clamp(std::round(sum[c] / weights * alpha), 0.0, alpha));
            out[at + 3] = rgba[at + 3];
        }
    return out;
}

TEST(RasterDatabaseLayer, ProofAndFinalLayersAreTheAntialiasedImageThroughTheSharpeningKernel) {
    TestRoot root;
    const std::string world = root.Temp() + "/world.tif";
    WriteWorld(world);
    struct Row {
        std::uint16_t quality;
        Reprojection::Filtering mode;
    };
    for (const Row& row : {Row{1, Reprojection::Filtering::kAntialiased}, Row{2, Reprojection::Filtering::kAntialiasedWide}}) {
        SCOPED_TRACE(row.quality);
        auto map = SmallMap("orthographic", row.quality);
        map.fDatabases = {Record(world)};
        RecordingSetter setter;
        Render::RenderRasterDatabases(0, map, setter);
        const auto layer = Pixels(setter.Image());

        // The same reprojection without sharpening.
        const auto plain = IImageModel::Create(map.fRangeWidth, map.fRangeHeight, ColorSpace::MakeRGB(), 8, Vector2(1, 1),
                                               DistanceUnits::Ellipsoidal(*map.fDatum, 1));
        // The layer's own placement on the page: without the map's matrix and origin the pixels
        // would not line up with the layer's and the comparison would mean nothing.
        plain->Concat(map.fMatrix);
        plain->SetOrigin(map.fImageOrigin);
        // The braces matter: with parentheses this line would declare a function with a parameter
        // called world.
        RasterDatabaseReader reader{UTF8String(world)};
        Reprojection::PartsFactory({.reader = reader,
                                    .destination = {.image = plain, .rangeMap = map.fRangeMap, .base = map.fBaseProjection,
                                                    .bounded = map.fFullProjection, .userPath = map.fUserPath},
                                    .mode = row.mode})
            ->Run();
        const auto unsharpened = Pixels(plain->GetTiledImage());
        const auto expected = Convolved(unsharpened, map.fRangeWidth, map.fRangeHeight, *Render::SharpeningKernel(row.quality));
        ASSERT_EQ(layer.size(), expected.size());
        std::size_t worst = 0, changed = 0;
        for (std::size_t k = 0; k < layer.size(); ++k) {
            // Both bytes are widened to int so that the difference can be negative before its
            // absolute value is taken. One step is allowed for rounding, as Convolved works in
            // doubles.
            worst = std::max<std::size_t>(worst, static_cast<std::size_t>(std::abs(int(layer[k]) - int(expected[k]))));
            // Alpha bytes count in the total but can hardly differ, since Convolved copies alpha;
            // the twentieth asked for below must come from the colours.
            changed += unsharpened[k] != expected[k];
        }
        EXPECT_LE(worst, 1u);
        // The kernel did something: a sharpened layer is not the plain one.
        EXPECT_GT(changed, layer.size() / 20);
    }
}

// ---- drawn straight into the tile cache ----

// Every slot of the process's tile cache is unlocked.
bool NoSlotLocked() {
    // A locked slot is neither unused nor open to eviction, so each one makes the sum one short.
    // The cache belongs to the whole process, so the answer holds only while no other thread is
    // drawing.
    TileCache& cache = *TileCache::Instance();
    return cache.UnusedCount() + cache.VictimCount() == cache.SlotCount();
}

TEST(RasterDatabaseLayer, ALayerDrawnInTheTileCacheEqualsOneDrawnInMemory) {
    TestRoot root;
    const std::string world = root.Temp() + "/world.tif", small = root.Temp() + "/small.tif";
    WriteWorld(world);
    WriteWorld(small, 48, 24);
    // Layers whose edges fall inside tiles and whose parts end inside them, at every quality, one
    // and two databases (the second drawn over the first, through its clear block).
    struct Row {
        const char* projection;
        double scale;
        std::uint16_t quality;
        bool two;
    };
    const Row rows[] = {
        {"orthographic", 1.5, 0, false}, {"orthographic", 1.5, 2, true}, {"Mollweide", 2.3, 1, false},
        {"Mollweide", 3.1, 2, false},    {"Robinson", 2.7, 0, true},     {"Lambert azimuthal equal-area", 1.9, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.projection) + " quality " + std::to_string(row.quality));
        auto map = MapTest::Built(row.projection, row.scale);
        map.fRenderQuality = row.quality;
        map.fDatabases = row.two ? std::vector{Record(world), Record(small)} : std::vector{Record(world)};
        RecordingSetter setter;
        Render::RenderRasterDatabases(0, map, setter);
        // An assertion, because if the layer had been drawn in memory too, the comparison below
        // would set two drawings of the same kind against each other and prove nothing about the
        // cache.
        ASSERT_TRUE(SwappedTiledImages::IsSwapped(*setter.Image(), 1, 4)) << "drawn in memory";
        EXPECT_TRUE(NoSlotLocked());
        // Guards the choice of scales above: a side of 40, say, is 32 + 8 and ends inside a tile,
        // while a multiple of 32 on both sides would miss that case.
        EXPECT_TRUE(map.fRangeWidth % 32 != 0 || map.fRangeHeight % 32 != 0);

        // The same layer through an image in memory.
        const auto plain = IImageModel::Create(map.fRangeWidth, map.fRangeHeight, ColorSpace::MakeRGB(), 8, Vector2(1, 1),
                                               DistanceUnits::Ellipsoidal(*map.fDatum, 1));
        plain->Concat(map.fMatrix);
        plain->SetOrigin(map.fImageOrigin);
        // The records are taken in the map's order, as the second must cover the first.
        for (const DatabaseAttr::Class& record : map.fDatabases) {
            UTF8String path;
            ASSERT_TRUE(record.fLink.Resolve(&path, [](const UTF8String& candidate) { return File::Exist(candidate); }));
            RasterDatabaseReader reader{path};
            const auto mode = row.quality == 0   ? Reprojection::Filtering::kNearest
                              : row.quality == 1 ? Reprojection::Filtering::kAntialiased
                                                 : Reprojection::Filtering::kAntialiasedWide;
            Reprojection::PartsFactory({.reader = reader,
                                        .destination = {.image = plain, .rangeMap = map.fRangeMap, .base = map.fBaseProjection,
                                                        .bounded = map.fFullProjection, .userPath = map.fUserPath},
                                        .mode = mode})
                ->Run();
        }
        // The kernel is applied once, after all the databases are drawn. Sharpening after each one
        // would sharpen the first twice and give other pixels. At quality 0 there is no kernel and
        // the step is skipped.
        if (const auto k = Render::SharpeningKernel(row.quality)) {
            const TiledImageUtils::Kernel3x3Filter filter((*k)[0], (*k)[1], (*k)[2], (*k)[3], (*k)[4], (*k)[5], (*k)[6], (*k)[7],
                                                          (*k)[8]);
            TiledImageUtils::ApplyFilter(plain->GetTiledImage(), plain->GetTiledImage(), filter);
        }
        const auto expected = Pixels(plain->GetTiledImage()), layer = Pixels(setter.Image());
        // Equal to the byte, with no step of tolerance: unlike Convolved, this side uses the
        // library's own reprojection and filter, so where the tiles are kept may not change the
        // result.
        EXPECT_TRUE(layer == expected);
        // Two blank images would be equal as well, so the layer must have something in it.
        EXPECT_GT(std::count_if(layer.begin(), layer.end(), [](std::uint8_t b) { return b != 0; }), 1000);
    }
}

TEST(RasterDatabaseLayer, A16BitLayerIsDrawnInMemory) {
    auto map = SmallMap();
    map.fDatabases = {Record("framework/tests/map/data/rgb16.tif")};
    RecordingSetter setter;
    Render::RenderRasterDatabases(0, map, setter);
    EXPECT_EQ(setter.Image()->BitsPerSample(), 16u);
    // The sample size passed is 2 bytes here, against 1 for the 8-bit layers.
    EXPECT_FALSE(SwappedTiledImages::IsSwapped(*setter.Image(), 2, 4));
}

// ---- cancellation ----

TEST(RasterDatabaseLayer, CancellingMidLayerLeavesNoTileMarkedForTheViews) {
    if (!HaveEarth()) GTEST_SKIP() << "the earth image is not installed";
    // The drawing must still be running when the flag goes up. If a smaller map or a lighter
    // quality let it finish first, no exception would come and the test would fail.
    auto map = MapTest::Built("Lambert azimuthal equal-area", 8);
    map.fRenderQuality = 2;
    map.fDatabases = {Record(kEarth)};
    CancelFlag flag{0};
    std::atomic<bool> handed{false};
    std::shared_ptr<ITiledImage> image;
    RecordingSetter setter;
    setter.onSet = [&](const std::shared_ptr<ITiledImage>& i) {
        // The image is stored before the atomic is set. The other thread reads the image only
        // after it has seen the atomic, so the two never touch the pointer at once.
        image = i;
        handed = true;
    };
    // Raises the flag once the first pixels are there.
    std::thread canceller([&] {
        while (!handed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::uint32_t x = map.fRangeWidth / 2, y = map.fRangeHeight / 2;
        // At most 20000 waits of 200 microseconds, at least 4 seconds in all; after that the flag
        // is raised even if no pixel was seen.
        for (int wait = 0; wait < 20000; ++wait) {
            std::uint8_t probe[4 * 64] = {};
            // Looks at 64 pixels of the middle row, from 32 left of the centre, while the drawing
            // goes on.
            TiledImageUtils::GetRect(image, x - 32, y, 64, 1, probe, 0);
            if (std::any_of(std::begin(probe), std::end(probe), [](std::uint8_t b) { return b != 0; })) break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        flag = 1;
    });
    bool cancelled = false;
    {
        // The flag is in force for this block only, so the checks that read the image afterwards
        // run without it.
        const ScopedCancelFlag scoped(&flag);
        try {
            Render::RenderRasterDatabases(0, map, setter);
        } catch (const cancel_exception&) {
            cancelled = true;
        }
    }
    // The thread holds references to the map, the image and both flags, so it must be finished
    // before these go out of scope.
    canceller.join();
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(setter.calls.size(), 1u);
    ASSERT_TRUE(image);
    EXPECT_TRUE(SwappedTiledImages::IsSwapped(*image, 1, 4)) << "the layer was drawn in the tile cache";
    EXPECT_TRUE(NoSlotLocked()) << "the cancelled drawing let go of its tiles";
    // Pixels were drawn before the cancellation, yet none of their tiles may be reported as
    // changed, or a view would show a layer that was given up halfway.
    EXPECT_TRUE(image->TakeChangedTiles()->none());
}

}  // namespace
