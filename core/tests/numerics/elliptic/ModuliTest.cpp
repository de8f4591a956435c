/*
 * Checks that Moduli turns a modulus k, or a pair k and k', into components whose squares sum to 1
 * in double arithmetic, or just below. The tests read both components back after construction,
 * because balancing may shift the input by a few last bits. Rejected input is seen through CodeOf,
 * which turns the thrown error into a comparable number.
 */
#include "numerics/elliptic/Moduli.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Gives -1 when the action throws nothing; an exception of another type passes through and fails
// the test.
int CodeOf(auto&& action) {
    try {
        action();
    } catch (const Moduli::Error& error) {
        return error.GetCode();
    }
    return -1;
}

TEST(Moduli, FromModulusBalancesToAnExactIdentity) {
    const Moduli m(0.5);
    EXPECT_EQ(m.GetK(), 0.5);
    EXPECT_EQ(m.GetKPrime(), 0.8660254037844387);
    // Balancing moved k' one double above the rounded root, while k stayed at 0.5.
    EXPECT_EQ(m.GetKPrime(), std::nextafter(std::sqrt(0.75), 2.0));
    EXPECT_EQ(m.GetK() * m.GetK() + m.GetKPrime() * m.GetKPrime(), 1);
    const Moduli sphere(0.0);
    EXPECT_EQ(sphere.GetK(), 0);
    EXPECT_EQ(sphere.GetKPrime(), 1);
}

TEST(Moduli, ManyEccentricitiesEndExact) {
    for (double k = 0.001; k < 1; k += 0.0137) {
        const Moduli m(k);
        const double s = m.GetK() * m.GetK() + m.GetKPrime() * m.GetKPrime();
        EXPECT_LE(s, 1) << k;
        EXPECT_NEAR(m.GetK(), k, 4 * std::numeric_limits<double>::epsilon()) << k;
    }
}

TEST(Moduli, CoherentPairIsKept) {
    const Moduli m(0.6, 0.8);
    EXPECT_EQ(m.GetK(), 0.6);
    EXPECT_EQ(m.GetKPrime(), 0.8);
}

// The pair constructor takes components of either sign; balancing moves their magnitudes, so a
// negative one converges like a positive one instead of pushing the sum ever further from 1.
TEST(Moduli, NegativeComponentsBalanceByMagnitude) {
    struct Case { double k, kPrime; };
    // Doubles near 0.436 are 2^-54 apart, so the cases below start four steps off the complement
    // of 0.9.
    const double kp = std::sqrt(1 - 0.81);
    const Case cases[] = {
        {-0.9, kp + 4 * 0x1p-54},  // sum above 1
        {-0.9, kp - 4 * 0x1p-54},  // sum below 1
        {0.9, -(kp + 4 * 0x1p-54)},
        {-0.6, -0.8},
    };
    for (const Case& c : cases) {
        const Moduli m(c.k, c.kPrime);
        const double s = m.GetK() * m.GetK() + m.GetKPrime() * m.GetKPrime();
        EXPECT_LE(s, 1) << c.k << ", " << c.kPrime;
        // 1 - 2^-53 is the largest double below 1, so with the check above only two sums pass.
        EXPECT_GE(s, 1 - 0x1p-53) << c.k << ", " << c.kPrime;
        EXPECT_NEAR(m.GetK(), c.k, 4e-16) << c.k << ", " << c.kPrime;
        EXPECT_NEAR(m.GetKPrime(), c.kPrime, 4e-16) << c.k << ", " << c.kPrime;
    }
}

TEST(Moduli, Errors) {
    EXPECT_EQ(CodeOf([] { Moduli(1.0); }), 0);
    // The one-argument constructor refuses a negative modulus, although the pair constructor
    // accepts one.
    EXPECT_EQ(CodeOf([] { Moduli(-0.25); }), 0);
    // 0.36 + 0.81 = 1.17, too far from 1 to be balanced.
    EXPECT_EQ(CodeOf([] { Moduli(0.6, 0.9); }), 1);
    EXPECT_STREQ(Moduli::Error(0).what(), "Moduli: The modulus or its complement is not between 0 and 1");
    EXPECT_STREQ(Moduli::Error(1).what(), "Moduli: Incoherent modulus and complement");
    EXPECT_STREQ(Moduli::Error(5).what(), "Moduli: unknown error");
}

TEST(Moduli, NaNPassesUnchecked) {
    const Moduli m(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(std::isnan(m.GetK()));
    EXPECT_TRUE(std::isnan(m.GetKPrime()));
}

}  // namespace
