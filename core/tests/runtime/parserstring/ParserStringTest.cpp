/*
 * Exercises a cursor over UTF-8 text that moves by code point and the number and word readers
 * built on it, then the reverse direction, integers to decimal text. The tables give each text a
 * fresh cursor and check the return value, the output and the final position together, since a
 * failed read can still write its output. Outputs start at 99, so a 99 in a row means the reader
 * left the output alone.
 */
#include "runtime/parserstring/DecimalText.h"
#include "runtime/parserstring/ParserString.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ParserString, CursorMoves) {
    ParserString p("abc");
    EXPECT_EQ(p.Current(), U'a');
    p.Advance(2);
    // Advance takes a signed step and returns the resulting position: from 2, a step of -2 gives
    // 0.
    EXPECT_EQ(p.Advance(static_cast<std::int32_t>(-p.Position())), 0);
    EXPECT_EQ(p.Advance(4), 0);  // length - position + 1: refused
    // The position may equal the length, 3 here. That is the end state, where Current gives 0 and
    // Next stays at 3.
    EXPECT_EQ(p.Advance(3), 3);
    EXPECT_TRUE(p.AtEnd());
    EXPECT_EQ(p.Current(), 0u);
    EXPECT_EQ(p.Next(), 3);
    p.Reset();
    EXPECT_EQ(p.Position(), 0);
    EXPECT_EQ(p.GetText().s, "abc");
}

TEST(ParserString, KeepsHeaderAndReadsCodePoints) {
    ParserString p(UTF8String(std::string("\xC2\xB0x"), 7));
    EXPECT_EQ(p.Current(), U'\u00B0');
    EXPECT_EQ(p.GetText().header, 7u);
}

TEST(ParserString, IllFormedTextIsEmpty) {
    // 0xC3 opens a two-byte sequence that never gets its second byte. The whole text is dropped,
    // including the well-formed "12", so each reader below fails at once.
    ParserString p(std::string("12\xC3"));
    EXPECT_TRUE(p.AtEnd());
    std::int64_t i = 5;
    std::uint64_t u = 5;
    double d = 5;
    EXPECT_FALSE(p.ParseInt(i));
    EXPECT_FALSE(p.ParseUnsigned(u));
    EXPECT_FALSE(p.ParseDecimal(d));
    EXPECT_FALSE(p.ParseDouble(d));
}

TEST(ParseInt, Table) {
    struct Row { const char* text; bool ok; std::int64_t value; std::int64_t position; };
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const Row rows[] = {
        {"  -42x", true, -42, 5}, {"\u22127", true, -7, 2}, {"+5", false, 99, 0}, {"-", false, 99, 0},
        {"9223372036854775807", true, 9223372036854775807, 19}, {"9223372036854775808", false, kMin, 0},
        {"99999999999999999999", false, kMin, 0}, {"-9223372036854775808", true, kMin, 20},
        {"-9223372036854775809", false, kMin, 0}, {"- 5", false, 99, 0}, {"", false, 99, 0}, {" 0", true, 0, 2},
    };
    for (const Row& r : rows) {
        ParserString p(r.text);
        std::int64_t out = 99;
        EXPECT_EQ(p.ParseInt(out), r.ok) << r.text;
        EXPECT_EQ(out, r.value) << r.text;
        EXPECT_EQ(p.Position(), r.position) << r.text;
    }
}

TEST(ParseUnsigned, Table) {
    struct Row { const char* text; bool ok; std::uint64_t value; std::int64_t position; };
    // Overflow stores 0 here, not the minimum as in ParseInt, and a minus sign is refused with the
    // output untouched. Leading blanks are consumed and trailing ones are not: " 12 " stops at 3.
    const Row rows[] = {
        {"18446744073709551615", true, 18446744073709551615ull, 20}, {"18446744073709551616", false, 0, 0},
        {" 12 ", true, 12, 3}, {"-1", false, 99, 0}, {"x", false, 99, 0},
    };
    for (const Row& r : rows) {
        ParserString p(r.text);
        std::uint64_t out = 99;
        EXPECT_EQ(p.ParseUnsigned(out), r.ok) << r.text;
        EXPECT_EQ(out, r.value) << r.text;
        EXPECT_EQ(p.Position(), r.position) << r.text;
    }
}

TEST(ParseFractionAndDecimal, Table) {
    struct Row { bool decimal; const char* text; bool ok; double value; std::int64_t position; };
    // A point with no digit after it is left unread, so "12." succeeds at position 2.
    // ParseFraction skips no blanks, and ParseDecimal needs a digit before the point.
    const Row rows[] = {
        {false, ".25", true, 0.25, 3}, {false, ".", false, 99, 0}, {false, "5", false, 99, 0}, {false, " .5", false, 99, 0},
        {false, ".1", true, 0.1, 2}, {false, ".3x", true, 0.3, 2},
        {true, "12.25", true, 12.25, 5}, {true, "12.", true, 12, 2}, {true, ".5", false, 99, 0}, {true, "-1", false, 99, 0},
    };
    for (const Row& r : rows) {
        ParserString p(r.text);
        double out = 99;
        EXPECT_EQ(r.decimal ? p.ParseDecimal(out) : p.ParseFraction(out), r.ok) << r.text;
        // The comparison is exact, so the digits must give the nearest double. Scaling by 0.1
        // would fail on ".3x", because 3 * 0.1 is 0.30000000000000004.
        EXPECT_EQ(out, r.value) << r.text;
        EXPECT_EQ(p.Position(), r.position) << r.text;
    }
}

TEST(Match, Table) {
    struct Row { const char* text; bool ok; std::int64_t position; };
    // A mismatch puts back the blanks it skipped ("  deg" returns to 0), but text made only of
    // blanks leaves the cursor at the end, 3. Success counts both: 2 blanks plus 7 letters is 9.
    const Row rows[] = {{"  degrees{", true, 9}, {"  deg", false, 0}, {"   ", false, 3}, {"x", false, 0}};
    for (const Row& r : rows) {
        ParserString p(r.text);
        EXPECT_EQ(p.Match("degrees"), r.ok) << r.text;
        EXPECT_EQ(p.Position(), r.position) << r.text;
    }
    ParserString p("\u00B0");
    EXPECT_FALSE(p.Match("\xC2\xB0"));  // only ASCII literals can match
}

TEST(DecimalText, Integers) {
    EXPECT_EQ(Formatting::UInt64(0).s, "0");
    EXPECT_EQ(Formatting::UInt64(18446744073709551615ull).s, "18446744073709551615");
    EXPECT_EQ(Formatting::Int64(-42).s, "-42");
    // The magnitude of this value, 9223372036854775808, does not fit a signed 64-bit integer, so
    // plain negation before formatting would overflow.
    EXPECT_EQ(Formatting::Int64(std::numeric_limits<std::int64_t>::min()).s, "-9223372036854775808");
    EXPECT_EQ(Formatting::Int64(0).header, 0u);
}

}  // namespace
