/*
 * Character classes and the number and name readers for PDF text; the readers advance the caller's
 * position past what they took. ParseNumber first scans the digits and point itself, which fixes
 * where the number ends, and only then has std::from_chars convert that span. The functions keep
 * no state, so calls may come in any order.
 */
#include "graphics/pdfcalc/PDFLexer.h"

#include <charconv>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace PDFParser {

namespace {

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsLetterOrDigit(char c) noexcept {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

bool IsWhiteSpace(char c) noexcept {
    return c == '\0' || c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool IsDelimiter(char c) noexcept {
    switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
        return true;
    default:
        return false;
    }
}

bool IsRegularCharacter(char c) noexcept { return !IsWhiteSpace(c) && !IsDelimiter(c); }

double ParseNumber(std::string_view text, std::size_t& position, std::size_t end) {
    std::size_t p = position;
    const bool negative = p < end && text[p] == '-';
    if (negative) {
        ++p;
        // A "-" that ends the text passes here and fails below for want of a digit, with the other
        // message.
        if (p < end && !IsDigit(text[p]) && text[p] != '.') throw std::invalid_argument("Incomplete number in ParseNumber");
    }
    const std::size_t digitsStart = p;
    bool anyDigit = false;
    bool wholeIsZero = true;  // no non-zero digit before the point
    while (p < end && IsDigit(text[p])) {
        anyDigit = true;
        wholeIsZero = wholeIsZero && text[p] == '0';
        ++p;
    }
    if (p < end && text[p] == '.') {
        ++p;
        while (p < end && IsDigit(text[p])) {
            anyDigit = true;
            ++p;
        }
    }
    if (!anyDigit) throw std::invalid_argument("Do not call ParseNumber without numeric content");
    // Moved only once a digit is known, so a throw leaves the caller's position untouched.
    position = p;

    double value = 0;
    const char* first = text.data() + digitsStart;
    const char* last = text.data() + p;
    // from_chars takes "5." and ".5" as the decimal numbers they are; only the range can fail.
    if (std::from_chars(first, last, value, std::chars_format::fixed).ec == std::errc::result_out_of_range) {
        // from_chars reports too large and too small alike and leaves value unchanged: "0." with
        // 400 zeros and a "1" gives 0, while "1" with 400 zeros gives infinity.
        value = wholeIsZero ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

std::string ParseName(std::string_view text, std::size_t& position, std::size_t end) {
    const std::size_t start = position;
    while (position < end && IsLetterOrDigit(text[position])) ++position;
    return std::string(text.substr(start, position - start));
}

}  // namespace PDFParser
