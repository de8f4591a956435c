/*
 * Checks the numeric helpers of lum and the conversions between numbers and text in both
 * directions. Most tests walk a table and print the row's input when a row fails. The parsing
 * tests wrap the text in a ParserString, call the parser and compare its result and the output
 * value, often the position too; a failed parse must leave the output untouched.
 */
#include "runtime/numbertext/AngleText.h"
#include "runtime/numbertext/NumberText.h"
#include "runtime/math/Scalar.h"
#include "runtime/parserstring/ParserString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace NumberTextTestFile {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(Scalar, BitLevelFunctions) {
    // Subnormals are left out: 2^-1023 becomes 0, and 2^-1022, the smallest normal double, is the
    // least power kept. Exponent gives the raw exponent field less its bias, so zero yields 0 -
    // 1023 = -1023 and NaN yields 2047 - 1023 = 1024.
    EXPECT_EQ(lum::Pow2(-1023), 0.0);
    EXPECT_EQ(lum::Pow2(1023), std::ldexp(1.0, 1023));
    EXPECT_EQ(lum::Pow2(1024), std::numeric_limits<double>::infinity());
    EXPECT_EQ(lum::Pow2(-1022), std::numeric_limits<double>::min());
    EXPECT_EQ(lum::LdExp(3, 4), 48.0);
    EXPECT_EQ(lum::Exponent(1), 0);
    EXPECT_EQ(lum::Exponent(0.75), -1);
    EXPECT_EQ(lum::Exponent(0), -1023);
    EXPECT_EQ(lum::Exponent(kNaN), 1024);
    EXPECT_EQ(lum::NextAbove(1), 1 + 0x1p-52);
    EXPECT_EQ(lum::NextBelow(1), 1 - 0x1p-52);  // one unit of the binade of 1, not of the one below
    EXPECT_EQ(lum::NextAbove(0), 0.0);
    EXPECT_EQ(lum::ILog2(8), 3);
    EXPECT_EQ(lum::ILog2(0.25), -2);
    EXPECT_EQ(lum::ILog2(-1), lum::kNaNInteger);
    EXPECT_TRUE(std::isnan(lum::ToDouble(lum::kNaNInteger)));
    EXPECT_EQ(lum::ToDouble(-5), -5.0);
    EXPECT_TRUE(std::isnan(lum::Sqrt(-1)));
}

TEST(Scalar, OneMinusSqrtOneMinusOnBothSidesOfTheSwitch) {
    for (double x : {-0.0101, -0.0099, -1e-9, 1e-9, 0.0099, 0.0101, 0.5}) {
        const double reference = x / (1 + std::sqrt(1 - x));  // the same value without cancellation
        // The series side is accurate to a few units; the direct side loses what its cancellation costs.
        const double units = std::fabs(x) <= 0.01 ? 4 : 64;
        EXPECT_NEAR(lum::OneMinusSqrtOneMinus(x), reference, units * std::fabs(reference) * 0x1p-52) << x;
    }
}

TEST(Scalar, DecimalToDouble) {
    EXPECT_EQ(lum::DecimalToDouble(-1, 12, 0), 1.2);
    // The third argument counts units of 10^18: (1 * 10^18 + 5) * 10^2 = 10^20 + 500, which a
    // double rounds to 1e20.
    EXPECT_EQ(lum::DecimalToDouble(2, 5, 1), 1e20 + 500);
    EXPECT_TRUE(std::isnan(lum::DecimalToDouble(0, 0, lum::kNaNInteger)));
    EXPECT_EQ(lum::DecimalToDouble(400, 0, 0), 0.0);  // not 0 * infinity
}

// The position counts characters, not bytes: U+2212 followed by 3 takes four bytes in UTF-8 but
// ends at 2.
struct DoubleRow { const char* text; bool ok; double value; std::int64_t position; };

TEST(ParseDouble, Table) {
    // A second point ends the number, so 1.2.3 gives 1.2 at position 3. A percent sign counts only
    // directly after the number: 12% is 0.12, while 5 % stops at 1 with 5. An exponent needs
    // digits, but a missing mantissa before it counts as 0.
    const DoubleRow rows[] = {
        {"  -1.5e3", true, -1500, 8}, {"12%", true, 0.12, 3}, {"1.2.3", true, 1.2, 3}, {"1e+-2", true, 0.01, 5},
        {"+7", true, 7, 2}, {"\u22123", true, -3, 2}, {"e5", true, 0, 2}, {"1.25E2x", true, 125, 6},
        {"0.000123", true, 0.000123, 8}, {"5 %", true, 5, 1}, {"1e--2", false, 0, 0},
        {"", false, 0, 0}, {"-", false, 0, 0}, {".", false, 0, 0}, {"1e", false, 0, 0}, {"**", false, 0, 0},
        {"%", false, 0, 0}, {"  ", false, 0, 0}, {"0e400", true, 0, 5}, {"-0e999", true, 0, 6}, {"0.0e-400", true, 0, 8},
    };
    for (const DoubleRow& r : rows) {
        ParserString text(r.text);
        double out = -99;
        EXPECT_EQ(text.ParseDouble(out), r.ok) << r.text;
        EXPECT_EQ(out, r.ok ? r.value : -99) << r.text;
        EXPECT_EQ(text.Position(), r.position) << r.text;
    }
    // NaN never equals itself, so it cannot be a row of the table. Formatting::Fixed writes NaN as
    // the same three stars.
    ParserString stars("***x");
    double out = 0;
    EXPECT_TRUE(stars.ParseDouble(out));
    EXPECT_TRUE(std::isnan(out));
    EXPECT_EQ(stars.Position(), 3);
}

TEST(ParseDouble, KeepsThirtySixSignificantDigits) {
    // The text has 39 digits before the point. The three beyond the 36 kept must still raise the
    // power of ten, or the result would be 1000 times too small.
    ParserString text("123456789012345678901234567890123456789.5");
    double out = 0;
    ASSERT_TRUE(text.ParseDouble(out));
    EXPECT_NEAR(out, 1.23456789012345678901234567890123456789e38, 1e24);
    EXPECT_TRUE(text.AtEnd());
}

TEST(ParseRealValue, StoresOnlyOnSuccess) {
    double value = 4;
    ParserString bad("x");
    EXPECT_FALSE(ParseRealValue(value, bad));
    EXPECT_EQ(value, 4);
    ParserString good(" 2.5");
    EXPECT_TRUE(ParseRealValue(value, good));
    EXPECT_EQ(value, 2.5);
}

TEST(Fixed, Table) {
    struct Row { double x; int decimals; bool grouping; const char* text; };
    // Halves round away from zero (2.5 to 3, -0.125 to -0.13), and trailing zeros go except one
    // after the point (5 to 5.0).
    const Row rows[] = {
        {1234567.891, 2, true, "1,234,567.89"}, {5, 3, false, "5.0"}, {2.5, 0, false, "3"},
        {-0.125, 2, false, "-0.13"}, {1e19, 0, false, "***"}, {kNaN, 2, false, "***"},
        {123, 0, true, "123"}, {1000, 0, true, "1,000"}, {0.5, 1, false, "0.5"}, {-1e19, 0, false, "***"},
    };
    for (const Row& r : rows) EXPECT_EQ(Formatting::Fixed(r.x, r.decimals, r.grouping).s, r.text) << r.x;
    EXPECT_EQ(FormatRealValue(1234.5, 1).s, "1234.5");
}

TEST(ParseDegrees, Table) {
    struct Row { const char* text; bool ok; double value; };
    // The sign applies to the whole angle, not just to the degree number: -0°30' is -(0 + 30 / 60)
    // = -0.5. A minute number needs its own mark directly after it, so 12°30 fails.
    const Row rows[] = {
        {"12.5", true, 12.5}, {"12\u00B030'", true, 12.5}, {"12/30/", true, 12.5},
        {"12\u00B030'15\"", true, 12 + 30.0 / 60 + 15.0 / 3600}, {"-12\u00B030'", true, -12.5},
        {"-0\u00B030'", true, -0.5}, {"12\u00B0", true, 12}, {"12", true, 12}, {"-12.5", true, -12.5},
        {"12\u00B030\u203215.5\u2033", true, 12 + 30.0 / 60 + 15.5 / 3600}, {"12\u00B0 30'", true, 12.5}, {"12\u00B0 30 '", false, 0},
        {"12\u00B030\u2032", true, 12.5}, {"12\u00B030", false, 0}, {"12.", false, 0}, {"x", false, 0},
    };
    for (const Row& r : rows) {
        ParserString text(r.text);
        lum::Degrees out(99);
        const bool ok = ParseDegrees(out, text);
        EXPECT_EQ(ok, r.ok) << r.text;
        if (ok) EXPECT_EQ(out.ToScalar(), r.value) << r.text;
        else {
            // Even when part of the text was read before the failure, output and position must be
            // as they were.
            EXPECT_EQ(out.ToScalar(), 99) << r.text;
            EXPECT_EQ(text.Position(), 0) << r.text;
        }
    }
}

TEST(FormatDMS, Table) {
    struct Row { double value; unsigned decimals; const char* text; };
    // Rounding comes before the split into parts: 12.999999 is 46799.9964 seconds, which rounds to
    // 46800 and gives 13°. Zero parts at the end are dropped, but zero minutes stay when seconds
    // follow.
    const Row rows[] = {
        {12.5, 0, "12\u00B030\u00B4"}, {12, 0, "12\u00B0"}, {12.999999, 0, "13\u00B0"},
        {-12.5, 0, "-12\u00B030\u00B4"}, {-0.5, 0, "-0\u00B030\u00B4"}, {12.50001, 2, "12\u00B030\u00B40.04\u02DD"},
        {-0.9999999, 0, "-1\u00B0"}, {10.0 + 1.0 / 3600, 0, "10\u00B00\u00B41\u02DD"}, {kNaN, 0, "nan"},
    };
    for (const Row& r : rows) EXPECT_EQ(lum::Degrees(r.value).FormatDMS(r.decimals).s, r.text) << r.value;
}

TEST(DMSText, Table) {
    struct Row { UTF8String (*format)(double); double value; const char* text; };
    // Minutes are padded to two digits, seconds are not and carry at most four decimals. For
    // 12.345678, 0.345678 * 60 = 20.74068 minutes and 0.74068 * 60 = 44.4408 seconds. Latitude and
    // longitude replace the sign with a letter.
    const Row rows[] = {
        {Formatting::DMS, 5, "5\u00B0"}, {Formatting::DMSLatitude, 5, "5\u00B0N"}, {Formatting::DMSLongitude, 5, "5\u00B0E"},
        {Formatting::DMS, -5, "-5\u00B0"}, {Formatting::DMSLatitude, -5, "5\u00B0S"}, {Formatting::DMSLongitude, -5, "5\u00B0W"},
        {Formatting::DMS, 5.0 / 60, "0\u00B05'"}, {Formatting::DMS, 5.0 / 3600, "0\u00B00'5\""},
        {Formatting::DMS, 5.555555 / 3600, "0\u00B00'5.5556\""}, {Formatting::DMS, DegreesFromDMS(5, 18, 0), "5\u00B018'"},
        {Formatting::DMS, 5.300000000001, "5\u00B018'"}, {Formatting::DMS, 5.299999999999, "5\u00B018'"},
        {Formatting::DMS, 5.000000000001, "5\u00B0"}, {Formatting::DMS, 4.999999999999, "5\u00B0"},
        {Formatting::DMS, 59.99999999, "60\u00B0"}, {Formatting::DMS, 45.5, "45\u00B030'"},
        {Formatting::DMS, 12.345678, "12\u00B020'44.4408\""}, {Formatting::DMS, kNaN, "nan"},
        {Formatting::DMSLatitude, -89.5, "89\u00B030'S"}, {Formatting::DMSLongitude, 179.99999999, "180\u00B0E"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.format(r.value).s, r.text) << r.value;
    EXPECT_EQ(DegreesFromDMS(5, 18, 0), 18.0 / 60 + 5);
}

}  // namespace

}  // namespace NumberTextTestFile
