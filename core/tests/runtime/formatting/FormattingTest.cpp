/*
 * Pins down the exact text the formatting functions give: printf-style output of growing length,
 * numbers, joined lists, and templates in which a caret and a digit stand for an argument. Results
 * are compared as whole strings, so rounding, dropped zeros and leftover carets all show. The
 * exception types are checked through what(), which has to hold the message after substitution.
 */
#include "runtime/formatting/Formatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace {

TEST(Formatting, PrintfAtEveryLength) {
    EXPECT_EQ(Formatting::Printf("%d%s%c", 123, "45", '6').s, "123456");
    // Around the stack buffer and the first heap buffers.
    for (std::size_t n : {2046u, 2047u, 2048u, 4095u, 4096u, 16000u, 100000u}) {
        const std::string text(n, 'b');
        // The number adds three characters behind the long argument, so n = 2046 gives 2049 in
        // all; a result cut short at a buffer's end would lose those digits.
        EXPECT_EQ(Formatting::Printf("%s%d", text.c_str(), 123).s, text + "123") << n;
    }
    const char* empty = "";
    EXPECT_EQ(Formatting::Printf(empty).s, "");
    EXPECT_EQ(Formatting::Printf("x").header, 0u);
}

TEST(Formatting, PrintfOfAFormatTheLibraryRejectsThrowsBadAlloc) {
    // A wide character that has no multibyte form: no buffer size can make it fit, so the
    // formatter must give up at once instead of doubling its buffer through all of memory.
    const wchar_t unconvertible[] = {0xD800, 0};
    EXPECT_THROW(Formatting::Printf("%ls", unconvertible), std::bad_alloc);
    // Here 5000 good characters come before the bad one, so the failure must also be noticed when
    // the text is already longer than the smaller sizes tried above.
    const std::string longText(5000, 'b');
    EXPECT_THROW(Formatting::Printf("%s%ls", longText.c_str(), unconvertible), std::bad_alloc);
}

TEST(Formatting, IntegerTexts) {
    EXPECT_EQ(Formatting::Int(5).s, "5");
    EXPECT_EQ(Formatting::Int(-5).s, "-5");
    EXPECT_EQ(Formatting::Int(std::numeric_limits<std::int32_t>::min()).s, "-2147483648");
    EXPECT_EQ(Formatting::Unsigned(5).s, "5");
    EXPECT_EQ(Formatting::Unsigned(0xFFFFFFFFu).s, "4294967295");
}

// A null expected text means that only the length is compared, for a value with too many digits to
// spell out.
struct DoubleCase {
    double value;
    unsigned decimals;
    const char* expected;
};

// Zeros after the decimal point are dropped, and the point with them, while those of 100 stay.
// Rounding works on the binary value: 0.125 is an exact tie and goes to the even digit, 0.12. A
// negative value that rounds to zero keeps its sign, so -0.0001 gives -0.
TEST(Formatting, DoubleTexts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const DoubleCase cases[] = {
        {5.0, 4, "5"},          {5.5, 4, "5.5"},       {-5.55555, 4, "-5.5556"}, {5.55555, 0, "6"},
        {100.0, 0, "100"},      {100.0, 3, "100"},     {0.0, 2, "0"},            {-0.0, 2, "-0"},
        {-0.0001, 2, "-0"},     {0.125, 2, "0.12"},    {nan, 3, "Nan"},          {inf, 3, "\u221E"},
        {-inf, 3, "-\u221E"},  {1e300, 0, nullptr},
    };
    for (const auto& c : cases) {
        const std::string text = Formatting::Double(c.value, c.decimals).s;
        // 1e300 without decimals is one digit followed by 300 more, hence 301.
        if (c.expected) EXPECT_EQ(text, c.expected) << c.value << " " << c.decimals;
        else EXPECT_EQ(text.size(), 301u);  // every finite double fits
    }
}

TEST(Formatting, DoubleCapsDecimalsAtSixteen) {
    // 0.1 with 16 decimals is 0.1000000000000000 -> trailing zeros removed.
    EXPECT_EQ(Formatting::Double(0.1, 20).s, "0.1");
    // With all 20 decimals this would read 0.33333333333333331483; the cap hides the digits beyond
    // a double's precision.
    EXPECT_EQ(Formatting::Double(1.0 / 3.0, 20).s, "0.3333333333333333");
}

TEST(Formatting, ListJoins) {
    const std::vector<std::int32_t> values{1, 2, 3};
    EXPECT_EQ(Formatting::List(values.begin(), values.end(), Formatting::Int, ", ").s, "1, 2, 3");
    // The separator stands only between items, so one item has none and an empty range gives an
    // empty text.
    EXPECT_EQ(Formatting::List(values.begin(), values.begin() + 1, Formatting::Int, ", ").s, "1");
    EXPECT_EQ(Formatting::List(values.begin(), values.begin(), Formatting::Int, ", ").s, "");
}

struct SubstituteCase {
    const char* format;
    const char* expected;
};

TEST(Formatting, SubstituteTable) {
    const SubstituteCase cases[] = {
        {"Expected ^1 but ^^I^^ found ^2 and some ^bad things.^",
         "Expected A1 but ^I^ found A2 and some ^bad things.^"},
        {"^1^2^3^4^5^6", "A1A2A3A4A5A6"},
        {"[^7^8^9]", "[]"},
        {"^0", "^0"},
        {"^10", "A10"},          // placeholders are single digits
        {"^2^1^2", "A2A1A2"},
        {"^", "^"},
        {"^^", "^"},
        {"^ x", "^ x"},
        {"\xC3\xA9^\xC3\xA9", "\xC3\xA9^\xC3\xA9"},  // a caret before a multi-byte character
        {"", ""},
    };
    for (const auto& c : cases) {
        // Six arguments are passed, so placeholders 7 to 9 vanish, while 0 is no placeholder and
        // stays as written. A doubled caret gives one caret, and a caret before anything else is
        // kept.
        EXPECT_EQ(Formatting::Substitute(c.format, "A1", "A2", "A3", "A4", "A5", "A6").s, c.expected) << c.format;
    }
}

TEST(Formatting, SubstituteKeepsArgumentsAndHeader) {
    // The header, 77, belongs to the format string and has to be carried over to the result.
    const UTF8String result = Formatting::Substitute(UTF8String("<^1>", 77), "^2 ^^");
    EXPECT_EQ(result.s, "<^2 ^^>");  // arguments are never scanned again
    EXPECT_EQ(result.header, 77u);
}

TEST(Formatting, ExceptionMessages) {
    EXPECT_STREQ(Formatting::Exception("plain").what(), "plain");
    // Only one argument is given, so placeholders 2 and 5 leave nothing behind.
    EXPECT_STREQ(Formatting::Exception(UTF8String("a^1b^2c^5"), "1").what(), "a1bc");
    EXPECT_STREQ(Formatting::Exception(UTF8String("^1^2^3^4"), "w", "x", "y", "z").what(), "wxyz");
    try {
        Formatting::ThrowException("thrown");
    } catch (const Formatting::Exception& e) {
        EXPECT_STREQ(e.what(), "thrown");
    }
}

TEST(Formatting, FFTErrorTexts) {
    EXPECT_STREQ(FFTError(0).what(), "FFTError: notPowerOfTwoError");
    EXPECT_STREQ(FFTError(1).what(), "FFTError: arraySizeMismatch");
    EXPECT_STREQ(FFTError(2).what(), "FFTError: unknown error");
}

}  // namespace
