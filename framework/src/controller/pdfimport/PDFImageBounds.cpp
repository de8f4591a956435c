/*
 * Runs the token list by walking its kinds and operands side by side, each list with its own
 * index. Values go onto one operand stack. An operator is pushed too, shown to the callback, then
 * popped and executed together with the operands it takes. Only "q", "Q", "cm" and "Tm" touch the
 * graphics states; the other operators merely drop operands so that the stack stays in step, and
 * an inline image is skipped directly in the token lists. Errors leave as exceptions, which is
 * also how a callback stops the run early.
 */
#include "controller/pdfimport/PDFImageBounds.h"

#include "graphics/pdfcalc/Type4Evaluator.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace PDFParser {

namespace {

// Operands each operator takes and ignores ("SC", "SCN", "sc", "scn" at colour-space codes 0 to
// 2; codes 3 to 6 take four). "q", "Q", "cm", "Tm", "BI", "ID", "EI" are handled apart.
int IgnoredOperandCount(Op op) {
    // The default of 0 serves operators without operands. An operator that takes some but is not
    // listed would leave them on the stack, underneath those of later operators, so a new one
    // needs its case here.
    switch (op) {
    case Op::w: case Op::J: case Op::j: case Op::M: case Op::ri: case Op::i: case Op::gs:
    case Op::Tc: case Op::Tw: case Op::Tz: case Op::TL: case Op::Tr: case Op::Ts: case Op::Tj: case Op::TJ:
    case Op::Quote: case Op::CS: case Op::cs: case Op::G: case Op::g: case Op::sh: case Op::Do:
    case Op::MP: case Op::BMC:
        return 1;
    case Op::d: case Op::m: case Op::l: case Op::Tf: case Op::Td: case Op::TD: case Op::DP: case Op::BDC:
    case Op::d0:
        return 2;
    case Op::DoubleQuote: case Op::RG: case Op::rg:
        return 3;
    case Op::v: case Op::y: case Op::re: case Op::K: case Op::k:
        return 4;
    case Op::c: case Op::d1:
        return 6;
    default:
        return 0;
    }
}

// Keeps references to the token list and the callback, so both must outlive the object. The state
// stack starts with one entry and "Q" never removes the last, which keeps fStates.back() valid
// throughout.
class BoundsRun {
public:
    BoundsRun(const TokenList& tokens, const ImageBoundsCallback& callback)
        : fTokens(tokens), fCallback(callback), fStates(1) {}

    void Run() {
        const std::vector<TokenKind>& kinds = fTokens.fKinds;
        while (fKind < kinds.size()) {
            const TokenKind kind = kinds[fKind++];
            switch (kind) {
            case TokenKind::Operator: {
                PushNextOperand();
                const Op op = fStack.back()->Operator();
                // The callback comes before execution: at "Do" the name still lies just below the
                // operator, and at "cm" the state still holds the matrix from before it.
                fCallback(op, fStates.back(), fStack);
                ExecuteOperator();
                break;
            }
            case TokenKind::Real: case TokenKind::Name: case TokenKind::String: case TokenKind::Array:
            case TokenKind::Dictionary: case TokenKind::Bool:
                PushNextOperand();
                break;
            case TokenKind::StartArray: throw StackViolation("StartArray");
            case TokenKind::StartDict: throw StackViolation("StartDict");
            case TokenKind::Operator4: throw std::logic_error("PDF FunctionType 4 operator found outside of expression");
            case TokenKind::Expression:
                if (fStack.empty()) throw std::logic_error("PDF tokens and operands out of step");
                EvaluateType4(fStack.back(), fCalculatorStack);
                break;
            default: throw std::logic_error("ExecuteForImageBounds has unknown token");
            }
        }
    }

private:
    void PushNextOperand() {
        if (fOperand >= fTokens.fOperands.size()) throw std::logic_error("PDF tokens and operands out of step");
        fStack.push_back(fTokens.fOperands[fOperand++]);
    }

    void Pop(Op op, std::size_t count) {
        // Checked before the subtraction, which is unsigned and would wrap. With three values on
        // the stack, "re" wants four and raises StackViolation "re".
        if (fStack.size() < count) throw StackViolation(std::string(OperatorWord(op)));
        fStack.resize(fStack.size() - count);
    }

    // Six reals, the last popped first: a, b, c, d, e, f in text order.
    GraphicsMatrix PopMatrix(Op op) {
        if (fStack.size() < 6) throw StackViolation(std::string(OperatorWord(op)));
        double e[6];
        // Filled from the back because the last operand is on top: "2 0 0 3 10 20 cm" pops 20 into
        // e[5] first and 2 into e[0] last.
        for (int i = 5; i >= 0; --i) {
            e[i] = fStack.back()->Real();
            fStack.pop_back();
        }
        return GraphicsMatrix::FromElements(e[0], e[1], e[2], e[3], e[4], e[5]);
    }

    void ExecuteOperator() {
        const Op op = fStack.back()->Operator();
        fStack.pop_back();
        GraphicsState& state = fStates.back();
        switch (op) {
        // Growing the vector may move its elements, so `state` must not be used after this push.
        case Op::q: fStates.push_back(state); break;
        case Op::Q:
            // A surplus "Q" is a slip some writers make; the first state stays.
            if (fStates.size() > 1) fStates.pop_back();
            break;
        case Op::cm: {
            const GraphicsMatrix m = PopMatrix(op);
            // The new matrix stands on the left so that it applies first. With a current scale of
            // 2, a "cm" that shifts by 10 takes x = 0 to 10 and then to 20; the other order would
            // give 10.
            state.fCTM = m * state.fCTM;
            break;
        }
        // Replaces the text matrix, where "cm" multiplies into the current one.
        case Op::Tm: state.fTextMatrix = PopMatrix(op); break;
        case Op::BI: SkipInlineImage(); break;
        case Op::ID: throw StackViolation("Op_ID without Op_BI");
        case Op::EI: throw StackViolation("Op_EI without Op_BI");
        case Op::SC: case Op::SCN: case Op::sc: case Op::scn:
            if (state.fColorSpaceCode >= 0 && state.fColorSpaceCode <= 2) {
                Pop(op, 1);
            } else if (state.fColorSpaceCode <= 6) {
                Pop(op, 4);
            } else {
                throw std::logic_error("PDF unsupported color space: Pattern, Separation, DeviceN, or ICC-based");
            }
            break;
        default: Pop(op, static_cast<std::size_t>(IgnoredOperandCount(op))); break;
        }
    }

    // Passes over the image's key-value pairs, "ID", its data (which the tokeniser must have read
    // as tokens) and "EI"; the end of the list ends it quietly.
    void SkipInlineImage() {
        const auto& kinds = fTokens.fKinds;
        const auto& operands = fTokens.fOperands;
        // "BI" itself is already consumed. Nothing in here goes onto fStack, and both indexes must
        // advance by equal steps or the main loop would pair kinds with the wrong operands.
        while (fOperand < operands.size() && fKind < kinds.size()) {
            switch (kinds[fKind]) {
            case TokenKind::Operator: {
                if (operands[fOperand]->Kind() != OperandKind::Operator) throw std::logic_error("PDF OP_BI sequence is broken");
                const Op op = operands[fOperand]->Operator();
                ++fKind;
                ++fOperand;
                // "EI" is consumed before returning, so it never reaches ExecuteOperator, which
                // treats it as an error.
                if (op == Op::EI) return;
                if (op != Op::ID) throw std::logic_error("PDF OP_BI sequence has operator embedded");
                break;
            }
            case TokenKind::Name:
                if (operands[fOperand]->Kind() != OperandKind::Name) throw std::logic_error("PDF seq and op lists out of synch");
                // Steps over the key and its value at once: "/W 10" is two kinds and two operands.
                // A step past the end is caught by the loop condition.
                fKind += 2;
                fOperand += 2;
                break;
            default: throw std::logic_error("PDF OP_BI sequence has operator embedded");
            }
        }
    }

    const TokenList& fTokens;
    const ImageBoundsCallback& fCallback;
    std::size_t fKind = 0;
    std::size_t fOperand = 0;
    std::vector<GraphicsState> fStates;
    OperandStack fStack;
    // Separate from fStack, so the calculator's working values do not mix with the page's
    // operands.
    OperandStack fCalculatorStack;
};

}  // namespace

void ExecuteForImageBounds(const TokenList& tokens, const ImageBoundsCallback& callback) { BoundsRun(tokens, callback).Run(); }

}  // namespace PDFParser
