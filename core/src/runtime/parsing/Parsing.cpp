/*
 * Turns short texts into numbers, truth values and lists of pieces. The integer and real readers
 * share a path: NumberText trims the text, ReadMagnitude or RealLength measures the number at its
 * start, the value is stored, and the measured length is compared with the whole. RealLength
 * decides what counts as a real before strtod converts it, so strtod's wider syntax does not get
 * in. Double tries the infinity words before this path, and Float narrows its result. Split and
 * Bool use the same trimming.
 */
#include "runtime/parsing/Parsing.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string>
#include <string_view>

namespace Parsing {

namespace {

bool IsTrimByte(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsScannerSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The UTF-8 bytes of the no-break space, removed only as a pair: A0 alone may end another
// character, such as à, which is C3 A0.
constexpr char kNoBreakLead = '\xC2';
constexpr char kNoBreakTail = '\xA0';

// The bounds [first, last) of the trimmed part of `s`.
void TrimBounds(std::string_view s, bool leading, bool trailing, std::size_t& first, std::size_t& last) {
    first = 0;
    last = s.size();
    if (leading) {
        while (first < last) {
            if (IsTrimByte(s[first])) ++first;
            else if (s[first] == kNoBreakLead && first + 1 < last && s[first + 1] == kNoBreakTail) first += 2;
            else break;
        }
    }
    if (trailing) {
        while (last > first) {
            if (IsTrimByte(s[last - 1])) --last;
            else if (s[last - 1] == kNoBreakTail && last - 1 > first && s[last - 2] == kNoBreakLead) last -= 2;
            else break;
        }
    }
}

// The trimmed text up to its first NUL, with scanner white space skipped at the start: what the
// number readers look at.
std::string_view NumberText(const UTF8String& text) {
    // The result points into text.s, so text must outlive it. Vertical tabs and form feeds are
    // skipped only at the start: "\v12" reads as 12, but in "12\v" the tab remains and fails the
    // caller's end test.
    std::string_view s(text.s.c_str());  // ends at the first NUL
    std::size_t first, last;
    TrimBounds(s, true, true, first, last);
    while (first < last && IsScannerSpace(s[first])) ++first;
    return s.substr(first, last - first);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Digits accumulated with an overflow test against `limit` (the magnitude allowed). Returns the
// number of characters read, 0 when no number could be read.
std::size_t ReadMagnitude(std::string_view s, std::size_t at, std::uint64_t limit, std::uint64_t& magnitude) {
    std::size_t i = at;
    std::uint64_t value = 0;
    while (i < s.size() && IsDigit(s[i])) {
        const unsigned d = static_cast<unsigned>(s[i] - '0');
        // With limit 2147483647 and 214748364 read so far, the digit 7 passes, while 8 lowers the
        // bound to 214748363 and fails. The output is then left unwritten.
        if (value > (limit - d) / 10) return 0;  // beyond the type: unreadable
        value = value * 10 + d;
        ++i;
    }
    if (i == at) return 0;
    magnitude = value;
    return i - at;
}

// Length of the decimal real at the start of `s` by the grammar of Double, 0 when there is none.
std::size_t RealLength(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    // Digits on both sides of the point count together, so "12." and ".5" are both numbers.
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0) return 0;  // "." or a lone sign
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return 0;  // an 'e' without an exponent spoils the number
    }
    return i;
}

// strtod of the C locale whatever the process locale is: correctly rounded, so every decimal
// text that names a double reads as exactly that double.
double ConvertInCLocale(std::string_view accepted) {
    // Created once, on the first call, and never freed, because every later call uses it.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // strtod reads up to a terminator, while the view may stop earlier: of "0x10" only the 0 is
    // accepted, and the copy keeps strtod from reading a hexadecimal 16.
    const std::string copy(accepted);
    return strtod_l(copy.c_str(), nullptr, cLocale);
}

}  // namespace

UTF8String RemoveWhitespace(const UTF8String& text, bool leading, bool trailing) {
    std::size_t first, last;
    TrimBounds(text.s, leading, trailing, first, last);
    return UTF8String(text.s.substr(first, last - first), text.header);
}

void Split(const UTF8String& text, std::vector<UTF8String>& pieces, const UTF8String& delimiters) {
    bool isDelimiter[256] = {};
    // char may be signed; the cast keeps bytes of 0x80 and up from becoming negative indexes.
    for (char c : delimiters.s) isDelimiter[static_cast<unsigned char>(c)] = true;
    // The text must not be an element of pieces, since this would destroy it before it is read.
    pieces.clear();
    const std::string_view s(text.s.c_str());  // ends at the first NUL
    auto flush = [&](std::string_view piece) {
        std::size_t first, last;
        TrimBounds(piece, true, true, first, last);
        if (first < last) pieces.emplace_back(std::string(piece.substr(first, last - first)), text.header);
    };
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (isDelimiter[static_cast<unsigned char>(s[i])]) {
            flush(s.substr(start, i - start));
            start = i + 1;
        }
    }
    // The last piece has no delimiter behind it, so the loop does not reach it. For "a,,b" the
    // loop sends "a" and an empty piece, which flush drops, and "b" comes from here.
    flush(s.substr(start));
}

bool Int(const UTF8String& text, int& value) {
    const std::string_view s = NumberText(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    // The negative side reaches one further, so -2147483648 can be read but 2147483648 cannot.
    const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
    std::uint64_t magnitude = 0;
    const std::size_t n = ReadMagnitude(s, i, limit, magnitude);
    if (n == 0) return false;
    // Negated in 64 bits, because the magnitude 2147483648 does not fit in an int.
    value = negative ? static_cast<int>(-static_cast<std::int64_t>(magnitude)) : static_cast<int>(magnitude);
    return i + n == s.size();
}

bool Unsigned(const UTF8String& text, unsigned& value) {
    const std::string_view s = NumberText(text);
    std::uint64_t magnitude = 0;
    // Reading starts at the first byte, so a sign gives a length of 0 and the call fails with
    // value untouched.
    const std::size_t n = ReadMagnitude(s, 0, 4294967295u, magnitude);
    if (n == 0) return false;
    value = static_cast<unsigned>(magnitude);
    return n == s.size();
}

bool Double(const UTF8String& text, double& value) {
    const UTF8String trimmed = RemoveWhitespace(text, true, true);
    const std::string_view t = trimmed.s;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    if (t == "\u221E" || t == "+\u221E" || EqualsIgnoringCase(t, "infinity") || EqualsIgnoringCase(t, "+infinity")) {
        value = kInfinity;
        return true;
    }
    if (t == "-\u221E" || EqualsIgnoringCase(t, "-infinity")) {
        value = -kInfinity;
        return true;
    }
    const std::string_view s = NumberText(text);
    const std::size_t n = RealLength(s);
    if (n == 0) return false;
    value = ConvertInCLocale(s.substr(0, n));
    // For "1.2.3" the length is 3 of 5: 1.2 has been stored, yet the call returns false.
    return n == s.size();
}

std::size_t LeadingReal(std::string_view text, double& value) {
    // For "12abc" this is 2, which tells the caller where the rest begins; a blank in front gives
    // 0.
    const std::size_t n = RealLength(text);
    if (n != 0) value = ConvertInCLocale(text.substr(0, n));
    return n;
}

bool Float(const UTF8String& text, float& value) {
    // Double may store a number and still fail, as for "12x"; the local variable keeps that number
    // from the caller.
    double d;
    if (!Double(text, d)) return false;
    value = static_cast<float>(d);
    return true;
}

bool Bool(const UTF8String& text, bool& value) {
    const UTF8String trimmed = RemoveWhitespace(text, true, true);
    const std::string_view t = trimmed.s;
    // The digit must stand alone, so "01" and "1.0" are rejected rather than read as numbers.
    if (t == "1" || EqualsIgnoringCase(t, "true") || EqualsIgnoringCase(t, "yes") || EqualsIgnoringCase(t, "y")) {
        value = true;
        return true;
    }
    if (t == "0" || EqualsIgnoringCase(t, "false") || EqualsIgnoringCase(t, "no") || EqualsIgnoringCase(t, "n")) {
        value = false;
        return true;
    }
    return false;
}

}  // namespace Parsing
