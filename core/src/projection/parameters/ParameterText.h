#pragma once
// Small pieces of the parameter values' text forms, shared by their implementations.

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <string_view>

class ParserString;

namespace ParameterText {

// Skips blanks; whether the text then ends.
bool EndsAfterBlanks(ParserString& text);
// Consumes the ASCII `word` standing exactly at the cursor (no blanks skipped); on a mismatch the
// cursor stays.
bool MatchHere(ParserString& text, std::string_view word);
// Blanks, a double quote, the characters up to the next double quote, that quote: `out` takes the
// characters between the quotes. Without either quote it fails with the cursor where it was.
bool ReadQuoted(ParserString& text, UTF8String& out);
// The characters from the cursor up to the first of `stops` (ASCII), which is not consumed;
// false when the text ends first (the cursor then stands at the end).
bool ReadUntil(ParserString& text, std::string_view stops, UTF8String& out);
// A double quote, the text, a double quote; no escaping.
UTF8String Quoted(const UTF8String& text);
// The UTF-8 form of a code point; U+FFFD for a number that is no Unicode scalar value (a
// surrogate, or above U+10FFFF), so a text form is never ill-formed UTF-8.
UTF8String CodePointText(std::uint32_t codePoint);

}  // namespace ParameterText
