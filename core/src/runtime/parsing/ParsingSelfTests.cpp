// Self-tests of the text readers and the formatted-scan baseline benchmark, run from the Test
// menu.

#include "runtime/parsing/AngleGrammarBenchmark.h"
#include "runtime/parsing/Parsing.h"
#include "platform/Process.h"
#include "runtime/selftest/Benchmarks.h"
#include "runtime/selftest/UnitTests.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace {

// One character of two bytes, so trimming it means matching the pair and not a single byte.
const char kNoBreakSpace[] = "\xC2\xA0";

void TestRemoveWhitespace() {
    using Parsing::RemoveWhitespace;
    // A string made only of spaces touches both ends, so either flag alone must empty it, and with
    // neither flag it must come back unchanged.
    for (bool leading : {false, true})
        for (bool trailing : {false, true}) {
            UNIT_TEST_CHECK(RemoveWhitespace("", leading, trailing).s.empty());
            const bool any = leading || trailing;
            UNIT_TEST_CHECK(RemoveWhitespace(" ", leading, trailing).s == (any ? "" : " "));
            UNIT_TEST_CHECK(RemoveWhitespace("   ", leading, trailing).s == (any ? "" : "   "));
        }
    UNIT_TEST_CHECK(RemoveWhitespace("  a b  ", false, false).s == "  a b  ");
    UNIT_TEST_CHECK(RemoveWhitespace("  a b  ", false, true).s == "  a b");
    UNIT_TEST_CHECK(RemoveWhitespace("  a b  ", true, true).s == "a b");
    // The leading run of space, no-break space and space goes as a whole, while the two trailing
    // spaces stay because that flag is off.
    UNIT_TEST_CHECK(RemoveWhitespace(std::string(" ") + kNoBreakSpace + " a b  ", true, false).s == "a b  ");
    UNIT_TEST_CHECK(RemoveWhitespace(" \t\n\r", true, true).s.empty());
    // Vertical tab and form feed do not count as whitespace here; TestInt pins a different rule
    // for them in front of a number.
    UNIT_TEST_CHECK(RemoveWhitespace("\v\f", true, true).s == "\v\f");
}

void TestSplit() {
    std::vector<UTF8String> pieces;
    Parsing::Split("123, 45; 6", pieces, ",;");
    UNIT_TEST_CHECK(pieces.size() == 3 && pieces[0].s == "123" && pieces[1].s == "45" && pieces[2].s == "6");
    // The middle piece is blank after trimming and must be dropped. The same vector is reused
    // throughout, so these checks also require Split to replace earlier contents: three pieces
    // become two, and the empty text leaves none.
    Parsing::Split("123, ; 6", pieces, ",;");
    UNIT_TEST_CHECK(pieces.size() == 2 && pieces[0].s == "123" && pieces[1].s == "6");
    Parsing::Split("   a  b c", pieces, " ");
    UNIT_TEST_CHECK(pieces.size() == 3 && pieces[0].s == "a" && pieces[1].s == "b" && pieces[2].s == "c");
    Parsing::Split("", pieces, ",");
    UNIT_TEST_CHECK(pieces.empty());

    std::vector<int> values;
    UNIT_TEST_CHECK(Parsing::List<int>("1,2,3;4;5,6", ",;", Parsing::Int, std::back_inserter(values)));
    UNIT_TEST_CHECK((values == std::vector<int>{1, 2, 3, 4, 5, 6}));
    values.clear();
    // Reading stops at the first bad piece, and the values before it stay in the output: 1, 2, 3
    // and 4 are stored, x fails, 6 is not reached.
    UNIT_TEST_CHECK(!Parsing::List<int>("1,2,3;4;x,6", ",;", Parsing::Int, std::back_inserter(values)));
    UNIT_TEST_CHECK((values == std::vector<int>{1, 2, 3, 4}));
}

void TestInt() {
    // No good case expects 99, so a reader that returned true without storing anything would fail
    // the first good check.
    int v = 99;
    for (const char* bad : {"", "fred", ".2", "2147483648", "12x", "1 2", "12\v"}) UNIT_TEST_CHECK(!Parsing::Int(bad, v));
    UNIT_TEST_CHECK(Parsing::Int(" 12 ", v) && v == 12);
    UNIT_TEST_CHECK(Parsing::Int(" -12 ", v) && v == -12);
    UNIT_TEST_CHECK(Parsing::Int("+12", v) && v == 12);
    // The negative limit has no positive counterpart: 2147483648 is refused above, yet the same
    // digits with a minus sign fit.
    UNIT_TEST_CHECK(Parsing::Int("-2147483648", v) && v == std::numeric_limits<int>::min());
    UNIT_TEST_CHECK(Parsing::Int("\v\f12", v) && v == 12);
}

void TestUnsigned() {
    unsigned v = 99;
    // Any sign is refused, even the plus that Int accepts. 4294967296 is one more than the largest
    // 32-bit value.
    for (const char* bad : {"", "fred", ".2", " -12 ", "+12", "4294967296", "12x", "1 2", "12\f"})
        UNIT_TEST_CHECK(!Parsing::Unsigned(bad, v));
    UNIT_TEST_CHECK(Parsing::Unsigned(" 12 ", v) && v == 12);
    UNIT_TEST_CHECK(Parsing::Unsigned("4294967295", v) && v == 4294967295u);
}

void TestDouble() {
    double v = 99;
    // The short forms inf and nan are refused, although the full word infinity is accepted below
    // in any mix of case.
    for (const char* bad : {"", "fred", "inf", "nan", "1e", "."}) UNIT_TEST_CHECK(!Parsing::Double(bad, v));
    // Compared exactly, so the reader must round to the same double as the compiler does for the
    // literal.
    UNIT_TEST_CHECK(Parsing::Double(".2", v) && v == .2);
    UNIT_TEST_CHECK(Parsing::Double(" 12 ", v) && v == 12);
    UNIT_TEST_CHECK(Parsing::Double(" -12 ", v) && v == -12);
    UNIT_TEST_CHECK(Parsing::Double(" 1.3e-9 ", v) && v == 1.3e-9);
    UNIT_TEST_CHECK(Parsing::Double("12.", v) && v == 12);
    const double inf = std::numeric_limits<double>::infinity();
    for (const char* text : {"\u221E", "+\u221E", " InFiniTy ", "+infinity"}) UNIT_TEST_CHECK(Parsing::Double(text, v) && v == inf);
    for (const char* text : {"-\u221E", "-INFINITY"}) UNIT_TEST_CHECK(Parsing::Double(text, v) && v == -inf);
}

UnitTests::Register gTestRemoveWhitespace("TestRemoveWhitespace", TestRemoveWhitespace);
UnitTests::Register gTestSplit("TestSplit", TestSplit);
UnitTests::Register gTestInt("TestInt", TestInt);
UnitTests::Register gTestUnsigned("TestUnsigned", TestUnsigned);
UnitTests::Register gTestDouble("TestDouble", TestDouble);

double BenchSScanF() {
    const std::int64_t start = platform::PerformanceCounter();
    double a = 0, b = 0, c = 0, sum = 0;
    for (int i = 0; i < 100000; ++i) {
        std::sscanf("12 34 56", "%lf %lf %lf", &a, &b, &c);
        // Each pass adds 12 + 34 + 56 = 102; passing the sum on after the loop gives the
        // conversions a result that is used.
        sum += a + b + c;
    }
    Benchmarks::Consume(sum);
    return Benchmarks::SecondsSince(start);
}

// The angle grammar against the formatted scan above; registered here so the pair keeps its order.
Benchmarks::Register gBenchSScanF("BenchSScanF", BenchSScanF);
// The same three numbers and the same 100000 passes as BenchSScanF, so the two times compare
// directly.
Benchmarks::Register gBenchSpirit("BenchSpirit", [] { return Parsing::TimeBareDMSGrammar("12/34/56", 100000); });

}  // namespace
