/*
 * Provides the scanning and quoting steps from which parameter text forms are built. ReadQuoted
 * combines MatchHere and ReadUntil under one cursor mark, so a failure in either returns the
 * cursor to the start. Results are collected in a local text and moved to the output only on
 * success.
 */
#include "projection/parameters/ParameterText.h"

#include "runtime/parserstring/ParserString.h"

namespace ParameterText {

bool EndsAfterBlanks(ParserString& text) {
    // The blanks stay consumed even when the answer is false.
    text.SkipBlanks();
    return text.AtEnd();
}

bool MatchHere(ParserString& text, std::string_view word) {
    ParserString::Mark mark(text);
    for (const char c : word) {
        // Going through unsigned char keeps a byte of 0x80 or more from turning into a huge code
        // point by sign extension.
        if (text.AtEnd() || text.Current() != static_cast<char32_t>(static_cast<unsigned char>(c))) {
            mark.Restore();
            return false;
        }
        text.Next();
    }
    return true;
}

bool ReadUntil(ParserString& text, std::string_view stops, UTF8String& out) {
    UTF8String read;
    while (!text.AtEnd()) {
        const char32_t c = text.Current();
        // The range test must precede the narrowing cast: U+0122 would otherwise shrink to 0x22
        // and be taken for a double quote.
        if (c < 0x80 && stops.find(static_cast<char>(c)) != std::string_view::npos) {
            out = std::move(read);
            return true;
        }
        read += CodePointText(static_cast<std::uint32_t>(c));
        text.Next();
    }
    return false;
}

bool ReadQuoted(ParserString& text, UTF8String& out) {
    ParserString::Mark mark(text);
    text.SkipBlanks();
    UTF8String read;
    if (!MatchHere(text, "\"") || !ReadUntil(text, "\"", read)) {
        mark.Restore();
        return false;
    }
    // ReadUntil stops on the closing quote without consuming it, so it is stepped over here. Two
    // adjacent quotes give an empty text and succeed.
    text.Next();
    out = std::move(read);
    return true;
}

UTF8String Quoted(const UTF8String& text) {
    UTF8String result("\"");
    result += text;
    result += '"';
    return result;
}

UTF8String CodePointText(std::uint32_t c) {
    // The replacement happens before the length is chosen, so 0xD800 comes out as the three bytes
    // of U+FFFD.
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
    std::string bytes;
    if (c < 0x80) {
        bytes += static_cast<char>(c);
    } else if (c < 0x800) {
        bytes += static_cast<char>(0xC0 | (c >> 6));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // For example, U+20AC gives E2, 82, AC: the top 4 bits, then two groups of 6.
        bytes += static_cast<char>(0xE0 | (c >> 12));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (c >> 18));
        bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (c & 0x3F));
    }
    return UTF8String(std::move(bytes));
}

}  // namespace ParameterText
