// Drawing threads mark tiles without locks while another thread takes the marks. Run under
// ThreadSanitizer as well: the taker reads each reported tile's pixel, which only the release
// of the mark and the acquire of the take order after the writer's plain store.

#include "imaging/pixelmap/PixelMap.h"
#include "imaging/tiling/ImageTiling.h"

#include <boost/dynamic_bitset.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kWriters = 4;

// Pixel of tile t that its writer sets, inside the tile and varying with t.
template <unsigned N>
void PixelOfTile(const PixelMap<N>& map, std::uint64_t t, std::uint32_t& x, std::uint32_t& y) {
    const std::uint64_t column = t % map.TilesAcross(), row = t / map.TilesAcross();
    x = static_cast<std::uint32_t>(column * PixelMap<N>::kTileWidth + t % PixelMap<N>::kTileWidth);
    y = static_cast<std::uint32_t>(row * PixelMap<N>::kTileHeight + t % PixelMap<N>::kTileHeight);
}

template <unsigned N>
typename PixelMap<N>::Word ValueOfTile(std::uint64_t t) {
    return static_cast<typename PixelMap<N>::Word>(1 + t % 250);
}

template <unsigned N>
void RunWritersAndTaker(std::uint32_t width, std::uint32_t height) {
    auto map = std::make_shared<PixelMap<N>>(width, height);
    const std::uint64_t tiles = map->TilesAcross() * map->TilesDown();
    // The last writer goes through a tiled view: it stores into the tile's words, then marks.
    ImageTiling::GenericWrapper view(map.get(), N, 1);
    std::atomic<unsigned> running{kWriters};

    std::vector<std::thread> writers;
    for (unsigned k = 0; k < kWriters; ++k) {
        writers.emplace_back([&, k] {
            for (std::uint64_t t = k; t < tiles; t += kWriters) {
                std::uint32_t x = 0, y = 0;
                PixelOfTile(*map, t, x, y);
                if (k + 1 < kWriters) {
                    map->SetPixel(ValueOfTile<N>(t), x, y);
                } else {
                    auto* words = static_cast<typename PixelMap<N>::Word*>(view.GetTile(static_cast<std::uint32_t>(t)));
                    const std::uint32_t tx = x % PixelMap<N>::kTileWidth, ty = y % PixelMap<N>::kTileHeight;
                    const unsigned perWord = PixelMaps::Layout<N>::kPixelsPerWord;
                    words[ty * PixelMaps::Layout<N>::kWordsPerTileRow + tx / perWord] |=
                        ValueOfTile<N>(t) << PixelMaps::Layout<N>::LaneShift(tx % perWord);
                    view.MarkTileChanged(static_cast<std::uint32_t>(t));
                    view.ReleaseTile(words);
                }
            }
            running.fetch_sub(1, std::memory_order_release);
        });
    }

    std::vector<unsigned> reported(tiles, 0);
    std::uint64_t wrongValues = 0;
    const auto take = [&] {
        const auto set = map->TakeChangedTiles();
        EXPECT_EQ(set->size(), tiles);
        for (auto t = set->find_first(); t != ChangedTileSet::npos; t = set->find_next(t)) {
            ++reported[t];
            std::uint32_t x = 0, y = 0;
            PixelOfTile(*map, t, x, y);
            if (map->GetPixel(x, y) != ValueOfTile<N>(t)) ++wrongValues;
        }
    };
    while (running.load(std::memory_order_acquire) != 0) take();
    for (std::thread& w : writers) w.join();
    take();

    EXPECT_EQ(wrongValues, 0u);
    std::uint64_t notOnce = 0;
    for (unsigned count : reported) notOnce += count != 1;
    EXPECT_EQ(notOnce, 0u);
}

TEST(PixelMapMarks, ConcurrentMarksAreTakenExactlyOnce32) { RunWritersAndTaker<32>(45 * 32, 30 * 32); }

TEST(PixelMapMarks, ConcurrentMarksAreTakenExactlyOnce8) { RunWritersAndTaker<8>(150 * 64 + 7, 9 * 64); }

}  // namespace
