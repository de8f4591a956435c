/*
 * Checks the general text readers: trimming, splitting, lists, and whole-text conversion to
 * integers, reals and booleans. The list reader combines splitting with a converter passed in by
 * the caller, so its results rest on both. Most tables record the output after a failure too,
 * because the converters differ there: some store the number they found before refusing what
 * follows it, others store only on success.
 */
#include "runtime/parsing/Parsing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// U+00A0 in UTF-8. Trimming must treat the two bytes as a unit, since either byte can also belong
// to another character.
const std::string kNbsp = "\xC2\xA0";

TEST(RemoveWhitespace, Table) {
    struct Row { std::string in; bool leading, trailing; std::string out; };
    // Only the ends selected by the flags are trimmed; inner blanks stay. Vertical tab and form
    // feed are not trimmed, which is why the number readers below show their own behaviour for
    // them.
    const Row rows[] = {
        {"  a b  ", false, false, "  a b  "}, {"  a b  ", false, true, "  a b"}, {"  a b  ", true, false, "a b  "},
        {"  a b  ", true, true, "a b"}, {" " + kNbsp + " a b  ", true, false, "a b  "},
        {"a b" + kNbsp, true, true, "a b"}, {" \t\n\r", true, true, ""}, {"\v1\f", true, true, "\v1\f"},
        {"\xA0", true, true, "\xA0"},  // a lone tail byte is not a no-break space
        {kNbsp, false, true, ""}, {"", true, true, ""},
    };
    for (const Row& r : rows) EXPECT_EQ(Parsing::RemoveWhitespace(r.in, r.leading, r.trailing).s, r.out) << r.in;
    EXPECT_EQ(Parsing::RemoveWhitespace(UTF8String(std::string(" x "), 9), true, true).header, 9u);
}

TEST(Split, Table) {
    struct Row { std::string text, delimiters; std::vector<std::string> pieces; };
    // Pieces are trimmed and the empty ones dropped, so "123, ; 6" gives two. A NUL ends the text
    // early; that row passes a length of 6 because a plain literal would already stop at the NUL.
    const Row rows[] = {
        {"123, 45; 6", ",;", {"123", "45", "6"}}, {"123, ; 6", ",;", {"123", "6"}}, {"   a  b c", " ", {"a", "b", "c"}},
        {"", ",", {}}, {",,,", ",", {}}, {"a" + kNbsp + ",b", ",", {"a", "b"}}, {std::string("a,b\0,c", 6), ",", {"a", "b"}},
    };
    for (const Row& r : rows) {
        // The old element must vanish: Split replaces the contents, even when it finds no pieces.
        std::vector<UTF8String> pieces{UTF8String("stale")};
        Parsing::Split(r.text, pieces, r.delimiters);
        std::vector<std::string> texts;
        for (const UTF8String& p : pieces) texts.push_back(p.s);
        EXPECT_EQ(texts, r.pieces) << r.text;
    }
}

// Values reach the output iterator as they are converted, so a failure does not take back earlier
// ones: with "x" fifth, 1 to 4 remain and 6 is never tried. Blank text has no pieces to reject and
// succeeds.
TEST(List, SendsValuesUntilTheFirstRejectedPiece) {
    std::vector<int> values;
    EXPECT_TRUE(Parsing::List<int>("1,2,3;4;5,6", ",;", Parsing::Int, std::back_inserter(values)));
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    values.clear();
    EXPECT_FALSE(Parsing::List<int>("1,2,3;4;x,6", ",;", Parsing::Int, std::back_inserter(values)));
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4}));
    values.clear();
    EXPECT_TRUE(Parsing::List<int>(" ", ",", Parsing::Int, std::back_inserter(values)));
    EXPECT_TRUE(values.empty());
    std::vector<double> reals;
    EXPECT_TRUE(Parsing::List<double>("0.1 0.2", " ", Parsing::Double, std::back_inserter(reals)));
    EXPECT_EQ(reals, (std::vector<double>{0.1, 0.2}));
}

TEST(Int, Table) {
    struct Row { const char* text; bool ok; int stored; };  // stored: the output afterwards (99 untouched)
    // Trailing text is judged after storing, so "12x" fails but leaves 12, while overflow leaves
    // 99. A vertical tab is skipped in front but refused behind. The minimum is written as a
    // subtraction because 2147483648 does not fit an int.
    const Row rows[] = {
        {"", false, 99}, {"fred", false, 99}, {".2", false, 99}, {" 12 ", true, 12}, {" -12 ", true, -12}, {"+12", true, 12},
        {"2147483648", false, 99}, {"-2147483648", true, -2147483647 - 1}, {"2147483647", true, 2147483647},
        {"12x", false, 12}, {"1 2", false, 1}, {"\v12", true, 12}, {"12\v", false, 12}, {"- 1", false, 99}, {"+-1", false, 99},
        {"99999999999", false, 99},
    };
    for (const Row& r : rows) {
        int v = 99;
        EXPECT_EQ(Parsing::Int(r.text, v), r.ok) << r.text;
        EXPECT_EQ(v, r.stored) << r.text;
    }
}

TEST(Unsigned, Table) {
    struct Row { const char* text; bool ok; unsigned stored; };
    // Unlike Int, no sign is accepted, not even a plus. 4294967295 is the largest 32-bit value;
    // one more is refused without storing.
    const Row rows[] = {
        {"", false, 99}, {"fred", false, 99}, {".2", false, 99}, {" -12 ", false, 99}, {"+12", false, 99},
        {" 12 ", true, 12}, {"4294967295", true, 4294967295u}, {"4294967296", false, 99}, {"12x", false, 12},
        {"1 2", false, 1}, {"\f7", true, 7},
    };
    for (const Row& r : rows) {
        unsigned v = 99;
        EXPECT_EQ(Parsing::Unsigned(r.text, v), r.ok) << r.text;
        EXPECT_EQ(v, r.stored) << r.text;
    }
}

TEST(Double, Table) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Row { const char* text; bool ok; double stored; };
    // Too large a number is not an error: "1e400" stores infinity and succeeds. Infinity may be
    // the symbol or the full word in any case, but not "inf". It must fill the text, and "infinity
    // x" stores nothing, whereas "12x" stores 12.
    const Row rows[] = {
        {"", false, 99}, {"fred", false, 99}, {".2", true, .2}, {" 12 ", true, 12}, {" -12 ", true, -12},
        {" 1.3e-9 ", true, 1.3e-9}, {"12.", true, 12}, {"0.1", true, 0.1}, {"+2.5E+3", true, 2500},
        {"123456789.123456789", true, 123456789.123456789}, {"1e400", true, inf}, {"2.2250738585072014e-308", true, 2.2250738585072014e-308},
        {"\u221E", true, inf}, {"+\u221E", true, inf}, {" InFiniTy ", true, inf}, {"+infinity", true, inf},
        {"-\u221E", true, -inf}, {"-INFINITY", true, -inf},
        {"inf", false, 99}, {"nan", false, 99}, {"1e", false, 99}, {"1ex", false, 99}, {".", false, 99},
        {"12x", false, 12}, {"1.5 2", false, 1.5}, {"- 1", false, 99}, {"infinity x", false, 99},
    };
    for (const Row& r : rows) {
        double v = 99;
        EXPECT_EQ(Parsing::Double(r.text, v), r.ok) << r.text;
        EXPECT_EQ(v, r.stored) << r.text;
    }
}

// Returns how many characters the number takes, with 0 for none, and leaves the rest to the
// caller. No blanks are skipped. An unfinished exponent voids the whole number, so "1e" gives 0
// and not 1, while a bare trailing point is taken: "7.x" gives 2.
TEST(LeadingReal, LengthOfTheNumberAtTheStart) {
    struct Row { const char* text; std::size_t length; double value; };
    const Row rows[] = {
        {"12]", 2, 12}, {"-1.5e-3,", 7, -1.5e-3}, {"+.5)", 3, 0.5}, {"7.x", 2, 7}, {"1e", 0, 0}, {"1e+", 0, 0},
        {".", 0, 0}, {" 1", 0, 0}, {"-", 0, 0}, {"infinity", 0, 0}, {"0.1000000000000000055511151231257827", 36, 0.1},
    };
    for (const Row& r : rows) {
        double v = -999;
        EXPECT_EQ(Parsing::LeadingReal(r.text, v), r.length) << r.text;
        // A length of 0 must also mean that the output was not written.
        EXPECT_EQ(v, r.length ? r.value : -999) << r.text;
    }
    double v = 0;
    EXPECT_EQ(Parsing::LeadingReal("1e999", v), 5u);
    EXPECT_TRUE(std::isinf(v));
}

// Differs from Double on the same text: "12x" leaves the old 3 in place.
TEST(Float, StoresOnlyOnSuccess) {
    float f = 3;
    EXPECT_FALSE(Parsing::Float("12x", f));
    EXPECT_EQ(f, 3.0f);
    EXPECT_TRUE(Parsing::Float("0.1", f));
    EXPECT_EQ(f, 0.1f);
}

TEST(Bool, Table) {
    for (const char* text : {" TRUE ", "Yes", "y", "1", "true"}) {
        // Starts as the opposite of the expected result, so a reader that returns true without
        // storing is caught. The next loop does the same with true.
        bool v = false;
        EXPECT_TRUE(Parsing::Bool(text, v) && v) << text;
    }
    for (const char* text : {"False", "NO", "n", "0"}) {
        bool v = true;
        EXPECT_TRUE(Parsing::Bool(text, v) && !v) << text;
    }
    // Refused texts leave the output alone. "01" shows that digits are matched as words, not read
    // as numbers.
    for (const char* text : {"2", "01", "on", ""}) {
        bool v = true;
        EXPECT_FALSE(Parsing::Bool(text, v)) << text;
        EXPECT_TRUE(v) << text;
    }
}

}  // namespace
