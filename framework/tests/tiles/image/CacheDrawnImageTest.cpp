// The image model drawn straight into the tile cache: its writes are the swapped image's pixels
// and marks, the reprojection's direct stores reach the same slots, the slots are let go (one-word
// tiles as that word in the file), and what it refuses.

#include "tiles/image/CacheDrawnImage.h"

#include "tiles/cache/TileCache.h"
#include "tiles/image/SwappedTiledImage.h"
#include "tiles/transfer/TiledImageUtils.h"

#include "imaging/color/ColorBase.h"
#include "imaging/color/ColorSpace.h"
#include "imaging/color/IColor.h"
#include "imaging/model/ImageModelTiling.h"
#include "numerics/units/DistanceUnitClasses.h"

#include <boost/dynamic_bitset.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

DistanceUnits Kilometres() { return {std::make_shared<KilometerClass>(), 1}; }

std::unique_ptr<CacheDrawnImage> Made(std::uint32_t width, std::uint32_t height, IColorSpace::Ptr space = ColorSpace::MakeRGB()) {
    return CacheDrawnImage::Create(width, height, std::move(space), Vector2(1, 1), Kilometres());
}

// Every slot of the process's cache is unlocked (no test here holds one across this check).
bool NoSlotLocked() {
    TileCache& cache = *TileCache::Instance();
    return cache.UnusedCount() + cache.VictimCount() == cache.SlotCount();
}

std::uint32_t PixelAt(const std::shared_ptr<ITiledImage>& image, std::uint32_t x, std::uint32_t y) {
    std::uint32_t pixel = 0;
    TiledImageUtils::GetRect(image, x, y, 1, 1, &pixel, 4);
    return pixel;
}

TEST(CacheDrawnImage, TheModelsPixelsAndMarksAreTheSwappedImages) {
    std::shared_ptr<ITiledImage> image;
    {
        const auto held = Made(70, 40);  // 3 x 2 tiles of 32 x 32, the last ones cut by the edges
        ASSERT_TRUE(held);
        image = held->Image();
        ASSERT_TRUE(SwappedTiledImages::IsSwapped(*image, 1, 4));
        EXPECT_EQ(held->Model()->GetTiledImage(), image);
        EXPECT_EQ(held->Model()->GetWidth(), 70u);
        EXPECT_EQ(held->Model()->GetBitsPerPixel(), 32u);
        EXPECT_EQ(PixelAt(image, 69, 39), 0u) << "a new image is clear";

        const auto space = ColorSpace::MakeRGB();
        const IColor::Ptr red = space->MakeColor(ColorRGB(65535, 0, 0, 65535));
        held->Model()->SetPixel(*red, 33, 5);     // tile 1: marked
        held->Model()->BlendPixel(*red, 69, 39);  // tile 5: marked
        held->Model()->StorePixel(*red, 2, 3);    // tile 0: the writer marks it, as the reprojection does
        EXPECT_EQ(PixelAt(image, 33, 5), 0xFF0000FFu);
        EXPECT_EQ(PixelAt(image, 2, 3), 0xFF0000FFu);
        const auto marked = image->TakeChangedTiles();
        EXPECT_TRUE(marked->test(1) && marked->test(5));
        EXPECT_EQ(marked->count(), 2u);

        // The reprojection's direct stores go through the model's pixel map: the same slots.
        const auto map = ImageTiling::FromTiledImage<32, 1>(held->Model());
        ASSERT_TRUE(map);
        for (std::uint32_t t = 0; t < 6; ++t) {
            void* slot = image->GetTile(t);
            EXPECT_EQ(map->Tile(t), slot) << t;
            image->ReleaseTile(slot);
        }
        map->StorePixel(0x80402010u, 40, 33);  // tile 4
        image->MarkTileChanged(4);
        EXPECT_FALSE(NoSlotLocked());
    }
    EXPECT_TRUE(NoSlotLocked());
    // The pixels stay; the tiles nothing was drawn on are words of the file, without a slot.
    EXPECT_EQ(PixelAt(image, 33, 5), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(image, 69, 39), 0xFF0000FFu);
    EXPECT_EQ(PixelAt(image, 40, 33), 0x80402010u);
    auto& uniform = dynamic_cast<UniformTiles&>(*image);
    std::uint64_t word = 1;
    ASSERT_TRUE(uniform.PeekUniformTile(2, word));
    EXPECT_EQ(word, 0u);
    EXPECT_TRUE(uniform.PeekUniformTile(3, word));
    EXPECT_FALSE(uniform.PeekUniformTile(1, word)) << "a drawn tile stays cached";
}

TEST(CacheDrawnImage, WrittenTilesSurviveTheirEvictionOnceLetGo) {
    std::shared_ptr<ITiledImage> image;
    {
        const auto held = Made(64, 32);
        ASSERT_TRUE(held);
        image = held->Image();
        const IColor::Ptr green = ColorSpace::MakeRGB()->MakeColor(ColorRGB(0, 65535, 0, 65535));
        for (std::int32_t x = 0; x < 64; x += 3) held->Model()->SetPixel(*green, x, x / 2);
    }
    // Every slot taken by another image's tiles: the drawn tiles go to the backing file.
    TileCache& cache = *TileCache::Instance();
    auto other = SwappedTiledImages::Create(std::make_shared<TileBackingFile>(0), 1, 4, 32 * cache.SlotCount(), 32);
    for (std::uint32_t t = 0; t < cache.SlotCount(); ++t) {
        void* tile = other->GetTileForOverwrite(t);
        other->MarkTileChanged(t);
        other->ReleaseTile(tile);
    }
    for (std::uint32_t x = 0; x < 64; ++x)
        EXPECT_EQ(PixelAt(image, x, x / 2), x % 3 == 0 ? 0xFF00FF00u : 0u) << x;
}

TEST(CacheDrawnImage, RefusesWhatItCannotHold) {
    const std::uint64_t slots = TileCache::Instance()->SlotCount();
    // Seven eighths of the slots in one row of tiles, and one tile more.
    const auto most = static_cast<std::uint32_t>(slots - slots / 8);
    EXPECT_TRUE(Made(32 * most, 32));
    EXPECT_TRUE(NoSlotLocked());
    const struct {
        const char* what;
        std::uint32_t width, height;
        IColorSpace::Ptr space;
    } refused[] = {
        {"more than seven eighths of the cache", 32 * most + 1, 32, ColorSpace::MakeRGB()},
        {"grey", 10, 10, ColorSpace::MakeGray()},
        {"CMYK", 10, 10, ColorSpace::MakeCMYK()},
        {"no space", 10, 10, nullptr},
        {"no columns", 0, 10, ColorSpace::MakeRGB()},
        {"no rows", 10, 0, ColorSpace::MakeRGB()},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(Made(r.width, r.height, r.space)) << r.what;
        EXPECT_TRUE(NoSlotLocked()) << r.what;
    }
    EXPECT_TRUE(Made(3, 3, ColorSpace::MakeCIELab()));
}

}  // namespace
