// The text forms of the parameter kinds: Format, Parse with its cursor, ParseText through the
// filter, and the assignments they make.

#include "projection/parameters/ParameterValues.h"
#include "runtime/math/Constants.h"
#include "runtime/parserstring/ParserString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace ParameterTextTestFile {
namespace {

// Pins down how parameter values turn into text and back, one test per kind or group of kinds.
// Most parsing tests run a table of texts through ParseAt on a value that starts at a known
// number, so a refused text shows both in the verdict and in the value left behind. Two routes are
// kept apart: Parse reads from a cursor and may stop before the end of the text, while ParseText
// takes a whole text. For the angles and reals ParseText also passes its number through the
// filter, which may wrap it, or refuse it and store a substitute.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Parses `text` into `value`; the verdict and where the cursor stands afterwards.
std::pair<bool, std::int64_t> ParseAt(ProjectionParameterValue& value, const std::string& text) {
    ParserString cursor{UTF8String(text)};
    const bool verdict = value.Parse(cursor);
    return {verdict, cursor.Position()};
}

// ---- angles in degrees ----

TEST(ParameterText, DegreesFormatWithTheDecimalsOfTheFormatText) {
    // The angle is built from 12 degrees, 30 minutes and 45.123 seconds, so the expected texts can
    // be read straight off this sum.
    const DegreesParameterValue value("Standard parallel", 12 + 30.0 / 60 + 45.123 / 3600);
    EXPECT_EQ(value.Format().s, "12\u00B030\u00B445.123\u02DD");
    EXPECT_EQ(value.Format(UTF8String("3")).s, "12\u00B030\u00B445.123\u02DD");
    // The format text counts only through the number it begins with: "2 places" gives two
    // decimals, while "x3" and the empty text give none. That differs from calling Format without
    // a text, which keeps .123.
    EXPECT_EQ(value.Format(UTF8String("2 places")).s, "12\u00B030\u00B445.12\u02DD");
    EXPECT_EQ(value.Format(UTF8String("x3")).s, "12\u00B030\u00B445\u02DD");
    EXPECT_EQ(value.Format(UTF8String("")).s, "12\u00B030\u00B445\u02DD");
    // 12 decimals show what 3 hide.
    const DegreesParameterValue fine("Fine", 1 + 0.1234567 / 3600);
    EXPECT_EQ(fine.Format(UTF8String("3")).s, "1\u00B00\u00B40.123\u02DD");
    // substr counts bytes: the degree and minute signs take two each, so 1 + 2 + 1 + 2 + 9 = 15
    // ends right after 0.1234567. The digits behind it are cut off because the sum is not exact in
    // a double.
    EXPECT_EQ(fine.Format().s.substr(0, 15), "1\u00B00\u00B40.1234567");
    // For degrees the mode flag changes nothing. For radians it drops the mark, and for reals it
    // groups the thousands.
    EXPECT_EQ(value.FormatWithPrecisionAndMode(3, true).s, value.FormatWithPrecision(3).s);
}

TEST(ParameterText, DegreesKindsParseTheirAngleDirectly) {
    struct Case {
        const char* text;
        bool verdict;
        double value;  // after the parse; the value starts at 7
        std::int64_t cursor;
    };
    // Leading blanks are skipped and counted, trailing text is left alone: "  12.5" ends at 6,
    // "12.5 rest" at 4. A leading radian mark is passed over and the number still taken as
    // degrees. In "-0/30/0" the sign must survive the zero degrees: -(0 + 30/60) = -0.5. A refused
    // text leaves the cursor at 0 and the value at 7.
    const Case cases[] = {
        {"  12.5", true, 12.5, 6},
        {"12.5 rest", true, 12.5, 4},
        {"abc", false, 7, 0},
        {"   ", false, 7, 0},
        {"", false, 7, 0},
        {"\u00AE30", true, 30, 3},
        {" \u00AE -30", true, -30, 6},
        {"200", true, 200, 3},  // not filtered: no wrapping
        {"12\u00B030'", true, 12.5, 6},
        {"-0/30/0", true, -0.5, 7},
    };
    for (const Case& c : cases) {
        // The unary plus turns each lambda into a plain function pointer. Without it the four
        // closures would have four different types and the braced list could not be deduced. The
        // casts to the shared base give them one return type.
        for (const auto& make : {+[] { return std::shared_ptr<DegreesAngleParameterValue>(std::make_shared<DegreesParameterValue>("d", 7)); },
                                 +[] { return std::shared_ptr<DegreesAngleParameterValue>(std::make_shared<LatitudeParameterValue>("d", 7)); },
                                 +[] { return std::shared_ptr<DegreesAngleParameterValue>(std::make_shared<LongitudeParameterValue>("d", 7)); },
                                 +[] { return std::shared_ptr<DegreesAngleParameterValue>(std::make_shared<ArcDistanceParameterValue>("d", 7)); }}) {
            const auto value = make();
            EXPECT_EQ(ParseAt(*value, c.text), std::make_pair(c.verdict, c.cursor)) << c.text << " " << value->GetClassID();
            // Exact comparison works because the expected angles, such as 12 + 30/60 = 12.5, have
            // exact doubles. The value 200 is expected from the latitude and longitude kinds too,
            // as Parse applies no range.
            EXPECT_EQ(value->GetValue(), c.value) << c.text;
        }
    }
}

TEST(ParameterText, DegreesParseTextGoesThroughTheFilter) {
    struct Case {
        const char* text;
        bool verdict;
        double value;
    };
    // Here 200 becomes 200 - 360 = -160 and -181 becomes 179. Blanks around the number are
    // accepted, but anything else left over, as in "12 a", refuses the text. The leading mark that
    // Parse passes over is refused here.
    const Case cases[] = {
        {"200", true, -160}, {"  12.5  ", true, 12.5}, {"12 a", false, 7}, {"", false, 7},
        {"\u00AE12", false, 7}, {"-181", true, 179},
    };
    for (const Case& c : cases) {
        DegreesParameterValue value("d", 7);
        EXPECT_EQ(value.ParseText(UTF8String(c.text)), c.verdict) << c.text;
        EXPECT_EQ(value.GetValue(), c.value) << c.text;
    }
    // A family's filter decides: a standard parallel refuses the pole and stores 45.
    LatitudeParameterValue parallel("Standard parallel", 30, std::make_shared<StandardParallelFilter>());
    // A false verdict does not mean that the value is unchanged: the 30 set above has been
    // replaced by 45.
    EXPECT_FALSE(parallel.ParseText("90"));
    EXPECT_EQ(parallel.GetValue(), 45);
    EXPECT_FALSE(parallel.SetValue(kNaN));
    EXPECT_EQ(parallel.GetValue(), 45);
}

// ---- radians and reals ----

TEST(ParameterText, RadiansCarryTheirMarkBothWays) {
    RadiansParameterValue value("r", 0.5);
    EXPECT_EQ(value.Format().s, "0.5\u00AE");
    EXPECT_EQ(value.FormatWithPrecisionAndMode(12, true).s, "0.5");
    // 0.5 without decimals becomes 1, so this half is rounded up and not to the even 0.
    EXPECT_EQ(value.Format(UTF8String("0")).s, "1\u00AE");

    struct Case {
        const char* text;
        bool verdict;
        double value;  // the value starts at 2
        std::int64_t cursor;
    };
    const Case cases[] = {
        {"45", true, lum::kQuarterPi, 2},
        {"\u00AE0.5", true, 0.5, 4},
        {"0.5\u00AE", true, 0.5, 4},
        {"  -1.25\u00AE", true, -1.25, 8},
        {"\u00AE***", true, kNaN, 4},
        {"0.5 \u00AE", true, 0.5 * lum::kRadiansPerDegree, 3},  // a blank before the mark: degrees
        {"12\u00B030'", true, 12.5 * lum::kRadiansPerDegree, 6},
        {"\u00AE", false, 2, 0},
        {"x", false, 2, 0},
    };
    for (const Case& c : cases) {
        RadiansParameterValue r("r", 2);
        EXPECT_EQ(ParseAt(r, c.text), std::make_pair(c.verdict, c.cursor)) << c.text;
        // NaN compares unequal to itself, so that row needs its own check.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(r.GetValue())) << c.text;
        } else {
            EXPECT_EQ(r.GetValue(), c.value) << c.text;
        }
    }
    // Whatever Format writes parses back to the same angle.
    for (const double angle : {0.5, -3.0, 1e-7, lum::kPi}) {
        RadiansParameterValue r("r", angle);
        RadiansParameterValue back("r", 0);
        ParserString text(r.Format());
        EXPECT_TRUE(back.Parse(text));
        // The tolerance leaves room for rounding in the decimal text, which matters for an angle
        // like pi.
        EXPECT_NEAR(back.GetValue(), angle, 1e-12);
    }
    // ParseText: a plain number in radians, through the filter (which wraps).
    EXPECT_TRUE(value.ParseText("4"));
    // 4 lies beyond pi, so the filter takes off a full turn and leaves about -2.283. Parse would
    // have read the same text as 4 degrees.
    EXPECT_DOUBLE_EQ(value.GetValue(), 4 - 2 * lum::kPi);
    EXPECT_FALSE(value.ParseText("0.5\u00AE"));
    EXPECT_FALSE(value.ParseText("***"));
    // The -2.283 from before is gone: the refused input ended with 0 being stored.
    EXPECT_EQ(value.GetValue(), 0);
}

TEST(ParameterText, RealsGroupThousandsAndReadWithoutTheFilter) {
    RealParameterValue value("k", 1234567.375);
    EXPECT_EQ(value.Format().s, "1,234,567.375");
    EXPECT_EQ(value.FormatWithPrecisionAndMode(1, false).s, "1234567.4");
    // The flag decides on the grouping commas only; both calls round .375 to .4.
    EXPECT_EQ(value.FormatWithPrecisionAndMode(1, true).s, "1,234,567.4");
    EXPECT_EQ(RealParameterValue("k", kNaN).Format().s, "***");

    struct Case {
        const char* text;
        bool verdict;
        double value;  // the value starts at 3
    };
    // Asterisks are accepted but leave the 3 in place, unlike the marked asterisks of the radians,
    // which store NaN. A percent sign divides by 100, so "50%" gives 0.5.
    const Case cases[] = {{" 2.5e1", true, 25}, {"***", true, 3}, {"abc", false, 3}, {"50%", true, 0.5}};
    for (const Case& c : cases) {
        RealParameterValue r("k", 3);
        EXPECT_EQ(ParseAt(r, c.text).first, c.verdict) << c.text;
        EXPECT_EQ(r.GetValue(), c.value) << c.text;
    }
    RealParameterValue r("k");
    EXPECT_FALSE(r.SetValue(kNaN));
    EXPECT_EQ(r.GetValue(), 0);
    EXPECT_TRUE(r.ParseText(" -7.5 "));
    EXPECT_EQ(r.GetValue(), -7.5);
    // The number must fill the text apart from blanks around it, so the trailing x refuses it.
    EXPECT_FALSE(r.ParseText("-7.5x"));
    EXPECT_FALSE(r.ParseText("***"));  // NaN goes to the filter, which stores 0
    EXPECT_EQ(r.GetValue(), 0);
}

// ---- flags, texts and choices ----

TEST(ParameterText, BooleansReadOneExactWordAtTheCursor) {
    struct Case {
        const char* text;
        bool verdict;
        bool value;  // the value starts true
        std::int64_t cursor;
    };
    // Three spellings count: all capitals, a leading capital, all small. Blanks are not skipped,
    // unlike with numbers. No word end is required, so "trueish" is true with the cursor after its
    // fourth letter.
    const Case cases[] = {
        {"FALSE", true, false, 5}, {"False", true, false, 5}, {"false", true, false, 5},
        {"FaLsE", false, true, 0}, {" true", false, true, 0},  {"trueish", true, true, 4},
        {"TRUE", true, true, 4},   {"", false, true, 0},
    };
    for (const Case& c : cases) {
        BooleanParameterValue value("b");
        // Starting from true makes a parsed false visible, and shows that a refused text changes
        // nothing.
        value.SetValue(true);
        EXPECT_EQ(ParseAt(value, c.text), std::make_pair(c.verdict, c.cursor)) << c.text;
        EXPECT_EQ(value.GetValue(), c.value) << c.text;
    }
    BooleanParameterValue value("b");
    EXPECT_EQ(value.Format().s, "False");
    EXPECT_TRUE(value.SetValue(true));
    EXPECT_EQ(value.Format().s, "True");
}

TEST(ParameterText, QuotedTexts) {
    StringParameterValue zone("Zone", "old", std::make_shared<StringFilter>());
    EXPECT_EQ(zone.Format().s, "\"old\"");
    // Two leading blanks and the five characters from quote to quote put the cursor at 7; the tail
    // stays unread.
    EXPECT_EQ(ParseAt(zone, "  \"a b\" tail"), std::make_pair(true, std::int64_t{7}));
    EXPECT_EQ(zone.GetValue().s, "a b");
    // Without both quotes nothing is consumed, and the earlier text must survive, as checked two
    // lines on.
    EXPECT_EQ(ParseAt(zone, "\"a b"), std::make_pair(false, std::int64_t{0}));
    EXPECT_EQ(ParseAt(zone, "a b\""), std::make_pair(false, std::int64_t{0}));
    EXPECT_EQ(zone.GetValue().s, "a b");
    EXPECT_TRUE(ParseAt(zone, "\"\u00E9t\u00E9 \u2212\"").first);
    EXPECT_EQ(zone.GetValue().s, "\u00E9t\u00E9 \u2212");

    StaticTextParameterValue note("Note", "Read me");
    EXPECT_EQ(note.Format().s, "\"Read me\"");
    // The quoted text is consumed, five letters and two quotes, but not stored: the note keeps its
    // text through Parse and changes only through SetText.
    EXPECT_EQ(ParseAt(note, "\"other\""), std::make_pair(true, std::int64_t{7}));
    EXPECT_EQ(note.GetText().s, "Read me");
    EXPECT_TRUE(note.SetText("Changed"));
    EXPECT_EQ(note.GetText().s, "Changed");

    NilParameterValue nil(0, "nothing");
    EXPECT_EQ(nil.Format().s, "");
    // Succeeds without reading, so a caller must not expect the cursor to have moved.
    EXPECT_EQ(ParseAt(nil, "anything"), std::make_pair(true, std::int64_t{0}));
}

TEST(ParameterText, EnumerationsShowAndSelectTheirChoice) {
    EnumerationParameterValue hemisphere("Hemisphere");
    EXPECT_EQ(hemisphere.Format().s, "enumeration{}");
    hemisphere.AddChoice("North");
    hemisphere.AddChoice("South");
    // The first choice added is the selected one without any call to SetSelection.
    EXPECT_EQ(hemisphere.Format().s, "enumeration{North}");
    // Blanks before the word and before the brace are allowed: 1 + 11 + 1 + 7 = 20 characters.
    EXPECT_EQ(ParseAt(hemisphere, " enumeration {South} rest"), std::make_pair(true, std::int64_t{20}));
    EXPECT_EQ(hemisphere.GetSelection(), 1);
    EXPECT_EQ(hemisphere.Format().s, "enumeration{South}");
    // A name that is no choice fails after the closing brace; a missing brace where it began.
    EXPECT_EQ(ParseAt(hemisphere, "enumeration{East}"), std::make_pair(false, std::int64_t{17}));
    EXPECT_EQ(ParseAt(hemisphere, "enumeration{North"), std::make_pair(false, std::int64_t{0}));
    EXPECT_EQ(ParseAt(hemisphere, "enumeration North}"), std::make_pair(false, std::int64_t{0}));
    EXPECT_EQ(ParseAt(hemisphere, "enum{North}"), std::make_pair(false, std::int64_t{0}));
    // A blank inside the braces belongs to the name, so " North" matches no choice. The cursor
    // still ends behind the brace, at 11 + 8 = 19.
    EXPECT_EQ(ParseAt(hemisphere, "enumeration{ North}"), std::make_pair(false, std::int64_t{19}));
    EXPECT_EQ(hemisphere.GetSelection(), 1);
    // With two choices the valid indexes are 0 and 1; an index beyond them is ignored and the
    // selection stays.
    hemisphere.SetSelection(2);
    EXPECT_EQ(hemisphere.GetSelection(), 1);
    hemisphere.SetSelection(0);
    EXPECT_EQ(hemisphere.GetSelection(), 0);
    // Only a choice with header 0 is found by its name.
    EnumerationParameterValue headed("h");
    headed.AddChoice(UTF8String("North", 5));
    EXPECT_FALSE(ParseAt(headed, "enumeration{North}").first);
}

TEST(ParameterText, UnionsCheckTheNamedChoices) {
    UnionParameterValue faces(15, "Faces");
    for (const char* name : {"A", "B", "C"}) faces.AddChoice(name);
    EXPECT_EQ(faces.Format().s, "union{}");
    EXPECT_EQ(ParseAt(faces, "union{A, C}"), std::make_pair(true, std::int64_t{11}));
    EXPECT_TRUE(faces.GetChoiceChecked(0));
    EXPECT_FALSE(faces.GetChoiceChecked(1));
    EXPECT_TRUE(faces.GetChoiceChecked(2));
    EXPECT_EQ(faces.Format().s, "union{A, C}");

    struct Case {
        const char* text;
        bool verdict;
        const char* format;  // after parsing into a union with only B checked
    };
    // Parsing adds checks and never clears any, so B stays checked in each row. Unknown names are
    // passed over with a true verdict, as with Z. The separator is a comma and exactly one blank.
    // A refused text checks nothing, not even the A already read in "union{A, C".
    const Case cases[] = {
        {" union {A, C}", true, "union{A, B, C}"},
        {"union{ A, C}", true, "union{B, C}"},  // names are kept whole: " A" is no choice
        {"union{}", true, "union{B}"},
        {"union{Z, A}", true, "union{A, B}"},
        {"union{A,C}", false, "union{B}"},
        {"union{A,  C}", false, "union{B}"},
        {"union{A, C", false, "union{B}"},
        {"union{A", false, "union{B}"},
        {"onion{A}", false, "union{B}"},
    };
    for (const Case& c : cases) {
        // A fresh union for each row is needed because checks from an earlier text would otherwise
        // add up.
        UnionParameterValue value(15, "Faces");
        for (const char* name : {"A", "B", "C"}) value.AddChoice(name);
        value.SetChoiceChecked(1, true);
        const auto [verdict, cursor] = ParseAt(value, c.text);
        EXPECT_EQ(verdict, c.verdict) << c.text;
        // Unlike an enumeration with an unknown name, a refused union text puts the cursor back to
        // its start.
        if (!verdict) {
            EXPECT_EQ(cursor, 0) << c.text;
        }
        EXPECT_EQ(value.Format().s, c.format) << c.text;
    }
}

// ---- points ----

TEST(ParameterText, CartesianPointsReadBackWhatTheyWrite) {
    CartesianParameterValue value("Offset", Vector2(1.5, -2));
    EXPECT_EQ(value.Format().s, "[1.5, -2.0]");
    // Without a format text a whole number keeps one decimal, as in -2.0; asking for none rounds
    // 1.5 to 2 and drops the point.
    EXPECT_EQ(value.Format(UTF8String("0")).s, "[2, -2]");
    CartesianParameterValue back("Offset", Vector2(0, 0));
    EXPECT_EQ(ParseAt(back, value.Format().s), std::make_pair(true, std::int64_t{11}));
    EXPECT_EQ(back.GetValue(), Vector2(1.5, -2));
    EXPECT_TRUE(ParseAt(back, " [ 3 , 4 ] ").first);
    EXPECT_EQ(back.GetValue(), Vector2(3, 4));

    // Every failure keeps the point and puts the cursor back, the missing number included.
    for (const char* text : {"[1.5, ]", "[, 2]", "[1.5 2]", "[1.5, 2", "1.5, 2]", ""}) {
        CartesianParameterValue kept("Offset", Vector2(7, 8));
        EXPECT_EQ(ParseAt(kept, text), std::make_pair(false, std::int64_t{0})) << text;
        EXPECT_EQ(kept.GetValue(), Vector2(7, 8)) << text;
    }

    EXPECT_TRUE(value.ParseText(" 12.5", "-3 "));
    EXPECT_EQ(value.GetValue(), Vector2(12.5, -3));
    // The coordinates are stored together or not at all: the good "1" must not replace 12.5 when
    // the second text fails.
    EXPECT_FALSE(value.ParseText("1", "2 x"));
    EXPECT_FALSE(value.ParseText("***", "2"));  // the filter refuses NaN and keeps the point
    EXPECT_EQ(value.GetValue(), Vector2(12.5, -3));
    CartesianParameterValue large("Offset", Vector2(1234.5, -0.25));
    // The number given is an upper limit: 1234.5 gets no trailing zero, and its thousands are
    // grouped.
    EXPECT_EQ(large.FormatParts(2), std::make_pair(UTF8String("1,234.5"), UTF8String("-0.25")));
}

TEST(ParameterText, SphericalPoints) {
    // 10.5 and 20.25 degrees are 10 degrees 30 minutes and 20 degrees 15 minutes, so two decimals
    // lose nothing and the point read back can equal this one.
    SphericalPointParameterValue centre("Centre", SphericalDegrees(10.5, -20.25, 0));
    const UTF8String text = centre.Format(UTF8String("2"));
    SphericalPointParameterValue back("Centre", SphericalDegrees(0, 0, 0));
    ParserString cursor(text);
    EXPECT_TRUE(back.Parse(cursor));
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_TRUE(back.Equals(centre)) << text.s;

    // The letter gives the sign, S making the latitude negative, and it may be small, as the e
    // shows.
    EXPECT_TRUE(back.ParseText(" 45S", "170e "));
    EXPECT_EQ(back.GetValue().latitude, -45);
    EXPECT_EQ(back.GetValue().longitude, 170);
    EXPECT_EQ(back.GetValue().height, 0);
    EXPECT_FALSE(back.ParseText("95", "0"));  // the filter refuses and keeps the point
    EXPECT_FALSE(back.ParseText("10", "20 x"));
    EXPECT_EQ(back.GetValue().latitude, -45);
    const auto [latitude, longitude] = back.FormatParts(0);
    EXPECT_EQ(latitude.s, "45\u00B0S");
    EXPECT_EQ(longitude.s, "170\u00B0E");
}

// ---- 32-bit numbers and characters ----

TEST(ParameterText, WholeAndIntegerTextsStayWithinTheirRange) {
    struct Case {
        const char* text;
        bool verdict;
        std::uint32_t value;  // the value starts at 9
    };
    // 4294967297 is 2^32 + 1 and would turn into 1 if it were cut to 32 bits; -1 would turn into
    // the largest value. The twenty nines do not even fit 64 bits. All three must be refused and
    // keep the 9.
    const Case wholeCases[] = {
        {"4294967297", false, 9}, {"4294967295", true, 4294967295u}, {" 12", true, 12},
        {"-1", false, 9},         {"99999999999999999999", false, 9},
    };
    for (const Case& c : wholeCases) {
        WholeParameterValue parsed("n", 9);
        const auto [verdict, cursor] = ParseAt(parsed, c.text);
        EXPECT_EQ(verdict, c.verdict) << c.text;
        if (!verdict) {
            EXPECT_EQ(cursor, 0) << c.text;
        }
        EXPECT_EQ(parsed.GetValue(), c.value) << c.text;
        // ParseText gets its own object, so the result of Parse cannot hide a wrong one here.
        WholeParameterValue whole("n", 9);
        EXPECT_EQ(whole.ParseText(UTF8String(c.text)), c.verdict) << c.text;
        EXPECT_EQ(whole.GetValue(), c.value) << c.text;
    }
    EXPECT_EQ(WholeParameterValue("n", 4294967295u).Format().s, "4294967295");

    struct IntegerCase {
        const char* text;
        bool verdict;
        std::int32_t value;  // the value starts at 9
    };
    // The lowest value is written as a difference because 2147483648 alone does not fit a 32-bit
    // int. The typographic minus sign U+2212 counts as a minus, and a second number after a blank
    // refuses the text.
    const IntegerCase integerCases[] = {
        {"-2147483648", true, -2147483647 - 1}, {"2147483647", true, 2147483647}, {"2147483648", false, 9},
        {"-2147483649", false, 9},              {"\u22125", true, -5},            {"5 5", false, 9},
    };
    for (const IntegerCase& c : integerCases) {
        IntegerParameterValue integer("i", 9);
        EXPECT_EQ(integer.ParseText(UTF8String(c.text)), c.verdict) << c.text;
        EXPECT_EQ(integer.GetValue(), c.value) << c.text;
    }
    EXPECT_EQ(IntegerParameterValue("i", -42).Format().s, "-42");
}

TEST(ParameterText, CharactersFormatAsWellFormedText) {
    struct Case {
        std::uint32_t codePoint;
        const char* text;
    };
    // The first four rows take one to four bytes in UTF-8. Surrogates, 0xD800 to 0xDFFF, and
    // numbers above 0x10FFFF are not encodable characters, so U+FFFD is shown instead. 0x1FFFFE
    // would still fit the bit pattern of four bytes, so a check of the length alone would let it
    // through.
    const Case cases[] = {
        {'A', "A"},           {0xE9, "\u00E9"},     {0x20AC, "\u20AC"},    {0x1F600, "\U0001F600"},
        {0xD800, "\uFFFD"},   {0xDFFF, "\uFFFD"},   {0x10FFFF, "\U0010FFFF"}, {0x110000, "\uFFFD"},
        {0x1FFFFE, "\uFFFD"},
    };
    for (const Case& c : cases) {
        const CharacterParameterValue value("c", c.codePoint);
        EXPECT_EQ(value.Format().s, c.text) << c.codePoint;
        EXPECT_EQ(value.FormatText().s, c.text) << c.codePoint;
        EXPECT_EQ(value.GetValue(), c.codePoint);  // the number itself is kept
    }
    CharacterParameterValue value("c", 'x');
    // Assignment accepts a surrogate; the replacement happens only when the text is made.
    EXPECT_TRUE(value.SetValue(0xD800));
    EXPECT_EQ(value.GetValue(), 0xD800u);
    EXPECT_EQ(value.Format().s, "\uFFFD");
}

TEST(ParameterText, CharactersParse) {
    CharacterParameterValue value("c", 'x');
    // Parse takes the character at the cursor but leaves the cursor on it, so a caller that reads
    // on must step over it itself.
    EXPECT_EQ(ParseAt(value, "\u00E9t\u00E9"), std::make_pair(true, std::int64_t{0}));
    EXPECT_EQ(value.GetValue(), 0xE9u);
    // Blanks are not skipped, because a blank is itself a valid character here.
    EXPECT_EQ(ParseAt(value, " q"), std::make_pair(true, std::int64_t{0}));
    EXPECT_EQ(value.GetValue(), static_cast<std::uint32_t>(' '));
    EXPECT_EQ(ParseAt(value, ""), std::make_pair(false, std::int64_t{0}));
    EXPECT_EQ(value.GetValue(), static_cast<std::uint32_t>(' '));

    struct Case {
        const char* text;
        bool verdict;
        std::uint32_t value;  // the value starts at 'x'
    };
    // ParseText drops the blanks around a single character, but a text of nothing but blanks
    // yields a blank or the tab itself. More than one character is refused, as is the empty text,
    // and the x stays.
    const Case cases[] = {
        {"  q ", true, 'q'}, {"\t", true, '\t'}, {"  ", true, ' '}, {"", false, 'x'}, {"ab", false, 'x'},
        {" a b", false, 'x'}, {"\u2212", true, 0x2212},
    };
    for (const Case& c : cases) {
        CharacterParameterValue parsed("c", 'x');
        EXPECT_EQ(parsed.ParseText(UTF8String(c.text)), c.verdict) << c.text;
        EXPECT_EQ(parsed.GetValue(), c.value) << c.text;
    }
}

}  // namespace

}  // namespace ParameterTextTestFile
