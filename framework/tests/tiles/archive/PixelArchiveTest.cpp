/*
 * Tests the pixel archive's reader and writer against each other, against a layout put together by
 * hand and against committed files. An archive is a 32-byte head with a signature and the index
 * offset, then the tiles' stored bytes, then an index with the geometry and the tiles' offsets,
 * lengths and methods, then the signature again. Most tests write to an anonymous temporary file,
 * close the writer and open the result, often after copying it to memory and altering bytes at
 * positions counted from the head or the index. Errors are compared by their text.
 */
#include "tiles/archive/PixelArchive.h"

#include "../TilesTestSupport.h"

#include "AllocationProbe.h"
#include "CompressedTestData.h"
#include "ExceptionText.h"
#include "RegisteredSelfTests.h"
#include "TestRoot.h"

#include "numerics/random/SmallPRNG.h"
#include "runtime/persist/LZJB.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <array>
#include <optional>
#include <thread>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using PixelArchives::Geometry;

// The tests compare whole messages with these texts, so a reworded message in the archive code has
// to be changed here too.
constexpr const char* kCorrupted = "Pixel archive has been corrupted.";
constexpr const char* kUnknownMethod = "Unknown compression method in pixel archive";
constexpr const char* kTooOld = "This version of Lumora is too old to read the pixel archive";

// Tiles at the right and bottom edges are cut to the image: with 40 x 30 pixels of 4 bytes in
// tiles of 16 x 16, the last tile has 14 rows of 32 bytes, 448 in all.
std::uint32_t TileSize(const PixelArchive::Dimensions& d) { return (d.fY1 - d.fY0) * d.fRowBytes; }

// The tile's pixels: random bytes, or a smooth ramp that compresses.
Bytes TilePixels(const PixelArchive::Dimensions& d, std::uint32_t seed, bool smooth) {
    Bytes bytes(TileSize(d));
    if (smooth) {
        // Each value is repeated seven times and wraps at 256: seed 1 gives seven bytes of 1, then
        // seven of 2.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(seed + i / 7);
    } else {
        SmallPRNG(seed).Fill(bytes.data(), bytes.size());
    }
    return bytes;
}

// An archive of `g` written tile by tile with the methods in turn, read back into memory; the
// tiles' pixels go to `tiles` in index order.
Bytes WriteArchive(const Geometry& g, const std::vector<std::uint8_t>& methods, std::vector<Bytes>* tiles = nullptr) {
    auto file = File::CreateAnonymousTempFile(UTF8String(), UTF8String("lumtmp"));
    PixelArchiveWriter writer(file, g.bitsPerSample, g.samplesPerPixel, g.imageWidth, g.imageHeight, g.tileWidth, g.tileHeight);
    std::size_t k = 0;
    for (std::uint32_t row = 0; row < writer.TilesHigh(); ++row) {
        for (std::uint32_t column = 0; column < writer.TilesWide(); ++column, ++k) {
            writer.SetCompressionMethod(methods[k % methods.size()]);
            // Tiles 2, 5, 8 and so on get random bytes, the others a ramp. With the methods {0, 1,
            // 2} the random tiles are therefore the zlib ones.
            const Bytes pixels = TilePixels(writer.TileDimensions(column, row), static_cast<std::uint32_t>(k + 1), k % 3 != 2);
            writer.WriteRows(pixels.data(), static_cast<std::uint32_t>(pixels.size()), column, row);
            if (tiles) tiles->push_back(pixels);
        }
    }
    // The index and the closing signature are written on closing, so the size must be taken after
    // this.
    writer.Close();
    Bytes bytes(file->GetSize());
    file->SetPointer(File::kSeekBegin, 0);
    file->Read(bytes.data(), bytes.size());
    return bytes;
}

// The file is made from two pointers into `bytes`, so the vector should outlive the archive that
// reads it, as it does in the tests here.
std::shared_ptr<File::IFileAccess> MemoryFile(const Bytes& bytes) {
    return std::make_shared<File::ReadOnlyMemFile>(bytes.data(), bytes.data() + bytes.size(), UTF8String("archive"));
}

// The tile read back, or the text of the error.
std::string ReadTile(PixelArchive& archive, std::uint32_t column, std::uint32_t row, Bytes& out) {
    const PixelArchive::Dimensions d = archive.TileDimensions(column, row);
    // One guard byte lies past the tile, and the reader is told the size without it. It also keeps
    // the buffer from being empty for tiles of 0 bytes.
    out.assign(TileSize(d) + 1, 0xEE);
    const std::string error = TextOf([&] { archive.ReadRows(out.data(), TileSize(d), column, row); });
    EXPECT_EQ(out.back(), 0xEE) << "a read wrote past the tile";
    out.pop_back();
    return error;
}

// Appends the value's bytes in the order this machine holds them. The width comes from the type,
// which is why callers spell it out, as in std::uint64_t{32} for an eight-byte offset.
template <class T>
void Put(Bytes& bytes, T value) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

// The runtime's file self-tests work on fixed file names in the temporary folder: a private root
// keeps test programs running side by side off each other's files.
TEST(PixelArchive, RegisteredSelfTestsPass) {
    const TestRoot root;
    ExpectRegisteredSelfTestsPass({"TestLZJB", "TestPixelArchive"});
}

// The archive's self-test takes a file of its own, so that two copies of the program running
// their self-tests at once (two threads here, in one temporary folder) do not write one file.
TEST(PixelArchive, SelfTestsRunningAtOnceTakeFilesOfTheirOwn) {
    const TestRoot root;
    const UnitTests::Entry* archive = nullptr;
    for (const UnitTests::Entry& entry : UnitTests::List())
        if (std::strcmp(entry.name, "TestPixelArchive") == 0) archive = &entry;
    ASSERT_NE(archive, nullptr);
    // An array of bool gives each thread an object of its own to write; a std::vector<bool> would
    // pack the results into shared bytes and make the writes race.
    std::array<bool, 4> passed{};
    std::vector<std::thread> threads;
    for (bool& result : passed) threads.emplace_back([&result, archive] { result = UnitTests::RunOne(*archive); });
    // The results may be read only after the joins, which also keep `passed` alive for as long as
    // the threads refer to it.
    for (std::thread& thread : threads) thread.join();
    for (const bool result : passed) EXPECT_TRUE(result);
}

TEST(PixelArchive, BytesAreLaidOutAsTheFormatSays) {
    // 3 x 2 pixels of one 8-bit sample in tiles of 2 x 2: two tiles, the second one pixel wide;
    // the first stored plainly, the second as an LZJB block.
    auto file = File::CreateAnonymousTempFile(UTF8String(), UTF8String("lumtmp"));
    PixelArchiveWriter writer(file, 8, 1, 3, 2, 2, 2);
    writer.SetCompressionMethod(PixelArchives::kMethodStored);
    const Bytes first = {1, 2, 3, 4}, second = {5, 6};
    writer.WriteRows(first.data(), 4, 0, 0);
    writer.SetCompressionMethod(PixelArchives::kMethodLZJB);
    writer.WriteRows(second.data(), 2, 1, 0);
    writer.Close();

    // The expected block comes from the same LZJB code the archive uses, so this test fixes where
    // the block lies, not how it is compressed.
    Bytes block(LZJB::BlockBound(2));
    block.resize(LZJB::CompressBlock(block.data(), second.data(), 2));
    Bytes expected(PixelArchives::kSignature.begin(), PixelArchives::kSignature.end());
    // The head takes 32 bytes: 16 of signature, 8 for this offset and 8 of zero. The plainly
    // stored tile adds 4, and the index follows the second tile's block.
    const std::uint64_t index = 32 + 4 + block.size();
    Put(expected, index);
    Put(expected, std::uint64_t{0});
    expected.insert(expected.end(), first.begin(), first.end());
    expected.insert(expected.end(), block.begin(), block.end());
    expected.push_back(0);  // index version
    // In order: bits per sample, samples per pixel, image width and height, tile width and height,
    // and a zero word.
    for (const std::uint32_t word : {8u, 1u, 3u, 2u, 2u, 2u, 0u}) Put(expected, word);
    // The index keeps one array per property, not one record per tile: both offsets (32, and 32 +
    // 4 = 36), then both lengths, then both methods.
    Put(expected, std::uint64_t{32});
    Put(expected, std::uint64_t{36});
    Put(expected, std::uint32_t{4});
    Put(expected, static_cast<std::uint32_t>(block.size()));
    expected.push_back(0);
    expected.push_back(1);
    expected.insert(expected.end(), PixelArchives::kSignature.begin(), PixelArchives::kSignature.end());

    Bytes bytes(file->GetSize());
    file->SetPointer(File::kSeekBegin, 0);
    file->Read(bytes.data(), bytes.size());
    EXPECT_EQ(bytes, expected);
}

// The committed archives of data/make_archive_fixtures.py, written without our code: tile k
// holds CompressedTestData::Input(1 + k % 3, k + 1, its size), stored with methods[k % size].
TEST(PixelArchive, CommittedArchivesReadAndAreWrittenAgainByteForByte) {
    struct Fixture {
        const char* name;
        Geometry g;
        std::vector<std::uint8_t> methods;
    };
    // The geometry reads bits per sample, samples per pixel, image size, tile size. The first one,
    // 40 x 30 in tiles of 16 x 16, makes 3 x 2 tiles, so its three methods are each used twice.
    const std::vector<Fixture> fixtures = {
        {"rgba8", {8, 4, 40, 30, 16, 16}, {0, 1, 2}},
        {"ga16", {16, 2, 20, 9, 8, 8}, {1}},
        {"bits", {1, 1, 70, 5, 32, 4}, {2, 0}},  // the last column's rows round down to 0 bytes
        {"single", {8, 2, 1, 1, 256, 256}, {1}},
    };
    for (const Fixture& f : fixtures) {
        std::ifstream in(std::string(LUM_TEST_DATA_DIR "/") + f.name, std::ios::binary);
        // The extra parentheses round the first argument keep this from being parsed as the
        // declaration of a function.
        const Bytes committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that cannot be opened also ends up as an empty vector and stops the test here.
        ASSERT_FALSE(committed.empty()) << f.name;

        PixelArchive archive(MemoryFile(committed));
        ASSERT_TRUE(archive.IsReadable()) << f.name;
        EXPECT_EQ(archive.ImageWidth(), f.g.imageWidth) << f.name;
        EXPECT_EQ(archive.TileHeight(), f.g.tileHeight) << f.name;
        auto file = File::CreateAnonymousTempFile(UTF8String(), UTF8String("lumtmp"));
        PixelArchiveWriter writer(file, f.g.bitsPerSample, f.g.samplesPerPixel, f.g.imageWidth, f.g.imageHeight, f.g.tileWidth,
                                  f.g.tileHeight);
        std::uint32_t k = 0;
        for (std::uint32_t row = 0; row < archive.TilesHigh(); ++row) {
            for (std::uint32_t column = 0; column < archive.TilesWide(); ++column, ++k) {
                const Bytes pixels = CompressedTestData::Input(1 + static_cast<int>(k % 3), k + 1,
                                                               TileSize(archive.TileDimensions(column, row)));
                Bytes out;
                EXPECT_EQ(ReadTile(archive, column, row, out), "no error") << f.name << " tile " << k;
                EXPECT_EQ(out, pixels) << f.name << " tile " << k;
                writer.SetCompressionMethod(f.methods[k % f.methods.size()]);
                // The tiles must go out in index order: their offsets follow from the order of
                // writing, and the whole file is compared below.
                writer.WriteRows(pixels.data(), static_cast<std::uint32_t>(pixels.size()), column, row);
            }
        }
        writer.Close();
        Bytes written(file->GetSize());
        file->SetPointer(File::kSeekBegin, 0);
        file->Read(written.data(), written.size());
        EXPECT_EQ(written, committed) << f.name;
    }
}

TEST(PixelArchive, RoundTripsInEveryMethodAndShape) {
    struct Case {
        Geometry g;
        std::vector<std::uint8_t> methods;
    };
    // The shapes cover the edges: 1000 x 600 makes 4 x 3 tiles, 300 x 70 fits inside a single
    // tile, 17 x 33 makes 5 x 5 with a last column and row one pixel thick, and 0 x 0 has no tiles
    // at all.
    const std::vector<Case> cases = {
        {{8, 4, 1000, 600, 256, 256}, {0, 1, 2}},
        {{16, 2, 300, 70, 512, 256}, {2}},
        {{8, 1, 17, 33, 4, 8}, {1, 0}},
        {{1, 1, 70, 9, 16, 4}, {1}},  // rows of bits, rounded down to whole bytes
        {{8, 4, 0, 0, 256, 256}, {1}},
    };
    for (const Case& c : cases) {
        std::vector<Bytes> tiles;
        const Bytes bytes = WriteArchive(c.g, c.methods, &tiles);
        PixelArchive archive(MemoryFile(bytes));
        ASSERT_TRUE(archive.IsReadable());
        EXPECT_EQ(archive.TilesWide() * archive.TilesHigh(), tiles.size());
        std::size_t k = 0;
        for (std::uint32_t row = 0; row < archive.TilesHigh(); ++row) {
            for (std::uint32_t column = 0; column < archive.TilesWide(); ++column, ++k) {
                Bytes out;
                EXPECT_EQ(ReadTile(archive, column, row, out), "no error") << k;
                EXPECT_EQ(out, tiles[k]) << k;
            }
        }
    }
}

// A missing or wrong signature is not an error: the constructor must return normally and
// IsReadable must say false, whereas a damaged index makes the constructor throw.
TEST(PixelArchive, WhatIsNoArchiveIsOnlyUnreadable) {
    const Bytes good = WriteArchive({8, 2, 20, 10, 16, 16}, {1});
    Bytes wrongHead = good, wrongTail = good;
    wrongHead[3] ^= 1;
    wrongTail[good.size() - 1] ^= 1;
    // A writer destroyed without closing leaves no index and no closing signature.
    auto unclosed = File::CreateAnonymousTempFile(UTF8String(), UTF8String("lumtmp"));
    {
        PixelArchiveWriter writer(unclosed, 8, 2, 20, 10, 16, 16);
        // The image is only 10 pixels high, so the first tile has 10 rows of 16 pixels, not 16
        // rows.
        const Bytes tile(16 * 10 * 2, 7);
        writer.WriteRows(tile.data(), static_cast<std::uint32_t>(tile.size()), 0, 0);
    }
    Bytes unclosedBytes(unclosed->GetSize());
    unclosed->SetPointer(File::kSeekBegin, 0);
    unclosed->Read(unclosedBytes.data(), unclosedBytes.size());
    // The 39-byte cut keeps the opening signature but ends long before the closing one; the empty
    // vector stands for an empty file.
    for (const Bytes& bytes : {Bytes(good.begin(), good.begin() + 39), wrongHead, wrongTail, unclosedBytes, Bytes{}}) {
        EXPECT_EQ(TextOf([&] { EXPECT_FALSE(PixelArchive(MemoryFile(bytes)).IsReadable()); }), "no error");
    }
}

TEST(PixelArchive, DamagedTileIndexesAreRefused) {
    const Bytes good = WriteArchive({8, 4, 40, 30, 16, 16}, {1});
    std::uint64_t index = 0;
    // The index offset follows the 16-byte signature.
    std::memcpy(&index, good.data() + 16, 8);
    // Copies the good archive and overwrites `width` bytes at `at`. For the eight-byte index
    // offset the default replaces the low half, which is enough as the high half is zero in so
    // small a file.
    auto with = [&](std::size_t at, std::uint32_t value, std::size_t width = 4) {
        Bytes bytes = good;
        std::memcpy(bytes.data() + at, &value, width);
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        std::string error;
    };
    // Counted from the index, byte 0 is the version, and the image width, image height, tile width
    // and tile height lie at 9, 13, 17 and 21. An image width of 100 asks for 7 x 2 = 14 tiles
    // where the index has entries for 6. An index offset of 31 lies one byte before the end of the
    // head.
    const std::vector<Case> cases = {
        {"index version 1", with(index, 1, 1), kTooOld},
        {"index offset before the tiles", with(16, 31), kCorrupted},
        {"index offset past the end", with(16, static_cast<std::uint32_t>(good.size())), kCorrupted},
        {"tile width 0", with(index + 17, 0), kCorrupted},
        {"more tiles than entries", with(index + 9, 100), kCorrupted},
        {"a tile of 4 GiB", with(index + 21, 0x10000000), kCorrupted},
        {"2^62 tiles", with(index + 13, 0xFFFFFFFF), kCorrupted},
    };
    for (const Case& c : cases) {
        // Besides the error, no single allocation during opening may reach 64 KiB, so a count or
        // size from a damaged index has to be refused before it sizes a buffer.
        const std::size_t largest = AllocationProbe::LargestDuring(
            [&] { EXPECT_EQ(TextOf([&] { PixelArchive archive(MemoryFile(c.bytes)); }), c.error) << c.what; });
        EXPECT_LT(largest, std::size_t{1} << 16) << c.what;
    }
}

TEST(PixelArchive, OneChangedByteFailsOnlyWhatItBelongsTo) {
    // Every byte of a small archive of all three methods changed in turn. Each tile then reads
    // back exactly or fails with an archive error; a tile whose stored bytes and index entry are
    // untouched reads exactly, and one of method 1 whose bytes were changed always fails.
    const Geometry g{8, 4, 40, 30, 16, 16};
    std::vector<Bytes> tiles;
    const Bytes good = WriteArchive(g, {0, 1, 2}, &tiles);
    PixelArchive reference(MemoryFile(good));
    ASSERT_TRUE(reference.IsReadable());
    const std::uint32_t across = reference.TilesWide();
    const std::size_t count = tiles.size();
    std::uint64_t index = 0;
    std::memcpy(&index, good.data() + 16, 8);
    // The tile entries start after the version byte and seven four-byte words: 1 + 28 = 29.
    const std::uint64_t entries = index + 29;
    // Which tile each stored byte belongs to, and where each tile's entry lies.
    std::vector<std::uint64_t> offsets(count);
    std::vector<std::uint32_t> lengths(count);
    std::memcpy(offsets.data(), good.data() + entries, 8 * count);
    std::memcpy(lengths.data(), good.data() + entries + 8 * count, 4 * count);
    // Finds the tile that a byte belongs to, through its stored bytes, offset, length or method,
    // or gives -1. With 6 tiles, the length of tile 2 takes bytes 56 to 59 of the entries and its
    // method is byte 74.
    auto owner = [&](std::uint64_t at) -> std::ptrdiff_t {
        for (std::size_t k = 0; k < count; ++k) {
            if (at >= offsets[k] && at < offsets[k] + lengths[k]) return static_cast<std::ptrdiff_t>(k);
            if (at >= entries + 8 * k && at < entries + 8 * k + 8) return static_cast<std::ptrdiff_t>(k);
            if (at >= entries + 8 * count + 4 * k && at < entries + 8 * count + 4 * k + 4) return static_cast<std::ptrdiff_t>(k);
            if (at == entries + 12 * count + k) return static_cast<std::ptrdiff_t>(k);
        }
        return -1;
    };
    std::size_t readable = 0, failedTiles = 0;
    for (std::size_t at = 0; at < good.size(); ++at) {
        // The first mask changes the lowest bit, the second all eight.
        for (const std::uint8_t flip : {0x01, 0xFF}) {
            Bytes bytes = good;
            bytes[at] ^= flip;
            std::optional<PixelArchive> archive;
            const std::string opened = TextOf([&] { archive.emplace(MemoryFile(bytes)); });
            if (opened != "no error") {
                EXPECT_TRUE(opened == kCorrupted || opened == kTooOld) << at << ": " << opened;
                // Opening may fail for a byte of the index offset (16 to 23) or from the index
                // onwards; damage to the tiles' stored bytes must show up only when a tile is
                // read.
                EXPECT_TRUE(at >= index || (at >= 16 && at < 24)) << "only the index is checked on opening; byte " << at;
                continue;
            }
            if (!archive->IsReadable()) {
                EXPECT_TRUE(at < 16 || at >= good.size() - 16) << "only a signature makes an archive unreadable; byte " << at;
                continue;
            }
            // A changed geometry word may still describe an archive; its tiles must fail or read.
            const bool sameGeometry = archive->TilesWide() == across && archive->TilesHigh() == reference.TilesHigh() &&
                                      archive->ImageWidth() == g.imageWidth && archive->ImageHeight() == g.imageHeight &&
                                      archive->SamplesPerPixel() == g.samplesPerPixel && archive->BitsPerSample() == g.bitsPerSample &&
                                      archive->TileWidth() == g.tileWidth && archive->TileHeight() == g.tileHeight;
            ++readable;
            // For a byte that belongs to no tile this is -1, which equals no tile number, so with
            // the geometry unchanged all tiles must still read exactly.
            const std::ptrdiff_t damaged = owner(at);
            for (std::uint32_t k = 0; k < archive->TilesWide() * archive->TilesHigh(); ++k) {
                const std::uint32_t column = k % archive->TilesWide(), row = k / archive->TilesWide();
                const PixelArchive::Dimensions d = archive->TileDimensions(column, row);
                // A changed geometry word can describe huge tiles; those above 1 MiB are passed
                // over so that ReadTile does not have to allocate them.
                if (std::uint64_t{TileSize(d)} > (1u << 20)) continue;
                Bytes out;
                const std::string error = ReadTile(*archive, column, row, out);
                // With another geometry the tiles cover other pixels, so there is nothing to
                // compare them with and only the kind of error is checked.
                if (!sameGeometry) {
                    EXPECT_TRUE(error == "no error" || error == kCorrupted || error == kUnknownMethod) << at << ": " << error;
                    continue;
                }
                if (static_cast<std::ptrdiff_t>(k) != damaged) {
                    EXPECT_EQ(error, "no error") << "tile " << k << " after byte " << at;
                    EXPECT_EQ(out, tiles[k]) << "tile " << k << " after byte " << at;
                } else if (error != "no error") {
                    EXPECT_TRUE(error == kCorrupted || error == kUnknownMethod) << at << ": " << error;
                    ++failedTiles;
                } else {
                    // Method 0 has no check; zlib ignores a few header and padding bits, and then
                    // its checksum has vouched for the pixels.
                    EXPECT_NE(k % 3, 1u) << "an LZJB tile read a changed byte " << at;
                    if (k % 3 == 2) {
                        EXPECT_EQ(out, tiles[k]) << "zlib tile after byte " << at;
                    }
                }
            }
        }
    }
    // There are two variants per byte, so more than half of them must open. Together with the next
    // line this keeps the test from passing because hardly any tile was read.
    EXPECT_GT(readable, good.size());
    EXPECT_GT(failedTiles, good.size() / 2);
}

TEST(PixelArchive, TilesNeverWrittenOrBadlySizedFail) {
    auto file = File::CreateAnonymousTempFile(UTF8String(), UTF8String("lumtmp"));
    {
        PixelArchiveWriter writer(file, 8, 2, 20, 10, 16, 16);
        const Bytes tile(16 * 10 * 2, 7);
        writer.WriteRows(tile.data(), static_cast<std::uint32_t>(tile.size()), 0, 0);
        writer.Close();
    }
    PixelArchive archive(file);
    Bytes out;
    // The image has two tiles and only the first was written; the archive still opens, and the gap
    // shows when the second tile is read.
    EXPECT_EQ(ReadTile(archive, 1, 0, out), kCorrupted) << "never written";
    // A buffer size other than the tile's is a failed check; the read then refuses the size.
    Bytes small(10, 0xEE);
    std::string error;
    // The reader is told 9 bytes of a buffer of 10, so the tenth can show a write past the given
    // size.
    const auto checks = FailedChecksDuring([&] { error = TextOf([&] { archive.ReadRows(small.data(), 9, 0, 0); }); });
    // The text looked for is the checked expression itself, so rewriting that expression in the
    // reader breaks this line.
    EXPECT_TRUE(Mentions(checks, "bufferSize == (dimensions.fY1 - dimensions.fY0) * dimensions.fRowBytes"));
    EXPECT_EQ(error, kCorrupted);
    EXPECT_EQ(small[9], 0xEE);
}

TEST(PixelArchive, TilesWrittenAgainAndUnknownMethods) {
    auto file = File::CreateAnonymousTempFile(UTF8String(), UTF8String("lumtmp"));
    PixelArchiveWriter writer(file, 8, 4, 8, 8, 8, 8);
    // One tile covers the whole image: 8 x 8 pixels of 4 bytes are 256 bytes.
    const Bytes older(256, 1), newer(256, 2);
    writer.WriteRows(older.data(), 256, 0, 0);
    // The setter accepts a method that does not exist; the error comes from the next write.
    writer.SetCompressionMethod(3);
    const std::uint64_t size = file->GetSize();
    EXPECT_EQ(TextOf([&] { writer.WriteRows(newer.data(), 256, 0, 0); }), kUnknownMethod);
    EXPECT_EQ(file->GetSize(), size) << "nothing written for an unknown method";
    writer.SetCompressionMethod(PixelArchives::kMethodZlib);
    // The writer must remain usable after the refused write, and the index must lead to this copy
    // of the tile, not to the one written first.
    writer.WriteRows(newer.data(), 256, 0, 0);
    writer.Close();
    PixelArchive archive(file);
    Bytes out;
    EXPECT_EQ(ReadTile(archive, 0, 0, out), "no error");
    EXPECT_EQ(out, newer);
}

TEST(PixelArchive, CheckTileRefusesBeforeAnythingIsAllocated) {
    // A tile index whose tile claims 2^31 bytes of pixels from a few stored bytes.
    Bytes bytes(PixelArchives::kSignature.begin(), PixelArchives::kSignature.end());
    // The index starts at 40: 32 bytes of head and the 8 stored bytes of the tile.
    Put(bytes, std::uint64_t{40});
    Put(bytes, std::uint64_t{0});
    Put(bytes, std::uint64_t{0x0102030405060708});  // the "tile"
    bytes.push_back(0);
    // A single tile of 32768 x 16384 pixels with 4 bytes each: 2^15 * 2^14 * 2^2 = 2^31 bytes.
    for (const std::uint32_t word : {8u, 4u, 32768u, 16384u, 32768u, 16384u, 0u}) Put(bytes, word);
    Put(bytes, std::uint64_t{32});
    Put(bytes, std::uint32_t{8});
    bytes.push_back(PixelArchives::kMethodLZJB);
    bytes.insert(bytes.end(), PixelArchives::kSignature.begin(), PixelArchives::kSignature.end());
    PixelArchive archive(MemoryFile(bytes));
    // The index agrees with itself, so opening accepts it; the mismatch between 8 stored bytes and
    // 2^31 bytes of pixels is for CheckTile to find, which gets no pixel buffer from the caller.
    ASSERT_TRUE(archive.IsReadable());
    EXPECT_EQ(TextOf([&] { archive.CheckTile(0, 0); }), kCorrupted);
}

}  // namespace
