// Typeset labels: the placement digits, centring, tracking counted once per character, the CMYK
// reading of stylesheet colours, the dot symbol, and the databases drawn, skipped or defaulted.

#include "map/computed/TypesetLabels.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "evaluation/full/IFullProjection.h"
#include "framework/tests/support/map/MapTestSupport.h"
#include "framework/tests/map/computed/ScratchDatabases.h"
#include "graphics/linestyles/LineStyles.h"
#include "graphics/logging/LoggingGraphicsPort.h"
#include "imaging/color/ColorBase.h"
#include "imaging/color/ColorConverter.h"
#include "map/layers/LayerCoordinates.h"
#include "runtime/math/Constants.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Descriptor = MapPageItemChurnDescriptor::Class;

struct Shown {
    double x, y;
    std::string text;
};

// Picks the text calls out of the port's log; other lines don't match the format and are passed
// over. At least one character is needed between the quotes, so an empty text isn't reported, and
// texts are cut at 255 bytes or at a quote inside them.
std::vector<Shown> ShownTexts(const UTF8String& log) {
    std::vector<Shown> out;
    std::istringstream in(log.s);
    for (std::string line; std::getline(in, line);) {
        double x = 0, y = 0;
        char text[256] = {};
        if (std::sscanf(line.c_str(), "show_text (%lf, %lf, \"%255[^\"]\")", &x, &y, text) == 3) out.push_back({x, y, text});
    }
    return out;
}

// Splits the log into one string per drawing call, for checks on the order of calls.
std::vector<std::string> Lines(const UTF8String& log) {
    std::vector<std::string> out;
    std::istringstream in(log.s);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// q1 to q4 are the four colour numbers in stylesheet order, put into the style's fields by
// position. LabelColourOf reads the second as yellow and the third as magenta, whatever the field
// names say. The default is plain black.
Typeset::Style StyleOf(double tracking, std::uint8_t q1 = 0, std::uint8_t q2 = 0, std::uint8_t q3 = 0,
                       std::uint8_t q4 = 100) {
    Typeset::Style style;
    style.stylesheetID = 1;
    style.fontName = UTF8String("Helvetica");
    style.size = 12;
    style.cyan = q1;
    style.magenta = q2;
    style.yellow = q3;
    style.black = q4;
    style.letterSpacing = tracking;
    return style;
}

// A new FontSpec for each call keeps one measurement from depending on the font left by another.
TextExtents Measured(const Typeset::Style& style, const char* text) {
    FontSpec font;
    TextExtents e;
    Render::MeasureLabel(font, style, UTF8String(text), e);
    return e;
}

}  // namespace

// The digits lie like a numeric keypad: 1 to 3 one text height further down the page, 7 to 9 one
// further up, and left, middle and right across. Numbers outside 1 to 9 start the name at the
// anchor itself.
TEST(LabelPlacement, EachDigitPlacesTheNameAroundItsSymbol) {
    const Typeset::Style style = StyleOf(0);
    const TextExtents e = Measured(style, "Lyon");
    ASSERT_GT(e.fWidth, 0);
    TextExtents symbol;
    symbol.fWidth = 8;
    // The vertical bearing is negative for text that rises above its baseline, so subtracting half
    // of it moves the baseline down and the name's middle to the anchor's height.
    const double x = 100, y = 50, base = y - e.fYBearing * 0.5;
    struct Case {
        int digit;
        double x, y;
    };
    // The 4 is half the symbol's width of 8. Digit 6 therefore starts at 100 + 4 = 104, and digit
    // 4 ends at 96. The middle column, 2, 5 and 8, ignores the symbol's width.
    const Case cases[] = {
        {1, x - (4 + e.fWidth), base + e.fHeight}, {2, x - e.fWidth / 2, base + e.fHeight}, {3, x + 4, base + e.fHeight},
        {4, x - (4 + e.fWidth), base},             {5, x - e.fWidth / 2, base},             {6, x + 4, base},
        {7, x - (4 + e.fWidth), base - e.fHeight}, {8, x - e.fWidth / 2, base - e.fHeight}, {9, x + 4, base - e.fHeight},
        {0, x, base},                              {12, x, base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digit);
        StringLogGraphicsPort port;
        FontSpec font;
        Vector2 anchor(x, y);
        Render::DrawLabel(port, font, style, anchor, c.digit, false, symbol, UTF8String("Lyon"));
        const auto shown = ShownTexts(port.GetLog());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NEAR(shown[0].x, c.x, 1e-6);
        EXPECT_NEAR(shown[0].y, c.y, 1e-6);
        EXPECT_EQ(shown[0].text, "Lyon");
        const auto lines = Lines(port.GetLog());
        // The size is set before the face, and both before the text.
        EXPECT_EQ(lines[0], "set_font_size (12.000000)");
        EXPECT_EQ(lines[1], "set_font_face (\"Helvetica\")");
    }
    // Centred, as symbols are: half the width left, half the ascent down.
    StringLogGraphicsPort port;
    FontSpec font;
    Vector2 anchor(x, y);
    // Digit 3 would start the name right of the anchor and one height lower. Passing it together
    // with the centring flag shows that the flag overrides the digit.
    Render::DrawLabel(port, font, style, anchor, 3, true, e, UTF8String("Lyon"));
    const auto shown = ShownTexts(port.GetLog());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].x, x - e.fWidth / 2, 1e-9);
    EXPECT_NEAR(shown[0].y, y - e.fYBearing / 2, 1e-9);
}

TEST(LabelTracking, TrackedNamesGoCharacterByCharacterWithTheTrackingOnce) {
    // Without tracking the name is one text.
    {
        StringLogGraphicsPort port;
        FontSpec font;
        Vector2 anchor(10, 10);
        Render::DrawLabel(port, font, StyleOf(0), anchor, 0, false, TextExtents(), UTF8String("Mérida"));
        const auto shown = ShownTexts(port.GetLog());
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Mérida");
    }
    const double tracking = 1;
    StringLogGraphicsPort port;
    FontSpec font;
    Vector2 anchor(10, 10);
    Render::DrawLabel(port, font, StyleOf(tracking), anchor, 0, false, TextExtents(), UTF8String("Mérida"));
    const auto shown = ShownTexts(port.GetLog());
    // The accented letter takes two bytes in UTF-8, so the name is seven bytes but six characters;
    // splitting by bytes would give seven broken pieces.
    const std::vector<std::string> characters = {"M", "é", "r", "i", "d", "a"};
    ASSERT_EQ(shown.size(), characters.size());
    for (std::size_t i = 0; i < characters.size(); ++i) {
        EXPECT_EQ(shown[i].text, characters[i]);
        EXPECT_EQ(shown[i].y, shown[0].y);
        if (i == 0) continue;
        // Each step is the previous character's own advance plus the tracking, once.
        const double advance = Measured(StyleOf(0), characters[i - 1].c_str()).fXAdvance;
        EXPECT_NEAR(shown[i].x - shown[i - 1].x, advance + tracking, 1e-9) << characters[i];
    }
    // The whole tracked name measures as the characters are set.
    const double whole = Measured(StyleOf(tracking), "Mérida").fXAdvance;
    // From the first start to the last covers five advances and five trackings; the tracked
    // measure of the final letter completes the name. Both sides thus treat the tracking after the
    // last character alike.
    EXPECT_NEAR(shown.back().x + Measured(StyleOf(tracking), "a").fXAdvance - shown[0].x, whole, 1e-6);
}

TEST(LabelColour, StylesheetNumbersReadAsCyanYellowMagentaBlack) {
    // Takes the inks in the converter's own order: cyan, magenta, yellow, black. The division by
    // 65535 matches the scale of LabelColour, and the results are compared exactly.
    const auto rgb = [](std::uint16_t c, std::uint16_t m, std::uint16_t y, std::uint16_t k) {
        const ColorRGB v = ColorConverter::CMYKToRGB(ColorCMYK(c, m, y, k, 65535));
        return Render::LabelColour{v.Red() / 65535.0F, v.Green() / 65535.0F, v.Blue() / 65535.0F};
    };
    struct Case {
        std::uint8_t q1, q2, q3, q4;
        Render::LabelColour expected;
    };
    // The last case has four different amounts, so any swap of inks shows. Percentages scale to
    // 65535 and are cut, not rounded: 50 gives 32767.5, so 32767, and 10 gives 6553. The 25 in
    // second place ends up as yellow, 16383, and the 75 in third as magenta, 49151.
    const Case cases[] = {
        {100, 0, 0, 0, rgb(65535, 0, 0, 0)},      // cyan
        {0, 100, 0, 0, rgb(0, 0, 65535, 0)},      // yellow
        {0, 0, 100, 0, rgb(0, 65535, 0, 0)},      // magenta
        {0, 0, 0, 100, rgb(0, 0, 0, 65535)},      // black
        {50, 25, 75, 10, rgb(32767, 49151, 16383, 6553)},
    };
    for (const Case& c : cases) {
        const Render::LabelColour colour = Render::LabelColourOf(StyleOf(0, c.q1, c.q2, c.q3, c.q4));
        EXPECT_EQ(colour.red, c.expected.red);
        EXPECT_EQ(colour.green, c.expected.green);
        EXPECT_EQ(colour.blue, c.expected.blue);
    }
    // What the inks look like: cyan has no red, yellow no blue, magenta more red than green.
    const auto cyan = Render::LabelColourOf(StyleOf(0, 100, 0, 0, 0));
    EXPECT_LT(cyan.red, 0.1F);
    EXPECT_GT(cyan.blue, 0.6F);
    const auto yellow = Render::LabelColourOf(StyleOf(0, 0, 100, 0, 0));
    EXPECT_LT(yellow.blue, 0.3F);
    EXPECT_GT(yellow.red, 0.8F);
    EXPECT_GT(yellow.green, 0.8F);
    const auto magenta = Render::LabelColourOf(StyleOf(0, 0, 0, 100, 0));
    EXPECT_GT(magenta.red, magenta.green + 0.5F);
}

namespace {

// Each test gets its own map and its own temporary folder. A test writes its databases, puts the
// records into the map and compares the log of one drawing with positions from At.
class LabelDatabaseFiles : public ::testing::Test {
protected:
    void SetUp() override {
        fMap = MapTest::Built("Marinus", 2, 1);
        auto styles = std::make_shared<LineStyles>();
        // Red, 6 wide and opaque. The dots take their colour and size from this style, so the
        // offsets in the tests below follow from the 6.
        styles->Set(Path::Intern(UTF8String("Coverage/City")), LineStyle(1, 0, 0, 6, 1));
        fMap.fLineStyles = styles;
    }
    DatabaseAttr::Class Write(const std::string& name, const std::string& body, std::int32_t kind = DatabaseAttr::kTextDatabase) {
        return fFiles.Write(name, body, kind);
    }

    // Returns the log of this drawing alone, as the port is new each time; an empty string means
    // that nothing at all reached it.
    std::string Draw() {
        StringLogGraphicsPort port;
        Render::DrawTypesetLabels(fMap, port);
        return port.GetLog().s;
    }

    // Where a point lands in the log's coordinates: projected in radians, then taken through the
    // map's matrix and the display matrix, in that order. Latitude comes first here, but the
    // database rows give longitude first, so a row starting "20 10" belongs to At(10, 20).
    Vector2 At(double latitude, double longitude) const {
        return fMap.fFullProjection->Forward({latitude * lum::kRadiansPerDegree, longitude * lum::kRadiansPerDegree, 0}) *
               fMap.fMatrix * Render::DisplayMatrix(*fMap.fRangeMap, fMap.fResolution);
    }

    ScratchDatabases fFiles;
    Descriptor fMap;
};

// The first line identifies the format, and the second defines stylesheet 1, which the rows name
// after their placement digit. On its own this is a valid database with no names in it.
const std::string kTypesetHeader = "Lumora Typesetting Data Base Version 1\n% 1 \"Helvetica\" 12 0 0 0 0 100 0\n";


TEST_F(LabelDatabaseFiles, ADotAloneIsAFilledDotInTheCityStyle) {
    fMap.fDatabases.push_back(Write("dot.txt", kTypesetHeader + "20 10 \"\" 6 1 \\ 1 0 0\n"));
    const std::string log = Draw();
    const Vector2 p = At(10, 20);
    char move[64];
    // The dot's outline starts at its rightmost point, so the offset is the radius: half the
    // style's width of 6. The text is formatted to six decimals to match the log.
    std::snprintf(move, sizeof move, "move_to (%f, %f)", p.x + 3, p.y);
    EXPECT_NE(log.find(move), std::string::npos) << log;
    EXPECT_NE(log.find("set_source_rgba (1.000000, 0.000000, 0.000000, 1.000000)"), std::string::npos);
    EXPECT_NE(log.find("fill()"), std::string::npos);
    EXPECT_EQ(log.find("show_text"), std::string::npos);
    EXPECT_EQ(log.rfind("begin_transparency_group (1.000000)", 0), 0u);
}

TEST_F(LabelDatabaseFiles, ANameAtDigitSixStartsHalfTheDotRadiusRight) {
    for (const bool visible : {true, false}) {
        SCOPED_TRACE(visible);
        LineStyle city(1, 0, 0, 6, 1);
        city.SetVisible(visible);
        auto styles = std::make_shared<LineStyles>();
        styles->Set(Path::Intern(UTF8String("Coverage/City")), city);
        fMap.fLineStyles = styles;
        // The list is replaced and the file overwritten on each pass, so just one name is drawn
        // each time.
        fMap.fDatabases = {Write("named.txt", kTypesetHeader + "20 10 \"Lyon\" 6 1 \\ 1 0 0\n")};
        const std::string log = Draw();
        // An invisible dot is not drawn, but the name still stands beside it.
        EXPECT_EQ(log.find("fill()") != std::string::npos, visible);
        const auto shown = ShownTexts(UTF8String(log));
        ASSERT_EQ(shown.size(), 1u);
        // The dot's radius is 6 / 2 = 3, and the name starts half of that, 1.5, to the right. The
        // same offset holds for both passes, so hiding the dot must not move the name. The
        // tolerance allows for coordinates read back from printed text.
        EXPECT_NEAR(shown[0].x, At(10, 20).x + 1.5, 1e-5);
    }
}

// Five databases are passed over for five different reasons: switched off, file gone, wrong kind,
// wrong first line, and no names.
TEST_F(LabelDatabaseFiles, SkippedDatabasesDrawNothingAndAMissingStyleTakesTheDefault) {
    auto inactive = Write("inactive.txt", kTypesetHeader + "20 10 \"A\" 5 1\n");
    inactive.fActive = false;
    auto missing = Write("missing.txt", kTypesetHeader + "20 10 \"B\" 5 1\n");
    // The file is written first and then deleted, which leaves an active record pointing at a path
    // that no longer exists.
    std::filesystem::remove(fFiles.PathOf("missing.txt"));
    fMap.fDatabases = {inactive, missing, Write("vector.txt", kTypesetHeader + "20 10 \"C\" 5 1\n", DatabaseAttr::kVectorDatabase),
                       Write("other.txt", "not a typesetting database\n"), Write("empty.txt", kTypesetHeader)};
    // The whole log must be empty, so not even a transparency group may be opened for databases
    // that draw nothing.
    EXPECT_EQ(Draw(), "");

    // A database without stylesheets: the name in Helvetica 10, black.
    fMap.fDatabases = {Write("bare.txt", "Lumora Typesetting Data Base Version 1\n20 10 \"Bare\" 5\n")};
    const std::string log = Draw();
    // The three calls are searched as one string, which also fixes their order and allows nothing
    // between them.
    EXPECT_NE(log.find("set_font_size (10.000000)\nset_font_face (\"Helvetica\")\n"
                       "set_source_rgba (0.000000, 0.000000, 0.000000, 1.000000)\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(ShownTexts(UTF8String(log)).size(), 1u);
}

TEST_F(LabelDatabaseFiles, ToponymsOutsideTheBoundaryAreLeftOut) {
    // This replaces the map from SetUp along with its city style, which these rows don't need as
    // they have no dot.
    fMap = MapTest::Built("Marinus", 2, 1, nullptr, std::make_shared<CornersUserPathSpec>(50, 10, 0, 60));
    fMap.fFullProjection->SetRangeTest(false);
    // Both names lie at latitude 30 and differ only in longitude, 20 against 100, so the boundary
    // alone decides between them.
    fMap.fDatabases = {Write("two.txt", kTypesetHeader + "20 30 \"Inside\" 5 1\n100 30 \"Outside\" 5 1\n")};
    const auto shown = ShownTexts(UTF8String(Draw()));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Inside");
    // The range test was switched off before drawing and must be off afterwards: the projection is
    // shared through a pointer, so a changed setting would stay with the map for later use.
    EXPECT_FALSE(fMap.fFullProjection->GetRangeTest());
}

}  // namespace
