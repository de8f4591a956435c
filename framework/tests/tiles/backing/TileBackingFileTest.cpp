#include "tiles/backing/TileBackingFile.h"

#include "../TilesTestSupport.h"

#include "RegisteredSelfTests.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

namespace {

using Tile = std::array<std::uint64_t, 512>;

Tile Varied(std::uint64_t seed) {
    Tile tile;
    for (std::size_t i = 0; i < tile.size(); ++i) tile[i] = seed * 0x9E3779B97F4A7C15u + i;
    return tile;
}

Tile Uniform(std::uint64_t word) {
    Tile tile;
    tile.fill(word);
    return tile;
}

Tile Read(TileBackingFile& file, std::uint32_t id) {
    Tile tile;
    file.ReadTile(id, tile.data());
    return tile;
}

TEST(TileBackingFile, RegisteredSelfTestPasses) { ExpectRegisteredSelfTestsPass({"TestTileBackingFile"}); }

TEST(TileBackingFile, NewTilesReadAsTheFillValueWithoutFileSpace) {
    TileBackingFile file(0x0123456789ABCDEFu);
    EXPECT_EQ(file.NewTiles(300), 0u);
    EXPECT_EQ(file.NewTile(), 300u);
    EXPECT_EQ(file.LogicalSections(), 2u);
    EXPECT_EQ(Read(file, 299), Uniform(0x0123456789ABCDEFu));
    EXPECT_EQ(file.FileBytes(), 0u);
}

TEST(TileBackingFile, ATileGoingUniformAndBackKeepsItsPlace) {
    TileBackingFile file(0);
    file.NewTiles(3 * TileBackingFile::kTilesPerSection);
    // Logical section 2 is the first to need file space, so it gets physical section 0.
    const Tile first = Varied(1);
    file.WriteTile(600, first.data());
    EXPECT_EQ(file.PhysicalSections(), 1u);
    EXPECT_EQ(file.FileBytes(), (600u % 256 + 1) * 4096u);
    file.WriteTile(600, Uniform(7).data());
    EXPECT_EQ(Read(file, 600), Uniform(7));
    EXPECT_EQ(file.PhysicalSections(), 1u);
    const Tile again = Varied(2);
    file.WriteTile(600, again.data());
    EXPECT_EQ(Read(file, 600), again);
    EXPECT_EQ(file.PhysicalSections(), 1u);
    EXPECT_EQ(file.FileBytes(), (600u % 256 + 1) * 4096u);  // the same place, not a new one
    // A tile with a single differing word at the very end is not uniform.
    Tile almost = Uniform(5);
    almost[511] = 6;
    file.WriteTile(0, almost.data());
    EXPECT_EQ(Read(file, 0), almost);
    EXPECT_EQ(file.PhysicalSections(), 2u);
}

TEST(TileBackingFile, TheTemporaryFileHasNoNameWhileOpen) {
    TestRoot root;
    {
        TileBackingFile file(0);
        file.NewTiles(4);
        const Tile tile = Varied(3);
        file.WriteTile(1, tile.data());
        EXPECT_EQ(Read(file, 1), tile);
        // Nothing to be left behind by a crash: the folder holds no file at all.
        EXPECT_TRUE(std::filesystem::is_empty(root.Temp()));
    }
    EXPECT_TRUE(std::filesystem::is_empty(root.Temp()));
}

TEST(TileBackingFile, AFailedWriteLeavesAUniformTileAsItWas) {
    auto disk = std::make_shared<FlakyDisk>();
    TileBackingFile file(0, disk);
    file.NewTiles(2);
    file.WriteTile(0, Uniform(9).data());
    disk->full = true;
    const Tile tile = Varied(4);
    EXPECT_THROW(file.WriteTile(0, tile.data()), File::Exception);
    EXPECT_EQ(Read(file, 0), Uniform(9));
    disk->full = false;
    file.WriteTile(0, tile.data());
    EXPECT_EQ(Read(file, 0), tile);
}

// Sections are given out in megabytes, but the file takes no more room than its stored tiles (a
// section's untouched tiles take none, however its space is given out), keeps the length of its
// last stored tile, and reads back every tile.
TEST(TileBackingFile, TheFileTakesNoMoreRoomThanItsStoredTiles) {
    const auto system = File::CreateTempFile(UTF8String(), UTF8String("lumtmp"), true);
    const std::string name = system->GetName().s;
    TileBackingFile file(0, system);
    file.NewTiles(4 * TileBackingFile::kTilesPerSection);
    std::vector<std::uint32_t> ids;
    std::vector<Tile> tiles;
    const auto run = [&](std::uint32_t first, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) ids.push_back(first + i), tiles.push_back(Varied(first + i));
    };
    run(0, 64);     // a whole batch at the start of section 0
    run(300, 1);    // one tile of section 1
    run(700, 1);    // one tile of section 2
    run(800, 40);   // a run from the middle of section 3
    std::size_t at = 0;
    for (const std::size_t count : {64, 1, 1, 40}) {
        std::vector<const void*> pieces;
        for (std::size_t i = 0; i < count; ++i) pieces.push_back(tiles[at + i].data());
        file.WriteTiles(ids.data() + at, pieces.data(), count);
        at += count;
    }
    struct stat status {};
    ASSERT_EQ(::stat(name.c_str(), &status), 0);
    const std::uint64_t stored = ids.size() * std::uint64_t{TileBackingFile::kTileBytes};
    EXPECT_LE(static_cast<std::uint64_t>(status.st_blocks) * 512, stored + 64 * 1024);
    EXPECT_EQ(file.FileBytes(), (3 * std::uint64_t{TileBackingFile::kTilesPerSection} + 800 % 256 + 40) * 4096);
    for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(Read(file, ids[i]), tiles[i]) << ids[i];
}

// Batches written at once keep every byte: runs of consecutive tiles (one write each), scattered
// tiles, runs given out of order, uniform tiles among stored ones, over a file of the system
// (positioned writes) and over another file; checked against an in-memory model.
TEST(TileBackingFile, BatchedWritesKeepEveryByte) {
    for (const bool systemFile : {true, false}) {
        SCOPED_TRACE(systemFile ? "system file" : "other file");
        TileBackingFile file(0x5A5A5A5A5A5A5A5Au,
                             systemFile ? File::CreateAnonymousTempFile(UTF8String(), UTF8String("lumtmp"))
                                        : std::shared_ptr<File::IFileAccess>(std::make_shared<FlakyDisk>()));
        constexpr std::uint32_t kTiles = 1300;  // six logical sections, the last one partial
        file.NewTiles(kTiles);
        std::vector<Tile> model(kTiles, Uniform(0x5A5A5A5A5A5A5A5Au));
        std::vector<bool> sectionUsed(kTiles / TileBackingFile::kTilesPerSection + 1, false);
        std::mt19937_64 random(systemFile ? 7 : 8);
        std::vector<Tile> batch(TileBackingFile::kMaxWriteBatch);
        std::vector<std::uint32_t> ids;
        std::vector<const void*> pieces;
        for (int round = 0; round < 400; ++round) {
            const auto count = static_cast<std::uint32_t>(1 + random() % TileBackingFile::kMaxWriteBatch);
            ids.clear();
            switch (round % 3) {
                case 0:  // a run, possibly across a section's end
                case 1: {  // the same run, shuffled
                    const auto first = static_cast<std::uint32_t>(random() % (kTiles - count + 1));
                    for (std::uint32_t i = 0; i < count; ++i) ids.push_back(first + i);
                    if (round % 3 == 1) std::shuffle(ids.begin(), ids.end(), random);
                    break;
                }
                default:  // scattered distinct tiles
                    while (ids.size() < count) {
                        const auto id = static_cast<std::uint32_t>(random() % kTiles);
                        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
                    }
            }
            pieces.clear();
            for (std::uint32_t i = 0; i < count; ++i) {
                batch[i] = random() % 4 == 0 ? Uniform(random()) : Varied(random());
                if (random() % 8 == 0) batch[i][random() % 512] ^= 1;  // differs in one word only
                model[ids[i]] = batch[i];
                const bool uniform = std::all_of(batch[i].begin(), batch[i].end(), [&](std::uint64_t w) { return w == batch[i][0]; });
                if (!uniform) sectionUsed[ids[i] / TileBackingFile::kTilesPerSection] = true;
                pieces.push_back(batch[i].data());
            }
            file.WriteTiles(ids.data(), pieces.data(), count);
            if (round % 100 == 99) {
                int wrong = 0;
                for (std::uint32_t id = 0; id < kTiles; ++id) wrong += Read(file, id) != model[id];
                ASSERT_EQ(wrong, 0) << "after round " << round;
            }
        }
        // File space is given out per logical section that ever held a stored tile, never more.
        EXPECT_EQ(file.PhysicalSections(), static_cast<std::uint32_t>(std::count(sectionUsed.begin(), sectionUsed.end(), true)));
    }
}

// A batch that fails part-way stores the tiles written before the failure; the others keep what
// they held when they were uniform.
TEST(TileBackingFile, ABatchFailingPartWayKeepsTheTilesNotWritten) {
    auto disk = std::make_shared<FlakyDisk>();
    TileBackingFile file(0, disk);
    file.NewTiles(4);
    for (std::uint32_t id = 0; id < 4; ++id) file.WriteTile(id, Uniform(id + 1).data());
    const std::array<Tile, 4> tiles{Varied(10), Varied(11), Varied(12), Varied(13)};
    const std::array<std::uint32_t, 4> ids{0, 1, 2, 3};
    const std::array<const void*, 4> pieces{tiles[0].data(), tiles[1].data(), tiles[2].data(), tiles[3].data()};
    disk->writesLeft = 2;
    EXPECT_THROW(file.WriteTiles(ids.data(), pieces.data(), 4), File::Exception);
    disk->writesLeft = -1;
    EXPECT_EQ(Read(file, 0), tiles[0]);
    EXPECT_EQ(Read(file, 1), tiles[1]);
    EXPECT_EQ(Read(file, 2), Uniform(3));
    EXPECT_EQ(Read(file, 3), Uniform(4));
}

TEST(TileBackingFile, IdsBeyondThirtyTwoBitsAreRefusedBeforeAnythingChanges) {
    TileBackingFile file(0);
    file.NewTiles(10);
    EXPECT_THROW(file.NewTiles(TileBackingFile::kMaxTiles), TileBackingFile::Error);
    EXPECT_EQ(file.TileCount(), 10u);
    EXPECT_EQ(file.NewTile(), 10u);
}

TEST(TileBackingFile, IdsOutsideTheFileAreFailedChecks) {
    TileBackingFile file(0);
    file.NewTiles(1);
    Tile tile = Varied(5);
    const auto texts = FailedChecksDuring([&] {
        file.WriteTile(1, tile.data());
        file.ReadTile(1, tile.data());
    });
    EXPECT_TRUE(Mentions(texts, "logical_tid < fTiles"));
    EXPECT_EQ(file.FileBytes(), 0u);
}

}  // namespace
