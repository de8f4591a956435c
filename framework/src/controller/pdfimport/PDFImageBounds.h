#pragma once
// Runs a tokenised content stream through a small graphics-state machine (the current and the
// text matrix, saved and restored by "q" and "Q") to learn the transformation in force where the
// page paints something. It draws nothing; before each operator it calls back with the operator,
// the current state and the operand stack (the operator itself on top). Matrices are in the
// page's default user space, row-vector convention (A * B applies A first).

#include "controller/pdfimport/PDFContentTokenizer.h"
#include "numerics/geometry/GraphicsMatrix.h"

#include <cstdint>
#include <functional>

namespace PDFParser {

struct GraphicsState {
    GraphicsMatrix fCTM;
    GraphicsMatrix fTextMatrix;
    std::int32_t fColorSpaceCode = 0;  // nothing sets it yet: 0, 1 and 2 take one colour operand
};

using ImageBoundsCallback = std::function<void(Op, const GraphicsState&, const OperandStack&)>;

// Runs `tokens` until their end, an error, or an error the callback raises to stop the run.
// Errors: StackViolation "StartArray"/"StartDict" (an unclosed bracket), "Op_ID without Op_BI",
// "Op_EI without Op_BI", and the operator's word when it finds fewer operands than it takes (a
// surplus "Q" is ignored: the first graphics state stays); WrongOpTypeRequested "real" for a non-number
// among the operands of "cm" or "Tm"; std::logic_error "PDF FunctionType 4 operator found outside
// of expression", "ExecuteForImageBounds has unknown token", "PDF tokens and operands out of
// step" (a hand-made list whose kinds want more operands than it holds), "PDF OP_BI sequence is
// broken", "PDF OP_BI sequence has operator embedded", "PDF seq and op lists out of synch"; and the
// calculator's errors for an Expression token. An empty callback raises std::bad_function_call at
// the first operator. Inline images ("BI" ... "ID" ... "EI") are passed over: the callback sees
// "BI" only.
void ExecuteForImageBounds(const TokenList& tokens, const ImageBoundsCallback& callback);

}  // namespace PDFParser
