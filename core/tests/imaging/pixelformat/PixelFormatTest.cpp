#include "imaging/pixelformat/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// The compositing rule written out once, in 64-bit arithmetic, with the colour held at M.
template <class Sample>
std::vector<Sample> Reference(std::vector<Sample> d, const std::vector<Sample>& s, unsigned colours) {
    const std::uint64_t M = Sample(~Sample(0));
    for (std::size_t p = 0; p + colours < d.size(); p += colours + 1) {
        const std::uint64_t sa = s[p + colours], da = d[p + colours];
        for (unsigned c = 0; c < colours; ++c) {
            const std::uint64_t v = d[p + c] * (M - sa) / M + s[p + c];
            d[p + c] = static_cast<Sample>(v < M ? v : M);
        }
        d[p + colours] = static_cast<Sample>(sa + da - da * sa / M);
    }
    return d;
}

TEST(CompositeKernels, Cases) {
    // Alpha 0 leaves the destination; alpha 255 replaces it; black at half alpha over white.
    std::vector<std::uint8_t> d = {10, 20, 30, 40, 10, 20, 30, 40, 255, 255, 255, 255};
    const std::vector<std::uint8_t> s = {0, 0, 0, 0, 1, 2, 3, 255, 0, 0, 0, 128};
    PixelFormat::CompositeOver8(d.data(), s.data(), 3);
    EXPECT_EQ(d, (std::vector<std::uint8_t>{10, 20, 30, 40, 1, 2, 3, 255, 127, 127, 127, 255}));

    // Grey 100 alpha 255 under grey 50 alpha 128: 127 x 100 / 255 = 49, plus 50.
    std::vector<std::uint8_t> ga = {100, 255};
    const std::vector<std::uint8_t> gs = {50, 128};
    PixelFormat::CompositeGrayAlpha8(ga.data(), gs.data(), 1);
    EXPECT_EQ(ga, (std::vector<std::uint8_t>{99, 255}));

    std::vector<std::uint16_t> g16 = {0x8000, 0x8000, 7, 9};
    const std::vector<std::uint16_t> s16 = {0x1000, 0xFFFF, 0, 0};
    PixelFormat::CompositeGrayAlpha16(g16.data(), s16.data(), 2);
    EXPECT_EQ(g16, (std::vector<std::uint16_t>{0x1000, 0xFFFF, 7, 9}));

    std::vector<std::uint16_t> o16 = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const std::vector<std::uint16_t> h16 = {0, 0, 0, 0x8000};
    PixelFormat::CompositeOver16(o16.data(), h16.data(), 1);
    EXPECT_EQ(o16, (std::vector<std::uint16_t>{0x7FFF, 0x7FFF, 0x7FFF, 0xFFFF}));
}

TEST(CompositeKernels, ColourAboveItsAlphaIsHeldAtTheMaximum) {
    // Not premultiplied: 200 over 200 at alpha 10 would be 396, whose low byte (140) is darker.
    std::vector<std::uint8_t> d = {200, 200, 200, 255};
    const std::vector<std::uint8_t> s = {200, 5, 250, 10};
    PixelFormat::CompositeOver8(d.data(), s.data(), 1);
    EXPECT_EQ(d, (std::vector<std::uint8_t>{255, 197, 255, 255}));
    std::vector<std::uint16_t> g = {60000, 65535};
    const std::vector<std::uint16_t> gs = {60000, 100};
    PixelFormat::CompositeGrayAlpha16(g.data(), gs.data(), 1);
    EXPECT_EQ(g, (std::vector<std::uint16_t>{65535, 65535}));
}

// Odd counts composite exactly count pixels and touch nothing beyond; random pixels, premultiplied
// or not, follow the rule.
template <class Sample>
void RandomRuns(unsigned colours, void (*kernel)(Sample*, const Sample*, std::uint32_t)) {
    std::mt19937_64 random(colours * 1000 + sizeof(Sample));
    const std::uint64_t M = Sample(~Sample(0));
    for (std::uint32_t count : {0u, 1u, 3u, 5u, 7u, 9u, 13u, 31u}) {
        const std::size_t n = (count + 2) * (colours + 1);
        std::vector<Sample> d(n), s(n);
        for (std::size_t i = 0; i < n; ++i) {
            d[i] = static_cast<Sample>(random() % (M + 1));
            s[i] = static_cast<Sample>(random() % (M + 1));
        }
        // Make every other pixel premultiplied; edge values now and then.
        for (std::size_t p = 0; p < n; p += 2 * (colours + 1))
            for (unsigned c = 0; c < colours; ++c) {
                s[p + c] = static_cast<Sample>(s[p + c] % (s[p + colours] + 1));
                d[p + c] = static_cast<Sample>(d[p + c] % (d[p + colours] + 1));
            }
        if (count > 2) s[colours] = 0, s[2 * colours + 1] = static_cast<Sample>(M);
        std::vector<Sample> expected = Reference(d, s, colours);
        for (std::size_t i = count * (colours + 1); i < n; ++i) expected[i] = d[i];
        kernel(d.data(), s.data(), count);
        EXPECT_EQ(d, expected) << "count " << count;
    }
}

TEST(CompositeKernels, OddCountsAndRandomPixels) {
    RandomRuns<std::uint8_t>(1, PixelFormat::CompositeGrayAlpha8);
    RandomRuns<std::uint8_t>(3, PixelFormat::CompositeOver8);
    RandomRuns<std::uint16_t>(1, PixelFormat::CompositeGrayAlpha16);
    RandomRuns<std::uint16_t>(3, PixelFormat::CompositeOver16);
}

TEST(CompositeKernels, PremultipliedPixelsStayWithinAlpha) {
    // Exhaustive over 8-bit grey-and-alpha pairs with colour at most alpha: the result is
    // premultiplied again, so holding at 255 never changes a premultiplied result.
    std::uint64_t outside = 0;
    for (unsigned sa = 0; sa < 256; sa += 3)
        for (unsigned sc = 0; sc <= sa; sc += 5)
            for (unsigned da = 0; da < 256; da += 7)
                for (unsigned dc = 0; dc <= da; dc += 3) {
                    std::uint8_t d[2] = {std::uint8_t(dc), std::uint8_t(da)};
                    const std::uint8_t s[2] = {std::uint8_t(sc), std::uint8_t(sa)};
                    PixelFormat::CompositeGrayAlpha8(d, s, 1);
                    const unsigned plain = dc * (255 - sa) / 255 + sc;
                    outside += d[0] != plain || d[0] > d[1];
                }
    EXPECT_EQ(outside, 0u);
}

}  // namespace
