#pragma once
// The error of the label typesetting database: a code and the fixed sentence it selects.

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

class Error : public std::exception {
public:
    explicit Error(std::int32_t code) noexcept : fCode(code) {}
    // "Typeset::Error: " and the code's sentence; "Typeset::Error: unknown error" for a code
    // outside the table.
    const char* what() const noexcept override;
    std::int32_t Code() const noexcept { return fCode; }

private:
    std::int32_t fCode;
};

}  // namespace Typeset
