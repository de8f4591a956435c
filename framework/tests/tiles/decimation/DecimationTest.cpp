/*
 * Checks two ways of shrinking pixels: kernels that halve a block in both directions, in a scalar
 * and an SSE2 form, and a bilinear resize of 4-byte pixels to a chosen size. The halving kernels
 * are held to hand-worked means, to each other and to hashes from a reference table. The resize is
 * held to a second table and to its edge cases. Table rows store only a seed and sizes, so
 * SmallPRNG must produce the same bytes as the script that made the tables.
 */
#include "tiles/decimation/SpecialDecimation.h"
#include "tiles/decimation/TileDecimation.h"

#include "../TilesTestSupport.h"

#include "ReferenceTable.h"
#include "RegisteredSelfTests.h"

#include "numerics/random/SmallPRNG.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using Kernel = void (*)(void*, std::uint32_t, const void*, std::uint32_t, std::uint32_t, std::uint32_t) noexcept;

// Both forms share one signature, so a test can loop over the pair and hold them to the same
// expectations.
struct Forms {
    Kernel scalar, vector;
};

// Turns run-time format numbers into template instances. Any sampleBytes other than 1 selects u16
// and any samples other than 2 selects 4, so callers must pass just 1 or 2 and 2 or 4.
Forms FormsOf(std::uint32_t sampleBytes, std::uint32_t samples) {
    if (sampleBytes == 1)
        return samples == 2 ? Forms{TileDecimation::DecimateScalar<u8, 2>, TileDecimation::DecimateSSE2<u8, 2>}
                            : Forms{TileDecimation::DecimateScalar<u8, 4>, TileDecimation::DecimateSSE2<u8, 4>};
    return samples == 2 ? Forms{TileDecimation::DecimateScalar<u16, 2>, TileDecimation::DecimateSSE2<u16, 2>}
                        : Forms{TileDecimation::DecimateScalar<u16, 4>, TileDecimation::DecimateSSE2<u16, 4>};
}

// A 16-byte aligned buffer.
struct Aligned {
    // The 16 spare bytes pay for the shift in data(), which skips at most 15, so n usable bytes
    // remain.
    explicit Aligned(std::size_t n) : bytes(n + 16) {}
    // An address with remainder 8 is moved on by 8. With remainder 0 the inner term is 16, and the
    // outer modulo turns it into no shift at all.
    unsigned char* data() { return bytes.data() + (16 - reinterpret_cast<std::uintptr_t>(bytes.data()) % 16) % 16; }
    std::vector<unsigned char> bytes;
};

TEST(TileDecimation, RegisteredSelfTestsPass) {
    ExpectRegisteredSelfTestsPass({"TestDecimateSSE2<unsigned char,2>", "TestDecimateSSE2<unsigned char,4>",
                                   "TestDecimateSSE2<unsigned short,2>", "TestDecimateSSE2<unsigned short,4>"});
#if defined(__SSE2__)
    EXPECT_TRUE(TileDecimation::HasVectorForm());
#endif
}

TEST(TileDecimation, MeansRoundDown) {
    // The sums are 1019, 3, 1020 and 10. Divided by 4 and cut, they give 254 (from 254.75), 0, 255
    // and 2 (from 2.5), so rounding to nearest would fail three of the four.
    const struct {
        std::uint32_t a, b, c, d, mean;
    } cases8[] = {{255, 255, 255, 254, 254}, {0, 0, 0, 3, 0}, {255, 255, 255, 255, 255}, {1, 2, 3, 4, 2}};
    for (const auto& c : cases8)
        for (const Forms forms : {FormsOf(1, 2), FormsOf(1, 4)}) {
            // Two rows of 32 bytes shrink to one row of 16.
            Aligned source(2 * 32), destination(16);
            // Every sample of the left pixels is a (top) or c (below), of the right ones b or d.
            unsigned char* s = source.data();
            // Runs of four bytes are one pixel at 4 samples, so each 2 x 2 block holds a, b over
            // c, d. At 2 samples such a run would pair a with a, which is why the rows are then
            // rewritten in runs of two.
            for (int i = 0; i < 32; ++i) s[i] = static_cast<unsigned char>((i / 4) % 2 == 0 ? c.a : c.b);
            for (int i = 0; i < 32; ++i) s[32 + i] = static_cast<unsigned char>((i / 4) % 2 == 0 ? c.c : c.d);
            // With 2 samples a pixel the pattern changes every two pixels: the pairs still hold a, b.
            if (forms.scalar == FormsOf(1, 2).scalar)
                for (int i = 0; i < 32; ++i) s[i] = static_cast<unsigned char>((i / 2) % 2 == 0 ? c.a : c.b),
                                             s[32 + i] = static_cast<unsigned char>((i / 2) % 2 == 0 ? c.c : c.d);
            for (Kernel kernel : {forms.scalar, forms.vector}) {
                // 0xEE is none of the expected means, so a byte the kernel skips shows up, and the
                // scalar result cannot stand in for the vector one.
                std::memset(destination.data(), 0xEE, 16);
                // The arguments are destination, its stride, source, its stride, then source width
                // in bytes and source rows.
                kernel(destination.data(), 16, s, 32, 32, 2);
                for (int i = 0; i < 16; ++i) EXPECT_EQ(destination.data()[i], c.mean) << c.a << " " << c.d;
            }
        }
    // Four samples of 65535 add up to 262140, which needs more than 16 bits; a sum kept in 16 bits
    // would wrap and miss 65535.
    for (const Forms forms : {FormsOf(2, 2), FormsOf(2, 4)}) {
        Aligned source(64), destination(16);
        auto* s = reinterpret_cast<u16*>(source.data());
        for (int i = 0; i < 32; ++i) s[i] = 65535;
        for (Kernel kernel : {forms.scalar, forms.vector}) {
            kernel(destination.data(), 16, s, 32, 32, 2);
            for (int i = 0; i < 8; ++i) EXPECT_EQ(reinterpret_cast<u16*>(destination.data())[i], 65535);
        }
    }
}

TEST(TileDecimation, WritesOnlyTheReducedRowsAndWidth) {
    // 32 rows of 128 bytes into a 128-byte-stride destination: 16 rows of 64 bytes; an odd
    // last source row and everything right of the reduced width stay as they were.
    for (const auto& [sampleBytes, samples] : {std::pair{1u, 2u}, {1u, 4u}, {2u, 2u}, {2u, 4u}}) {
        const Forms forms = FormsOf(sampleBytes, samples);
        // 33 rows give 16 output rows, and the last source row has no partner.
        Aligned source(33 * 128);
        SmallPRNG(5).Fill(source.data(), 33 * 128);
        for (Kernel kernel : {forms.scalar, forms.vector}) {
            Aligned destination(4096);
            std::memset(destination.data(), 0xA5, 4096);
            kernel(destination.data(), 128, source.data(), 128, 128, 33);
            // Rows 0 to 15 are checked from byte 64 on, rows 16 to 31 from byte 0.
            for (int row = 0; row < 32; ++row)
                for (int i = (row < 16 ? 64 : 0); i < 128; ++i) ASSERT_EQ(destination.data()[row * 128 + i], 0xA5) << row << " " << i;
        }
    }
}

// Vector and scalar forms agree on random blocks of many widths and row counts.
TEST(TileDecimation, VectorEqualsScalarOnRandomBlocks) {
    // A fixed seed makes the 400 rounds the same on each run, so a failing one can be repeated.
    SmallPRNG random(7);
    for (int round = 0; round < 400; ++round) {
        const std::uint32_t sampleBytes = 1 + random.Next() % 2, samples = 2 + 2 * (random.Next() % 2);
        // Widths are multiples of 32 bytes, from 32 to 256. Row counts run from 1 to 40, so odd
        // counts and a single row without a partner occur too.
        const std::uint32_t width = 32 * (1 + random.Next() % 8), rows = 1 + random.Next() % 40;
        // The source stride stays a multiple of 16, which keeps each source row aligned. The
        // destination stride gains 0 to 6 bytes, so output rows may start at unaligned addresses.
        const std::uint32_t stride = width + 16 * (random.Next() % 3), destinationStride = width / 2 + random.Next() % 7;
        Aligned source(std::size_t{stride} * rows);
        random.Fill(source.data(), std::size_t{stride} * rows);
        // Room for all source rows plus 64 bytes, though half the rows at most are written. The
        // whole buffers are compared, so a stray write by one form alone is caught as well.
        std::vector<unsigned char> scalar(std::size_t{destinationStride} * rows + 64, 0x5A), vector = scalar;
        const Forms forms = FormsOf(sampleBytes, samples);
        forms.scalar(scalar.data(), destinationStride, source.data(), stride, width, rows);
        forms.vector(vector.data(), destinationStride, source.data(), stride, width, rows);
        ASSERT_EQ(scalar, vector) << sampleBytes << "x" << samples << " " << width << "x" << rows;
    }
}

// Against numpy's floor mean over 1,200 random blocks (data/make_decimation_reference.py).
TEST(TileDecimation, MatchesTheNumpyReference) {
    const auto rows = ReferenceTable::Read(LUM_TEST_DATA_DIR "/tile_decimation.csv");
    // Without this count a cut-off table would pass with fewer cases, or with none.
    ASSERT_EQ(rows.size(), 1200u);
    for (const auto& row : rows) {
        // The columns are bytes per sample, samples per pixel, seed, width in bytes, rows and the
        // expected hash in hexadecimal.
        const auto sampleBytes = std::stoul(row[0]), samples = std::stoul(row[1]);
        const auto seed = static_cast<std::uint32_t>(std::stoul(row[2]));
        const auto width = static_cast<std::uint32_t>(std::stoul(row[3])), count = static_cast<std::uint32_t>(std::stoul(row[4]));
        Aligned source(std::size_t{width} * count);
        SmallPRNG(seed).Fill(source.data(), std::size_t{width} * count);
        const Forms forms = FormsOf(static_cast<std::uint32_t>(sampleBytes), static_cast<std::uint32_t>(samples));
        for (Kernel kernel : {forms.scalar, forms.vector}) {
            // Output rows are packed without padding, so the hash covers pixel bytes alone; an odd
            // count drops its last row.
            std::vector<unsigned char> out(std::size_t{width / 2} * (count / 2));
            kernel(out.data(), width / 2, source.data(), width, width, count);
            Fnv1a hash;
            hash.Add(out.data(), out.size());
            ASSERT_EQ(hash.Hash(), std::stoull(row[5], nullptr, 16)) << seed << " " << sampleBytes << "x" << samples;
        }
    }
}

TEST(SpecialDecimation, RegisteredSelfTestsPass) {
    ExpectRegisteredSelfTestsPass({"TestBilinearComputeGoodMapping", "TestBilinearComputeBoxMapping", "TestSSE2Bilinear8888Resize"});
}

// Against numpy over 400 random bitmaps and sizes: both fixed-point forms exactly, and the
// rounded form within 3 below and 1 above the exact bilinear values.
TEST(SpecialDecimation, MatchesTheNumpyReference) {
    const auto rows = ReferenceTable::Read(LUM_TEST_DATA_DIR "/special_decimation.csv");
    ASSERT_EQ(rows.size(), 400u);
    for (const auto& row : rows) {
        // The columns are seed, source width and height, destination width and height, the two
        // hashes, then the lowest and highest error of the rounded form.
        const auto seed = static_cast<std::uint32_t>(std::stoul(row[0]));
        const auto sw = static_cast<std::uint32_t>(std::stoul(row[1])), sh = static_cast<std::uint32_t>(std::stoul(row[2]));
        const auto dw = static_cast<std::uint32_t>(std::stoul(row[3])), dh = static_cast<std::uint32_t>(std::stoul(row[4]));
        Aligned source(std::size_t{sw} * sh * 4);
        SmallPRNG(seed).Fill(source.data(), std::size_t{sw} * sh * 4);
        // One rectangle over the whole destination, so every pixel is computed and can be hashed.
        const std::vector<SpecialDecimation::Rect> all = {{0, 0, std::int32_t(dw), std::int32_t(dh)}};
        Aligned rounded(std::size_t{dw} * dh * 4), scalar(std::size_t{dw} * dh * 4);
        SpecialDecimation::Decimate(rounded.data(), 4 * dw, dw, dh, source.data(), 4 * sw, sw, sh, all);
        SpecialDecimation::DecimateScalar(scalar.data(), 4 * dw, dw, dh, source.data(), 4 * sw, sw, sh, all);
        Fnv1a roundedHash, scalarHash;
        roundedHash.Add(rounded.data(), std::size_t{dw} * dh * 4);
        scalarHash.Add(scalar.data(), std::size_t{dw} * dh * 4);
        EXPECT_EQ(roundedHash.Hash(), std::stoull(row[5], nullptr, 16)) << seed;
        EXPECT_EQ(scalarHash.Hash(), std::stoull(row[6], nullptr, 16)) << seed;
        // Both error figures come from the table; the matching hash of the same row is what ties
        // them to the output computed here.
        EXPECT_GT(std::stod(row[7]), -3.0);
        EXPECT_LE(std::stod(row[8]), 1.0);
    }
}

TEST(SpecialDecimation, EdgeCases) {
    std::vector<unsigned char> source(4 * 20 * 10);
    SmallPRNG(3).Fill(source.data(), source.size());
    // Same size: an exact copy.
    std::vector<unsigned char> copy(source.size());
    SpecialDecimation::DecimateRegion(copy.data(), 80, 20, 10, source.data(), 80, 20, 10);
    EXPECT_EQ(copy, source);
    // A source one pixel wide or high leaves the destination alone.
    std::vector<unsigned char> untouched(4 * 5 * 5, 0x77);
    // The buffer and its stride stay the same; only the stated source size becomes 1 x 10, then 20
    // x 1.
    SpecialDecimation::DecimateRegion(untouched.data(), 20, 5, 5, source.data(), 80, 1, 10);
    SpecialDecimation::DecimateRegion(untouched.data(), 20, 5, 5, source.data(), 80, 20, 1);
    EXPECT_EQ(untouched, std::vector<unsigned char>(4 * 5 * 5, 0x77));
    // Only the rectangles are written.
    std::vector<unsigned char> part(4 * 12 * 6, 0x11);
    SpecialDecimation::Decimate(part.data(), 48, 12, 6, source.data(), 80, 20, 10, {{2, 1, 9, 3}});
    std::vector<unsigned char> whole(4 * 12 * 6);
    SpecialDecimation::DecimateRegion(whole.data(), 48, 12, 6, source.data(), 80, 20, 10);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            for (int k = 0; k < 4; ++k) {
                // Rectangles are left, top, right, bottom, with right and bottom excluded: {2, 1,
                // 9, 3} covers columns 2 to 8 and rows 1 and 2. Inside, the pixels must equal
                // those of a full resize, so a partial one leaves no seams.
                const bool inside = x >= 2 && x < 9 && y >= 1 && y < 3;
                EXPECT_EQ(part[(y * 12 + x) * 4 + k], inside ? whole[(y * 12 + x) * 4 + k] : 0x11) << x << "," << y;
            }
    // The old entry must vanish: the result replaces the list instead of adding to it.
    std::vector<SpecialDecimation::Rect> mapped = {{9, 9, 9, 9}};
    // Maps from 100 x 100 to 50 x 50. Plain halving would end the first rectangle at 5 and start
    // the second at 45 and 47.5; the results reach out to 9 and back to 40 and 43, yet stay within
    // 0 to 50.
    SpecialDecimation::SetupMapping(mapped, {{0, 0, 10, 10}, {90, 95, 100, 100}}, 50, 50, 100, 100);
    EXPECT_EQ(mapped, (std::vector<SpecialDecimation::Rect>{{0, 0, 9, 9}, {40, 43, 50, 50}}));
}

}  // namespace
