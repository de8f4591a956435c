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
#include <span>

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
//
// Procedures are compiled, on their first evaluation for a stack of so many real inputs, into
// code over registers; whatever that code cannot settle for itself it leaves to the general form,
// which then runs the call from the start. Both give the same results and errors.
void EvaluateType4(const OperandPtr& procedure, OperandStack& stack);

// The same evaluation for a caller that has numbers and wants numbers, such as a shading that
// evaluates its function at every sample: runs `procedure` on a stack holding `inputs` (the first
// at the bottom) and returns the number of operands it leaves. When that is at least
// outputs.size(), the top outputs.size() of them are read as reals into `outputs`, the deepest
// first; an operand of another kind among them raises WrongOpTypeRequested "real". When fewer are
// left, `outputs` is not written. Errors as above; no operand objects are made unless the
// procedure needs the general form.
std::size_t EvaluateType4(const OperandPtr& procedure, std::span<const double> inputs, std::span<double> outputs);

}  // namespace PDFParser
