/*
 * Pins two pseudo-random generators to reproducible output. The 32-bit generator is compared with
 * fixed values, and its buffer filling with a second instance of the same seed that shows which
 * draw went into which byte. The floating-point generator is compared draw by draw with an integer
 * implementation of the subtractive method kept in this file, then checked for repeatability and
 * for results in [0, 1).
 */
#include "numerics/random/LumRandom.h"
#include "numerics/random/SmallPRNG.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(SmallPRNG, KnownSequences) {
    SmallPRNG rng;  // seeded with 0
    EXPECT_EQ(rng.Next(), 0x1a9b6c07u);
    EXPECT_EQ(rng.Next(), 0x9a550895u);
    rng.Init(1);
    EXPECT_EQ(rng.Next(), 0xa25132f4u);
    EXPECT_EQ(rng.Next(), 0x1efa0761u);
}

// Which values of a fresh generator land in which bytes tells how Fill split the buffer.
TEST(SmallPRNG, FillAlignsToWords) {
    // The alignment is essential: buffer starts on a word boundary, so buffer + 1 is certain to
    // need three single bytes before the next one.
    alignas(4) unsigned char buffer[16] = {};
    SmallPRNG reference(7);
    std::vector<std::uint32_t> values;
    for (int i = 0; i < 8; ++i) values.push_back(reference.Next());

    SmallPRNG aligned(7);
    aligned.Fill(buffer, 7);  // one word, then three bytes
    EXPECT_EQ(buffer[0], values[0] & 0xff);
    EXPECT_EQ(buffer[1], (values[0] >> 8) & 0xff);
    EXPECT_EQ(buffer[3], values[0] >> 24);
    EXPECT_EQ(buffer[4], values[1] & 0xff);
    // A single byte consumes a whole draw and keeps only its low eight bits. Both splits of seven
    // bytes thus use four draws, and the next value is values[4].
    EXPECT_EQ(buffer[5], values[2] & 0xff);
    EXPECT_EQ(buffer[6], values[3] & 0xff);
    EXPECT_EQ(aligned.Next(), values[4]);

    SmallPRNG shifted(7);
    shifted.Fill(buffer + 1, 7);  // three bytes, then one word
    EXPECT_EQ(buffer[1], values[0] & 0xff);
    EXPECT_EQ(buffer[2], values[1] & 0xff);
    EXPECT_EQ(buffer[3], values[2] & 0xff);
    EXPECT_EQ(buffer[4], values[3] & 0xff);
    EXPECT_EQ(buffer[7], values[3] >> 24);
    EXPECT_EQ(shifted.Next(), values[4]);
}

// Knuth's subtractive generator written independently, 1-based and in integers, as published.
class IntegerSubtractive {
public:
    explicit IntegerSubtractive(long seed) {
        long mj = (161803398 + seed) % 1000000000;
        ma[55] = mj;
        long mk = 1;
        for (int i = 1; i <= 54; ++i) {
            // As 21 and 55 have no common factor, i from 1 to 54 visits each slot from 1 to 54
            // exactly once. The first step puts 1 into slot 21.
            const int ii = (21 * i) % 55;
            ma[ii] = mk;
            mk = mj - mk;
            if (mk < 0) mk += 1000000000;
            mj = ma[ii];
        }
        for (int k = 1; k <= 4; ++k) {
            for (int i = 1; i <= 55; ++i) {
                // The partner lies 31 slots ahead, cyclically: slot 1 uses 32 and slot 55 uses 31.
                // The update is in place, so later slots read values already changed in this pass
                // and the order matters.
                ma[i] -= ma[1 + (i + 30) % 55];
                if (ma[i] < 0) ma[i] += 1000000000;
            }
        }
    }
    double Next() {
        // Both indices advance before use and wrap from 55 to 1, so the first draw subtracts slot
        // 32 from slot 1.
        if (++inext == 56) inext = 1;
        if (++inextp == 56) inextp = 1;
        long mj = ma[inext] - ma[inextp];
        if (mj < 0) mj += 1000000000;
        ma[inext] = mj;
        return mj * 1e-9;
    }

private:
    long ma[56] = {};
    int inext = 0;
    int inextp = 31;
};

TEST(LumRandom, MatchesTheIntegerFormForWholeSeeds) {
    for (long seed : {0L, 1L, 134L, 999999999L}) {
        const auto context = LumRandom::Context::Create(double(seed));
        IntegerSubtractive reference(seed);
        // Exact equality holds the generator to the same rounding as an integer below 10^9
        // multiplied by 1e-9. The first mismatch aborts, as all later draws would differ too.
        for (int i = 0; i < 200; ++i) ASSERT_EQ(LumRandom::Next(context), reference.Next()) << seed << " #" << i;
    }
}

TEST(LumRandom, SameSeedSameSequenceAndRange) {
    const auto a = LumRandom::Context::Create(134.7);
    const auto b = LumRandom::Context::Create(134.7);
    const auto c = LumRandom::Context::Create(134);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const double x = LumRandom::Next(a);
        EXPECT_EQ(x, LumRandom::Next(b));
        // Accumulated over the whole run, because single draws from different seeds may coincide.
        differs |= x != LumRandom::Next(c);
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 1);
    }
    EXPECT_TRUE(differs);  // the fraction of the seed is kept
    // A negative seed is reduced into the table's range too.
    const auto negative = LumRandom::Context::Create(-2e9);
    for (int i = 0; i < 100; ++i) {
        const double x = LumRandom::Next(negative);
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 1);
    }
}

}  // namespace
