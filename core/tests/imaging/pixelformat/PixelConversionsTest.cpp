/*
 * Checks the pixel-run kernels of PixelFormat against values worked out by hand or by a plain loop
 * over samples. Each kernel gets a destination, a source and a pixel count, and some also a
 * constant alpha. Many buffers are longer than the run and prefilled with 0xEE or 0xEEEE, so that
 * a write outside it shows up. The last test also covers a run long enough to raise a failed
 * check, which a BoxRecorder picks up.
 */
#include "imaging/pixelformat/PixelConversions.h"

#include "BoxRecorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using V8 = std::vector<u8>;
using V16 = std::vector<u16>;

// Whole runs of RGB into RGBA, every length from 0 to 70 pixels and unaligned starts, against
// the byte-by-byte definition; the bytes after the run stay untouched.
TEST(PixelConversions, RGBToRGBA8OverRunsOfEveryLength) {
    // The fixed seed gives the same bytes on each run, so a failing length and offset can be
    // reproduced.
    std::mt19937 random(5);
    for (std::uint32_t n = 0; n <= 70; ++n)
        for (std::size_t offset = 0; offset < 3; ++offset) {
            V8 rgb(offset + 3 * std::size_t{n});
            for (u8& v : rgb) v = static_cast<u8>(random());
            const u8 alpha = static_cast<u8>(random());
            // Both vectors start as 0xEE throughout, so comparing them whole also covers the bytes
            // before the run. With n = 2 and offset 1 there are 13 bytes, of which 1 to 8 are the
            // run.
            V8 rgba(offset + 4 * std::size_t{n} + 4, 0xEE), expected = rgba;
            for (std::uint32_t i = 0; i < n; ++i) {
                for (int k = 0; k < 3; ++k) expected[offset + 4 * i + k] = rgb[offset + 3 * i + k];
                expected[offset + 4 * i + 3] = alpha;
            }
            PixelFormat::RGBToRGBA8(rgba.data() + offset, rgb.data() + offset, n, alpha);
            ASSERT_EQ(rgba, expected) << n << " pixels from offset " << offset;
        }
}

TEST(PixelConversions, ReadKernels) {
    V8 bgra(4);
    // Narrowing keeps the high byte without rounding: 0x12FF gives 0x12, although 0x13 is nearer.
    // The temporary source vector lives until the end of the full expression, so its pointer is
    // valid during the call.
    PixelFormat::GrayAlpha16ToBGRA8(bgra.data(), V16{0x12FF, 0xFF00}.data(), 1);
    EXPECT_EQ(bgra, (V8{0x12, 0x12, 0x12, 0xFF}));
    PixelFormat::RGBA16ToBGRA8(bgra.data(), V16{0x1234, 0x5678, 0x9abc, 0xdef0}.data(), 1);
    EXPECT_EQ(bgra, (V8{0x9a, 0x56, 0x12, 0xde}));
    PixelFormat::RGBA8ToBGRA8(bgra.data(), V8{1, 2, 3, 4}.data(), 1);
    EXPECT_EQ(bgra, (V8{3, 2, 1, 4}));
    PixelFormat::GrayAlpha8ToBGRA8(bgra.data(), V8{9, 8}.data(), 1);
    EXPECT_EQ(bgra, (V8{9, 9, 9, 8}));
    PixelFormat::RGBA16ToRGBA8(bgra.data(), V16{0x1234, 0x5678, 0x9abc, 0xdef0}.data(), 1);
    EXPECT_EQ(bgra, (V8{0x12, 0x56, 0x9a, 0xde}));
    V16 rgba16(4);
    PixelFormat::RGBA8ToRGBA16(rgba16.data(), V8{1, 2, 3, 255}.data(), 1);
    // Widening multiplies by 257, which repeats the byte in both halves. That takes 255 to exactly
    // 65535, where a shift by 8 would stop at 65280.
    EXPECT_EQ(rgba16, (V16{257, 514, 771, 65535}));
    PixelFormat::GrayAlpha8ToRGBA16(rgba16.data(), V8{0xff, 0x80}.data(), 1);
    EXPECT_EQ(rgba16, (V16{0xffff, 0xffff, 0xffff, 0x8080}));
    PixelFormat::GrayAlpha16ToRGBA16(rgba16.data(), V16{7, 9}.data(), 1);
    EXPECT_EQ(rgba16, (V16{7, 7, 7, 9}));
}

TEST(PixelConversions, WriteKernelsTakeGreenAsGrey) {
    // Blue, green, red, alpha: four different values, so each result shows which channel it came
    // from.
    const V8 bgra = {10, 20, 30, 40};
    V8 ga(2), rgba(4);
    PixelFormat::BGRA8ToGrayAlpha8(ga.data(), bgra.data(), 1);
    EXPECT_EQ(ga, (V8{20, 40}));
    PixelFormat::BGRA8ToRGBA8(rgba.data(), bgra.data(), 1);
    EXPECT_EQ(rgba, (V8{30, 20, 10, 40}));
    V16 ga16(2), rgba16(4);
    PixelFormat::BGRA8ToGrayAlpha16(ga16.data(), bgra.data(), 1);
    EXPECT_EQ(ga16, (V16{20 * 257, 40 * 257}));
    PixelFormat::BGRA8ToRGBA16(rgba16.data(), bgra.data(), 1);
    EXPECT_EQ(rgba16, (V16{30 * 257, 20 * 257, 10 * 257, 40 * 257}));
}

TEST(PixelConversions, GreyAlphaRowsAndPlanes) {
    V8 ga(2);
    PixelFormat::RGBAToGrayAlpha8(ga.data(), V8{255, 255, 255, 255}.data(), 1);
    EXPECT_EQ(ga, (V8{255, 255}));
    V16 ga16(2);
    PixelFormat::RGBAToGrayAlpha16(ga16.data(), V16{65535, 0, 0, 9}.data(), 1);
    // Red counts 77 parts in 256, rounded down: 65535 * 77 >> 8 is 19711. Alpha is carried over as
    // it is.
    EXPECT_EQ(ga16, (V16{65535 * 77 >> 8, 9}));
    V8 rgba(8);
    PixelFormat::RGBToRGBA8(rgba.data(), V8{1, 2, 3, 4, 5, 6}.data(), 2, 255);
    EXPECT_EQ(rgba, (V8{1, 2, 3, 255, 4, 5, 6, 255}));
    V16 rgba16(4);
    PixelFormat::RGB16ToRGBA16(rgba16.data(), V16{1, 2, 3}.data(), 1, 65535);
    EXPECT_EQ(rgba16, (V16{1, 2, 3, 65535}));
    PixelFormat::Gray8ToGrayAlpha8(ga.data(), V8{7}.data(), 1, 200);
    EXPECT_EQ(ga, (V8{7, 200}));
    PixelFormat::Gray16ToGrayAlpha16(ga16.data(), V16{7}.data(), 1, 300);
    EXPECT_EQ(ga16, (V16{7, 300}));
    V8 narrow(2);
    PixelFormat::Gray16To8(narrow.data(), V16{0x12FF, 0x00FF}.data(), 2);
    EXPECT_EQ(narrow, (V8{0x12, 0x00}));
    V8 pixels(6);
    // The source holds whole planes one after another, here 1 2 3 and then 4 5 6. Sample i of
    // plane p lands at index 2 * i + p, so the count is in pixels, not samples.
    PixelFormat::PlanarToInterleaved<u8, 2>(pixels.data(), V8{1, 2, 3, 4, 5, 6}.data(), 3);
    EXPECT_EQ(pixels, (V8{1, 4, 2, 5, 3, 6}));
    V16 wide(8);
    PixelFormat::PlanarToInterleaved<u16, 4>(wide.data(), V16{1, 2, 3, 4, 5, 6, 7, 8}.data(), 2);
    EXPECT_EQ(wide, (V16{1, 3, 5, 7, 2, 4, 6, 8}));
}

// Counts not a multiple of 4 or 8 convert exactly that many pixels and touch nothing beyond.
// Widening and narrowing over every length from 0 to 70 samples (blocks of 16 and the rest) from
// unaligned starts, against the per-sample definitions; the samples after the run stay untouched.
TEST(PixelConversions, WideningAndNarrowingOverRunsOfEveryLength) {
    std::mt19937 random(9);
    for (std::uint32_t n = 0; n <= 70; ++n) {
        // Element 0 is a spare that shifts the start by one sample. n counts RGBA pixels here, so
        // the kernel widens 4 * n samples, up to 280.
        V8 narrow(1 + 4 * std::size_t{n});
        for (u8& v : narrow) v = static_cast<u8>(random());
        V16 wide(1 + 4 * std::size_t{n} + 4, 0xEEEE), expectedWide = wide;
        for (std::size_t i = 0; i < 4 * std::size_t{n}; ++i) expectedWide[1 + i] = static_cast<u16>(narrow[1 + i] * 257u);
        PixelFormat::RGBA8ToRGBA16(wide.data() + 1, narrow.data() + 1, n);
        ASSERT_EQ(wide, expectedWide) << n << " pixels widened";

        V16 samples(1 + std::size_t{n});
        for (u16& v : samples) v = static_cast<u16>(random());
        V8 high(1 + std::size_t{n} + 4, 0xEE), expectedHigh = high;
        for (std::size_t i = 0; i < n; ++i) expectedHigh[1 + i] = static_cast<u8>(samples[1 + i] >> 8);
        PixelFormat::Gray16To8(high.data() + 1, samples.data() + 1, n);
        ASSERT_EQ(high, expectedHigh) << n << " samples narrowed";
    }
}

TEST(PixelConversions, RunsEndExactly) {
    // A count of 0 must leave the whole buffer as it was, since the checks below then start at
    // index 0.
    for (std::uint32_t n : {0u, 1u, 3u, 5u, 7u, 9u}) {
        V8 source(4 * 16, 0x33), out(4 * 16 + 4, 0xEE);
        PixelFormat::RGBA8ToBGRA8(out.data(), source.data(), n);
        for (std::size_t i = 4 * n; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << n;
        V16 wide(4 * 16 + 4, 0xEEEE);
        PixelFormat::BGRA8ToRGBA16(wide.data(), source.data(), n);
        for (std::size_t i = 4 * n; i < wide.size(); ++i) EXPECT_EQ(wide[i], 0xEEEE) << n;
        // Composites onto the pixels that the first conversion wrote; the tail of out still holds
        // 0xEE from its construction.
        PixelFormat::CompositeBGRA8OverRGBA8(out.data(), source.data(), n);
        for (std::size_t i = 4 * n; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << n;
    }
}

TEST(PixelConversions, LongRunsSwapRedAndBlueOfEveryPixel) {
    std::mt19937 random(5);
    // 1001 pixels leave one over after blocks of 4 or 8, so the end of the run is covered as well.
    V8 source(4 * 1001 + 1);
    for (auto& b : source) b = static_cast<u8>(random());
    // From an odd address: the buffers need no alignment.
    V8 out(source.size());
    PixelFormat::RGBA8ToBGRA8(out.data() + 1, source.data() + 1, 1001);
    for (std::size_t p = 0; p < 1001; ++p) {
        const u8* s = &source[1 + 4 * p];
        EXPECT_EQ((V8(out.begin() + 1 + 4 * p, out.begin() + 5 + 4 * p)), (V8{s[2], s[1], s[0], s[3]})) << p;
    }
}

TEST(PixelConversions, CompositeSetsConvertThenComposite) {
    // Half-transparent black over opaque white in every tile format.
    const V8 halfBlack = {0, 0, 0, 128};
    V8 rgba = {255, 255, 255, 255}, ga = {255, 255};
    PixelFormat::CompositeBGRA8OverRGBA8(rgba.data(), halfBlack.data(), 1);
    // 255 * (255 - 128) / 255 + 0 is 127, and alpha becomes 128 + 255 - 128 = 255.
    EXPECT_EQ(rgba, (V8{127, 127, 127, 255}));
    PixelFormat::CompositeBGRA8OverGrayAlpha8(ga.data(), halfBlack.data(), 1);
    EXPECT_EQ(ga, (V8{127, 255}));
    V16 rgba16 = {65535, 65535, 65535, 65535}, ga16 = {65535, 65535};
    PixelFormat::CompositeBGRA8OverRGBA16(rgba16.data(), halfBlack.data(), 1);
    // The source is widened first: alpha 128 becomes 32896, and 65535 - 32896 leaves 32639.
    EXPECT_EQ(rgba16, (V16{32639, 32639, 32639, 65535}));
    PixelFormat::CompositeBGRA8OverGrayAlpha16(ga16.data(), halfBlack.data(), 1);
    EXPECT_EQ(ga16, (V16{32639, 65535}));
    // A run longer than the scratch buffer is a failed check, then done in pieces.
    BoxRecorder boxes(platform::kAnswerRetry);
    V8 source(4 * 1500, 0), destination(4 * 1500, 200);
    // Opaque black replaces the destination completely, and its three equal colours read the same
    // in BGRA and RGBA order. That is why the result can be compared with the source directly.
    for (std::size_t i = 3; i < source.size(); i += 4) source[i] = 255;
    PixelFormat::CompositeBGRA8OverRGBA8(destination.data(), source.data(), 1500);
    EXPECT_EQ(destination, source);
    // Stops the test here if nothing was recorded, because the next line reads element 0.
    ASSERT_EQ(boxes.Texts().size(), 1u);
    // Matches the condition as it is spelled in the kernel's check, so rewording that condition
    // means changing this string too.
    EXPECT_NE(boxes.Texts()[0].find("sizeof (ST) * SPP * pixels <= sizeof (buffer)"), std::string::npos);
}

}  // namespace
