// The tile format is frozen: the tile engine copies tiles between stores as 4096-byte pages.
// Pattern-filled maps of every depth must give, byte for byte, the tiles that
// data/make_tile_golden.py computes from the layout table.

#include "imaging/pixelmap/PixelMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Kept in step with pattern() of make_tile_golden.py.
std::uint64_t Pattern(std::uint64_t x, std::uint64_t y) {
    std::uint64_t v = x * 0x9E3779B97F4A7C15u + y * 0xC2B2AE3D27D4EB4Fu + 0x165667B19E3779F9u;
    v ^= v >> 29;
    return v * 0xBF58476D1CE4E5B9u;
}

std::vector<unsigned char> ReadGolden(unsigned n) {
    const std::string path = std::string(LUM_TEST_DATA_DIR) + "/tiles_" + std::to_string(n) + ".bin";
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

template <unsigned N>
void ExpectGoldenTiles() {
    SCOPED_TRACE("bits per pixel " + std::to_string(N));
    using Map = PixelMap<N>;
    const std::uint32_t width = Map::kTileWidth + 5, height = Map::kTileHeight + 3;
    Map map(width, height);
    ASSERT_EQ(map.TilesAcross(), 2u);
    ASSERT_EQ(map.TilesDown(), 2u);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            map.SetPixel(static_cast<typename Map::Word>(Pattern(x, y)), x, y);

    const std::vector<unsigned char> golden = ReadGolden(N);
    ASSERT_EQ(golden.size(), 4u * 4096);
    for (std::uint32_t t = 0; t < 4; ++t) {
        const auto* tile = static_cast<const unsigned char*>(map.Tile(t));
        ASSERT_NE(tile, nullptr);
        const unsigned char* expected = golden.data() + 4096 * t;
        if (std::memcmp(tile, expected, 4096) == 0) continue;
        for (std::size_t i = 0; i < 4096; ++i) {
            if (tile[i] == expected[i]) continue;
            ADD_FAILURE() << "tile " << t << " differs first at byte " << i << ": " << int(tile[i]) << " instead of "
                          << int(expected[i]);
            break;
        }
    }
    // Reading back gives the pattern cut to N bits.
    const std::uint64_t mask = N == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << N) - 1;
    for (std::uint32_t y = 0; y < height; y += 7)
        for (std::uint32_t x = 0; x < width; x += 3)
            ASSERT_EQ(map.GetPixel(x, y), Pattern(x, y) & mask) << x << ", " << y;
}

TEST(PixelMapGolden, TilesOfEveryDepthMatchTheLayoutTable) {
    ExpectGoldenTiles<2>();
    ExpectGoldenTiles<4>();
    ExpectGoldenTiles<8>();
    ExpectGoldenTiles<16>();
    ExpectGoldenTiles<24>();
    ExpectGoldenTiles<32>();
    ExpectGoldenTiles<40>();
    ExpectGoldenTiles<48>();
    ExpectGoldenTiles<64>();
}

}  // namespace
