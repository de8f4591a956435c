/*
 * Turns page content text into a list of token kinds and a list of operands in one forward pass.
 * The first character of each token selects its parser, which moves the shared position past what
 * it has read. An opening bracket records the lengths of both lists, and its closing bracket folds
 * everything added since into a single array or dictionary operand. A start kind has no operand,
 * so the two lists run in step only while no bracket is open. Malformed text throws, and the
 * partial lists are lost with the tokenizer.
 */
#include "controller/pdfimport/PDFContentTokenizer.h"

#include "controller/pdfimport/PDFContentOperands.h"
#include "graphics/pdfcalc/Type4Tokenizer.h"

#include <array>
#include <stdexcept>
#include <unordered_map>

namespace PDFParser {

namespace {

// In the order of Op, so that a word's position is its value.
constexpr std::array<std::string_view, kContentOperatorCount> kContentOperatorWords = {
    "w", "J", "j", "M", "d", "ri", "i", "gs",
    "q", "Q", "cm",
    "m", "l", "c", "v", "y", "h", "re",
    "S", "s", "f", "F", "f*", "B", "B*", "b", "b*", "n",
    "W", "W*",
    "BT", "ET",
    "Tc", "Tw", "Tz", "TL", "Tf", "Tr", "Ts",
    "Td", "TD", "Tm", "T*",
    "Tj", "TJ", "'", "\"",
    "d0", "d1",
    "CS", "cs", "SC", "SCN", "sc", "scn", "G", "g", "RG", "rg", "K", "k",
    "sh",
    "BI", "ID", "EI",
    "Do",
    "MP", "DP", "BMC", "BDC", "EMC",
    "BX", "EX",
};
// Ties the count to the last enumerator. It does not check the order of the words, so a new
// operator needs its word at the position matching its place in Op.
static_assert(static_cast<int>(Op::EX) + 1 == kContentOperatorCount);

// The keys are views of string literals, which live as long as the program, so the table needs no
// copies of the words. The index becomes the value: "w" at position 0 maps to the Op whose value
// is 0.
const std::unordered_map<std::string_view, Op>& ContentOperatorTable() {
    // A function-local static: built once, safely against concurrent first use.
    static const std::unordered_map<std::string_view, Op> table = [] {
        std::unordered_map<std::string_view, Op> words;
        for (std::size_t i = 0; i < kContentOperatorWords.size(); ++i) {
            words.emplace(kContentOperatorWords[i], static_cast<Op>(i));
        }
        return words;
    }();
    return table;
}

bool IsOctalDigit(char c) noexcept { return c >= '0' && c <= '7'; }
bool IsDecimalDigit(char c) noexcept { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) noexcept {
    return IsDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Expects a character that IsHexDigit accepts; the last line takes whatever is left to be a
// capital, so 'F' gives 15. Callers check first.
int HexValue(char c) noexcept {
    if (IsDecimalDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// The brackets still open while tokenising: each remembers where its kinds and operands start.
struct OpenBracket {
    TokenKind kind;  // StartArray or StartDict
    // For "/F [1 2]" both indexes are 1, as only the name comes before the bracket. At "]" the
    // operands from 1 on are the two numbers, and cutting the kinds back to 1 removes the start
    // kind and both number kinds before the array is appended.
    std::size_t kindIndex;
    std::size_t operandIndex;
};

class ContentTokenizer {
public:
    explicit ContentTokenizer(std::string_view text) : fText(text) {}

    // Can be used once per tokenizer, because the result is moved out at the end. Empty text gives
    // two empty lists.
    TokenList Run() {
        const std::size_t end = fText.size();
        while (fPosition < end) {
            const char c = fText[fPosition];
            if (IsWhiteSpace(c)) {
                ++fPosition;
            } else if (IsDecimalDigit(c) || c == '-' || c == '.') {
                const double value = ParseNumber(fText, fPosition, end);
                // A number has to end at white space, a delimiter or the end of the text, so "0m"
                // is refused instead of being read as 0 followed by the operator m.
                if (fPosition < end && IsRegularCharacter(fText[fPosition])) {
                    throw std::invalid_argument("Number terminated by regular character in PDF content");
                }
                Append(TokenKind::Real, MakeReal(value));
            } else if (c == '/') {
                ++fPosition;
                // A slash with no regular character after it gives an empty name.
                Append(TokenKind::Name, MakeName(ParseRegular(fText, fPosition, end)));
            } else if (c == '(') {
                Append(TokenKind::String, MakeString(ParseLiteral(fText, fPosition, end)));
            } else if (c == '<') {
                // Looked at before the hexadecimal string, which also starts with "<" and would
                // fail on the second one.
                if (fPosition + 1 < end && fText[fPosition + 1] == '<') {
                    fPosition += 2;
                    Open(TokenKind::StartDict);
                } else {
                    Append(TokenKind::String, MakeString(ParseHex(fText, fPosition, end)));
                }
            } else if (c == '>') {
                // ParseHex consumes the ">" that ends its string, so one seen here can only be
                // half of ">>" or a stray.
                if (fPosition + 1 >= end || fText[fPosition + 1] != '>') {
                    throw std::invalid_argument("Unmatched > in PDF content");
                }
                fPosition += 2;
                CloseDictionary();
            } else if (c == '[') {
                ++fPosition;
                Open(TokenKind::StartArray);
            } else if (c == ']') {
                ++fPosition;
                CloseArray();
            } else if (c == '%') {
                while (fPosition < end && fText[fPosition] != '\n' && fText[fPosition] != '\r') ++fPosition;
            } else if (c == '{') {
                TokenizeType4(fText, fPosition, end);  // checked and dropped: nothing here runs it
            } else if (c == '}') {
                throw std::invalid_argument("Unbalanced } in PDF content");
            } else if (c == ')') {
                throw std::invalid_argument("Unbalanced delimiter in PDF content");
            } else {
                const std::string word = ParseRegular(fText, fPosition, end);
                const std::optional<Op> op = OperatorFromWord(word);
                if (!op) throw std::invalid_argument("Unknown operator in PDF content");
                Append(TokenKind::Operator, MakeOperator(*op));
            }
        }
        return std::move(fList);
    }

private:
    void Append(TokenKind kind, OperandPtr operand) {
        fList.fKinds.push_back(kind);
        fList.fOperands.push_back(std::move(operand));
    }

    void Open(TokenKind kind) {
        // Arrays and dictionaries count together. Exactly kContentNestingLimit brackets may be
        // open at once; the next one throws.
        if (fOpen.size() >= kContentNestingLimit) {
            throw std::invalid_argument("PDF content nests arrays and dictionaries too deeply");
        }
        fOpen.push_back({kind, fList.fKinds.size(), fList.fOperands.size()});
        fList.fKinds.push_back(kind);
    }

    // Every kind above an open bracket carries its operand (inner brackets are closed first), so
    // the bracket's items are exactly the operands from its operand index on.
    void CloseArray() {
        // Also catches crossed brackets: in "[ << ]" the innermost open bracket is a dictionary,
        // so "]" is refused.
        if (fOpen.empty() || fOpen.back().kind != TokenKind::StartArray) {
            throw StackViolation("no array start for ']'");
        }
        const OpenBracket open = fOpen.back();
        fOpen.pop_back();
        OperandSequence elements(std::make_move_iterator(fList.fOperands.begin() + open.operandIndex),
                                 std::make_move_iterator(fList.fOperands.end()));
        // The move has left null pointers in these places; cutting them off restores the list to
        // its state before the bracket.
        fList.fOperands.resize(open.operandIndex);
        fList.fKinds.resize(open.kindIndex);
        Append(TokenKind::Array, MakeArray(std::move(elements)));
    }

    // Pairs are taken from the last back to the first, so the first of a repeated key wins. An odd
    // item count takes its last key from below the bracket, as the error order requires: a missing
    // operand first, then a key that is no name, then the pairing.
    void CloseDictionary() {
        if (fOpen.empty() || fOpen.back().kind != TokenKind::StartDict) {
            throw StackViolation("no dictionary start for '>>'");
        }
        const OpenBracket open = fOpen.back();
        fOpen.pop_back();
        OperandSequence& operands = fList.fOperands;
        std::size_t remaining = operands.size() - open.operandIndex;
        OperandDictionary entries;
        while (remaining > 0) {
            // Only an odd item can run short here. "<< 5 >>" alone holds one operand and stops at
            // this line; "7 << 5 >>" takes 7 as the key and fails as no name; "/X << 5 >>" takes X
            // as the key and fails in the pairing test below.
            if (operands.size() < 2) throw StackViolation("no dictionary start for '>>'");
            OperandPtr value = std::move(operands.back());
            operands.pop_back();
            OperandPtr key = std::move(operands.back());
            operands.pop_back();
            if (key->Kind() != OperandKind::Name) throw WrongOpTypeProvided("dictionary key must be name");
            // Later calls overwrite earlier ones: for "<< /A 1 /A 2 >>" the value 2 goes in first
            // and 1 then replaces it. A plain insert would keep the 2.
            entries.insert_or_assign(key->Name(), std::move(value));
            if (--remaining == 0) throw StackViolation("dict entries not paired");
            --remaining;
        }
        // Just the kinds need cutting back; the loop has already popped the operands down to the
        // bracket's index.
        fList.fKinds.resize(open.kindIndex);
        Append(TokenKind::Dictionary, MakeDictionary(std::move(entries)));
    }

    std::string_view fText;
    std::size_t fPosition = 0;
    TokenList fList;
    std::vector<OpenBracket> fOpen;
};

}  // namespace

TokenList Tokenize(std::string_view text) { return ContentTokenizer(text).Run(); }

// Leaves `position` on the first character that is not regular, or at `end`. Characters are read
// without a bounds check, so `end` must not exceed the length of `text`.
std::string ParseRegular(std::string_view text, std::size_t& position, std::size_t end) {
    const std::size_t start = position;
    while (position < end && IsRegularCharacter(text[position])) ++position;
    return std::string(text.substr(start, position - start));
}

std::string ParseLiteral(std::string_view text, std::size_t& position, std::size_t end) {
    if (position >= end || text[position] != '(') {
        throw std::invalid_argument("Do not call ParseLiteral without opening )");
    }
    ++position;
    std::string bytes;
    while (position < end) {
        const char c = text[position];
        if (c == ')') {
            ++position;
            return bytes;
        }
        if (c == '\\') {
            // The escape is consumed whole, so an escaped parenthesis never reaches the test for
            // the closing one: "(a\)b)" gives "a)b".
            bytes += ParseEscapeInLiteral(text, position, end);
        } else {
            bytes += c;
            ++position;
        }
    }
    throw std::invalid_argument("ParseLiteral found no closing )");
}

// Starts on the backslash and, on success, leaves `position` after the last character of the
// escape.
std::string ParseEscapeInLiteral(std::string_view text, std::size_t& position, std::size_t end) {
    if (position >= end || text[position] != '\\') {
        throw std::invalid_argument("Do not call ParseEscapeInLiteral without escape character");
    }
    ++position;
    // A backslash at the very end adds nothing; ParseLiteral's loop then stops and reports the
    // missing parenthesis.
    if (position >= end) return {};
    const char c = text[position];
    switch (c) {
    case 'n': ++position; return "\n";
    case 'r': ++position; return "\r";
    case 't': ++position; return "\t";
    case 'b': ++position; return "\b";
    case 'f': ++position; return "\f";
    case '\\': case '(': case ')': ++position; return std::string(1, c);
    default: break;
    }
    if (IsOctalDigit(c)) {
        // The length test comes first, so the two digits after `c` are read only when they lie
        // before `end`.
        if (position + 2 >= end || !IsOctalDigit(text[position + 1]) || !IsOctalDigit(text[position + 2])) {
            throw std::invalid_argument("PDF string literal octal value must be exactly 3 octets");
        }
        // "\101" gives 1 * 64 + 0 * 8 + 1 = 65, the letter A. Three octal digits reach 511, so the
        // remainder below keeps the low byte: "\777" becomes 255.
        const int value = (c - '0') * 64 + (text[position + 1] - '0') * 8 + (text[position + 2] - '0');
        position += 3;
        return std::string(1, static_cast<char>(value % 256));
    }
    throw std::invalid_argument("Unknown escape sequence in PDF string literal");
}

// Reads two digits per byte and leaves `position` after the ">"; "<>" gives an empty string.
std::string ParseHex(std::string_view text, std::size_t& position, std::size_t end) {
    if (position >= end || text[position] != '<') throw std::invalid_argument("Do not call ParseHex without opening <");
    ++position;
    std::string bytes;
    for (;;) {
        if (position >= end) throw std::invalid_argument("ParseHex found no terminal >");
        if (text[position] == '>') {
            ++position;
            return bytes;
        }
        // Makes sure a second character exists before the pair is tested.
        if (position + 1 >= end) throw std::invalid_argument("ParseHex found no terminal >");
        if (!IsHexDigit(text[position]) || !IsHexDigit(text[position + 1])) {
            throw std::invalid_argument("ParseHex found a non-hexadecimal character");
        }
        bytes += HexToChar(text[position], text[position + 1]);
        position += 2;
    }
}

// Checks its input itself, as HexValue does not: '4' and '1' give 4 * 16 + 1 = 65, while a
// character such as 'g' throws.
char HexToChar(char high, char low) {
    if (!IsHexDigit(high) || !IsHexDigit(low)) throw std::invalid_argument("Don't give non-hex characters to HexToChar");
    return static_cast<char>(HexValue(high) * 16 + HexValue(low));
}

// The whole word has to match, letter case included, so "cs" and "CS" are different operators.
std::optional<Op> OperatorFromWord(std::string_view word) {
    const auto& table = ContentOperatorTable();
    const auto found = table.find(word);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

// The reverse of OperatorFromWord. A value outside the table gives an empty view instead of an
// error; the others view static text and stay valid.
std::string_view OperatorWord(Op op) noexcept {
    const auto index = static_cast<std::size_t>(op);
    return index < kContentOperatorWords.size() ? kContentOperatorWords[index] : std::string_view();
}

}  // namespace PDFParser
