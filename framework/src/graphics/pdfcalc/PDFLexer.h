#pragma once
// The small readers of PDF text that the calculator tokenizer and the content lexer share. Each
// reads `text` from `position` up to `end` (exclusive; the caller guarantees the text is at least
// that long) and leaves `position` on the first character it did not take.

#include <cstddef>
#include <string>
#include <string_view>

namespace PDFParser {

// PDF white space: NUL, tab, line feed, form feed, carriage return, space.
bool IsWhiteSpace(char c) noexcept;
// The delimiters ( ) < > [ ] { } / %.
bool IsDelimiter(char c) noexcept;
// False for white space and delimiters; true for every other byte, 128 to 255 included.
bool IsRegularCharacter(char c) noexcept;

// An optional "-", decimal digits, and optionally "." with more digits: no "+", no exponent.
// The value is the decimal number correctly rounded to a double (infinite past the double range).
// Throws std::invalid_argument "Do not call ParseNumber without numeric content" when the text
// starts with none of "-", "." or a digit or holds no digit, and "Incomplete number in
// ParseNumber" when "-" is followed by a byte other than a digit or ".".
double ParseNumber(std::string_view text, std::size_t& position, std::size_t end);

// The ASCII letters and digits from `position` on (possibly none).
std::string ParseName(std::string_view text, std::size_t& position, std::size_t end);

}  // namespace PDFParser
