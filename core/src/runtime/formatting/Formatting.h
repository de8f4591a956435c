#pragma once
// Texts of numbers and messages, and the general exception of the application. Every
// user-visible message goes through Substitute: "^1".."^6" take the argument texts, "^7".."^9"
// stand for nothing, "^^" is a caret and any other caret stays as it is.

#include "runtime/exceptions/CodedError.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

namespace Formatting {

// The whole printf-formatted text at any length. Throws std::bad_alloc when no buffer can hold it.
UTF8String Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

UTF8String Int(std::int32_t value);        // "%d"
// The decimal text of the value as reports number their tables: Int's text.
inline UTF8String StreamInt(std::int32_t value) { return Int(value); }
UTF8String Unsigned(std::uint32_t value);  // "%u"

// Fixed-point text with at most `decimals` (capped at 16) digits after the point, trailing zeros
// and a trailing point removed. NaN gives "Nan", infinities "∞" and "-∞"; -0 gives "-0".
UTF8String Double(double value, unsigned decimals);

// The element texts joined by the separator; an empty sequence gives the empty text.
template <class Iterator, class Formatter>
UTF8String List(Iterator first, Iterator last, Formatter formatter, const UTF8String& separator) {
    UTF8String result;
    for (Iterator it = first; it != last;) {
        result.s += formatter(*it).s;
        if (++it != last) result.s += separator.s;
    }
    return result;
}

// Fills the placeholders of `format`; the result takes the header of `format`.
UTF8String Substitute(const UTF8String& format,
                      const UTF8String& a1 = kEmptyUTF8String, const UTF8String& a2 = kEmptyUTF8String,
                      const UTF8String& a3 = kEmptyUTF8String, const UTF8String& a4 = kEmptyUTF8String,
                      const UTF8String& a5 = kEmptyUTF8String, const UTF8String& a6 = kEmptyUTF8String);

// The general error of the application: one message text.
class Exception : public std::exception {
public:
    explicit Exception(const char* message) : fMessage(message ? message : "") {}
    // The message is Substitute(format, a1..a4) with ^5 and ^6 empty.
    explicit Exception(const UTF8String& format,
                       const UTF8String& a1 = kEmptyUTF8String, const UTF8String& a2 = kEmptyUTF8String,
                       const UTF8String& a3 = kEmptyUTF8String, const UTF8String& a4 = kEmptyUTF8String)
        : fMessage(Substitute(format, a1, a2, a3, a4).s) {}
    const char* what() const noexcept override { return fMessage.c_str(); }

private:
    std::string fMessage;
};

// Throws Exception holding `message`.
[[noreturn]] void ThrowException(const char* message);

}  // namespace Formatting

// Declared for a transform module; nothing raises it.
class FFTError : public lum::CodedError<FFTError> {
public:
    enum Code : std::int32_t { notPowerOfTwoError = 0, arraySizeMismatch = 1 };
    using CodedError::Code;
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {notPowerOfTwoError, "FFTError: notPowerOfTwoError"},
        {arraySizeMismatch, "FFTError: arraySizeMismatch"},
    };
    static constexpr const char* kUnknownText = "FFTError: unknown error";
};
