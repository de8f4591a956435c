// Built-in tests of the pixel archive and of the LZJB block format it stores tiles in, run from
// the Test menu.

#include "tiles/archive/PixelArchive.h"

#include "numerics/random/SmallPRNG.h"
#include "runtime/files/Folders.h"
#include "runtime/persist/LZJB.h"
#include "runtime/selftest/UnitTests.h"

#include <vector>

namespace {

// One geometry and the results worked out by hand for it: the tile grid and the extent of the tile
// at column 0, row 0.
struct Case {
    std::uint32_t bits, samples, width, height, tileWidth, tileHeight, tilesWide, tilesHigh, tile00Width, tile00Height,
        tile00RowBytes;
};

// The cases cover images smaller than a tile, a second column only, a second row only with 16-bit
// samples, and a full grid. In the last, 1000 / 256 rounds up to 4 columns and 1000 / 128 to 8
// rows, and a whole row of a tile is 256 x 4 = 1024 bytes.
constexpr Case kCases[] = {
    {8, 2, 1, 1, 256, 256, 1, 1, 1, 1, 2},
    {8, 4, 20, 10, 256, 256, 1, 1, 20, 10, 80},
    {8, 2, 200, 10, 128, 128, 2, 1, 128, 10, 256},
    {16, 4, 20, 200, 128, 128, 1, 2, 20, 128, 160},
    {8, 4, 1000, 1000, 256, 128, 4, 8, 256, 128, 1024},
};

// Differs for each tile while both indices are below 16, so a tile read from the wrong entry shows
// up. The largest value in these cases is 7 x 16 + 3 = 115, which cannot be mistaken for the 0xff
// filler.
std::uint8_t TileByte(std::uint32_t column, std::uint32_t row) { return static_cast<std::uint8_t>(row * 16 + column); }

// A template because the writer and the reader offer the same accessors without a common base
// class.
template <class Archive>
void CheckGeometry(const Archive& archive, const Case& c) {
    UNIT_TEST_CHECK(archive.BitsPerSample() == c.bits && archive.SamplesPerPixel() == c.samples);
    UNIT_TEST_CHECK(archive.ImageWidth() == c.width && archive.ImageHeight() == c.height);
    UNIT_TEST_CHECK(archive.TileWidth() == c.tileWidth && archive.TileHeight() == c.tileHeight);
    UNIT_TEST_CHECK(archive.TilesWide() == c.tilesWide && archive.TilesHigh() == c.tilesHigh);
    const PixelArchive::Dimensions d = archive.TileDimensions(0, 0);
    UNIT_TEST_CHECK(d.fX0 == 0 && d.fY0 == 0 && d.fX1 == c.tile00Width && d.fY1 == c.tile00Height);
    UNIT_TEST_CHECK(d.fRowBytes == c.tile00RowBytes);
}

// Writes every tile of a case, then reads them all back through a new object, so that only what
// reached the file counts. The inner block destroys the writer, and its hold on the file, before
// the reader opens the same path.
void RunCase(const UTF8String& path, const Case& c, std::uint8_t method) {
    {
        // kCreate empties the file the previous case left.
        PixelArchiveWriter writer(File::Open(path, File::kCreate), c.bits, c.samples, c.width, c.height, c.tileWidth,
                                  c.tileHeight);
        writer.SetCompressionMethod(method);
        // The same checks run on the writer and later on the reader, which shows that the geometry
        // survives the trip through the index.
        CheckGeometry(writer, c);
        for (std::uint32_t row = 0; row < writer.TilesHigh(); ++row) {
            for (std::uint32_t column = 0; column < writer.TilesWide(); ++column) {
                const PixelArchive::Dimensions d = writer.TileDimensions(column, row);
                const std::vector<std::uint8_t> tile(std::size_t{d.fY1 - d.fY0} * d.fRowBytes, TileByte(column, row));
                writer.WriteRows(tile.data(), static_cast<std::uint32_t>(tile.size()), column, row);
            }
        }
        writer.Close();
    }
    PixelArchive reader(File::Open(path, File::kRead));
    UNIT_TEST_CHECK(reader.IsReadable());
    CheckGeometry(reader, c);
    for (std::uint32_t row = 0; row < reader.TilesHigh(); ++row) {
        for (std::uint32_t column = 0; column < reader.TilesWide(); ++column) {
            const PixelArchive::Dimensions d = reader.TileDimensions(column, row);
            const std::uint32_t size = (d.fY1 - d.fY0) * d.fRowBytes;
            // One byte more than the tile, which the read must leave alone.
            std::vector<std::uint8_t> buffer(std::size_t{size} + 1, 0xff);
            reader.ReadRows(buffer.data(), size, column, row);
            // Each tile is filled with a single value, so its first and last bytes show whether it
            // is the right tile and was filled to its end. The index size - 1 needs a tile that is
            // not empty, which holds in every case.
            UNIT_TEST_CHECK(buffer[0] == TileByte(column, row) && buffer[size - 1] == TileByte(column, row));
            UNIT_TEST_CHECK(buffer[size] == 0xff);
        }
    }
    // The edge tiles of the largest case are cut at the image's edge.
    if (c.width == 1000) {
        // Column 3 starts at 3 x 256 = 768 and row 7 at 7 x 128 = 896, which leaves 232 and 104
        // pixels of the 1000.
        const PixelArchive::Dimensions corner = reader.TileDimensions(3, 7);
        UNIT_TEST_CHECK(corner.fX1 - corner.fX0 == 232 && corner.fY1 - corner.fY0 == 104);
    }
}

void TestPixelArchive() {
    // A name of its own: two copies of the program may run their self-tests at once.
    const UTF8String path = File::CreateTemp(File::GetTempFolder(), UTF8String("LumoraTestPixelArchive"))->GetName();
    // Five geometries by two methods make ten round trips over one path, so the file is deleted
    // only after the last.
    for (const std::uint8_t method : {PixelArchives::kMethodStored, PixelArchives::kMethodLZJB})
        for (const Case& c : kCases) RunCase(path, c, method);
    File::Delete(path);
}

// Compresses a mix of random and repeated bytes as one block and expects the same bytes back.
void TestLZJB() {
    // Runs of 1 to 128 random bytes, each followed by i copies of one random byte, i = 1..256,
    // three times over.
    SmallPRNG random;
    std::vector<std::uint8_t> data;
    for (int pass = 0; pass < 3; ++pass) {
        for (std::uint32_t i = 1; i <= 256; ++i) {
            const std::uint32_t run = (random.Next() & 0x7F) + 1;
            for (std::uint32_t k = 0; k < run; ++k) data.push_back(static_cast<std::uint8_t>(random.Next()));
            // A longest match covers 528 / 8 = 66 bytes, so the longer repeats need several
            // matches in a row. Over three passes the repeats alone come to 3 x 32896 = 98688
            // bytes.
            data.insert(data.end(), i, static_cast<std::uint8_t>(random.Next()));
        }
    }
    std::vector<std::uint8_t> block(data.size() + 8);
    const std::size_t length = LZJB::CompressBlock(block.data(), data.data(), data.size());
    UNIT_TEST_CHECK(length < data.size() + 8);
    std::vector<std::uint8_t> back(data.size());
    // Gets the compressed length and not the size of the vector, so the unused end of the block
    // plays no part.
    UNIT_TEST_CHECK(LZJB::DecompressBlock(back.data(), block.data(), length));
    UNIT_TEST_CHECK(back == data);
}

// These objects exist for their constructors, which take each test's name and function during
// static initialisation.
const UnitTests::Register kPixelArchive("TestPixelArchive", TestPixelArchive);
const UnitTests::Register kLZJB("TestLZJB", TestLZJB);

}  // namespace
