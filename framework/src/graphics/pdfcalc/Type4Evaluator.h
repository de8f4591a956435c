#pragma once
// Runs a calculator procedure (PDF FunctionType 4) on an operand stack that the caller owns: the
// caller pushes the function's inputs, calls, and reads the outputs from the top. Numbers are
// doubles; the integer operators work on the 32-bit truncation of their operands (NaN and values
// outside the 32-bit range truncate to -2147483648). Arithmetic never fails on values: zero
// divisors of "div", logarithms of negatives and the like give infinities and NaN.
//
// Hostile programs end in exceptions, never in unbounded work: the stack holds at most
// kType4StackLimit operands, "if" and "ifelse" nest at most kType4NestingLimit procedures deep,
// and one call does at most kType4WorkLimit units of work (the elements of each procedure run,
// plus one per operand moved by "copy" and "roll").

#include "graphics/pdfcalc/PDFOperand.h"

#include <cstddef>

namespace PDFParser {

inline constexpr std::size_t kType4StackLimit = 1000;
inline constexpr int kType4NestingLimit = 100;
inline constexpr std::size_t kType4WorkLimit = 1'000'000;

// Executes `procedure` (which must be an expression) on `stack`. Errors are thrown as
// WrongOpTypeProvided, WrongOpTypeRequested, StackViolation, std::invalid_argument or
// std::logic_error with their fixed texts; the stack then keeps what the executed part of the
// program left on it, less the operands the failing operator had already taken.
//
// Operands the program does not compute (the caller's, the program's literals and their copies)
// come back as the very same objects; computed numbers come back as new reals and computed
// booleans as shared true and false objects. Stack underflow of any operator raises
// StackViolation with the operator's name, overflow "operand stack overflow", nesting beyond the
// limit "procedure nesting". "idiv" and "mod" by zero raise std::invalid_argument "PDF idiv
// operator’s divisor must be nonzero" (and "mod"); exceeding the work limit raises
// std::logic_error "PDF FunctionType 4 evaluation exceeds its work limit".
void EvaluateType4(const OperandPtr& procedure, OperandStack& stack);

}  // namespace PDFParser
