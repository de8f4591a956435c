/*
 * Reads a real number through ParserString and writes one as fixed-point text. Fixed adds half a
 * unit of the last decimal before it splits the number, then takes the digits off by truncation,
 * so no carry has to run back through text already written.
 */
#include "runtime/numbertext/NumberText.h"

#include "runtime/math/Elementary.h"
#include "runtime/parserstring/ParserString.h"

#include <string>

bool ParseRealValue(double& value, ParserString& text) {
    double read;
    if (!text.ParseDouble(read)) return false;
    value = read;
    return true;
}

namespace Formatting {

UTF8String Fixed(double x, int decimals, bool grouping) {
    if (x != x) return UTF8String("***");
    // With one decimal, half is 0.05: 1.25 becomes 1.3 and prints as "1.3".
    const double half = 5 * lum::Pow10(-decimals - 1);
    std::string text;
    if (x < 0) {
        text = "-";
        x = -x + half;
    } else {
        x += half;
    }
    if (!(x <= 0x1p63)) return UTF8String("***");
    const std::uint64_t whole = x < 0x1p63 ? static_cast<std::uint64_t>(x) : 0x8000000000000000ull;
    const std::string digits = std::to_string(whole);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: 1234567 gets one at i = 1 and
        // at i = 4.
        if (grouping && i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    if (decimals > 0) {
        text += '.';
        x -= static_cast<double>(whole);
        for (int i = 0; i < decimals; ++i) {
            x *= 10;
            int digit = static_cast<int>(x);
            if (digit > 9) digit = 9;  // x just below 1 can round up to 10 when scaled
            text += static_cast<char>('0' + digit);
            x -= digit;
        }
        // At least one decimal stays.
        while (text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
    }
    return UTF8String(std::move(text));
}

}  // namespace Formatting

UTF8String FormatRealValue(double value, std::uint8_t decimals) {
    return Formatting::Fixed(value, decimals, false);
}
