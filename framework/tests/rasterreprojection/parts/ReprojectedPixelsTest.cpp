// Reprojected images pixel for pixel: a textured world drawn into several projections, point
// sampled and antialiased at both footprints, must give exactly the images it gave when these
// hashes were taken. The reprojection's speed work (lookahead into the point cache, the fill's
// order of lookups, the pixel stores) must not move a single pixel; a change that does is caught
// here even where the colour tests' tolerances would let it pass. The tiles the job reports
// changed are those it painted.
//
// The maps cover the paths that matter: a world Mercator (the source's edges at the
// antimeridian), a transverse Mercator (the fill across the poles and the antimeridian in the
// middle of the image), a polar orthographic disc (the map's own edge, coverage below 1, the
// fill over the pole), an oblique azimuthal map across the antimeridian, and the maps whose
// inverse goes by rows or axes: Mollweide (its own rows), Wagner VI (the latitude search's), the
// equal-area cylindric (its halves) and the plate carrée, whose halves vouch for its valid points
// only, also turned about the axis. When a projection's arithmetic changes on purpose the hashes
// change with it: the failure prints the new table.

#include "../ReprojectionTestSupport.h"

#include "TestRoot.h"

#include "boundaries/transforms/CoordinateRotation.h"
#include "runtime/math/Constants.h"

#include <boost/dynamic_bitset.hpp>
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

namespace ReprojectedPixelsTestFile {
namespace {

using namespace ReprojectionTests;

constexpr std::uint32_t kSourceWidth = 720, kSourceHeight = 360;

// Texture in every channel that changes from pixel to pixel in both directions, so that a sample
// taken from a neighbouring source pixel, or weighed differently, changes the result.
std::uint32_t Texture(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t red = (x * 7 + y) & 0xff, green = (y * 5 + (x >> 3)) & 0xff, blue = ((x ^ y) * 3) & 0xff;
    return red | green << 8 | blue << 16 | 0xffu << 24;
}

struct Target {
    const char* name;
    std::shared_ptr<IFullProjection> projection;
    std::uint32_t width;
    double xMax, yMax;  // the box, radii either way
};

std::shared_ptr<IFullProjection> Transverse() {
    auto projection = Full("Mercator");
    projection->SetPreTransform(std::make_shared<const CoordinateRotation>(CoordinateRotation::FromAngles(0, lum::kPi / 2, 0)));
    projection->SetInversePreTransform(
        std::make_shared<const CoordinateRotation>(CoordinateRotation::FromAngles(0, -lum::kPi / 2, 0)));
    return projection;
}

// FNV-1a over the pixels, row by row.
std::uint64_t ImageHash(const std::shared_ptr<IImageModel>& image, std::uint32_t width, std::uint32_t height) {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t pixel = PixelOf(image, x, y);
            for (int k = 0; k < 4; ++k) {
                hash ^= (pixel >> (8 * k)) & 0xff;
                hash *= 0x100000001b3u;
            }
        }
    return hash;
}

TEST(ReprojectedPixels, EveryMapAndModeGivesTheImageItGaveBefore) {
    TestRoot root;
    const std::string path = root.Temp() + "/texture.tif";
    WriteRGBATiff(path, kSourceWidth, kSourceHeight, Texture);
    RasterDatabaseReader reader{UTF8String(path)};
    ASSERT_TRUE(reader.IsReadable());

    const Target targets[] = {
        {"Mercator", Full("Mercator"), 240, lum::kPi, 2.4},
        {"transverse Mercator", Transverse(), 200, 3, 3},
        {"polar orthographic", Centred("orthographic", 90, 0), 160, 1.05, 1.05},
        {"oblique azimuthal", Centred("Lambert azimuthal equal-area", 35, 170, 20), 180, 1.6, 1.2},
        {"Mollweide", Full("Mollweide"), 240, 2.9, 1.45},
        {"Wagner VI", Full("Wagner VI"), 220, 3.2, 1.65},
        {"equal-area cylindric", Full("Lambert equal-area cylindric"), 240, lum::kPi, 1.05},
        {"plate carrée", Full("plate carrée"), 240, lum::kPi, 1.6},
        {"plate carrée centred on 30 E", Centred("plate carrée", 0, 30), 240, lum::kPi, 1.6},
    };
    // Hashes per target, modes 0, 1 and 2.
    const std::uint64_t expected[][3] = {
        {0x2a748536b5fdeda1u, 0xf38ab0ee8777c1adu, 0x71d83c0ca4b19dd6u},
        {0xe0531f2137f047e1u, 0xa9671aa56e7edf85u, 0x3535f50286c90b49u},
        {0x341245279bdbc92du, 0x77512e7f196c9f29u, 0x3199ee301473945cu},
        {0x7e1ef79699d825dfu, 0xbc68c9000014eae5u, 0x70f4ed1af9d5adc7u},
        {0x6b70353e32b451f4u, 0xbf66a7336d202b12u, 0x58123eb5e0067b3cu},
        {0x2d45162fcc31867eu, 0xaf8c6b2e5da3911cu, 0x8ccab929f6a15ba9u},
        {0x0bf6dfbd4bce4612u, 0x8674e536042b0785u, 0x91a2c65d28165127u},
        {0x88a492134a212e95u, 0xf2cf255d2f807bd4u, 0xe6c555201776f8efu},
        {0xde5ddb3536c9f675u, 0x03c3a2315e14dc0fu, 0x3d61d5aeb278e851u},
    };
    std::string table;
    bool same = true;
    for (std::size_t t = 0; t < std::size(targets); ++t) {
        const Target& target = targets[t];
        const double scale = target.width / (2 * target.xMax);
        const double yMax = std::floor(target.yMax * scale) / scale;
        const GraphicsMatrix toMap(scale, 0, 0, scale, -target.xMax * scale, yMax * scale);
        const auto map = IRangeMap::RangeMap::MakeFreeRangeMap(target.projection, target.projection, nullptr, toMap,
                                                               Vector2(-target.xMax * scale, yMax * scale),
                                                               Vector2(target.xMax * scale, -yMax * scale));
        ASSERT_TRUE(map) << target.name;
        char line[160];
        std::snprintf(line, sizeof line, "        {");
        table += line;
        for (const int mode : {0, 1, 2}) {
            const auto image = RGBAImage(map->Width(), map->Height());
            Reprojection::PartsFactory({.reader = reader,
                                        .destination = {.image = image, .rangeMap = map,
                                                        .base = target.projection, .bounded = target.projection},
                                        .mode = static_cast<Reprojection::Filtering>(mode)})->Run();
            const std::uint64_t hash = ImageHash(image, map->Width(), map->Height());
            std::uint32_t painted = 0;
            for (std::uint32_t y = 0; y < map->Height(); ++y)
                for (std::uint32_t x = 0; x < map->Width(); ++x) painted += (PixelOf(image, x, y) >> 24) != 0;
            EXPECT_GT(painted, map->Width() * map->Height() / 3) << target.name << ", mode " << mode << ": the map is drawn";
            // The parts mark the tiles they wrote when they end: exactly the tiles with a
            // painted pixel (the image started transparent black).
            const auto tiled = image->GetTiledImage();
            const std::shared_ptr<ChangedTileSet> changed = tiled->TakeChangedTiles();
            ChangedTileSet want(changed->size());
            for (std::uint32_t y = 0; y < map->Height(); ++y)
                for (std::uint32_t x = 0; x < map->Width(); ++x)
                    if (PixelOf(image, x, y) != 0) want.set(y / tiled->TileHeight() * tiled->TilesAcross() + x / tiled->TileWidth());
            EXPECT_EQ(*changed, want) << target.name << ", mode " << mode;
            if (hash != expected[t][mode]) {
                same = false;
                ADD_FAILURE() << target.name << ", mode " << mode << ": the image changed";
            }
            std::snprintf(line, sizeof line, "0x%016" PRIx64 "u%s", hash, mode < 2 ? ", " : "},\n");
            table += line;
        }
    }
    if (!same) std::printf("the images' hashes now:\n%s", table.c_str());
}

}  // namespace

}  // namespace ReprojectedPixelsTestFile
