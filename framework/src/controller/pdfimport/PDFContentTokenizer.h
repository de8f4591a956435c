#pragma once
// The tokeniser of a page's decoded content stream: numbers, names, strings, operators, arrays and
// dictionaries (assembled into single operands), with the narrower rules this program accepts
// (no exponents, no "true"/"false"/"null", no "#" decoding in names, non-nesting parentheses).
// Braced calculator procedures are read by the calculator's tokeniser and dropped. Every function
// reads `text` from `position` to `end` (exclusive) and leaves `position` after what it took.

#include "graphics/pdfcalc/PDFLexer.h"
#include "graphics/pdfcalc/PDFOperand.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace PDFParser {

enum class TokenKind : std::int32_t {
    Operator = 0,
    Operator4 = 1,  // never made here
    Real = 2,
    Name = 3,
    String = 4,
    StartArray = 5,  // a "[" never closed; carries no operand
    Array = 6,
    StartDict = 7,  // a "<<" never closed; carries no operand
    Dictionary = 8,
    Bool = 9,        // never made here
    Expression = 10, // never made here
};

// The kinds in text order, and the operands of the kinds that carry one, in the same order.
struct TokenList {
    std::vector<TokenKind> fKinds;
    OperandSequence fOperands;
};

// Arrays and dictionaries may nest this deep; one more opening bracket raises
// std::invalid_argument "PDF content nests arrays and dictionaries too deeply".
inline constexpr std::size_t kContentNestingLimit = 256;

// The whole text. Errors (each ends the tokenising): std::invalid_argument with the texts of the
// helpers below and "Number terminated by regular character in PDF content", "Unknown operator in
// PDF content", "Unmatched > in PDF content", "Unbalanced } in PDF content", "Unbalanced delimiter
// in PDF content"; StackViolation "no array start for ']'", "no dictionary start for '>>'" (also
// when the innermost open bracket is of the other kind), "dict entries not paired";
// WrongOpTypeProvided "dictionary key must be name"; the calculator tokeniser's errors for a
// malformed procedure. When a key occurs twice in a dictionary the first value wins.
TokenList Tokenize(std::string_view text);

// The run of regular bytes at `position` (possibly empty).
std::string ParseRegular(std::string_view text, std::size_t& position, std::size_t end);
// A literal string from its "(" to the first unescaped ")": parentheses do not nest. Errors: "Do
// not call ParseLiteral without opening )", "ParseLiteral found no closing )", and the escapes'.
std::string ParseLiteral(std::string_view text, std::size_t& position, std::size_t end);
// One backslash escape: n r t b f \ ( ) or exactly three octal digits (value modulo 256); a
// backslash at the very end gives nothing. Errors: "Do not call ParseEscapeInLiteral without
// escape character", "PDF string literal octal value must be exactly 3 octets", "Unknown escape
// sequence in PDF string literal".
std::string ParseEscapeInLiteral(std::string_view text, std::size_t& position, std::size_t end);
// A hexadecimal string "<...>" of whole digit pairs, no white space inside. Errors: "Do not call
// ParseHex without opening <", "ParseHex found no terminal >", "ParseHex found a non-hexadecimal
// character".
std::string ParseHex(std::string_view text, std::size_t& position, std::size_t end);
// high * 16 + low; std::invalid_argument "Don't give non-hex characters to HexToChar" otherwise.
char HexToChar(char high, char low);

// The content operator a word names, compared byte for byte; none for any other word.
std::optional<Op> OperatorFromWord(std::string_view word);
// The word of an operator ("f*" for Op::fStar).
std::string_view OperatorWord(Op op) noexcept;

}  // namespace PDFParser
