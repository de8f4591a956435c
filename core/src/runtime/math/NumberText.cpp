#include "runtime/math/NumberText.h"

#include "runtime/math/Elementary.h"
#include "runtime/math/Scalar.h"
#include "runtime/parserstring/ParserString.h"

#include <string>

namespace lum {

double DecimalToDouble(int exponent, std::int64_t low, std::int64_t high) noexcept {
    if (high == kNaNInteger) return std::numeric_limits<double>::quiet_NaN();
    const double mantissa = 1e18 * static_cast<double>(high) + static_cast<double>(low);
    // Zero stays zero whatever the exponent: an overflowing power of ten would make it 0 * inf.
    if (mantissa == 0) return 0;
    // Dividing by an exact power of ten rounds once; multiplying by its rounded reciprocal twice.
    if (exponent < 0) return mantissa / Pow10(-static_cast<double>(exponent));
    return mantissa * Pow10(exponent);
}

}  // namespace lum

bool ParseRealValue(double& value, ParserString& text) {
    double read;
    if (!text.ParseDouble(read)) return false;
    value = read;
    return true;
}

namespace Formatting {

UTF8String Fixed(double x, int decimals, bool grouping) {
    if (x != x) return UTF8String("***");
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
