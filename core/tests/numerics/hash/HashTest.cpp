#include "numerics/hash/Hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const char kFourScore[] = "Four score and seven years ago";  // 30 bytes

TEST(Lookup3, PublishedValues) {
    EXPECT_EQ(Hash::Lookup3("", 0), 0xdeadbeefu);
    EXPECT_EQ(Hash::Lookup3(""), 0xdeadbeefu);
    EXPECT_EQ(Hash::Lookup3(kFourScore, 30), 0x17770551u);
    EXPECT_EQ(Hash::Lookup3(kFourScore), 0x17770551u);
    EXPECT_EQ(Hash::Lookup3("SomeBytesOfData", 15), 0x1c3d1b6du);
}

TEST(Lookup3Pair, PublishedValues) {
    struct Case { const char* text; std::uint32_t primaryIn, secondaryIn, primaryOut, secondaryOut; };
    const Case cases[] = {
        {"", 0, 0, 0xdeadbeef, 0xdeadbeef},
        {"", 0, 0xdeadbeef, 0xbd5b7dde, 0xdeadbeef},
        {"", 0xdeadbeef, 0xdeadbeef, 0x9c093ccd, 0xbd5b7dde},
        {kFourScore, 0, 0, 0x17770551, 0xce7226e6},
        {kFourScore, 0, 1, 0xe3607cae, 0xbd371de4},
        {kFourScore, 1, 0, 0xcd628161, 0x6cbea4b3},
    };
    for (const Case& c : cases) {
        std::uint32_t primary = c.primaryIn, secondary = c.secondaryIn;
        Hash::Lookup3Pair(c.text, std::strlen(c.text), primary, secondary);
        EXPECT_EQ(primary, c.primaryOut) << c.text << " " << c.primaryIn << " " << c.secondaryIn;
        EXPECT_EQ(secondary, c.secondaryOut) << c.text << " " << c.primaryIn << " " << c.secondaryIn;
    }
}

// Every tail length (1 to 12 after zero, one or two full rounds) gives the same value from every
// alignment, and the pair with zero seeds agrees with the single hash.
TEST(Lookup3, EveryLengthAndAlignmentAgree) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += char('a' + (i * 7) % 26);
    alignas(16) unsigned char buffer[64];
    for (std::size_t length = 0; length <= 36; ++length) {
        const std::uint32_t want = Hash::Lookup3(text.data(), length);
        std::uint32_t primary = 0, secondary = 0;
        Hash::Lookup3Pair(text.data(), length, primary, secondary);
        EXPECT_EQ(primary, want) << length;
        for (int offset = 0; offset < 8; ++offset) {
            std::memset(buffer, 0xA5, sizeof buffer);  // bytes beyond the length must not count
            std::memcpy(buffer + offset, text.data(), length);
            EXPECT_EQ(Hash::Lookup3(buffer + offset, length), want) << length << " at " << offset;
        }
    }
}

TEST(Lookup3, EveryByteCounts) {
    std::vector<unsigned char> bytes(25, 0);
    const std::uint32_t base = Hash::Lookup3(bytes.data(), bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = 1;
        EXPECT_NE(Hash::Lookup3(bytes.data(), bytes.size()), base) << i;
        bytes[i] = 0;
    }
    // Only the low 32 bits of the length seed the state, but the length itself is hashed.
    EXPECT_NE(Hash::Lookup3(bytes.data(), 24), Hash::Lookup3(bytes.data(), 25));
}

}  // namespace
