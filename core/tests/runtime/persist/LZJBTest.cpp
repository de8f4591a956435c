#include "runtime/persist/LZJB.h"

#include "CompressedTestData.h"
#include "ReferenceTable.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Block(const Bytes& data) {
    Bytes block(LZJB::BlockBound(data.size()));
    block.resize(LZJB::CompressBlock(block.data(), data.data(), data.size()));
    return block;
}

// The block expanded into exactly its uncompressed length, between guard bytes that must stay.
// A damaged length field of more than 64 KiB gets a small destination: the checksum must refuse
// such a block before anything is written.
bool Expand(const Bytes& block, Bytes& out) {
    const std::size_t n = block.size() >= 8 ? std::min<std::size_t>(LZJB::BlockUncompressedLength(block.data()), 1 << 16) : 0;
    Bytes guarded(n + 32, 0xA5);
    const bool ok = LZJB::DecompressBlock(guarded.data() + 16, block.data(), block.size());
    for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(guarded[i], 0xA5);
        EXPECT_EQ(guarded[n + 16 + i], 0xA5);
    }
    out.assign(guarded.begin() + 16, guarded.begin() + 16 + static_cast<std::ptrdiff_t>(n));
    return ok;
}

TEST(LZJB, SixtySevenEqualBytesMakeTheFrozenBlock) {
    // Adler-32, length 67, then the copy-map byte 0x02, the literal and one match of 66 at offset 1.
    const Bytes expected = {0x84, 0x01, 0xE4, 0x04, 0x43, 0x00, 0x00, 0x00, 0x02, 0x41, 0xFC, 0x01};
    const Bytes block = Block(Bytes(67, 0x41));
    EXPECT_EQ(block, expected);
    Bytes out;
    ASSERT_TRUE(Expand(block, out));
    EXPECT_EQ(out, Bytes(67, 0x41));
}

TEST(LZJB, ShortAndIncompressibleBlocksAreStoredPlainly) {
    // Up to 66 bytes LZJB finds no match; below 19 it gives up before its first group; random
    // bytes never shrink by the 2 bytes a compressed payload must save.
    struct Case {
        const char* what;
        Bytes data;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"one byte", {7}},
        {"18 equal bytes", Bytes(18, 9)},
        {"19 equal bytes", Bytes(19, 9)},
        {"66 equal bytes", Bytes(66, 9)},
        {"4000 random bytes", CompressedTestData::Input(0, 5, 4000)},
    };
    for (const Case& c : cases) {
        const Bytes block = Block(c.data);
        ASSERT_EQ(block.size(), c.data.size() + 8) << c.what;
        EXPECT_EQ(LZJB::BlockUncompressedLength(block.data()), c.data.size()) << c.what;
        EXPECT_TRUE(std::equal(c.data.begin(), c.data.end(), block.begin() + 8)) << c.what;
        Bytes out;
        EXPECT_TRUE(Expand(block, out)) << c.what;
        EXPECT_EQ(out, c.data) << c.what;
    }
}

TEST(LZJB, BlocksEqualTheReferenceCompressorAndExpandBack) {
    // Every block byte for byte as the plain transcription of the format in the committed
    // script makes it, over four kinds of input and lengths at every group and window edge.
    std::size_t cases = 0;
    ASSERT_TRUE(ReferenceTable::ForEachLine(LUM_TEST_DATA_DIR "/lzjb.csv", [&](const std::string& line) {
        const ReferenceTable::Cells cells = ReferenceTable::Split(line);
        ASSERT_EQ(cells.size(), 5u);
        const int kind = std::stoi(cells[0]);
        const auto seed = static_cast<std::uint32_t>(std::stoul(cells[1]));
        const std::size_t n = std::stoul(cells[2]);
        const Bytes data = CompressedTestData::Input(kind, seed, n);
        const Bytes block = Block(data);
        EXPECT_EQ(block.size(), std::stoul(cells[3])) << line;
        EXPECT_EQ(CompressedTestData::Fnv1a(block), std::stoull(cells[4], nullptr, 16)) << line;
        Bytes out;
        EXPECT_TRUE(Expand(block, out)) << line;
        EXPECT_EQ(out, data) << line;
        ++cases;
    }));
    EXPECT_GT(cases, 400u);
}

TEST(LZJB, EveryChangedByteOfABlockIsDamage) {
    const Bytes block = Block(CompressedTestData::Input(1, 77, 3000));
    ASSERT_LT(block.size(), 3000u + 8) << "the input must compress";
    for (std::size_t i = 0; i < block.size(); ++i) {
        for (const std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            Bytes damaged = block;
            damaged[i] ^= flip;
            Bytes out;
            // An expansion of a changed length field must not write past the length it claims.
            EXPECT_FALSE(Expand(damaged, out)) << "byte " << i << " ^ " << int(flip);
        }
    }
}

TEST(LZJB, MalformedBlocksAreRefused) {
    const Bytes good = Block(Bytes(200, 3));
    ASSERT_LT(good.size(), 208u);
    Bytes out;
    // Shorter than the head.
    for (std::size_t length = 0; length < 8; ++length)
        EXPECT_FALSE(LZJB::DecompressBlock(out.data(), good.data(), length)) << length;
    // One byte cut from the end.
    Bytes cut(good.begin(), good.end() - 1);
    EXPECT_FALSE(Expand(cut, out));
    // A payload longer than its length, with a checksum that matches: 5 bytes claimed, 6 given.
    Bytes longer = {0, 0, 0, 0, 5, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    const std::uint32_t adler = CompressedTestData::Adler32(longer.data() + 4, longer.size() - 4);
    std::memcpy(longer.data(), &adler, 4);
    Bytes five(5);
    EXPECT_FALSE(LZJB::DecompressBlock(five.data(), longer.data(), longer.size()));
}

TEST(LZJB, MalformedDataIsRefusedWithoutStrayAccess) {
    // LZJB data decoded into exactly n bytes; each case must fail, never reading past the
    // source or writing past the destination (both exactly sized, so the sanitizers see it).
    struct Case {
        const char* what;
        Bytes data;
        std::size_t n;
    };
    const std::vector<Case> cases = {
        {"no copy-map byte", {}, 1},
        {"literal missing", {0x00}, 1},
        {"match offset 0", {0x02, 0x41, 0x00, 0x00}, 4},
        {"match reaching before the start", {0x02, 0x41, 0x00, 0x02}, 4},
        {"match at the very start", {0x01, 0x00, 0x01}, 3},
        {"match cut after its first byte", {0x02, 0x41, 0xFC}, 67},
        {"bytes left over", {0x00, 0x41, 0x42}, 1},
        {"group left over", {0x00, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x00}, 8},
        {"too few items", {0x00, 0x41, 0x42}, 3},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> source(c.data);
        std::unique_ptr<std::uint8_t[]> destination(new std::uint8_t[c.n]);
        EXPECT_NE(LZJB::Decompress(source.empty() ? nullptr : source.data(), destination.get(), source.size(), c.n), 0)
            << c.what;
    }
}

TEST(LZJB, MatchesOverlapAndStopAtTheEnd) {
    // A literal, then one match of 66 at offset 1: 66 more copies. The same match into a 20-byte
    // destination stops after 19 copies and still succeeds.
    const Bytes data = {0x02, 0x5A, 0xFC, 0x01};
    Bytes out(67);
    ASSERT_EQ(LZJB::Decompress(data.data(), out.data(), data.size(), out.size()), 0);
    EXPECT_EQ(out, Bytes(67, 0x5A));
    Bytes shorter(20);
    ASSERT_EQ(LZJB::Decompress(data.data(), shorter.data(), data.size(), shorter.size()), 0);
    EXPECT_EQ(shorter, Bytes(20, 0x5A));
    // Offset 2 over "ab": a period of two, copied byte by byte.
    const Bytes pair = {0x04, 'a', 'b', 0x04, 0x02};
    Bytes abab(6);
    ASSERT_EQ(LZJB::Decompress(pair.data(), abab.data(), pair.size(), abab.size()), 0);
    EXPECT_EQ(std::string(abab.begin(), abab.end()), "ababab");
}

TEST(LZJB, CompressGivesUpWhenTheDataWouldNotFit) {
    const Bytes data = CompressedTestData::Input(1, 99, 2000);
    Bytes roomy(2000);
    const std::size_t full = LZJB::Compress(data.data(), roomy.data(), data.size(), roomy.size());
    ASSERT_LT(full, 2000u);
    // Room for less than what it needs: it stops writing before the room's end and says so.
    Bytes tight(full - 1, 0xEE);
    tight.resize(tight.size() + 64, 0xEE);
    EXPECT_EQ(LZJB::Compress(data.data(), tight.data(), data.size(), full - 1), data.size());
    for (std::size_t i = full - 1; i < tight.size(); ++i) ASSERT_EQ(tight[i], 0xEE) << i;
}

}  // namespace
