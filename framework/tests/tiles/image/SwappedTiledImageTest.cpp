/*
 * Tests tiled images whose tiles live in a shared cache and are backed by a file. The cases cover
 * tile geometry for each format, refused formats and sizes, the initial fill, the record of
 * changed tiles and the survival of pixels after eviction. Pixels are reached through a TileLock,
 * and a written tile is marked as changed while that lock is still held.
 */
#include "tiles/image/SwappedTiledImage.h"

#include "tiles/cache/TileCache.h"

#include "../TilesTestSupport.h"

#include <boost/dynamic_bitset.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

TEST(SwappedTiledImage, GeometryOfTheFourFormats) {
    auto file = std::make_shared<TileBackingFile>(0);
    // Each tile takes 4096 bytes: 64 * 32 * 2, 32 * 32 * 4 or 32 * 16 * 8. The 65 x 33 image is
    // one pixel over a tile border both ways, so counts must round up: 65 / 64 gives 2 and 33 / 16
    // gives 3.
    const struct {
        std::uint32_t bytesPerSample, samples, bits, tileW, tileH, across, down;
    } cases[] = {
        {1, 2, 16, 64, 32, 2, 2},
        {1, 4, 32, 32, 32, 3, 2},
        {2, 2, 32, 32, 32, 3, 2},
        {2, 4, 64, 32, 16, 3, 3},
    };
    for (const auto& c : cases) {
        auto image = SwappedTiledImages::Create(file, c.bytesPerSample, c.samples, 65, 33);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->BitsPerPixel(), c.bits);
        EXPECT_EQ(image->BitsPerSample(), 8 * c.bytesPerSample);
        EXPECT_EQ(image->SamplesPerPixel(), c.samples);
        EXPECT_EQ(image->TileWidth(), c.tileW);
        EXPECT_EQ(image->TileHeight(), c.tileH);
        EXPECT_EQ(image->TilesAcross(), c.across);
        EXPECT_EQ(image->TilesDown(), c.down);
        EXPECT_TRUE(SwappedTiledImages::IsSwapped(*image, c.bytesPerSample, c.samples));
    }
    // An image without columns is still created, but it has no tiles to hand out.
    auto empty = SwappedTiledImages::Create(file, 1, 4, 0, 10);
    EXPECT_EQ(empty->TilesAcross(), 0u);
    EXPECT_EQ(empty->GetTile(0), nullptr);
}

TEST(SwappedTiledImage, UnsupportedFormatsAndSizes) {
    auto file = std::make_shared<TileBackingFile>(0);
    std::shared_ptr<ITiledImage> image;
    EXPECT_TRUE(Mentions(FailedChecksDuring([&] { image = SwappedTiledImages::Create(file, 1, 3, 10, 10); }), "Unsupported format"));
    EXPECT_FALSE(image);
    // Unlike 3 samples, 4-byte samples are turned down without a failed check; the caller sees
    // just the null result.
    EXPECT_TRUE(FailedChecksDuring([&] { image = SwappedTiledImages::Create(file, 4, 4, 10, 10); }).empty());
    EXPECT_FALSE(image);
    // More tiles than 32-bit ids can name: refused before anything is allocated.
    EXPECT_FALSE(SwappedTiledImages::Create(file, 2, 4, 0xFFFFFFFFu, 0xFFFFFFFFu));
    // The huge size would need 2^27 by 2^28 tiles. A count of 0 shows that none of the refused
    // calls reserved ids in the file.
    EXPECT_EQ(file->TileCount(), 0u);
}

TEST(SwappedTiledImage, NewImagesReadAsTheFillValueAndMarksAreTakenOnce) {
    // The fill word repeats the byte 1, so each byte of an unwritten tile must read as 1.
    auto file = std::make_shared<TileBackingFile>(0x0101010101010101u);
    auto image = SwappedTiledImages::Create(file, 1, 4, 200, 100);  // 7 x 4 tiles
    // Visits tiles 0, 9, 18 and 27, the first and the last among them.
    for (std::uint32_t t = 0; t < 28; t += 9) {
        TileLock lock(*image, t);
        for (int i = 0; i < 4096; ++i) ASSERT_EQ(lock.Pixels()[i], 1) << t;
    }
    for (std::uint32_t t : {0u, 5u}) {
        TileLock lock(*image, t);
        std::memset(lock.Pixels(), 0x55, 4096);
        image->MarkTileChanged(t);
    }
    // Taking the marks returns one bit per tile and clears them, so the second call finds none.
    auto marked = image->TakeChangedTiles();
    ASSERT_EQ(marked->size(), 28u);
    EXPECT_EQ(marked->count(), 2u);
    EXPECT_TRUE(marked->test(0) && marked->test(5));
    EXPECT_TRUE(image->TakeChangedTiles()->none());
    // Two images over one backing file take consecutive ranges of its ids.
    auto second = SwappedTiledImages::Create(file, 1, 2, 64, 32);
    // 28 tiles of the first image plus the single 64 x 32 tile of the second.
    EXPECT_EQ(file->TileCount(), 29u);
    TileLock lock(*second, 0);
    EXPECT_EQ(lock.Pixels()[100], 1);
}

TEST(SwappedTiledImage, ChangedTilesSurviveEviction) {
    // More tiles than the process-wide cache holds: every written tile goes through the file.
    auto factory = MakeTemporaryTiledImageFactory();
    const std::uint32_t side = 32 * 320;  // 102,400 tiles of 4 KiB: 400 MiB
    auto image = factory(1, 4, side, 32 * 10);
    // Past the cache's size by 2048 tiles, so that the first ones are evicted and written back.
    const std::uint32_t tiles = std::min(image->TilesAcross() * image->TilesDown(), TileCache::Instance()->SlotCount() + 2048);
    for (std::uint32_t t = 0; t < tiles; ++t) {
        TileLock lock(*image, t);
        // The tile number goes into the first four bytes and its low byte into the last, so a
        // swapped or partly stored tile is noticed.
        std::memcpy(lock.Pixels(), &t, sizeof t);
        lock.Pixels()[4095] = static_cast<unsigned char>(t);
        image->MarkTileChanged(t);
    }
    // Reading starts only after all the writes, so the early tiles have had the later ones compete
    // for their slots.
    for (std::uint32_t t = 0; t < tiles; ++t) {
        TileLock lock(*image, t);
        std::uint32_t stored = 0;
        std::memcpy(&stored, lock.Pixels(), sizeof stored);
        ASSERT_EQ(stored, t);
        ASSERT_EQ(lock.Pixels()[4095], static_cast<unsigned char>(t));
    }
}

}  // namespace
