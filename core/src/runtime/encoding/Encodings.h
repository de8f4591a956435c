#pragma once
// Conversions between UTF-8, UTF-16 and UTF-32 in the lenient manner of the reference converters:
// every well-formed input converts exactly; ill-formed UTF-8 is refused with SourceIllegal.

#include "runtime/exceptions/CodedError.h"
#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

enum ConversionResult : std::uint8_t {
    ConversionOk = 0,     // all input consumed
    SourceExhausted = 1,  // the input ends inside a multi-unit sequence
    TargetExhausted = 2,  // the output area is too small for the next character
    SourceIllegal = 3,    // an ill-formed sequence, or a value that is not a code point
};

namespace Encodings {

// Low-level converters: read [first, last), write [out, limit); the cursors are advanced past what
// was consumed and written. On SourceExhausted/SourceIllegal/TargetExhausted the input cursor is
// left at the start of the offending character.
ConversionResult ConvertUTF8toUTF16(const char*& first, const char* last, char16_t*& out, char16_t* limit);
ConversionResult ConvertUTF16toUTF8(const char16_t*& first, const char16_t* last, char*& out, char* limit);
ConversionResult ConvertUTF8toUTF32(const char*& first, const char* last, char32_t*& out, char32_t* limit);
ConversionResult ConvertUTF32toUTF8(const char32_t*& first, const char32_t* last, char*& out, char* limit);

// Measurers: store in `count` the output units the conversion of [first, last) needs (or the
// count reached where they stop) and report as the converter would with unlimited room.
ConversionResult MeasureUTF8toUTF16(const char* first, const char* last, std::size_t& count);
ConversionResult MeasureUTF16toUTF8(const char16_t* first, const char16_t* last, std::size_t& count);
ConversionResult MeasureUTF8toUTF32(const char* first, const char* last, std::size_t& count);
ConversionResult MeasureUTF32toUTF8(const char32_t* first, const char32_t* last, std::size_t& count);

// True when the `length` bytes (1..6 asked, only 1..4 can pass) are one well-formed UTF-8 sequence.
bool IsLegalUTF8(const unsigned char* sequence, int length) noexcept;

// The error of the legacy-encoding lookup. Code 0: "EncodingsError: Unknown or unsupported encoding".
class Error : public lum::CodedError<Error> {
public:
    using CodedError::CodedError;
    static constexpr lum::CodeText kTexts[] = {
        {0, "EncodingsError: Unknown or unsupported encoding"},
    };
    static constexpr const char* kUnknownText = "EncodingsError: unknown error";
};

// Legacy character encodings by identifier: 0 Adobe standard Latin, 1 Mac OS Roman (older form),
// 8 GBK (code page 936), 22 Big5 (code page 950), 35 Shift JIS (code page 932), 54 Unified Hangul
// Code (code page 949). Single-byte codes are the byte, double-byte codes lead * 256 + trail.
struct CodeInEncoding {
    std::int32_t code;
    std::int32_t encoding;
};

// Fills the lookup from the six static tables, in the order 35, 54, 22, 8, 0, 1, once: later
// calls, from any thread, return at once; a call made meanwhile waits for the first.
void LoadTables();

// Every (code, encoding) stored for a code point: the tables' order, and within one table the
// codes in increasing order. Empty for a code point no table holds. Loads the tables on first use.
std::span<const CodeInEncoding> Lookup(std::uint32_t codePoint);

// The codes of a code point in one encoding, in increasing order. An identifier that is none of
// the six throws Error(0) ("EncodingsError: Unknown or unsupported encoding").
std::vector<std::int32_t> Lookup(std::uint32_t codePoint, std::int32_t encoding);

// The number of entries of one encoding's table; an unknown identifier throws Error(0).
std::size_t EntryCount(std::int32_t encoding);

}  // namespace Encodings

// String-level conversions. The forms with a result return a ConversionResult as int and leave
// the output untouched on failure; on success the output takes the input's header.
int ConvertUTF8ToUTF16(UTF16String& out, const UTF8String& in);
int ConvertUTF16ToUTF8(UTF8String& out, const UTF16String& in);
int ConvertUTF8ToUTF32WithResult(UTF32String& out, const UTF8String& in);
int ConvertUTF32ToUTF8WithResult(UTF8String& out, const UTF32String& in);

// Forms that return the string: an empty text with the input's header on any failure.
UTF32String ConvertUTF8ToUTF32(const UTF8String& in);
UTF8String ConvertUTF32ToUTF8(const UTF32String& in);

// Convenience forms for calls into the platform: UTF-16 from UTF-8 and back, failure giving the
// empty text (header copied), as the constructors of the UTF-16 type behave.
UTF16String ToUTF16(const UTF8String& in);
UTF8String ToUTF8(const UTF16String& in);

// Normalises the bytes of a text file just read: drops a UTF-8 byte-order mark and converts
// UTF-16 (LE or BE, by its mark) to UTF-8. Text without a mark is left as it is.
// Throws std::runtime_error on ill-formed UTF-16.
void MakeUTF8BasedOnBOM(std::string& bytes);
