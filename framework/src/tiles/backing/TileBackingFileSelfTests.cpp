// The registered self-test of the tile backing file: consecutive ids over two million tiles,
// uniform tiles that cost no file space, and sections given out as tiles first need them.

#include "tiles/backing/TileBackingFile.h"

#include "runtime/selftest/UnitTests.h"

#include <cstdint>
#include <vector>

namespace {

constexpr std::uint32_t kTileBytes = TileBackingFile::kTileBytes;

struct alignas(8) Tile {
    unsigned char bytes[kTileBytes];
};

bool FilledWith(const Tile& tile, unsigned start, unsigned step) {
    for (unsigned i = 0; i < kTileBytes; ++i)
        if (tile.bytes[i] != static_cast<unsigned char>(start + i * step)) return false;
    return true;
}

void Fill(Tile& tile, unsigned start, unsigned step) {
    for (unsigned i = 0; i < kTileBytes; ++i) tile.bytes[i] = static_cast<unsigned char>(start + i * step);
}

// Each of the tiles written reads back as the pattern `start(t) + j * step`.
template <class Start>
bool ReadsBack(TileBackingFile& file, const std::vector<std::uint32_t>& ids, unsigned step, Start start) {
    Tile tile;
    for (std::uint32_t t : ids) {
        file.ReadTile(t, &tile);
        if (!FilledWith(tile, start(t), step)) return false;
    }
    return true;
}

void TestTileBackingFile() {
    TileBackingFile backingFile(0);
    constexpr std::uint32_t tiles = 2097152;
    std::vector<std::uint32_t> ids(tiles);
    for (std::uint32_t i = 0; i < tiles; ++i) ids[i] = backingFile.NewTile();
    bool consecutive = true;
    for (std::uint32_t i = 0; i < tiles; ++i) consecutive = consecutive && (i == 0 || ids[i] == 1 + ids[i - 1]);
    UNIT_TEST_CHECK(consecutive);
    UNIT_TEST_CHECK(backingFile.LogicalSections() == tiles / TileBackingFile::kTilesPerSection);
    UNIT_TEST_CHECK(backingFile.PhysicalSections() == 0);

    Tile tile;
    backingFile.ReadTile(ids[0], &tile);
    UNIT_TEST_CHECK(FilledWith(tile, 0, 0));

    const std::uint32_t first = ids.front(), last = ids.back();
    const auto middle = [](std::uint32_t i) { return i + i / 3; };
    std::vector<std::uint32_t> written = {first, last};
    for (std::uint32_t i = 1; i < 640; ++i) written.push_back(ids[i]);
    const auto uniformStart = [&](std::uint32_t t) { return t == first ? 'a' : t == last ? 'b' : middle(t); };

    // Uniform contents: no file space at all.
    Fill(tile, 'a', 0);
    backingFile.WriteTile(first, &tile);
    Fill(tile, 'b', 0);
    backingFile.WriteTile(last, &tile);
    for (std::uint32_t i = 1; i < 640; ++i) {
        Fill(tile, middle(i), 0);
        backingFile.WriteTile(ids[i], &tile);
    }
    UNIT_TEST_CHECK(backingFile.PhysicalSections() == 0);
    UNIT_TEST_CHECK(backingFile.FileBytes() == 0);
    UNIT_TEST_CHECK(ReadsBack(backingFile, written, 0, uniformStart));

    // Varied contents: a section per logical section, in the order first needed.
    Fill(tile, 'a', 1);
    backingFile.WriteTile(first, &tile);
    UNIT_TEST_CHECK(backingFile.PhysicalSections() == 1);
    Fill(tile, 'b', 1);
    backingFile.WriteTile(last, &tile);
    UNIT_TEST_CHECK(backingFile.PhysicalSections() == 2);
    for (std::uint32_t i = 1; i < 640; ++i) {
        Fill(tile, middle(i), 1);
        backingFile.WriteTile(ids[i], &tile);
    }
    UNIT_TEST_CHECK(backingFile.PhysicalSections() == 4);
    UNIT_TEST_CHECK(ReadsBack(backingFile, written, 1, uniformStart));
}

const UnitTests::Register registerTestTileBackingFile("TestTileBackingFile", TestTileBackingFile);

}  // namespace
