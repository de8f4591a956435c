#pragma once
// Shared helpers of the calculator-function tests: running a program text and showing a stack.

#include "graphics/pdfcalc/PDFOperand.h"
#include "graphics/pdfcalc/Type4Evaluator.h"
#include "graphics/pdfcalc/Type4Tokenizer.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace Type4Support {

inline std::shared_ptr<const PDFParser::TExpression> Tokenize(std::string_view text) {
    std::size_t position = 0;
    return PDFParser::TokenizeType4(text, position, text.size());
}

// A number as the shortest text that reads back as the same double; "nan", "inf", "-inf".
inline std::string ShowNumber(double x) {
    if (std::isnan(x)) return "nan";
    if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, x).ptr;
    return std::string(buffer, end);
}

// One operand as program text: numbers, true and false, procedures in braces, operators by name.
inline std::string Show(const PDFParser::OperandPtr& operand) {
    using PDFParser::OperandKind;
    switch (operand->Kind()) {
    case OperandKind::Real: return ShowNumber(operand->Real());
    case OperandKind::Bool: return operand->Bool() ? "true" : "false";
    case OperandKind::Operator4: return std::string(PDFParser::Type4OperatorName(operand->Operator4()));
    case OperandKind::Expression: {
        std::string text = "{";
        for (const auto& element : operand->Expression()) text += " " + Show(element);
        return text + " }";
    }
    default: return "?";
    }
}

// The stack bottom first, separated by spaces.
inline std::string Show(const PDFParser::OperandStack& stack) {
    std::string text;
    for (const auto& operand : stack) text += (text.empty() ? "" : " ") + Show(operand);
    return text;
}

// Runs a program text on `stack`.
inline void Run(std::string_view program, PDFParser::OperandStack& stack) {
    PDFParser::EvaluateType4(Tokenize(program), stack);
}

// Runs a program text on an empty stack and shows what it leaves.
inline std::string Run(std::string_view program) {
    PDFParser::OperandStack stack;
    Run(program, stack);
    return Show(stack);
}

}  // namespace Type4Support
