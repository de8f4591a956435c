#include "imaging/pixelmap/PixelMap.h"

#include "../tiling/TilingTestSupport.h"

#include "runtime/threads/Cancellation.h"

#include <boost/dynamic_bitset.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// Under a sanitizer the allocator would end the program instead of refusing a table of
// petabytes; the store must see the refusal.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }
extern "C" const char* __tsan_default_options() { return "allocator_may_return_null=1"; }

namespace {

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(PixelMap, TileCountsWordsPerRowAndLastWordMasks) {
    struct Row {
        unsigned bits;
        std::uint32_t width, height;
        std::uint64_t across, down, wordsPerRow, lastWordMask;
    };
    const Row rows[] = {
        {16, 100, 50, 2, 2, 50, 0xFFFFFFFF},
        {16, 65, 50, 2, 2, 33, 0x0000FFFF},
        {8, 6, 1, 1, 1, 2, 0x0000FFFF},
        {8, 7, 1, 1, 1, 2, 0x00FFFFFF},
        {8, 8, 1, 1, 1, 2, 0xFFFFFFFF},
        {8, 64, 64, 1, 1, 16, 0xFFFFFFFF},
        {8, 65, 64, 2, 1, 17, 0x000000FF},
        {24, 33, 33, 2, 2, 33, 0x00FFFFFF},
        {32, 32, 33, 1, 2, 32, 0xFFFFFFFF},
        {40, 33, 17, 2, 2, 33, 0xFFFFFFFFFF},
        {48, 1, 1, 1, 1, 1, 0xFFFFFFFFFFFF},
        {64, 31, 16, 1, 1, 31, 0xFFFFFFFFFFFFFFFF},
        // 2 and 4 bits: lanes fill each byte from its top bits, so the pixels inside the image
        // are the top bits of the last byte they reach and every byte before it.
        {2, 5, 1, 1, 1, 1, 0x0000C0FF},
        {2, 16, 1, 1, 1, 1, 0xFFFFFFFF},
        {2, 129, 129, 2, 2, 9, 0x000000C0},
        {4, 3, 1, 1, 1, 1, 0x0000F0FF},
        {4, 7, 65, 1, 2, 1, 0xF0FFFFFF},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.bits) + " bits, " + std::to_string(r.width) + " x " + std::to_string(r.height));
        auto check = [&](const auto& map) {
            EXPECT_EQ(map.TilesAcross(), r.across);
            EXPECT_EQ(map.TilesDown(), r.down);
            EXPECT_EQ(map.WordsPerRow(), r.wordsPerRow);
            EXPECT_EQ(static_cast<std::uint64_t>(map.LastWordMask()), r.lastWordMask);
            EXPECT_EQ(map.Width(), r.width);
            EXPECT_EQ(map.Height(), r.height);
        };
        switch (r.bits) {
        case 2: check(PixelMap<2>(r.width, r.height)); break;
        case 4: check(PixelMap<4>(r.width, r.height)); break;
        case 8: check(PixelMap<8>(r.width, r.height)); break;
        case 16: check(PixelMap<16>(r.width, r.height)); break;
        case 24: check(PixelMap<24>(r.width, r.height)); break;
        case 32: check(PixelMap<32>(r.width, r.height)); break;
        case 40: check(PixelMap<40>(r.width, r.height)); break;
        case 48: check(PixelMap<48>(r.width, r.height)); break;
        case 64: check(PixelMap<64>(r.width, r.height)); break;
        }
    }
    EXPECT_EQ(PixelMap<24>(1, 1).FullWordMask(), 0x00FFFFFFu);
    EXPECT_EQ(PixelMap<40>(1, 1).FullWordMask(), 0xFFFFFFFFFFu);
    EXPECT_EQ(PixelMap<48>(1, 1).FullWordMask(), 0xFFFFFFFFFFFFu);
    EXPECT_EQ(PixelMap<8>(1, 1).FullWordMask(), 0xFFFFFFFFu);
}

TEST(PixelMap, TilesArePagesInChunksOf256) {
    // 16 x 16 tiles of 32 x 32: exactly one full chunk.
    PixelMap<32> one(512, 512);
    ASSERT_EQ(one.ChunkCount(), 1u);
    EXPECT_EQ(one.ChunkBlockBytes(0), 1052672u);
    for (std::uint64_t t = 0; t < 256; ++t) {
        EXPECT_EQ(Address(one.Tile(t)) % 4096, 0u) << t;
        EXPECT_EQ(Address(one.Tile(t)), Address(one.Tile(0)) + 4096 * t) << t;
    }
    // 257 tiles: a second chunk of one tile and its page of slack.
    PixelMap<32> two(257 * 32, 1);
    ASSERT_EQ(two.ChunkCount(), 2u);
    EXPECT_EQ(two.ChunkBlockBytes(0), 1052672u);
    EXPECT_EQ(two.ChunkBlockBytes(1), 8192u);
    EXPECT_EQ(Address(two.Tile(256)) % 4096, 0u);
    EXPECT_EQ(Address(two.Tile(255)), Address(two.Tile(0)) + 4096 * 255);
}

TEST(PixelMap, LargeMapsHaveTheirBlocksEndToEndFromAHugePageBoundary) {
    // 129 x 32 tiles: 16 full chunks and a last one of 32 tiles, enough to be mapped whole.
    PixelMap<32> map(129 * 32, 32 * 32);
    const std::uint64_t tiles = 129 * 32;
    ASSERT_EQ(map.ChunkCount(), 17u);
    EXPECT_EQ(map.ChunkBlockBytes(16), 33u * 4096);
    EXPECT_EQ(Address(map.Tile(0)) % (2u << 20), 0u);
    for (std::uint64_t t = 0; t < tiles; ++t)
        ASSERT_EQ(Address(map.Tile(t)), Address(map.Tile(0)) + (t / 256) * map.ChunkBlockBytes(0) + (t % 256) * 4096) << t;
    // Every byte of every tile, to the last of the last chunk, reads zero and keeps what its own
    // tile writes: no two tiles share memory.
    std::uint64_t nonzero = 0;
    for (std::uint64_t t = 0; t < tiles; ++t) {
        auto* bytes = static_cast<unsigned char*>(map.Tile(t));
        for (std::uint32_t i = 0; i < 4096; ++i) nonzero += bytes[i] != 0;
        std::memset(bytes, static_cast<int>(t % 251 + 1), 4096);
    }
    EXPECT_EQ(nonzero, 0u);
    std::uint64_t wrong = 0;
    for (std::uint64_t t = 0; t < tiles; ++t) {
        const auto* bytes = static_cast<const unsigned char*>(map.Tile(t));
        for (std::uint32_t i = 0; i < 4096; ++i) wrong += bytes[i] != t % 251 + 1;
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(PixelMap, FlagRowsStartOn128ByteBoundaries) {
    struct Row {
        std::uint32_t width;
        std::uint64_t stride;
    };
    // 32-pixel tiles: 1, 128, 129 and 300 tile columns.
    const Row rows[] = {{32, 32}, {128 * 32, 32}, {129 * 32, 64}, {300 * 32, 96}};
    for (const Row& r : rows) {
        PixelMap<32> map(r.width, 3 * 32);
        EXPECT_EQ(map.FlagWordsPerRow(), r.stride) << r.width;
        for (std::uint64_t row = 0; row < 3; ++row) EXPECT_EQ(Address(map.FlagRow(row)) % 128, 0u) << r.width;
    }
}

TEST(PixelMap, EmptyMapsHaveNoTiles) {
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{0, 10}, {10, 0}, {0, 0}};
    for (auto [w, h] : sizes) {
        PixelMap<32> map(w, h);
        EXPECT_EQ(map.ChunkCount(), 0u);
        EXPECT_EQ(map.Tile(0), nullptr);
        map.MarkTileChanged(0);  // no tile to mark; nothing happens
        EXPECT_EQ(map.TakeChangedTiles()->size(), 0u);
    }
}

TEST(PixelMap, NewMapsReadZeroEvenPastTheEdges) {
    PixelMap<16> map(70, 40);  // tiles reach to 128 x 64
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 128; ++x) ASSERT_EQ(map.GetPixel(x, y), 0u) << x << ", " << y;
    PixelMap<2> narrow(130, 3);
    for (std::uint32_t x = 0; x < 256; ++x) ASSERT_EQ(narrow.GetPixel(x, 127), 0u) << x;
}

TEST(PixelMap, LargeMapsAreZeroOnMemoryUsedBeforeAndLeaveTheThreadsFlagsAlone) {
    // 128 x 80 tiles, 40 chunks: cleared by the worker pool (on more than one core). Each map
    // takes the memory of the one before, written all over; the calling thread's cancel flag is
    // set and its progress fraction shown, and making a map touches neither.
    ProgressFraction fraction{0.25f};
    SetCurrentProgress(&fraction);
    for (int round = 0; round < 3; ++round) {
        CurrentCancelFlag()->store(1, std::memory_order_relaxed);
        PixelMap<32> map(128 * 32, 80 * 32);
        EXPECT_EQ(CurrentCancelFlag()->load(), 1u) << round;
        CurrentCancelFlag()->store(0, std::memory_order_relaxed);
        ASSERT_EQ(map.ChunkCount(), 40u);
        std::uint64_t nonzero = 0;
        for (std::uint64_t t = 0; t < 128 * 80; ++t) {
            const auto* bytes = static_cast<const unsigned char*>(map.Tile(t));
            for (std::uint32_t i = 0; i < 4096; ++i) nonzero += bytes[i] != 0;
            std::memset(map.Tile(t), 0xA5, 4096);
        }
        EXPECT_EQ(nonzero, 0u) << round;
    }
    EXPECT_EQ(fraction.load(), 0.25f);
    SetCurrentProgress(nullptr);
}

TEST(PixelMap, SettingAPixelKeepsTheOtherBitsOfItsWord) {
    // The bits above a 24-, 40- or 48-bit pixel belong to no pixel and keep their value.
    PixelMap<24> m24(4, 4);
    auto* w24 = static_cast<std::uint32_t*>(m24.Tile(0));
    w24[1] = 0xAB000000;
    m24.SetPixel(0xFFFFFFFF, 1, 0);
    EXPECT_EQ(w24[1], 0xABFFFFFFu);
    m24.SetPixel(0x12345678, 1, 0);
    EXPECT_EQ(w24[1], 0xAB345678u);
    EXPECT_EQ(m24.GetPixel(1, 0), 0x345678u);

    PixelMap<40> m40(4, 4);
    auto* w40 = static_cast<std::uint64_t*>(m40.Tile(0));
    w40[32] = 0xFFFFFF0000000000u;  // pixel (0, 1)
    m40.SetPixel(0x1122334455667788u, 0, 1);
    EXPECT_EQ(w40[32], 0xFFFFFF4455667788u);
    EXPECT_EQ(m40.GetPixel(0, 1), 0x4455667788u);

    PixelMap<48> m48(4, 4);
    auto* w48 = static_cast<std::uint64_t*>(m48.Tile(0));
    w48[3] = 0xCDEF000000000000u;
    m48.SetPixel(0xFFFFFFFFFFFFFFFFu, 3, 0);
    EXPECT_EQ(w48[3], 0xCDEFFFFFFFFFFFFFu);

    // Lanes: a 16-bit pixel at an odd x leaves the even one of its word alone, and the reverse.
    PixelMap<16> m16(4, 1);
    m16.SetPixel(0xAAAA, 2, 0);
    m16.SetPixel(0x1234FFFF, 3, 0);
    EXPECT_EQ(m16.GetPixel(2, 0), 0xAAAAu);
    EXPECT_EQ(m16.GetPixel(3, 0), 0xFFFFu);
    EXPECT_EQ(static_cast<std::uint32_t*>(m16.Tile(0))[1], 0xFFFFAAAAu);

    PixelMap<8> m8(8, 1);
    for (std::uint32_t x = 0; x < 8; ++x) m8.SetPixel(0x100 + x, x, 0);
    m8.SetPixel(0xEE, 5, 0);
    const auto* w8 = static_cast<const std::uint32_t*>(m8.Tile(0));
    EXPECT_EQ(w8[0], 0x03020100u);
    EXPECT_EQ(w8[1], 0x0706EE04u);

    // 2 and 4 bits fill each byte from its top.
    PixelMap<2> m2(16, 1);
    m2.SetPixel(3, 0, 0);
    m2.SetPixel(1, 5, 0);
    m2.SetPixel(0xFE, 15, 0);
    EXPECT_EQ(static_cast<const std::uint32_t*>(m2.Tile(0))[0], 0x020010C0u);
    EXPECT_EQ(m2.GetPixel(0, 0), 3u);
    EXPECT_EQ(m2.GetPixel(5, 0), 1u);
    EXPECT_EQ(m2.GetPixel(15, 0), 2u);
    EXPECT_EQ(m2.GetPixel(1, 0), 0u);
    PixelMap<4> m4(8, 1);
    m4.SetPixel(0xA, 0, 0);
    m4.SetPixel(0x5, 1, 0);
    m4.SetPixel(0x3, 7, 0);
    EXPECT_EQ(static_cast<const std::uint32_t*>(m4.Tile(0))[0], 0x030000A5u);
}

TEST(PixelMap, PixelsLandInTheirTilesRowMajor) {
    PixelMap<32> map(100, 70);  // 4 x 3 tiles
    map.SetPixel(0xDEADBEEF, 70, 40);  // tile column 2, row 1: tile 6, word 8 x 32 + 6
    EXPECT_EQ(static_cast<const std::uint32_t*>(map.Tile(6))[8 * 32 + 6], 0xDEADBEEFu);
    EXPECT_EQ(map.Tile(12), nullptr);
    EXPECT_EQ(map.Tile(~std::uint64_t(0)), nullptr);
}

TEST(PixelMap, AMapOverBorrowedTilesReadsAndWritesThemInPlace) {
    // 4 x 3 tiles given in reverse order, each holding its own index in every word, which the
    // map must neither clear nor free.
    std::vector<std::vector<std::uint32_t>> blocks(12, std::vector<std::uint32_t>(1024));
    std::vector<void*> tiles;
    for (std::size_t t = 12; t-- > 0;) {
        std::fill(blocks[t].begin(), blocks[t].end(), static_cast<std::uint32_t>(t));
        tiles.push_back(blocks[t].data());
    }
    {
        PixelMap<32> map(100, 70, tiles);
        EXPECT_EQ(map.Tile(0), blocks[11].data());
        EXPECT_EQ(map.Tile(12), nullptr);
        EXPECT_EQ(map.GetPixel(99, 69), 0u);  // the last tile is the first block
        EXPECT_EQ(map.GetPixel(0, 0), 11u);
        map.SetPixel(0xDEADBEEF, 70, 40);  // tile 6: the block of index 5, word 8 x 32 + 6
        EXPECT_EQ(blocks[5][8 * 32 + 6], 0xDEADBEEFu);
        EXPECT_EQ(SetBits(*map.TakeChangedTiles()), (std::vector<std::uint64_t>{6}));
    }
    EXPECT_EQ(blocks[5][8 * 32 + 6], 0xDEADBEEFu);  // the blocks outlive the map untouched
    EXPECT_EQ(blocks[0][0], 0u);

    for (const std::size_t count : {std::size_t{11}, std::size_t{13}}) {
        const std::vector<void*> wrong(tiles.begin(), tiles.begin() + std::min<std::size_t>(count, 12));
        std::vector<void*> given = wrong;
        if (count > 12) given.push_back(tiles[0]);
        EXPECT_THROW(PixelMap<32>(100, 70, given), PixelMap<32>::PixelMapError) << count;
    }
}

TEST(PixelMap, TakesReportEachMarkOnce) {
    PixelMap<32> map(40 * 32, 2 * 32);  // 40 tile columns: two flag words a row
    map.SetPixel(1, 0, 0);
    map.SetPixel(1, 32 * 32, 0);       // tile 32, second flag word of row 0
    map.SetPixel(1, 39 * 32 + 5, 40);  // last tile of row 1
    map.MarkTileChanged(41);
    map.MarkTileChanged(41);
    map.MarkTileChanged(80);  // past the last tile: ignored
    const auto first = map.TakeChangedTiles();
    EXPECT_EQ(first->size(), 80u);
    EXPECT_EQ(SetBits(*first), (std::vector<std::uint64_t>{0, 32, 41, 79}));
    const auto second = map.TakeChangedTiles();
    EXPECT_EQ(second->size(), 80u);
    EXPECT_TRUE(second->none());
    EXPECT_NE(first.get(), second.get());
}

TEST(PixelMap, MapsBeyondTheAddressSpaceCannotBeAllocated) {
    const auto expectCantAllocate = [](auto make) {
        try {
            make();
            ADD_FAILURE() << "allocated";
        } catch (const PixelMapErrorBase& e) {
            EXPECT_EQ(e.Code(), 1);
            EXPECT_STREQ(e.what(), "PixelMapError: CantAllocate");
        }
    };
    // Tile bytes beyond 2^64, refused before anything is allocated.
    expectCantAllocate([] { PixelMap<64> map(0xFFFFFFFF, 0xFFFFFFFF); });
    expectCantAllocate([] { PixelMap<8> map(0xFFFFFFFF, 0xFFFFFFFF); });
    expectCantAllocate([] { PixelMap<2> map(0xFFFFFFFF, 0xFFFFFFFF); });
    // 2^62 bytes of tiles: the allocator refuses the table of 2^53 bytes.
    expectCantAllocate([] { PixelMap<8> map(0x80000000, 0x80000000); });
    // Each depth raises its own class.
    try {
        PixelMap<32> map(0xFFFFFFFF, 0xFFFFFFFF);
    } catch (const PixelMap<32>::PixelMapError&) {
        SUCCEED();
    } catch (...) {
        ADD_FAILURE() << "not the 32-bit map's error";
    }
}

TEST(PixelMapError, Messages) {
    const char* texts[] = {"PixelMapError: IllegalPoint",          "PixelMapError: CantAllocate",
                           "PixelMapError: UninitializedIterator", "PixelMapError: IteratingBeforeStart",
                           "PixelMapError: IteratingOffEnd",       "PixelMapError: MismatchedIterators",
                           "PixelMapError: ComparingDifferentIteratorTypes"};
    for (int code = 0; code < 7; ++code) EXPECT_STREQ(PixelMap<16>::PixelMapError(code).what(), texts[code]);
    EXPECT_STREQ(PixelMap<16>::PixelMapError(7).what(), "PixelMapError: unknown error");
    EXPECT_STREQ(PixelMap<16>::PixelMapError(-1).what(), "PixelMapError: unknown error");
}

}  // namespace
