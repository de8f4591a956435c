// Self-test of the byte-order-mark normalisation, run from the Test menu.

#include "runtime/encoding/Encodings.h"
#include "runtime/selftest/UnitTests.h"

#include <string>

namespace {

// Text without a mark stays as it is, a UTF-8 mark is removed, and UTF-16 of either byte order
// becomes UTF-8.
void TestMakeUTF8BasedOnBOM() {
    struct Case { std::string input, expected; };
    // The UTF-16 inputs need an explicit length because they contain zero bytes. The split literal
    // keeps "abcde" from being read as more hex digits.
    const Case cases[] = {
        {"abcdefgh", "abcdefgh"},
        {"\xEF\xBB\xBF" "abcde", "abcde"},
        {std::string("\xFE\xFF\x00\x61\x00\x62\x00\x63", 8), "abc"},
        {std::string("\xFF\xFE\x61\x00\x62\x00\x63\x00", 8), "abc"},
    };
    for (const Case& c : cases) {
        std::string s = c.input;
        const std::string& expected_result = c.expected;
        MakeUTF8BasedOnBOM(s);
        UNIT_TEST_CHECK(s == expected_result);
    }
}

UnitTests::Register gTestMakeUTF8BasedOnBOM("TestMakeUTF8BasedOnBOM", TestMakeUTF8BasedOnBOM);

}  // namespace
