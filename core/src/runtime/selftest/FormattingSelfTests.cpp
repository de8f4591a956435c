// Self-tests of the text formatters, run from the Test menu.

#include "runtime/formatting/Formatting.h"
#include "runtime/selftest/UnitTests.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

void TestStringPrintf() {
    UNIT_TEST_CHECK(Formatting::Printf("%d%s%c", 123, "45", '6').s == "123456");
    // The long text is used once as part of the format and once as an argument; neither way may
    // cut the result short.
    const std::string longText(16000, 'b');
    UNIT_TEST_CHECK(Formatting::Printf((longText + "%d").c_str(), 123).s == longText + "123");
    UNIT_TEST_CHECK(Formatting::Printf("%s%d", longText.c_str(), 123).s == longText + "123");
}

void TestFormattingSubstitute() {
    // "^1" and "^2" take the arguments, "^^" yields a single caret, and a caret before any other
    // character, or at the end, stays as written.
    const UTF8String result = Formatting::Substitute("Expected ^1 but ^^I^^ found ^2 and some ^bad things.^", "one", "two");
    UNIT_TEST_CHECK(result.s == "Expected one but ^I^ found two and some ^bad things.^");
    // A number beyond the six arguments given becomes nothing, while "^0" is no placeholder and is
    // kept.
    UNIT_TEST_CHECK(Formatting::Substitute("[^7]^0", "1", "2", "3", "4", "5", "6").s == "[]^0");
}

void TestInt() {
    UNIT_TEST_CHECK(Formatting::Int(5).s == "5");
    UNIT_TEST_CHECK(Formatting::Int(-5).s == "-5");
}

void TestUnsigned() {
    UNIT_TEST_CHECK(Formatting::Unsigned(5).s == "5");
    // The largest 32-bit value must not come out as -1.
    UNIT_TEST_CHECK(Formatting::Unsigned(0xFFFFFFFFu).s == "4294967295");
}

void TestDouble() {
    // The second argument is the maximum number of decimals: trailing zeros and a bare point are
    // dropped, and the last digit kept is rounded.
    UNIT_TEST_CHECK(Formatting::Double(5.0, 4).s == "5");
    UNIT_TEST_CHECK(Formatting::Double(5.5, 4).s == "5.5");
    UNIT_TEST_CHECK(Formatting::Double(-5.55555, 4).s == "-5.5556");
    UNIT_TEST_CHECK(Formatting::Double(5.55555, 0).s == "6");
}

void TestList() {
    const std::vector<std::int32_t> values{1, 2, 3};
    UNIT_TEST_CHECK(Formatting::List(values.begin(), values.end(), Formatting::Int, ", ").s == "1, 2, 3");
    // A single element gets no separator.
    UNIT_TEST_CHECK(Formatting::List(values.begin(), values.begin() + 1, Formatting::Int, ", ").s == "1");
}

UnitTests::Register gTestStringPrintf("TestStringPrintf", TestStringPrintf);
UnitTests::Register gTestFormattingSubstitute("TestFormattingSubstitute", TestFormattingSubstitute);
UnitTests::Register gTestInt("TestInt", TestInt);
UnitTests::Register gTestUnsigned("TestUnsigned", TestUnsigned);
UnitTests::Register gTestDouble("TestDouble", TestDouble);
UnitTests::Register gTestList("TestList", TestList);

}  // namespace
