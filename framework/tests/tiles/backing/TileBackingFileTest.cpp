#include "tiles/backing/TileBackingFile.h"

#include "../TilesTestSupport.h"

#include "RegisteredSelfTests.h"
#include "TestRoot.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>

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
