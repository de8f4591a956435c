/*
 * Pins down the colour record: a model code with up to five 16-bit channels, filled by the typed
 * constructors, by Create or from packed pixels, and changed in place by Scale and AddWeighted.
 * Expected records are built with Rec from a code and channel values, and both sides are compared
 * as the text Show makes of them. Arithmetic has to saturate at 0 and 65535, and a refused pixel
 * has to leave the record as it was. The texts and codes of the two error classes are fixed here
 * as well.
 */
#include "ColorTestSupport.h"

#include "imaging/color/ColorBase.h"
#include "imaging/color/PixelToColorError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using colortest::Rec;
using colortest::Show;

// The five CMYK arguments differ, so an accessor reading the wrong channel shows up. In the table
// the typed forms are stored as plain ColorBase values, which proves that code and channels
// survive the copy into the base type.
TEST(ColorBase, TypedFormsSetTheirCodeAndChannelsInStorageOrder) {
    const ColorCMYK cmyk(1, 2, 3, 4, 5);
    EXPECT_EQ(cmyk.Cyan(), 1);
    EXPECT_EQ(cmyk.Magenta(), 2);
    EXPECT_EQ(cmyk.Yellow(), 3);
    EXPECT_EQ(cmyk.Black(), 4);
    EXPECT_EQ(cmyk.Alpha(), 5);
    const struct {
        ColorBase record;
        ColorBase expected;
        std::size_t channels;
    } cases[] = {
        {ColorAlphaOnly(7), Rec(1, {7}), 1},
        {ColorRGB(1, 2, 3, 4), Rec(2, {1, 2, 3, 4}), 4},
        {ColorCMYK(1, 2, 3, 4, 5), Rec(3, {1, 2, 3, 4, 5}), 5},
        {ColorGray(1, 2), Rec(4, {1, 2}), 2},
        {ColorCIELab(1, 2, 3, 4), Rec(5, {1, 2, 3, 4}), 4},
        {ColorCIEXYZ(1, 2, 3, 4), Rec(6, {1, 2, 3, 4}), 4},
        {ColorSpot(1, 2), Rec(7, {1, 2}), 2},
        {ColorBase(), Rec(0, {}), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Show(c.record), Show(c.expected));
        EXPECT_EQ(c.record.ChannelCount(), c.channels) << Show(c.record);
    }
}

// Fractions are cut off, not rounded: 65535 × 0.5 = 32767.5 gives 32767, and 1 × 0.5 gives 0.
// Alpha is scaled like the colours.
TEST(ColorBase, ScaleTruncatesEveryChannelAlphaIncluded) {
    ColorRGB rgb(65535, 1, 2, 65535);
    rgb.Scale(0.5);
    EXPECT_EQ(Show(rgb), Show(Rec(2, {32767, 0, 1, 32767})));
    ColorCMYK cmyk(100, 200, 300, 400, 500);
    cmyk.Scale(0.25);
    EXPECT_EQ(Show(cmyk), Show(Rec(3, {25, 50, 75, 100, 125})));
}

TEST(ColorBase, ScaleSaturatesInsteadOfWrapping) {
    // NaN compares false with every limit, so a plain range check would let it through; the
    // expected result is 0.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double factor;
        ColorBase expected;
    } cases[] = {
        {2.0, Rec(4, {65535, 2000})},    // 40000 × 2 would wrap to 14464
        {-1.0, Rec(4, {0, 0})},          // negative products hold at 0
        {-0.0001, Rec(4, {0, 0})},       // truncated to 0 on the way
        {nan, Rec(4, {0, 0})},
        {inf, Rec(4, {65535, 65535})},
        {1e300, Rec(4, {65535, 65535})}, // far outside 32 bits, no undefined conversion
    };
    for (const auto& c : cases) {
        // Scale changes the record in place, so each case needs a fresh one. The second channel
        // shows that channels saturate separately: with factor 2 it reaches 2000 while the first
        // is held at 65535.
        ColorGray gray(40000, 1000);
        gray.Scale(c.factor);
        EXPECT_EQ(Show(gray), Show(c.expected)) << c.factor;
    }
}

// The flag affects alpha alone. With weight 0.25 a colour of 100 adds 25 either way, while alpha
// adds 25 when weighed and the full 100 when not. In the CMYK case alpha is 1 + 50 × 0.5 = 26.
TEST(ColorBase, WeightedAdditionWeighsAlphaOnlyWhenAsked) {
    ColorRGB weighted(0, 0, 0, 0);
    weighted.AddWeighted(ColorRGB(100, 100, 100, 100), 0.25, true);
    EXPECT_EQ(Show(weighted), Show(Rec(2, {25, 25, 25, 25})));
    ColorRGB unweighted(0, 0, 0, 0);
    unweighted.AddWeighted(ColorRGB(100, 100, 100, 100), 0.25, false);
    EXPECT_EQ(Show(unweighted), Show(Rec(2, {25, 25, 25, 100})));
    ColorCMYK cmyk(1, 1, 1, 1, 1);
    cmyk.AddWeighted(ColorCMYK(10, 20, 30, 40, 50), 0.5, true);
    EXPECT_EQ(Show(cmyk), Show(Rec(3, {6, 11, 16, 21, 26})));
}

TEST(ColorBase, WeightedAdditionSaturates) {
    // 2 + 65535 is held at 65535 rather than wrapping to 1.
    ColorRGB rgb(65535, 0, 100, 65535);
    // Red passes the limit through the weighted sum and alpha through the unweighted one, so both
    // paths have to saturate.
    rgb.AddWeighted(ColorRGB(2, 0, 0, 2), 1.0, false);
    EXPECT_EQ(Show(rgb), Show(Rec(2, {65535, 0, 100, 65535})));
    ColorGray gray(10, 10);
    // 10 - 100 = -90 is held at 0. The same record, now all 0, then takes a NaN weight and has to
    // stay at 0.
    gray.AddWeighted(ColorGray(100, 100), -1.0, true);
    EXPECT_EQ(Show(gray), Show(Rec(4, {0, 0})));
    gray.AddWeighted(ColorGray(1, 1), std::numeric_limits<double>::quiet_NaN(), true);
    EXPECT_EQ(Show(gray), Show(Rec(4, {0, 0})));
}

TEST(ColorBase, CreateMakesAZeroedRecordOfTheForm) {
    const struct {
        std::int32_t code;
        ColorBase expected;
    } cases[] = {
        {1, Rec(1, {0})}, {2, Rec(2, {0, 0, 0, 0})}, {3, Rec(3, {0, 0, 0, 0, 0})}, {4, Rec(4, {0, 0})},
        {5, Rec(5, {0, 0, 0, 0})}, {6, Rec(6, {0, 0, 0, 0})}, {7, Rec(7, {0, 0})},
        {8, Rec(1, {0})},  // the second alpha-only code
    };
    for (const auto& c : cases) {
        // Code 8 is accepted as input, but the record made from it carries code 1, so code 8 does
        // not come back out of Create.
        const auto record = ColorBase::Create(c.code);
        ASSERT_TRUE(record);
        EXPECT_EQ(Show(*record), Show(c.expected)) << c.code;
    }
    EXPECT_EQ(ColorBase::Create(8)->GetKind(), ColorModel::AlphaOnly);
}

TEST(ColorBase, CreateRefusesCodesWithoutAForm) {
    // Code 0 is refused too, although a default-constructed ColorBase carries it: Create makes
    // only records that have a form.
    for (std::int32_t code : {0, 9, -1, 1000}) {
        try {
            ColorBase::Create(code);
            // Reached only if Create returns, because the expected error jumps straight to the
            // handler.
            ADD_FAILURE() << code;
        } catch (const ColorBaseError& e) {
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_STREQ(e.what(), "ColorBaseError: Trying to construct an unknown or no ColorBase.");
        }
    }
}

TEST(ColorBase, ErrorTexts) {
    EXPECT_STREQ(ColorBaseError().what(), "ColorBaseError: Trying to construct an unknown or no ColorBase.");
    EXPECT_STREQ(ColorBaseError(1).what(), "ColorBaseError: unknown error");
    EXPECT_STREQ(ColorBaseError(-3).what(), "ColorBaseError: unknown error");
    // Checks that the code survives a copy, and with an unknown number: unknown codes share one
    // text but keep their own value.
    const ColorBaseError copy = ColorBaseError(5);
    EXPECT_EQ(copy.GetCode(), 5);
    const struct {
        std::int32_t code;
        const char* text;
    } pixel[] = {
        {0, "PixelToColorError: trying to fill a color with a pixel whose size does not match"},
        {1, "PixelToColorError: the color channel size must be 8 or 16 bits"},
        {2, "PixelToColorError: the channel count/channel width combination is unsupported"},
        {7, "PixelToColorError: unknown error"},
        {-1, "PixelToColorError: unknown error"},
    };
    for (const auto& c : pixel) {
        const PixelToColorError error(c.code);
        const PixelToColorError copied = error;
        EXPECT_STREQ(copied.what(), c.text);
        EXPECT_EQ(copied.GetCode(), c.code);
    }
}

// ---- the pixel setters

TEST(ColorBase, PixelSettersFillByTheRecordsModel) {
    ColorGray gray;
    // An 8-bit value is widened by repeating its byte, which equals multiplying by 257: 0x80
    // becomes 0x8080 and 0xFF becomes 0xFFFF, so full scale stays full scale. The pixel has no
    // alpha, so alpha is set opaque.
    gray.SetFromPixel8(0x80);
    EXPECT_EQ(Show(gray), Show(Rec(4, {0x8080, 0xFFFF})));
    // With alpha the 16 bits are two 8-bit channels, gray in the low byte and alpha in the high
    // one. Without alpha the same bits are a single 16-bit gray.
    gray.SetFromPixel16(0x40FF, true);
    EXPECT_EQ(Show(gray), Show(Rec(4, {0xFFFF, 0x4040})));
    gray.SetFromPixel16(0x40FF, false);
    EXPECT_EQ(Show(gray), Show(Rec(4, {0x40FF, 0xFFFF})));
    // An alpha-only record has one channel, so it takes all 16 bits whatever the flag says.
    for (bool hasAlpha : {false, true}) {
        ColorAlphaOnly alpha;
        alpha.SetFromPixel16(0x40FF, hasAlpha);
        EXPECT_EQ(Show(alpha), Show(Rec(1, {0x40FF})));
    }
    ColorRGB rgb;
    // Channels are packed from the low end: red in the lowest 16 bits, then green, then blue. The
    // top 16 bits are not used and alpha becomes opaque.
    rgb.SetFromPixel48(0x0000'3333'2222'1111u);
    EXPECT_EQ(Show(rgb), Show(Rec(2, {0x1111, 0x2222, 0x3333, 0xFFFF})));
    // Even with the flag false, RGB takes its alpha from the top 16 bits, 0x1111, and does not
    // become opaque.
    rgb.SetFromPixel64(0x1111'2222'3333'4444u, false);
    EXPECT_EQ(Show(rgb), Show(Rec(2, {0x4444, 0x3333, 0x2222, 0x1111})));
    ColorCMYK cmyk;
    // CMYK uses the low 40 bits of the value, one byte per channel from cyan up to alpha, each
    // widened by repetition.
    cmyk.SetFromPixel64(0x0000'0005'0403'0201u, true);
    EXPECT_EQ(Show(cmyk), Show(Rec(3, {0x0101, 0x0202, 0x0303, 0x0404, 0x0505})));
    cmyk.SetFromPixel40(0xFF'FFFF'FFFFu);
    EXPECT_EQ(Show(cmyk), Show(Rec(3, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF})));
    ColorSpot spot;
    spot.SetFromPixel16(0xAB12, true);
    EXPECT_EQ(Show(spot), Show(Rec(7, {0x1212, 0xABAB})));
}

// Each refusal raises code 0 with the record as it was; a CMYK record given one, two or three
// channels is refused like every other model that does not fit.
TEST(ColorBase, PixelSettersRefuseLayoutsTheModelCannotTake) {
    const struct {
        const char* setter;
        std::int32_t code;
        // The lambdas capture nothing, so they convert to plain function pointers and one table
        // can hold calls to different setters.
        void (*fill)(ColorBase&);
    } cases[] = {
        {"8", 2, [](ColorBase& r) { r.SetFromPixel8(0x80); }},
        {"8", 3, [](ColorBase& r) { r.SetFromPixel8(0x80); }},
        {"16", 3, [](ColorBase& r) { r.SetFromPixel16(0x1234, true); }},
        {"16", 3, [](ColorBase& r) { r.SetFromPixel16(0x1234, false); }},
        {"16", 6, [](ColorBase& r) { r.SetFromPixel16(0x1234, false); }},
        {"40", 1, [](ColorBase& r) { r.SetFromPixel40(0xFF'FFFF'FFFFu); }},
        {"40", 2, [](ColorBase& r) { r.SetFromPixel40(0xFF'FFFF'FFFFu); }},
        {"40", 4, [](ColorBase& r) { r.SetFromPixel40(0xFF'FFFF'FFFFu); }},
        {"48", 3, [](ColorBase& r) { r.SetFromPixel48(0x3333'2222'1111u); }},
        {"48", 4, [](ColorBase& r) { r.SetFromPixel48(0x3333'2222'1111u); }},
        {"64", 4, [](ColorBase& r) { r.SetFromPixel64(1, false); }},
        {"64", 7, [](ColorBase& r) { r.SetFromPixel64(1, true); }},
        {"8", 8, [](ColorBase& r) { r.SetFromPixel8(1); }},
        {"16", 8, [](ColorBase& r) { r.SetFromPixel16(1, false); }},
        {"40", 8, [](ColorBase& r) { r.SetFromPixel40(1); }},
        {"48", 8, [](ColorBase& r) { r.SetFromPixel48(1); }},
        {"64", 8, [](ColorBase& r) { r.SetFromPixel64(1, true); }},
        {"8", 0, [](ColorBase& r) { r.SetFromPixel8(1); }},
        {"8", -5, [](ColorBase& r) { r.SetFromPixel8(1); }},
    };
    for (const auto& c : cases) {
        // Rec keeps the code as given, so codes that Create maps or refuses can be tried too. A
        // record that carries 8 itself is refused by the setters, though Create(8) yields an
        // alpha-only record.
        ColorBase record = Rec(c.code, {11, 22, 33, 44, 55});
        const std::string before = Show(record);
        try {
            c.fill(record);
            ADD_FAILURE() << "setter " << c.setter << " took code " << c.code;
        } catch (const PixelToColorError& e) {
            EXPECT_EQ(e.GetCode(), 0);
            EXPECT_STREQ(e.what(), "PixelToColorError: trying to fill a color with a pixel whose size does not match");
        }
        // Compared after the handler, so a setter that changed a channel before throwing would be
        // caught here.
        EXPECT_EQ(Show(record), before) << "setter " << c.setter << " code " << c.code;
    }
}

}  // namespace
