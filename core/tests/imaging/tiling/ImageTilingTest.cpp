/*
 * Checks the two ways of viewing a pixel map as a grid of fixed-size tiles: views made by
 * MakeForImage from a shared, typed map, and GenericWrapper, which is told the depth and sample
 * count at run time and compares them with the map it gets. The tests build small maps, wrap them,
 * and compare sizes, tile pointers and pixels seen through the view with the map itself. Change
 * marks belong to the map, not to the view, and taking them also clears them, so the order of
 * marks and takes matters. Refused arguments are checked by error code.
 */
#include "imaging/tiling/ImageTiling.h"

#include "TilingTestSupport.h"

#include <boost/dynamic_bitset.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// The numbers follow from the depth and the tile size: 16 bits over 2 samples gives 8 bits each,
// and 64 x 32 tiles cover 100 x 50 pixels in 2 columns and 2 rows, both rounded up.
TEST(TiledImageView, GeometryComesFromTheMap) {
    auto map = std::make_shared<PixelMap<16>>(100, 50);
    const auto view = ImageTiling::MakeForImage(2, map);
    EXPECT_EQ(view->BitsPerPixel(), 16u);
    EXPECT_EQ(view->BitsPerSample(), 8u);
    EXPECT_EQ(view->SamplesPerPixel(), 2u);
    EXPECT_EQ(view->Width(), 100u);
    EXPECT_EQ(view->Height(), 50u);
    EXPECT_EQ(view->TileWidth(), 64u);
    EXPECT_EQ(view->TileHeight(), 32u);
    EXPECT_EQ(view->TilesAcross(), 2u);
    EXPECT_EQ(view->TilesDown(), 2u);
    // Tile 1 covers columns 64 to 127: pixel (99, 0) is its column 35.
    map->SetPixel(0xBEEF, 99, 0);
    EXPECT_EQ(static_cast<const std::uint16_t*>(view->GetTile(1))[35], 0xBEEF);

    // A width of exactly 64 fills one tile and one more pixel needs a second, so the count must
    // round up without adding a tile at exact multiples.
    EXPECT_EQ(ImageTiling::MakeForImage(1, std::make_shared<PixelMap<8>>(64, 64))->TilesAcross(), 1u);
    EXPECT_EQ(ImageTiling::MakeForImage(1, std::make_shared<PixelMap<8>>(65, 64))->TilesAcross(), 2u);
}

TEST(TiledImageView, TileSizesAndBitsPerSampleByDepth) {
    struct Row {
        std::shared_ptr<ITiledImage> view;
        std::uint32_t tileWidth, tileHeight, bitsPerSample;
    };
    // Bits per sample is a whole-number division of the depth by the samples: 64 bits over 6
    // samples gives 10 and drops the remainder of 4.
    const Row rows[] = {
        {ImageTiling::MakeForImage(1, std::make_shared<PixelMap<8>>(1, 1)), 64, 64, 8},
        {ImageTiling::MakeForImage(1, std::make_shared<PixelMap<16>>(1, 1)), 64, 32, 16},
        {ImageTiling::MakeForImage(3, std::make_shared<PixelMap<24>>(1, 1)), 32, 32, 8},
        {ImageTiling::MakeForImage(4, std::make_shared<PixelMap<32>>(1, 1)), 32, 32, 8},
        {ImageTiling::MakeForImage(5, std::make_shared<PixelMap<40>>(1, 1)), 32, 16, 8},
        {ImageTiling::MakeForImage(3, std::make_shared<PixelMap<48>>(1, 1)), 32, 16, 16},
        {ImageTiling::MakeForImage(4, std::make_shared<PixelMap<64>>(1, 1)), 32, 16, 16},
        {ImageTiling::MakeForImage(6, std::make_shared<PixelMap<64>>(1, 1)), 32, 16, 10},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.view->BitsPerPixel()) + " bits");
        EXPECT_EQ(r.view->TileWidth(), r.tileWidth);
        EXPECT_EQ(r.view->TileHeight(), r.tileHeight);
        EXPECT_EQ(r.view->BitsPerSample(), r.bitsPerSample);
        // Every tile is one page: 24-bit pixels take 32-bit words, 40- and 48-bit ones 64-bit words.
        const std::uint32_t bits = r.view->BitsPerPixel();
        const std::uint32_t storage = bits == 24 ? 32 : bits == 40 || bits == 48 ? 64 : bits;
        // For 24 bits, 32 x 32 pixels of 32 stored bits make 32768 bits, or 4096 bytes; for 40
        // bits, 32 x 16 pixels of 64 stored bits make the same.
        EXPECT_EQ(r.tileWidth * r.tileHeight * storage, 8u * 4096);
    }
}

TEST(TiledImageView, MarksAndTakes) {
    auto map = std::make_shared<PixelMap<32>>(33 * 32, 2 * 32);  // 33 tile columns
    const auto view = ImageTiling::MakeForImage(4, map);
    view->TakeChangedTiles();
    // The take just before emptied the set, so this one must be clear, yet its size still counts
    // all 33 x 2 tiles.
    const auto empty2 = view->TakeChangedTiles();
    EXPECT_EQ(empty2->size(), 66u);
    EXPECT_TRUE(empty2->none());

    view->MarkTileChanged(5);
    view->MarkTileChanged(5);
    view->MarkTileChanged(0);
    view->MarkTileChanged(33);  // first tile of the second row
    view->MarkTileChanged(32);  // column 32: second flag word of row 0
    view->MarkTileChanged(66);  // past the last tile: ignored
    // A repeated mark counts once, and the tiles come out by number whatever order they were
    // marked in.
    EXPECT_EQ(SetBits(*view->TakeChangedTiles()), (std::vector<std::uint64_t>{0, 5, 32, 33}));
    EXPECT_TRUE(view->TakeChangedTiles()->none());
}

TEST(TiledImageView, TilesStayPutAndHoldsChangeNothing) {
    auto map = std::make_shared<PixelMap<48>>(70, 20);
    const auto view = ImageTiling::MakeForImage(3, map);
    // 70 x 20 pixels in 32 x 16 tiles give 3 columns and 2 rows, so tile 4 is the middle one of
    // the second row.
    void* tile = view->GetTile(4);
    ASSERT_NE(tile, nullptr);
    view->RetainTile(tile);
    view->ReleaseTile(tile);
    // This release has no matching retain; the tile must still be found at the same address
    // afterwards.
    view->ReleaseTile(tile);
    EXPECT_EQ(view->GetTile(4), tile);
    EXPECT_EQ(tile, map->Tile(4));
    EXPECT_EQ(view->GetTile(6), nullptr);  // 3 x 2 tiles
    EXPECT_TRUE(view->TakeChangedTiles()->none());
    // An image without tiles answers null for any index and ignores marks.
    const auto none = ImageTiling::MakeForImage(1, std::make_shared<PixelMap<8>>(0, 5));
    EXPECT_EQ(none->GetTile(0), nullptr);
    none->MarkTileChanged(0);
    EXPECT_EQ(none->TakeChangedTiles()->size(), 0u);
}

TEST(TiledImageView, KeepsItsMapAlive) {
    auto map = std::make_shared<PixelMap<32>>(10, 10);
    map->SetPixel(7, 3, 3);
    const std::weak_ptr<PixelMap<32>> watch = map;
    // Moving the map in leaves the view with the only share. The weak pointer shows whether the
    // map lives without keeping it alive itself.
    const auto view = ImageTiling::MakeForImage(4, std::move(map));
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(static_cast<const std::uint32_t*>(view->GetTile(0))[3 * 32 + 3], 7u);
}

TEST(TiledImageView, RefusesWhatWouldDivideByZeroOrHoldNothing) {
    ExpectTilingError([] { ImageTiling::MakeForImage(0, std::make_shared<PixelMap<32>>(1, 1)); },
                      ImageTiling::Error::kUnimplementedBitCount);
    ExpectTilingError([] { ImageTiling::MakeForImage(4, std::shared_ptr<PixelMap<32>>()); },
                      ImageTiling::Error::kPointerNotAsClaimed);
}

TEST(GenericWrapper, ReportsTheGeometryOfItsMap) {
    PixelMap<24> map(70, 40);
    ImageTiling::GenericWrapper view(&map, 24, 3);
    EXPECT_EQ(view.BitsPerPixel(), 24u);
    EXPECT_EQ(view.BitsPerSample(), 8u);
    EXPECT_EQ(view.SamplesPerPixel(), 3u);
    EXPECT_EQ(view.TileWidth(), 32u);
    EXPECT_EQ(view.TileHeight(), 32u);
    EXPECT_EQ(view.Width(), 70u);
    EXPECT_EQ(view.Height(), 40u);
    EXPECT_EQ(view.TilesAcross(), 3u);
    EXPECT_EQ(view.TilesDown(), 2u);
    // The 3 x 2 tiles are numbered 0 to 5, so 5 is the last valid index and 6 the first that
    // answers null.
    EXPECT_EQ(view.GetTile(5), map.Tile(5));
    EXPECT_EQ(view.GetTile(6), nullptr);

    struct Row {
        std::uint8_t bits, samples;
        std::uint32_t tileWidth, tileHeight, bitsPerSample;
    };
    PixelMap<8> m8(1, 1);
    PixelMap<16> m16(1, 1);
    PixelMap<32> m32(1, 1);
    PixelMap<40> m40(1, 1);
    PixelMap<48> m48(1, 1);
    PixelMap<64> m64(1, 1);
    // Entry i here belongs to entry i of the rows below. The wrapper refuses a map whose real
    // depth differs from the claimed one, so both lists must keep the same order.
    PixelMapBase* maps[] = {&m8, &m16, &m32, &m40, &m48, &m64};
    const Row rows[] = {{8, 1, 64, 64, 8}, {16, 2, 64, 32, 8}, {32, 2, 32, 32, 16},
                        {40, 5, 32, 16, 8}, {48, 3, 32, 16, 16}, {64, 4, 32, 16, 16}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        ImageTiling::GenericWrapper v(maps[i], rows[i].bits, rows[i].samples);
        EXPECT_EQ(v.TileWidth(), rows[i].tileWidth) << int(rows[i].bits);
        EXPECT_EQ(v.TileHeight(), rows[i].tileHeight) << int(rows[i].bits);
        EXPECT_EQ(v.BitsPerSample(), rows[i].bitsPerSample) << int(rows[i].bits);
    }
}

TEST(GenericWrapper, Refusals) {
    PixelMap<32> map(4, 4);
    using E = ImageTiling::Error;
    struct Row {
        PixelMapBase* map;
        std::uint8_t bits, samples;
        std::int32_t code;
    };
    // Depths 12, 0 and 72 fail before the map is looked at, while 56 gets past that check and
    // fails only against the map.
    const Row rows[] = {
        {&map, 12, 1, E::kUnimplementedBitCount},
        {nullptr, 12, 1, E::kUnimplementedBitCount},  // the depth is judged first
        {&map, 0, 1, E::kUnimplementedBitCount},
        {&map, 72, 1, E::kUnimplementedBitCount},
        {&map, 32, 0, E::kUnimplementedBitCount},     // no samples: the bits per sample would divide by 0
        {nullptr, 64, 1, E::kPointerNotAsClaimed},
        {&map, 24, 3, E::kPointerNotAsClaimed},       // a 32-bit map claimed as 24 bits
        {&map, 56, 7, E::kPointerNotAsClaimed},       // no map has 56 bits
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.bits) + " bits, " + std::to_string(r.samples) + " samples");
        ExpectTilingError([&] { ImageTiling::GenericWrapper view(r.map, r.bits, r.samples); }, r.code);
    }
}

TEST(GenericWrapper, SharesMarksWithOtherViewsOfItsMap) {
    auto map = std::make_shared<PixelMap<64>>(100, 40);
    const auto typed = ImageTiling::MakeForImage(4, map);
    // This view gets a bare pointer and holds no share, so the map must outlive it.
    const auto generic = ImageTiling::MakeShared(new ImageTiling::GenericWrapper(map.get(), 64, 4));
    generic->MarkTileChanged(7);
    EXPECT_EQ(SetBits(*typed->TakeChangedTiles()), (std::vector<std::uint64_t>{7}));
    typed->MarkTileChanged(2);
    // Pixel (99, 39) lies in tile column 99 / 32 = 3 and tile row 39 / 16 = 2; with 4 columns that
    // is 2 x 4 + 3 = 11.
    map->SetPixel(1, 99, 39);  // tile 11
    EXPECT_EQ(SetBits(*generic->TakeChangedTiles()), (std::vector<std::uint64_t>{2, 11}));
    EXPECT_TRUE(typed->TakeChangedTiles()->none());
}

TEST(GenericWrapper, OwnsItsMapOnlyWhenGivenAShare) {
    auto map = std::make_shared<PixelMap<32>>(8, 8);
    const std::weak_ptr<PixelMap<32>> watch = map;
    {
        // Over a caller's map: destroying the view leaves the map alone.
        const auto view = ImageTiling::MakeShared(new ImageTiling::GenericWrapper(map.get(), 32, 4));
        view->MarkTileChanged(0);
    }
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(SetBits(*map->TakeChangedTiles()), (std::vector<std::uint64_t>{0}));
    map->SetPixel(9, 1, 1);

    // Over a share: the view keeps the map after everyone else let go.
    const auto view = ImageTiling::MakeShared(new ImageTiling::GenericWrapper(std::shared_ptr<PixelMapBase>(map), 32, 4));
    map.reset();
    EXPECT_FALSE(watch.expired());
    // Row 1 starts at index 32 although the map is only 8 pixels wide, because a tile keeps its
    // full width.
    EXPECT_EQ(static_cast<const std::uint32_t*>(view->GetTile(0))[32 + 1], 9u);
}

TEST(ImageTilingError, Messages) {
    // Codes 0 to 2 have texts of their own; 3, the first beyond them, falls back to the general
    // one.
    EXPECT_STREQ(ImageTiling::Error(0).what(), "ImageTiling::Error: pointerNotAsClaimed");
    EXPECT_STREQ(ImageTiling::Error(1).what(), "ImageTiling::Error: unimplementedBitCount");
    EXPECT_STREQ(ImageTiling::Error(2).what(), "ImageTiling::Error: eightBitPixelsWithAlpha");
    EXPECT_STREQ(ImageTiling::Error(3).what(), "ImageTiling::Error: unknown error");
    const ImageTiling::Error copy = ImageTiling::Error(1);
    EXPECT_EQ(copy.Code(), 1);
}

}  // namespace
