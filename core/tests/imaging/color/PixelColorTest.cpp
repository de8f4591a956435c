/*
 * Checks the conversions between packed integer pixels of 8 to 64 bits and colours held as 16-bit
 * channels, in both directions and for model codes 0 to 8. Two tables of short text cells state
 * the expected layouts; small helpers read the cells into a record or a pixel, and switch helpers
 * pick the library call for a width, so the main tests can loop over every combination. Further
 * tests pin literal values, round trips, colours with too few channels, refusals and raw byte
 * input. Refusal shows in three ways: record setters throw and leave the record alone, colour
 * factories return null, and packers return 0.
 */
#include "ColorTestSupport.h"

#include "imaging/color/Color.h"
#include "imaging/color/ColorManagement.h"
#include "imaging/color/ColorSpace.h"
#include "imaging/color/PixelColor.h"
#include "imaging/color/PixelToColorError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using colortest::Rec;
using colortest::Show;

// Distinct bytes, lowest first 0x11, 0x22, …; cut to each width.
constexpr std::uint64_t kPixel = 0x8877'6655'4433'2211u;

// Width 64 is split off because shifting a 64-bit 1 by 64 is undefined in C++. For width 24 the
// mask is 0xFFFFFF, so kPixel becomes 0x332211.
std::uint64_t Cut(std::uint64_t pixel, int width) { return width == 64 ? pixel : pixel & ((1ull << width) - 1); }

// A table cell: "-" for none, else one token per channel: bN (byte N × 257), wN (word N),
// 1 (opaque, 65535).
std::optional<ColorBase> Expected(const char* cell, std::int32_t model, std::uint64_t pixel) {
    if (std::string(cell) == "-") return std::nullopt;
    ColorBase record{ColorModel(model)};
    std::istringstream tokens(cell);
    std::size_t i = 0;
    for (std::string t; tokens >> t; ++i) {
        // The one-character token "1" has no index; it falls through both tests below and keeps
        // the opaque 65535.
        const int n = t.size() > 1 ? t[1] - '0' : 0;
        std::uint16_t v = 65535;
        // Multiplying by 257 repeats the byte in both halves of the word, so 0x11 becomes 0x1111
        // and 0xFF becomes exactly 65535.
        if (t[0] == 'b') v = static_cast<std::uint16_t>(((pixel >> (8 * n)) & 0xFF) * 257);
        if (t[0] == 'w') v = static_cast<std::uint16_t>((pixel >> (16 * n)) & 0xFFFF);
        record.Channels()[i] = v;
    }
    // Catches a cell with fewer tokens than the model has channels, which would otherwise leave a
    // channel at its initial value and blur the comparison.
    EXPECT_EQ(i, record.ChannelCount()) << cell << " for model " << model;
    return record;
}

// A null result tells the unpacking test to skip the colour factories for that model; the record
// functions are still checked there.
IColorSpace::Ptr SpaceOf(std::int32_t model) {
    switch (model) {
        case 2: return ColorSpace::MakeRGB();
        case 3: return ColorSpace::MakeCMYK();
        case 4: return ColorSpace::MakeGray();
        case 5: return ColorSpace::MakeCIELab();
        case 6: return ColorSpace::MakeCIEXYZ();
        case 7: return ColorSpace::MakeSpot({0, "Ink"}, nullptr);
        default: return nullptr;  // no space has models 0, 1 and 8
    }
}

// The setter of each pixel width, on a record of the model.
void Set(ColorBase& record, int width, bool hasAlpha, std::uint64_t pixel) {
    switch (width) {
        case 8: record.SetFromPixel8(static_cast<std::uint8_t>(pixel)); break;
        case 16: record.SetFromPixel16(static_cast<std::uint16_t>(pixel), hasAlpha); break;
        case 24: PixelColor::FromRGB24(record, static_cast<std::uint32_t>(pixel)); break;
        case 32: PixelColor::FromPixel(record, static_cast<std::uint32_t>(pixel), hasAlpha); break;
        case 40: record.SetFromPixel40(pixel); break;
        case 48: record.SetFromPixel48(pixel); break;
        case 64: record.SetFromPixel64(pixel, hasAlpha); break;
    }
}

// The counterpart of Set that starts from a space and makes a new colour. Here a width the space's
// model has no layout for gives a null pointer rather than an exception.
IColor::Ptr FromPixel(const IColorSpace& space, int width, bool hasAlpha, std::uint64_t pixel) {
    switch (width) {
        case 8: return PixelColor::ColorFromPixel8(space, static_cast<std::uint8_t>(pixel));
        case 16: return PixelColor::ColorFromPixel16(space, static_cast<std::uint16_t>(pixel), hasAlpha);
        case 24: return PixelColor::ColorFromPixel24(space, static_cast<std::uint32_t>(pixel));
        case 32: return PixelColor::ColorFromPixel32(space, static_cast<std::uint32_t>(pixel), hasAlpha);
        case 40: return PixelColor::ColorFromPixel40(space, pixel);
        case 48: return PixelColor::ColorFromPixel48(space, pixel);
        default: return PixelColor::ColorFromPixel64(space, pixel, hasAlpha);
    }
}

// The unpacking table: for each width and alpha flag (-1: the flag is not used), the record of
// the alpha-only, three-channel (RGB, CIELab, CIE XYZ), CMYK, grey and spot models.
struct UnpackRow {
    int width;
    int flag;
    const char* alphaOnly;
    const char* three;
    const char* cmyk;
    const char* gray;
    const char* spot;
};
// Each cell needs as many tokens as its model has channels, or Expected fails. In the 64-bit CMYK
// rows the flag changes the channel size: without it kPixel gives 0x2211, 0x4433, 0x6655, 0x8877
// and opaque, with it the five lowest bytes give 0x1111 to 0x5555 and the top three bytes go
// unused.
const UnpackRow kUnpack[] = {
    {8, -1, "b0", "-", "-", "b0 1", "b0 1"},
    {16, 0, "w0", "-", "-", "w0 1", "w0 1"},
    {16, 1, "w0", "-", "-", "b0 b1", "b0 b1"},
    {24, -1, "-", "b0 b1 b2 1", "-", "-", "-"},
    {32, 0, "-", "b0 b1 b2 1", "b0 b1 b2 b3 1", "w0 w1", "-"},
    {32, 1, "-", "b0 b1 b2 b3", "b0 b1 b2 b3 1", "w0 w1", "-"},
    {40, -1, "-", "-", "b0 b1 b2 b3 b4", "-", "-"},
    {48, -1, "-", "w0 w1 w2 1", "-", "-", "-"},
    {64, 0, "-", "w0 w1 w2 w3", "w0 w1 w2 w3 1", "-", "-"},
    {64, 1, "-", "w0 w1 w2 w3", "b0 b1 b2 b3 b4", "-", "-"},
};

// Models 2, 5 and 6 share a column because their records have the same shape, three components and
// an alpha. Models 0 and 8 have no layout at any width, so they must be refused everywhere.
const char* Cell(const UnpackRow& row, std::int32_t model) {
    switch (model) {
        case 1: return row.alphaOnly;
        case 2:
        case 5:
        case 6: return row.three;
        case 3: return row.cmyk;
        case 4: return row.gray;
        case 7: return row.spot;
        default: return "-";  // None and 8
    }
}

// Every width × model × alpha flag: the record made, the record setters (which refuse exactly
// where the table has no entry, leaving the record as it was) and the colour of a space.
TEST(PixelColor, UnpackingTable) {
    int checked = 0;
    for (const UnpackRow& row : kUnpack) {
        for (int flag = 0; flag < 2; ++flag) {
            // A row with flag -1 runs under both flag values and so proves that the flag changes
            // nothing; a row with 0 or 1 runs only under its own.
            if (row.flag >= 0 && row.flag != flag) continue;
            const bool hasAlpha = flag == 1;
            const std::uint64_t pixel = Cut(kPixel, row.width);
            for (std::int32_t model = 0; model <= 8; ++model) {
                SCOPED_TRACE(::testing::Message() << "width " << row.width << " alpha " << flag << " model " << model);
                const std::optional<ColorBase> expected = Expected(Cell(row, model), model, pixel);
                const std::optional<ColorBase> made = PixelColor::MakeColorBase(model, pixel, row.width, hasAlpha);
                // This must be an ASSERT: the comparison below dereferences both optionals, and
                // that is valid only when they agree on having a value.
                ASSERT_EQ(made.has_value(), expected.has_value());
                if (made) {
                    EXPECT_EQ(Show(*made), Show(*expected));
                }

                // The filler 7 is a value no table cell yields for kPixel, so a channel the setter
                // missed, or one it touched before refusing, shows up in the comparison.
                ColorBase record = Rec(model, {7, 7, 7, 7, 7});
                const std::string before = Show(record);
                if (expected) {
                    Set(record, row.width, hasAlpha, pixel);
                    EXPECT_EQ(Show(record), Show(*expected));
                } else {
                    // A refusal has to be an exception with code 0. Returning normally counts as a
                    // failure even if the record is unchanged.
                    try {
                        Set(record, row.width, hasAlpha, pixel);
                        ADD_FAILURE() << "setter took the pixel";
                    } catch (const PixelToColorError& e) {
                        EXPECT_EQ(e.GetCode(), 0);
                    }
                    EXPECT_EQ(Show(record), before);
                }

                // The factories are compared with the same expected record, so the three ways to
                // unpack a pixel can't drift apart.
                if (const IColorSpace::Ptr space = SpaceOf(model)) {
                    const IColor::Ptr color = FromPixel(*space, row.width, hasAlpha, pixel);
                    ASSERT_EQ(color != nullptr, expected.has_value());
                    if (color) {
                        EXPECT_EQ(color->GetKind().Code(), model);
                        EXPECT_EQ(Show(color->GetColorBase()), Show(*expected));
                    }
                }
                ++checked;
            }
        }
    }
    // Widths 8, 24, 40 and 48 have one row used for both flags, and 16, 32 and 64 have one row per
    // flag, which makes 14 passes of nine models, 126 in all. A row lost from the table or entered
    // twice changes this number.
    EXPECT_EQ(checked, 7 * 2 * 9);  // every width with both flags, nine model codes
}

// A colour of each model's class with channels 0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x0FED.
IColor::Ptr Sample(std::int32_t model) {
    // The global colour management object is dereferenced for every model, so it has to exist
    // before the first call.
    const auto& cm = *gColorManagement;
    switch (model) {
        case 1: return Color::MakeAlphaOnly(0x1234);
        case 3: return Color::MakeCMYK(0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x0FED, cm.GetCMYKConverter());
        case 4: return Color::MakeGray(0x1234, 0x5678, cm.GetGrayConverter());
        case 5: return Color::MakeCIELab(0x1234, 0x5678, 0x9ABC, 0xDEF0, cm.GetCIELabConverter());
        case 6: return Color::MakeCIEXYZ(0x1234, 0x5678, 0x9ABC, 0xDEF0);
        case 7: return Color::MakeSpot(ColorSpot(0x1234, 0x5678), nullptr);
        // Codes 0 and 8 get a real four-channel colour, so a packer that returns 0 for them does
        // so because of the model code and not for want of channels.
        default: return Color::MakeRGB(0x1234, 0x5678, 0x9ABC, 0xDEF0);  // 2, and for 0 and 8
    }
}

// The model code and the colour are separate arguments, so a caller may pass a code that doesn't
// match the colour. Widths 8, 24, 40, 48 and 64 ignore hasAlpha.
std::uint64_t Pack(int width, std::int32_t model, const IColor& color, bool hasAlpha) {
    switch (width) {
        case 8: return PixelColor::PixelFromColor8(model, color);
        case 16: return PixelColor::PixelFromColor16(model, color, hasAlpha);
        case 24: return PixelColor::PixelFromColor24(model, color);
        case 32: return PixelColor::PixelFromColor32(model, color, hasAlpha);
        case 40: return PixelColor::PixelFromColor40(model, color);
        case 48: return PixelColor::PixelFromColor48(model, color);
        default: return PixelColor::PixelFromColor64(model, color);
    }
}

// The packing table: fields "hN@bit" (the high byte of channel N), "cN@bit" (channel N whole)
// and "ff@bit" (255); every width, model and flag not listed packs to 0.
struct PackRow {
    int width;
    // 0 or 1 ties the row to that alpha flag; -1 lets it match both.
    int flag;
    std::vector<std::int32_t> models;
    const char* fields;
};
// No two rows match the same width, model and flag, so their order doesn't matter. The 64-bit row
// serves CMYK with the first four channels only, so its fifth channel is lost in packing.
const PackRow kPack[] = {
    {8, -1, {1, 4}, "h0@0"},
    {16, -1, {1}, "c0@0"},
    {16, 0, {4}, "c0@0"},
    {16, 1, {4}, "h0@0 h1@8"},
    {24, -1, {2, 5, 6}, "h0@0 h1@8 h2@16"},
    {32, 0, {2, 5, 6}, "h0@0 h1@8 h2@16 ff@24"},
    {32, 1, {2, 5, 6}, "h0@0 h1@8 h2@16 h3@24"},
    {32, -1, {3}, "h0@0 h1@8 h2@16 h3@24"},
    {32, -1, {4}, "c0@0 c1@16"},
    {40, -1, {3}, "h0@0 h1@8 h2@16 h3@24 h4@32"},
    {48, -1, {2, 5, 6}, "c0@0 c1@16 c2@32"},
    {64, -1, {2, 3, 5, 6}, "c0@0 c1@16 c2@32 c3@48"},
};

// Builds the pixel from the first matching row, taking the channels from the colour itself. For
// width 16, model 4 with alpha, the sample's 0x1234 and 0x5678 give 0x12 at bit 0 and 0x56 at bit
// 8, so 0x5612.
std::uint64_t ExpectedPixel(int width, std::int32_t model, bool hasAlpha, const IColor& color) {
    for (const PackRow& row : kPack) {
        if (row.width != width || (row.flag >= 0 && row.flag != int(hasAlpha))) continue;
        if (std::find(row.models.begin(), row.models.end(), model) == row.models.end()) continue;
        std::uint64_t pixel = 0;
        std::istringstream fields(row.fields);
        for (std::string f; fields >> f;) {
            const int at = std::stoi(f.substr(f.find('@') + 1));
            // The value is held in 64 bits because fields are shifted by up to 48, which would
            // overflow a narrower type.
            std::uint64_t v = 255;
            if (f[0] != 'f') {
                v = color.GetChannels()[f[1] - '0'];
                if (f[0] == 'h') v >>= 8;
            }
            pixel |= v << at;
        }
        return pixel;
    }
    return 0;
}

TEST(PixelColor, PackingTable) {
    int nonzero = 0;
    for (int width : {8, 16, 24, 32, 40, 48, 64}) {
        for (std::int32_t model = 0; model <= 8; ++model) {
            for (bool hasAlpha : {false, true}) {
                const IColor::Ptr color = Sample(model);
                const std::uint64_t expected = ExpectedPixel(width, model, hasAlpha, *color);
                EXPECT_EQ(Pack(width, model, *color, hasAlpha), expected)
                    << "width " << width << " model " << model << " alpha " << hasAlpha;
                nonzero += expected != 0;
            }
        }
    }
    // Guards against a table that matches too little, since 0 would then be expected without
    // notice. By width the entries are 4, 4, 6, 10, 2, 6 and 8, counted over models and both
    // flags.
    EXPECT_EQ(nonzero, 40);
}

// Unpacking what was packed gives back the colour wherever both tables have an entry and the
// pixel keeps every channel at full width.
TEST(PixelColor, SixteenBitLayoutsRoundTrip) {
    // CMYK is left out because its 64-bit pixel has no room for the fifth channel: the sample's
    // 0x0FED could not come back.
    for (std::int32_t model : {2, 5, 6}) {
        const IColor::Ptr color = Sample(model);
        const auto space = SpaceOf(model);
        const auto back = PixelColor::ColorFromPixel64(*space, PixelColor::PixelFromColor64(model, *color), true);
        EXPECT_EQ(Show(back->GetColorBase()), Show(color->GetColorBase())) << model;
    }
    const IColor::Ptr gray = Sample(4);
    // The 32-bit grey layout holds two whole words, so nothing is rounded here, unlike the 16-bit
    // layout with alpha, which keeps only high bytes.
    const auto back = PixelColor::ColorFromPixel32(*ColorSpace::MakeGray(), PixelColor::PixelFromColor32(4, *gray, false), false);
    EXPECT_EQ(Show(back->GetColorBase()), Show(gray->GetColorBase()));
}

TEST(PixelColor, DocumentedValues) {
    const auto rgb = ColorSpace::MakeRGB();
    const auto cmyk = ColorSpace::MakeCMYK();
    const auto gray = ColorSpace::MakeGray();
    // The same pixel is read twice: without the flag its top byte 0x80 is ignored and alpha is
    // opaque, with the flag it becomes 0x8080.
    EXPECT_EQ(Show(PixelColor::ColorFromPixel32(*rgb, 0x80402010u, false)->GetColorBase()),
              Show(Rec(2, {0x1010, 0x2020, 0x4040, 65535})));
    EXPECT_EQ(Show(PixelColor::ColorFromPixel32(*rgb, 0x80402010u, true)->GetColorBase()),
              Show(Rec(2, {0x1010, 0x2020, 0x4040, 0x8080})));
    const auto ink = PixelColor::ColorFromPixel32(*cmyk, 0x04030201u, false);
    EXPECT_EQ(Show(ink->GetColorBase()), Show(Rec(3, {0x0101, 0x0202, 0x0303, 0x0404, 65535})));
    // All four bytes are ink in 32-bit CMYK, so the flag makes no difference and the pixel returns
    // unchanged either way.
    EXPECT_EQ(PixelColor::PixelFromColor32(3, *ink, false), 0x04030201u);
    EXPECT_EQ(PixelColor::PixelFromColor32(3, *ink, true), 0x04030201u);
    // Grey has no 24-bit layout: unpacking gives a null colour, and packing on the next line gives
    // 0.
    EXPECT_FALSE(PixelColor::ColorFromPixel24(*gray, 0x123456));
    EXPECT_EQ(PixelColor::PixelFromColor24(4, *Color::MakeGray(0x1234, 0xABCD, nullptr)), 0u);
    const auto color = Color::MakeRGB(0x1234, 0x5678, 0x9ABC, 0xDEF0);
    // Each channel is cut to its high byte, lowest channel first: 0x12, 0x56, 0x9A. The top byte
    // is a fixed 0xFF without the flag and the high byte of alpha, 0xDE, with it.
    EXPECT_EQ(PixelColor::PixelFromColor32(2, *color, false), 0xFF9A5612u);
    EXPECT_EQ(PixelColor::PixelFromColor32(2, *color, true), 0xDE9A5612u);
    const auto grey = Color::MakeGray(0x1234, 0xABCD, nullptr);
    EXPECT_EQ(PixelColor::PixelFromColor16(4, *grey, false), 0x1234);
    EXPECT_EQ(PixelColor::PixelFromColor16(4, *grey, true), 0xAB12);
    // Reading back 0xAB12 repeats the bytes and gives 0x1212 and 0xABAB, not the 0x1234 and 0xABCD
    // that were packed, so this layout loses the low bytes.
    EXPECT_EQ(Show(PixelColor::ColorFromPixel16(*gray, 0xAB12, true)->GetColorBase()), Show(Rec(4, {0x1212, 0xABAB})));
    EXPECT_EQ(Show(PixelColor::ColorFromPixel8(*gray, 0xFF)->GetColorBase()), Show(Rec(4, {65535, 65535})));
    EXPECT_FALSE(PixelColor::ColorFromPixel8(*rgb, 0xFF));
}

// A packer reads only channels the colour's record has: a grey colour into the 40-bit CMYK
// packer gives 0 instead of reading past its alpha. Otherwise channels are read as they stand.
TEST(PixelColor, PackersReadOnlyTheRecordsChannels) {
    const auto grey = Color::MakeGray(0x1234, 0xABCD, nullptr);
    EXPECT_EQ(PixelColor::PixelFromColor40(3, *grey), 0u);
    EXPECT_EQ(PixelColor::PixelFromColor64(3, *grey), 0u);
    EXPECT_EQ(PixelColor::PixelFromColor48(2, *grey), 0u);
    EXPECT_EQ(PixelColor::PixelFromColor32(2, *grey, false), 0u);
    // An alpha-only colour has a single channel, while the grey layout with alpha needs two, so
    // the result is 0 and not a half-filled pixel.
    EXPECT_EQ(PixelColor::PixelFromColor16(4, *Color::MakeAlphaOnly(0xFF00), true), 0u);
    const auto rgb = Color::MakeRGB(0x1234, 0x5678, 0x9ABC, 0xDEF0);
    // A mismatched colour is still packed when it has enough channels: the first two RGB channels
    // land in the grey and alpha words.
    EXPECT_EQ(PixelColor::PixelFromColor32(4, *rgb, false), 0x56781234u);
    EXPECT_EQ(PixelColor::PixelFromColor8(1, *rgb), 0x12);
    // Four channels are one short of the five that the 40-bit layout needs.
    EXPECT_EQ(PixelColor::PixelFromColor40(3, *rgb), 0u);
}

// Covers known models without a fitting layout as well as codes outside 0 to 8, which a record can
// carry. All are refused the same way, with code 0 and an untouched record.
TEST(PixelColor, FromPixelAndFromRGB24RefuseWhatTheyCannotFill) {
    const struct {
        const char* name;
        std::int32_t code;
        std::function<void(ColorBase&)> fill;
    } cases[] = {
        {"FromRGB24 CMYK", 3, [](ColorBase& r) { PixelColor::FromRGB24(r, 0x112233); }},
        {"FromRGB24 grey", 4, [](ColorBase& r) { PixelColor::FromRGB24(r, 0x112233); }},
        {"FromRGB24 code 9", 9, [](ColorBase& r) { PixelColor::FromRGB24(r, 0x112233); }},
        {"FromRGB24 code -1", -1, [](ColorBase& r) { PixelColor::FromRGB24(r, 0x112233); }},
        {"FromPixel spot", 7, [](ColorBase& r) { PixelColor::FromPixel(r, 1, true); }},
        {"FromPixel code 8", 8, [](ColorBase& r) { PixelColor::FromPixel(r, 1, true); }},
        {"FromPixel code 9", 9, [](ColorBase& r) { PixelColor::FromPixel(r, 1, false); }},
        {"FromPixel code 100", 100, [](ColorBase& r) { PixelColor::FromPixel(r, 1, false); }},
    };
    for (const auto& c : cases) {
        // The channels start at small distinct values, so a partial write before the throw would
        // change the shown text.
        ColorBase record = Rec(c.code, {1, 2, 3, 4, 5});
        const std::string before = Show(record);
        try {
            c.fill(record);
            ADD_FAILURE() << c.name;
        } catch (const PixelToColorError& e) {
            EXPECT_EQ(e.GetCode(), 0) << c.name;
        }
        EXPECT_EQ(Show(record), before) << c.name;
    }
    // The accepted case beside the refusals: bytes 0x10, 0xFF and 0x80 widen to 0x1010, 0xFFFF and
    // 0x8080, and alpha is set to opaque.
    ColorBase lab = ColorCIELab();
    PixelColor::FromRGB24(lab, 0xFF'80FF10u);  // the top byte is not part of the pixel
    EXPECT_EQ(Show(lab), Show(Rec(5, {0x1010, 0xFFFF, 0x8080, 65535})));
}

// Here the pixel comes as bytes, with a channel width and a channel count, and is written into an
// existing colour. The expected records follow the unpacking table for width times count bits,
// first byte lowest: two 8-bit channels form a 16-bit pixel, so {0x12, 0xAB} in grey is 0x1212 and
// 0xABAB with alpha, but the single word 0xAB12 without.
TEST(PixelColor, StoreRawPixel) {
    const struct {
        int width, count;
        std::vector<unsigned char> bytes;
        IColor::Ptr color;
        bool hasAlpha;
        ColorBase expected;
    } fills[] = {
        {8, 1, {0x80}, Color::MakeGray(0, 0, nullptr), false, Rec(4, {0x8080, 65535})},
        {8, 2, {0x12, 0xAB}, Color::MakeGray(0, 0, nullptr), true, Rec(4, {0x1212, 0xABAB})},
        {8, 2, {0x12, 0xAB}, Color::MakeGray(0, 0, nullptr), false, Rec(4, {0xAB12, 65535})},
        {8, 3, {0x10, 0x20, 0x30}, Color::MakeRGB(0, 0, 0, 0), false, Rec(2, {0x1010, 0x2020, 0x3030, 65535})},
        {8, 4, {0x10, 0x20, 0x30, 0x40}, Color::MakeRGB(0, 0, 0, 0), true, Rec(2, {0x1010, 0x2020, 0x3030, 0x4040})},
        {8, 4, {0x10, 0x20, 0x30, 0x40}, Color::MakeRGB(0, 0, 0, 0), false, Rec(2, {0x1010, 0x2020, 0x3030, 65535})},
        {8, 5, {1, 2, 3, 4, 5}, Color::MakeCMYK(0, 0, 0, 0, 0, nullptr), false, Rec(3, {0x0101, 0x0202, 0x0303, 0x0404, 0x0505})},
        {16, 1, {0x34, 0x12}, Color::MakeGray(0, 0, nullptr), false, Rec(4, {0x1234, 65535})},
        {16, 2, {0x34, 0x12, 0x78, 0x56}, Color::MakeGray(0, 0, nullptr), true, Rec(4, {0x1234, 0x5678})},
        {16, 3, {0x11, 0x11, 0x22, 0x22, 0x33, 0x33}, Color::MakeRGB(0, 0, 0, 0), false, Rec(2, {0x1111, 0x2222, 0x3333, 65535})},
        {16, 4, {0x11, 0x11, 0x22, 0x22, 0x33, 0x33, 0x44, 0x44}, Color::MakeRGB(0, 0, 0, 0), true, Rec(2, {0x1111, 0x2222, 0x3333, 0x4444})},
        {16, 4, {1, 2, 3, 4, 5, 6, 7, 8}, Color::MakeCMYK(0, 0, 0, 0, 0, nullptr), true, Rec(3, {0x0101, 0x0202, 0x0303, 0x0404, 0x0505})},
        {16, 4, {1, 2, 3, 4, 5, 6, 7, 8}, Color::MakeCMYK(0, 0, 0, 0, 0, nullptr), false, Rec(3, {0x0201, 0x0403, 0x0605, 0x0807, 65535})},
    };
    for (const auto& c : fills) {
        // Exactly as many bytes as the pixel has, so a read past them would show under AddressSanitizer.
        const std::vector<unsigned char> pixel = c.bytes;
        // The colour is changed in place, so each row needs its own colour object; a shared one
        // would carry channels over from the row before.
        PixelColor::StoreRawPixel(pixel.data(), *c.color, c.width, c.count, c.hasAlpha);
        EXPECT_EQ(Show(c.color->GetColorBase()), Show(c.expected)) << c.width << " x " << c.count;
    }

    const unsigned char raw[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // The error code tells which argument was refused: 1 for a channel width other than 8 or 16, 2
    // for a count outside the accepted range, 0 when both are acceptable but the colour's model
    // has no layout of that size. One 32-bit grey channel gets 1 although a 32-bit grey layout
    // exists, because the channel width is judged and not the total.
    const struct {
        int width, count;
        IColor::Ptr color;
        std::int32_t code;
    } refusals[] = {
        {12, 1, Color::MakeGray(1, 2, nullptr), 1},
        {0, 1, Color::MakeGray(1, 2, nullptr), 1},
        {32, 1, Color::MakeGray(1, 2, nullptr), 1},
        {8, 6, Color::MakeGray(1, 2, nullptr), 2},
        {8, 0, Color::MakeGray(1, 2, nullptr), 2},
        {16, 5, Color::MakeRGB(1, 2, 3, 4), 2},  // refused like 8-bit channels in a bad count
        {16, 0, Color::MakeRGB(1, 2, 3, 4), 2},
        {8, 1, Color::MakeCMYK(1, 2, 3, 4, 5, nullptr), 0},
        {8, 1, Color::MakeRGB(1, 2, 3, 4), 0},
        {8, 3, Color::MakeCMYK(1, 2, 3, 4, 5, nullptr), 0},
        {16, 3, Color::MakeGray(1, 2, nullptr), 0},
    };
    for (const auto& c : refusals) {
        const std::string before = Show(c.color->GetColorBase());
        try {
            PixelColor::StoreRawPixel(raw, *c.color, c.width, c.count, false);
            ADD_FAILURE() << c.width << " x " << c.count;
        } catch (const PixelToColorError& e) {
            EXPECT_EQ(e.GetCode(), c.code) << c.width << " x " << c.count;
        }
        // As with the record setters, a refused pixel must leave the target colour as it was,
        // whichever code was thrown.
        EXPECT_EQ(Show(c.color->GetColorBase()), before) << c.width << " x " << c.count;
    }
}

}  // namespace
