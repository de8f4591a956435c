#pragma once
// The compiled form of calculator procedures (see Type4Program.h) and the two ways of running
// one, for the evaluator and for checks of one way against the other.
//
// A procedure is compiled for a stack of a given number of real inputs by running it over
// places instead of values: the depth of the stack and the kind of every place are then known at
// every point, and so is the value of every literal and of what is computed from literals alone
// (the counts of "copy", "index" and "roll" above all). Whatever would raise an error, or cannot
// be known without the values (a computed count, branches that leave different depths or kinds),
// becomes a step that leaves the call to the general form, which then runs the call from the
// start: the compiled code has changed nothing by then, so the caller sees exactly what the
// general form does. "idiv" and "mod" test their divisor (and "idiv" its quotient's range) when
// they run and leave the same way.

#include "graphics/pdfcalc/PDFOperand.h"
#include "graphics/pdfcalc/Type4Program.h"

#include <cstddef>
#include <memory>

namespace PDFParser {

// The most inputs a procedure is compiled for; deeper stacks take the general form.
inline constexpr std::size_t kType4CompiledInputLimit = 32;

// Compiles `procedure` for `inputs` real inputs. `keepOrigins`: the code also tracks where each
// result comes from, for a caller's operand stack. A program too large to compile in reasonable
// time and space, or that can never get through without an error, comes back not runnable.
std::unique_ptr<Type4Compiled> CompileType4(const TExpression& procedure, std::size_t inputs, bool keepOrigins);

// Runs compiled code on `frame` (registers: the inputs, the constants, then room for the rest);
// false when it left the call to the general form.
bool RunType4Steps(const Type4Compiled& compiled, double* frame) noexcept;

// The general form alone, on any stack, with the errors and limits of EvaluateType4.
void InterpretType4(const OperandPtr& procedure, OperandStack& stack);

// The compiled form alone: true when it ran the call through; false, with the stack untouched,
// when the stack is not all reals, the procedure is not runnable compiled for it, or the run left
// the call to the general form. Throws only what EvaluateType4 throws for a non-procedure.
bool TryCompiledType4(const OperandPtr& procedure, OperandStack& stack);

}  // namespace PDFParser
