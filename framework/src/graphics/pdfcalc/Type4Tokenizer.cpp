/*
 * Turns the text of a calculator program into nested procedure operands, and translates operator
 * names to codes and back. One name table, indexed by code, serves both directions: code to name
 * reads it directly, name to code goes through a hash map built from it. The tokenizer makes a
 * single pass with its own stack of open procedures instead of recursion, so deep nesting costs
 * heap memory rather than call stack.
 */
#include "graphics/pdfcalc/Type4Tokenizer.h"

#include "graphics/pdfcalc/PDFLexer.h"

#include <array>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace PDFParser {

namespace {

// The index of a name is its code, so the order must match Type4Operator and the rows of
// kType4Rules: "abs" is 0, "roll" is 41. Swapping two names here would silently run the wrong
// arithmetic.
constexpr std::array<std::string_view, kType4OperatorCount> kOperatorNames = {
    "abs", "add", "atan", "ceiling", "cos", "cvi", "cvr", "div", "exp", "floor",
    "idiv", "ln", "log", "mod", "mul", "neg", "round", "sin", "sqrt", "sub",
    "truncate",
    "and", "bitshift", "eq", "false", "ge", "gt", "le", "lt", "ne", "not", "or",
    "true", "xor",
    "if", "ifelse",
    "copy", "dup", "exch", "index", "pop", "roll",
};

const std::unordered_map<std::string_view, int>& CodesByName() {
    // Built once, on first use, by whichever thread gets there first; the others wait for it.
    static const std::unordered_map<std::string_view, int> codes = [] {
        std::unordered_map<std::string_view, int> m;
        // The keys are views of string literals, which live as long as the program, so the map
        // needs no copies.
        for (int code = 0; code < kType4OperatorCount; ++code) m.emplace(kOperatorNames[code], code);
        return m;
    }();
    return codes;
}

bool IsAsciiLetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::string_view Type4OperatorName(int code) noexcept {
    return code >= 0 && code < kType4OperatorCount ? kOperatorNames[code] : std::string_view();
}

std::optional<int> Type4OperatorCode(std::string_view name) {
    const auto& codes = CodesByName();
    const auto found = codes.find(name);
    if (found == codes.end()) return std::nullopt;
    return found->second;
}

std::shared_ptr<const TExpression> TokenizeType4(std::string_view text, std::size_t& position, std::size_t end) {
    // Besides refusing a bad start, this ensures that the first pass of the loop opens a level, so
    // levels.back() is valid in the branches below.
    if (position >= end || text[position] != '{') throw std::invalid_argument("Do not call TokenizeType4 without opening {");
    const auto& codes = CodesByName();

    // The open levels, innermost last; tokens go to the innermost.
    std::vector<OperandSequence> levels;
    while (position < end) {
        const char c = text[position];
        if (c == '{') {
            levels.emplace_back();
            ++position;
        } else if (c == '}') {
            // The finished procedure leaves the stack before it is stored, so back() is then its
            // parent. In "{1 {2} if}" the inner brace appends {2} after the 1, and the outer one
            // empties the stack and returns.
            auto procedure = MakeExpression(std::move(levels.back()));
            levels.pop_back();
            ++position;
            if (levels.empty()) return procedure;
            levels.back().push_back(std::move(procedure));
        } else if (IsWhiteSpace(c)) {
            ++position;
        } else if (c == '-' || c == '.' || (c >= '0' && c <= '9')) {
            const double value = ParseNumber(text, position, end);
            // A number must end at a delimiter, white space or `end`; "5add" is refused, not split
            // in two.
            if (position < end && IsRegularCharacter(text[position])) {
                throw std::invalid_argument("Number terminated by regular character in PDF content");
            }
            levels.back().push_back(MakeReal(value));
        } else if (IsAsciiLetter(c)) {
            const std::string name = ParseName(text, position, end);
            const auto found = codes.find(name);
            if (found == codes.end()) throw std::invalid_argument("Unknown operator in PDF content");
            levels.back().push_back(MakeOperator4(found->second));
        } else {
            throw std::invalid_argument("Invalid character encountered in parsing FunctionType 4");
        }
    }
    throw std::invalid_argument("Incomplete FunctionType 4");
}

}  // namespace PDFParser
