#pragma once
// The error of the label typesetting database: a code and the fixed sentence it selects.

#include "runtime/exceptions/CodedError.h"

#include <cstdint>
#include <exception>

namespace Typeset {

enum Errors : std::int32_t {
    kNotTypesetDatabase = 0,     // the file does not begin with the header
    kNoSuchStylesheet = 1,       // a stylesheet ID the database does not define
    kMalformed = 2,              // UTF-16 text that is not UTF-16
    kCannotOpen = 3,             // the file exists but cannot be opened
    kStylesheetIDTooLarge = 4,   // not raised by the reader
    kMissingField = 5,           // a required blank run meets the end of the line
    kGarbledStyle = 6,           // text after the letter spacing of a style line
    kFontNameNotQuoted = 7,      // no double quote where the font name begins
    kToponymNotQuoted = 8,       // no double quote where the toponym's name begins
    kEmptyField = 9,             // an empty font name
    kNumberTooLarge = 10,        // an unsigned integer (or a fraction's digits) above 4294967295
    kMissingWhitespace = 11,     // a required blank run starts at another character; trailing text
    kMissingInteger = 12,        // no digit where an unsigned integer is expected
    kMissingDecimal = 13,        // the end of the line where a decimal number is expected
    kNegativeValue = 14,         // a '-' before the size of a style
    kBadFontStyle = 15,          // font style bits above 31
    kBadPlacement = 16,          // no digit where the toponym's placement stands
};

class Error : public lum::CodedError<Error> {
public:
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {kNotTypesetDatabase, "Typeset::Error: The file is not a typeset database or not a recognized version of one"},
        {kNoSuchStylesheet, "Typeset::Error: The requested typesetting stylesheet isn't in the database"},
        {kMalformed, "Typeset::Error: The typeset database appears to be malformed"},
        {kCannotOpen, "Typeset::Error: The typeset database cannot be opened"},
        {kStylesheetIDTooLarge, "Typeset::Error: The typeset stylesheet ID must be an unsigned integer < 65536"},
        {kMissingField, "Typeset::Error: A typeset style seems to be missing a field"},
        {kGarbledStyle, "Typeset::Error: A typeset style seems to be garbled"},
        {kFontNameNotQuoted, "Typeset::Error: Font name in a typeset style must appear between quotation marks"},
        {kToponymNotQuoted, "Typeset::Error: Toponyms in a typeset database must appear between quotation marks"},
        {kEmptyField, "Typeset::Error: Typeset style fields must not be empty"},
        {kNumberTooLarge, "Typeset::Error: A number in a typeset style field is too large"},
        {kMissingWhitespace, "Typeset::Error: No whitespace was found in an expected place in typeset database"},
        {kMissingInteger, "Typeset::Error: An integer expected in the style field is missing"},
        {kMissingDecimal, "Typeset::Error: A decimal number expected in the style field is missing"},
        {kNegativeValue, "Typeset::Error: A value in the style field is negative but must be positive"},
        {kBadFontStyle, "Typeset::Error: The font style bitfield in a typeset style is not recognized"},
        {kBadPlacement, "Typeset::Error: A single digit for toponym placement was expected but not found"},
    };
    static constexpr const char* kUnknownText = "Typeset::Error: unknown error";
};

}  // namespace Typeset
