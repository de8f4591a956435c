#pragma once
// Short user- or file-supplied texts to values. Every reader accepts a value only when the whole
// text (after trimming) is that value, returns true or false and never throws or reports.
//
// Two kinds of white space: trimming removes tab, line feed, carriage return, space and the
// no-break space U+00A0; the number readers skip the C locale's isspace set (0x09-0x0D and 0x20)
// at the start of the trimmed text. A text ends at its first NUL byte for the number readers and
// for Split. Returned texts keep the header of the input.
//
// Int, Unsigned and Double store a number as soon as it is read, before the end-of-text test:
// "12x" returns false with 12 stored. Callers must look at the result.

#include "runtime/encoding/UTFString.h"

#include <string_view>
#include <vector>

namespace Parsing {

UTF8String RemoveWhitespace(const UTF8String& text, bool leading, bool trailing);

// The non-empty pieces between delimiter bytes, each trimmed at both ends. A multi-byte
// character in `delimiters` acts as its separate bytes. `pieces` is replaced.
void Split(const UTF8String& text, std::vector<UTF8String>& pieces, const UTF8String& delimiters);

// An optional sign and decimal digits, within the signed 32-bit range.
bool Int(const UTF8String& text, int& value);
// Decimal digits without a sign, within the unsigned 32-bit range.
bool Unsigned(const UTF8String& text, unsigned& value);
// A decimal real ("12", "12.", ".5", "1.3e-9") with an optional sign, converted to the nearest
// double; or "∞" / "infinity" (any case) with an optional sign. No NaN, no "inf".
bool Double(const UTF8String& text, double& value);
// The decimal real at the very start of `text` by Double's grammar (no white space skipped, no
// infinity words): its length in bytes, 0 when there is none. `value` receives it correctly
// rounded (an overflow gives an infinity) and is written only when the length is not 0.
std::size_t LeadingReal(std::string_view text, double& value);
// Double, narrowed; the output is written only on success.
bool Float(const UTF8String& text, float& value);
// "1", "true", "yes", "y" or "0", "false", "no", "n" (words in any case); written only on success.
bool Bool(const UTF8String& text, bool& value);

// Splits `text` and reads the pieces in order with `reader`, sending each value to `out` as soon
// as it is read. The first rejected piece ends the call with false (earlier values stay sent); a
// text without pieces gives true.
template <class T, class OutputIterator>
bool List(const UTF8String& text, const UTF8String& delimiters, bool (*reader)(const UTF8String&, T&),
          OutputIterator out) {
    std::vector<UTF8String> pieces;
    Split(text, pieces, delimiters);
    for (const UTF8String& piece : pieces) {
        T value{};
        if (!reader(piece, value)) return false;
        *out++ = value;
    }
    return true;
}

}  // namespace Parsing
