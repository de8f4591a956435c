#pragma once
// The PDF calculator-function language (FunctionType 4): its 42 operators with the codes by which
// the rest of the program knows them, and the tokenizer that reads a program text into a
// procedure operand.

#include "graphics/pdfcalc/PDFOperand.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace PDFParser {

// Group by group as the standard tables them, each group in alphabetical order.
enum Type4Operator : int {
    kOpAbs, kOpAdd, kOpAtan, kOpCeiling, kOpCos, kOpCvi, kOpCvr, kOpDiv, kOpExp, kOpFloor,
    kOpIdiv, kOpLn, kOpLog, kOpMod, kOpMul, kOpNeg, kOpRound, kOpSin, kOpSqrt, kOpSub,
    kOpTruncate,
    kOpAnd, kOpBitshift, kOpEq, kOpFalse, kOpGe, kOpGt, kOpLe, kOpLt, kOpNe, kOpNot, kOpOr,
    kOpTrue, kOpXor,
    kOpIf, kOpIfelse,
    kOpCopy, kOpDup, kOpExch, kOpIndex, kOpPop, kOpRoll,
};
inline constexpr int kType4OperatorCount = 42;

// The name of an operator code ("abs" for 0); empty for a code outside 0..41.
std::string_view Type4OperatorName(int code) noexcept;
// The code of an operator name, matched byte for byte ("ADD" is no operator).
std::optional<int> Type4OperatorCode(std::string_view name);

// Reads the program whose opening brace stands at `position` up to its matching closing brace and
// returns it as one procedure; `position` ends just past that brace, and nothing after it is read.
// `end` is one past the last byte that may be read. Numbers become reals, operator names their
// codes, nested braces nested procedures. Throws std::invalid_argument: "Do not call
// TokenizeType4 without opening {", "Invalid character encountered in parsing FunctionType 4",
// "Number terminated by regular character in PDF content", "Unknown operator in PDF content",
// "Incomplete FunctionType 4", and ParseNumber's own two texts. Procedures may nest to any depth.
std::shared_ptr<const TExpression> TokenizeType4(std::string_view text, std::size_t& position, std::size_t end);

}  // namespace PDFParser
