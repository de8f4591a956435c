// Word access, the row and column iterators and the flood fill of 2- and 4-bit pixel maps, checked
// against plain per-pixel reads and a breadth-first search on random maps.

#include "imaging/pixelmap/PixelMap.h"

#include <boost/dynamic_bitset.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

template <unsigned N>
using Word = typename PixelMap<N>::Word;

// A map of w x h random pixels below `values`, blotchy enough to hold regions of every shape:
// each pixel copies its left or upper neighbour with probability `keep`.
template <unsigned N>
void Randomize(PixelMap<N>& map, std::mt19937& engine, unsigned values, double keep) {
    std::uniform_int_distribution<unsigned> value(0, values - 1);
    std::uniform_real_distribution<double> coin(0, 1);
    for (std::uint32_t y = 0; y < map.Height(); ++y)
        for (std::uint32_t x = 0; x < map.Width(); ++x) {
            Word<N> v = value(engine);
            const double c = coin(engine);
            if (c < keep / 2 && x > 0) {
                v = map.GetPixel(x - 1, y);
            } else if (c < keep && y > 0) {
                v = map.GetPixel(x, y - 1);
            }
            map.SetPixel(v, x, y);
        }
}

// The 4-connected region of the seed's value, by breadth-first search.
template <unsigned N>
boost::dynamic_bitset<> Region(const PixelMap<N>& map, std::uint32_t sx, std::uint32_t sy) {
    const std::uint32_t w = map.Width(), h = map.Height();
    boost::dynamic_bitset<> in(std::size_t(w) * h);
    const Word<N> m = map.GetPixel(sx, sy);
    std::deque<std::pair<std::uint32_t, std::uint32_t>> queue{{sx, sy}};
    in.set(std::size_t(sy) * w + sx);
    while (!queue.empty()) {
        const auto [x, y] = queue.front();
        queue.pop_front();
        const std::pair<std::int64_t, std::int64_t> next[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        for (auto [nx, ny] : next) {
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            const std::size_t k = std::size_t(ny) * w + nx;
            if (in[k] || map.GetPixel(std::uint32_t(nx), std::uint32_t(ny)) != m) continue;
            in.set(k);
            queue.emplace_back(std::uint32_t(nx), std::uint32_t(ny));
        }
    }
    return in;
}

template <unsigned N>
void FillAgainstSearch(std::uint32_t w, std::uint32_t h, unsigned values, double keep, std::uint32_t seed) {
    std::mt19937 engine(seed);
    PixelMap<N> map(w, h);
    Randomize(map, engine, values, keep);
    std::uniform_int_distribution<std::uint32_t> px(0, w - 1), py(0, h - 1);
    for (int trial = 0; trial < 6; ++trial) {
        const std::uint32_t sx = px(engine), sy = py(engine);
        const Word<N> to = (map.GetPixel(sx, sy) + 1 + engine() % (values - 1)) % values;
        std::vector<Word<N>> before(std::size_t(w) * h);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) before[std::size_t(y) * w + x] = map.GetPixel(x, y);
        const boost::dynamic_bitset<> region = Region(map, sx, sy);
        map.FloodFill(to, sx, sy);
        for (std::uint32_t y = 0; y < h; ++y)
            for (std::uint32_t x = 0; x < w; ++x) {
                const std::size_t k = std::size_t(y) * w + x;
                ASSERT_EQ(map.GetPixel(x, y), region[k] ? to : before[k])
                    << N << " bits " << w << " x " << h << " seed " << seed << " fill from (" << sx << ", " << sy
                    << ") at (" << x << ", " << y << ")";
            }
        // The bits of each row's last word beyond the width stay clear.
        if (w % PixelMap<N>::kPixelsPerWord != 0) {
            for (std::uint32_t y = 0; y < h; ++y) ASSERT_EQ(map.GetWord(w - 1, y) & ~map.LastWordMask(), 0u) << "row " << y;
        }
    }
}

TEST(PixelMapFill, MatchesBreadthFirstSearchOnRandomMaps) {
    // Sizes off and on word and tile borders (2 bits: 16-pixel words, 128 x 128 tiles; 4 bits:
    // 8-pixel words, 128 x 64 tiles), blotchy maps of few values (long runs, whole words) and
    // noisy ones (regions snaking across rows in both directions).
    const std::pair<std::uint32_t, std::uint32_t> sizes[] = {{1, 1}, {1, 37}, {37, 1}, {16, 16}, {17, 9},
                                                             {130, 70}, {257, 131}, {300, 200}};
    std::uint32_t seed = 1;
    for (auto [w, h] : sizes)
        for (double keep : {0.2, 0.9, 0.98}) {
            FillAgainstSearch<2>(w, h, 2, keep, seed++);
            FillAgainstSearch<2>(w, h, 4, keep, seed++);
            FillAgainstSearch<4>(w, h, 2, keep, seed++);
            FillAgainstSearch<4>(w, h, 5, keep, seed++);
        }
}

TEST(PixelMapFill, FillsWholeMapsStopsAtOtherValuesAndNeverCrossesDiagonally) {
    PixelMap<4> map(300, 150);
    map.FloodFill(2, 299, 149);
    for (std::uint32_t y = 0; y < 150; ++y)
        for (std::uint32_t x = 0; x < 300; ++x) ASSERT_EQ(map.GetPixel(x, y), 2u);

    // A diagonal wall: the pixels (k, k) are 1; filling from the top right leaves the lower left.
    PixelMap<2> diagonal(40, 40);
    for (std::uint32_t k = 0; k < 40; ++k) diagonal.SetPixel(1, k, k);
    diagonal.FloodFill(3, 39, 0);
    EXPECT_EQ(diagonal.GetPixel(1, 0), 3u);
    EXPECT_EQ(diagonal.GetPixel(0, 1), 0u);
    EXPECT_EQ(diagonal.GetPixel(0, 39), 0u);
    EXPECT_EQ(diagonal.GetPixel(20, 20), 1u);

    // The seed already holds the value: nothing changes, and no tile is written.
    PixelMap<2> same(20, 20);
    same.TakeChangedTiles();
    same.FloodFill(0, 3, 3);
    EXPECT_TRUE(same.TakeChangedTiles()->none());
}

TEST(PixelMapFill, MarksEveryTileItWrites) {
    PixelMap<2> map(300, 300);  // 3 x 3 tiles
    for (std::uint32_t y = 0; y < 300; ++y) map.SetPixel(1, 200, y);  // a wall through tile column 1
    map.TakeChangedTiles();
    map.FloodFill(2, 0, 0);
    const auto changed = map.TakeChangedTiles();
    // Tile columns 0 and 1 are written in every tile row, column 2 never.
    for (std::size_t t = 0; t < 9; ++t) EXPECT_EQ((*changed)[t], t % 3 != 2) << t;
}

TEST(PixelMapFill, RefusesSeedsOutsideTheMap) {
    PixelMap<4> map(10, 10);
    for (auto [x, y] : {std::pair<std::uint32_t, std::uint32_t>{10, 0}, {0, 10}, {~0u, 0}}) {
        try {
            map.FloodFill(1, x, y);
            ADD_FAILURE() << "no error";
        } catch (const PixelMap<4>::PixelMapError& e) {
            EXPECT_EQ(e.Code(), 0);
            EXPECT_STREQ(e.what(), "PixelMapError: IllegalPoint");
        }
    }
    PixelMap<2> empty(0, 0);
    EXPECT_THROW(empty.FloodFill(1, 0, 0), PixelMap<2>::PixelMapError);
}

TEST(PixelMapWords, ArithmeticPlacesPixelsFromEachBytesTop) {
    // 2 bits: pixel k at bit 8 (k / 4) + 6 - 2 (k mod 4); 4 bits: at 8 (k / 2) + 4 for even k.
    EXPECT_EQ(PixelMap<2>::PixelShift(0), 6u);
    EXPECT_EQ(PixelMap<2>::PixelShift(4), 14u);
    EXPECT_EQ(PixelMap<2>::PixelShift(15), 24u);
    EXPECT_EQ(PixelMap<4>::PixelShift(0), 4u);
    EXPECT_EQ(PixelMap<4>::PixelShift(1), 0u);
    EXPECT_EQ(PixelMap<4>::PixelShift(7), 24u);
    EXPECT_EQ(PixelMap<2>::PixelMask(1), 0x30u);
    EXPECT_EQ(PixelMap<2>::Replicate(2), 0xAAAAAAAAu);
    EXPECT_EQ(PixelMap<2>::Replicate(7), 0xFFFFFFFFu);  // the low two bits only
    EXPECT_EQ(PixelMap<4>::Replicate(3), 0x33333333u);
    EXPECT_EQ(PixelMap<4>::WithPixel(0x33333333u, 2, 0xA), 0x3333A333u);
    EXPECT_EQ(PixelMap<4>::PixelOfWord(0x3333A333u, 2), 0xAu);

    PixelMap<2> map(200, 10);
    map.SetPixel(3, 0, 0);
    EXPECT_EQ(map.GetWord(0, 0), 0xC0u);
    map.SetPixel(1, 4, 0);
    EXPECT_EQ(map.GetWord(15, 0), 0x40C0u);
    EXPECT_EQ(map.TileOf(127, 0), std::make_pair(0u, 0u));
    EXPECT_EQ(map.TileOf(128, 0), std::make_pair(1u, 0u));
    EXPECT_EQ(PixelMap<4>::WordIndexInTile(130, 65), 1u * 16 + 0);

    // Whole words through the proxy; the tile is marked.
    map.TakeChangedTiles();
    map.WordRef(150, 9) = 0x12345678u;
    EXPECT_EQ(map.GetWord(144, 9), 0x12345678u);
    EXPECT_EQ(static_cast<Word<2>>(map.WordRef(159, 9)), 0x12345678u);
    const auto changed = map.TakeChangedTiles();
    EXPECT_TRUE((*changed)[1]);
    EXPECT_FALSE((*changed)[0]);
    map.SetWord(0xFFFFFFFFu, 16, 1);
    EXPECT_EQ(map.GetPixel(31, 1), 3u);
    EXPECT_EQ(map.GetPixel(32, 1), 0u);
}

TEST(PixelMapWords, LastWordMasksAndSingleTileMaps) {
    PixelMap<4> wide(100, 1);
    EXPECT_EQ(wide.WordsPerRow(), 13u);
    EXPECT_EQ(wide.LastWordMask(), 0xFFFFu);  // pixels 0 to 3 fill the first two bytes
    PixelMap<4> one(1, 1);
    EXPECT_EQ(one.TilesAcross() * one.TilesDown(), 1u);
    EXPECT_EQ(one.WordsPerRow(), 1u);
    EXPECT_EQ(one.LastWordMask(), 0xF0u);
}

// Every word the iterators visit is the word the pixel reads find, in order, across tile borders.
template <unsigned N>
void IteratorsAgainstPixels(std::uint32_t w, std::uint32_t h, std::uint32_t seed) {
    std::mt19937 engine(seed);
    PixelMap<N> map(w, h);
    Randomize(map, engine, 1u << N, 0.3);
    const std::uint32_t ppw = PixelMap<N>::kPixelsPerWord;
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint64_t count = 0;
        const PixelMap<N>& view = map;
        for (auto it = view.RowBegin(y); !(it == view.RowEnd(y)); ++it, ++count) {
            const std::uint32_t x0 = static_cast<std::uint32_t>(count * ppw);
            ASSERT_EQ(*it, map.GetWord(x0, y)) << "row " << y << " word " << count;
            for (std::uint32_t k = 0; k < ppw && x0 + k < w; ++k)
                ASSERT_EQ(PixelMap<N>::PixelOfWord(*it, k), map.GetPixel(x0 + k, y));
        }
        ASSERT_EQ(count, map.WordsPerRow());
    }
    for (std::uint32_t x = 0; x < w; x += 7) {
        std::uint32_t y = 0;
        for (auto it = map.ColumnBegin(x); !(it == map.ColumnEnd(x)); ++it, ++y)
            ASSERT_EQ(PixelMap<N>::PixelOfWord(*it, x % ppw), map.GetPixel(x, y)) << "column " << x << " row " << y;
        ASSERT_EQ(y, h);
    }
    // Writing through the iterators: every word of the last row and of column 0 inverted.
    std::vector<Word<N>> row;
    for (auto it = map.RowBegin(h - 1); !(it == map.RowEnd(h - 1)); ++it) {
        row.push_back(*it);
        *it = ~static_cast<Word<N>>(*it);
    }
    for (std::uint64_t k = 0; k < row.size(); ++k)
        ASSERT_EQ(map.GetWord(static_cast<std::uint32_t>(k * ppw), h - 1), static_cast<Word<N>>(~row[k]));
    for (auto it = map.ColumnBegin(0); !(it == map.ColumnEnd(0)); ++it) *it = 0;
    for (std::uint32_t y2 = 0; y2 < h; ++y2) ASSERT_EQ(map.GetPixel(0, y2), 0u);
}

TEST(PixelMapWords, IteratorsWalkRowsAndColumnsAcrossTiles) {
    IteratorsAgainstPixels<2>(300, 260, 5);
    IteratorsAgainstPixels<4>(300, 130, 6);
    IteratorsAgainstPixels<2>(1, 1, 7);
    IteratorsAgainstPixels<4>(129, 65, 8);
}

TEST(PixelMapWords, RowIteratorTakesTheNextTileAtItsBorder) {
    // A 4-bit row of width 300 spans 38 words; tiles hold 16 words of a row, so words 16 and 32
    // start tiles 1 and 2.
    PixelMap<4> map(300, 1);
    map.SetPixel(5, 128, 0);
    map.SetPixel(6, 256, 0);
    std::uint64_t count = 0;
    for (auto it = map.RowBegin(0); !(it == map.RowEnd(0)); ++it, ++count) {
        const auto* tile = map.TileWords(count / 16, 0);
        EXPECT_EQ(static_cast<Word<4>>(*it), tile[count % 16]);
    }
    EXPECT_EQ(count, 38u);
    EXPECT_EQ(*map.WordsFrom(128, 0), 0x50u);
    EXPECT_EQ(*map.WordsFrom(263, 0), 0x60u);
}

TEST(PixelMapWords, IteratorMisuseIsReported) {
    PixelMap<2> map(20, 3);
    auto end = map.RowEnd(1);
    EXPECT_EQ(end.Position(), 2u);
    auto code = [](auto&& f) {
        try {
            f();
        } catch (const PixelMap<2>::PixelMapError& e) {
            return e.Code();
        }
        return -1;
    };
    EXPECT_EQ(code([&] { ++end; }), 4);
    EXPECT_EQ(code([&] { static_cast<void>(static_cast<Word<2>>(*end)); }), 4);
    EXPECT_EQ(code([] { PixelMap<2>::ConstWordIterator none; ++none; }), 2);
    auto column = map.ColumnEnd(5);
    EXPECT_EQ(code([&] { ++column; }), 4);
    EXPECT_EQ(code([] { PixelMap<2>::ColumnIterator none; ++none; }), 2);
    // Different rows are simply different positions.
    EXPECT_FALSE(map.RowBegin(0) == map.RowBegin(1));
}

}  // namespace
