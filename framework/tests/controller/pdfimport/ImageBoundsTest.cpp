/*
 * Checks the interpreter that runs a token list, keeps the matrices and the operand stack, and
 * calls back at the operators it meets. RunContent tokenizes a text, runs it and copies what the
 * callback saw into Seen records; Words lists their operators, so a test can confirm the sequence
 * before picking a record by index. Other tests call ExecuteForImageBounds directly, to count
 * calls before a failure or to run hand-made lists that Tokenize did not produce.
 */
#include "controller/pdfimport/PDFContentOperands.h"
#include "controller/pdfimport/PDFImageBounds.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace PDFParser;

// What the callback saw at one operator.
struct Seen {
    Op op;
    // State and stack are held by value, so a record keeps what was true at its operator while the
    // run goes on.
    GraphicsState state;
    OperandStack stack;
};

std::vector<Seen> RunContent(const std::string& content) {
    std::vector<Seen> seen;
    // The callback comes before the operator takes its operands or has its effect. A change is
    // therefore visible from the next operator on, which is why many contents here end in n.
    ExecuteForImageBounds(Tokenize(content), [&](Op op, const GraphicsState& state, const OperandStack& stack) {
        seen.push_back({op, state, stack});
    });
    return seen;
}

std::string Words(const std::vector<Seen>& seen) {
    std::string text;
    for (const Seen& s : seen) {
        if (!text.empty()) text += ' ';
        text += OperatorWord(s.op);
    }
    return text;
}

void ExpectMatrix(const GraphicsMatrix& m, double a, double b, double c, double d, double e, double f) {
    // The six numbers fill three rows of two, with the translation in the last row. Exact
    // comparison works because the tests use small whole numbers.
    EXPECT_EQ(m.Row(0).x, a);
    EXPECT_EQ(m.Row(0).y, b);
    EXPECT_EQ(m.Row(1).x, c);
    EXPECT_EQ(m.Row(1).y, d);
    EXPECT_EQ(m.Row(2).x, e);
    EXPECT_EQ(m.Row(2).y, f);
}

TEST(ImageBounds, DoSeesTheMatrixInForceAndItsNameJustBelowIt) {
    const auto seen = RunContent("q 2 0 0 3 10 20 cm /Im0 Do Q");
    ASSERT_EQ(Words(seen), "q cm Do Q");
    const Seen& doOp = seen[2];
    ExpectMatrix(doOp.state.fCTM, 2, 0, 0, 3, 10, 20);
    // The operator is already on top of the stack when the callback runs, so its operands start
    // one below it.
    ASSERT_EQ(doOp.stack.size(), 2u);
    EXPECT_EQ(doOp.stack.back()->Operator(), Op::Do);
    EXPECT_EQ(doOp.stack[0]->Name(), "Im0");
    EXPECT_TRUE(seen[3].stack.size() == 1);  // Do took its name
}

TEST(ImageBounds, ConcatenationAppliesTheNewMatrixFirst) {
    const auto seen = RunContent("1 0 0 1 100 0 cm 2 0 0 2 0 0 cm 0 1 -1 0 5 7 cm n");
    // (1,0) -> rotate to (0,1), +(5,7) -> (5,8), x2 -> (10,16), +(100,0) -> (110,16).
    const Vector2 p = Vector2(1, 0) * seen.back().state.fCTM;
    EXPECT_DOUBLE_EQ(p.x, 110);
    EXPECT_DOUBLE_EQ(p.y, 16);
    const auto two = RunContent("1 0 0 1 100 0 cm 2 0 0 2 0 0 cm n");
    // The scale was added second but applies first, so the translation stays 100 and isn't doubled
    // to 200.
    ExpectMatrix(two.back().state.fCTM, 2, 0, 0, 2, 100, 0);
}

TEST(ImageBounds, SaveAndRestoreNestAndASurplusRestoreKeepsTheFirstState) {
    const auto seen = RunContent("q 2 0 0 2 0 0 cm q 3 0 0 3 0 0 cm n Q n Q n Q Q n 1 0 0 1 0 0 Tm n");
    ASSERT_EQ(Words(seen), "q cm q cm n Q n Q n Q Q n Tm n");
    // Record 4 is the first n, inside both saves: 2 x 3 = 6. After one Q, record 6 is back to 2.
    EXPECT_EQ(seen[4].state.fCTM.Row(0).x, 6);
    EXPECT_EQ(seen[6].state.fCTM.Row(0).x, 2);
    EXPECT_TRUE(seen[8].state.fCTM.IsIdentity());
    // Record 11 follows two restores with nothing saved. They are accepted and the state stays as
    // it was at the start.
    EXPECT_TRUE(seen[11].state.fCTM.IsIdentity());
    EXPECT_TRUE(seen[13].state.fTextMatrix.IsIdentity());
    const auto text = RunContent("q 1 0 0 1 5 6 Tm n Q n");
    EXPECT_EQ(text[2].state.fTextMatrix.Row(2).x, 5);
    // The text matrix is saved and restored along with the CTM.
    EXPECT_TRUE(text[4].state.fTextMatrix.IsIdentity());
}

TEST(ImageBounds, OperatorsTakeTheirOperandsAndShortColourCountsLeaveTheRest) {
    const struct {
        const char* content;
        std::size_t left;  // operands under the final "n"
    } cases[] = {
        {"0 0 10 10 re f", 0},
        {"1 w 0 J 0 j 4 M [] 0 d /RI ri 1 i /G0 gs", 0},
        {"1 2 m 3 4 l 1 2 3 4 5 6 c 1 2 3 4 v 1 2 3 4 y h S s F f* B B* b b* W W*", 0},
        {"BT /F1 12 Tf 1 Tc 2 Tw 100 Tz 14 TL 0 Tr 0 Ts 1 2 Td 3 4 TD T* (a) Tj [(a) 2 (b)] TJ (c) ' 1 2 (d) \" ET", 0},
        {"0 0 d0 1 2 3 4 5 6 d1 /P MP /P << >> DP /P BMC /P /Q BDC EMC BX EX /Sh sh", 0},
        {"/DeviceRGB CS /DeviceRGB cs 0.5 G 0.5 g 1 0 0 RG 0 1 0 rg 0 0 0 1 K 0 0 0 1 k", 0},
        {"1 0 0 sc", 2},  // one taken, two left behind
        {"1 0 0 0 SCN", 3},
    };
    for (const auto& c : cases) {
        // The space keeps the last word apart from n; f and n would otherwise run together as one
        // unknown word.
        const auto seen = RunContent(std::string(c.content) + " n");
        // One more than the leftovers, because the stack holds n itself.
        EXPECT_EQ(seen.back().stack.size(), c.left + 1) << c.content;
    }
}

TEST(ImageBounds, InlineImagesArePassedOverAfterTheCallbackSeesBI) {
    const auto seen = RunContent("BI /W 4 /H 4 /F [/AHx] ID EI /Im0 Do");
    EXPECT_EQ(Words(seen), "BI Do");
    // Just the name and Do: nothing from between BI and EI stays on the stack.
    EXPECT_EQ(seen[1].stack.size(), 2u);
    EXPECT_EQ(Words(RunContent("BI /W 4 /H")), "BI");  // the end of the list ends the image quietly
    try {
        // Three entries before ID don't form pairs, and the run fails instead of passing the image
        // over.
        RunContent("BI /W 4 1 ID EI");
        ADD_FAILURE();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "PDF OP_BI sequence has operator embedded");
    }
    EXPECT_THROW(RunContent("BI /W 4 q ID EI"), std::logic_error);
}

TEST(ImageBounds, BrokenListsFailWithTheirOwnErrors) {
    const std::string violation = "PDFParser: stack has wrong size for operation: ";
    // The callback count shows where a failure occurs. An operator short of operands is reported
    // once before it fails, while an unclosed bracket stops the run with no call at all.
    const struct {
        const char* content;
        const char* error;
        std::size_t callbacks;
    } stack[] = {
        {"ID", "Op_ID without Op_BI", 1},
        {"EI", "Op_EI without Op_BI", 1},
        {"[1 2", "StartArray", 0},
        {"<< /A 1", "StartDict", 0},
        {"1 2 3 cm", "cm", 1},
        {"Do", "Do", 1},
        {"1 2 RG", "RG", 1},
    };
    for (const auto& c : stack) {
        std::size_t calls = 0;
        try {
            ExecuteForImageBounds(Tokenize(c.content), [&](Op, const GraphicsState&, const OperandStack&) { ++calls; });
            ADD_FAILURE() << c.content;
        } catch (const StackViolation& e) {
            EXPECT_EQ(e.what(), violation + c.error) << c.content;
        }
        EXPECT_EQ(calls, c.callbacks) << c.content;
    }
    try {
        // Six operands, so the count is right; the string in last place fails when it is read as a
        // number.
        RunContent("1 0 0 1 0 (x) cm");
        ADD_FAILURE();
    } catch (const WrongOpTypeRequested& e) {
        EXPECT_STREQ(e.what(), "PDFParser: you requested an unexpected operand type: real");
    }
    // An empty callback isn't checked in advance. It throws at the first operator, here q.
    EXPECT_THROW(ExecuteForImageBounds(Tokenize("q"), ImageBoundsCallback()), std::bad_function_call);
}

TEST(ImageBounds, HandMadeListsCannotReadPastTheirOperands) {
    // These lists are put together by hand, so their kinds and operands can disagree in ways that
    // must end in an error instead of a read past the end.
    const auto expectLogic = [](TokenList tokens, const char* error) {
        try {
            ExecuteForImageBounds(tokens, [](Op, const GraphicsState&, const OperandStack&) {});
            ADD_FAILURE() << error;
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), error);
        }
    };
    expectLogic({{TokenKind::Real, TokenKind::Operator}, {MakeReal(1)}}, "PDF tokens and operands out of step");
    expectLogic({{TokenKind::Operator4}, {MakeOperator4(1)}}, "PDF FunctionType 4 operator found outside of expression");
    expectLogic({{static_cast<TokenKind>(11)}, {}}, "ExecuteForImageBounds has unknown token");
    // The second kind says operator but its operand is a number.
    expectLogic({{TokenKind::Operator, TokenKind::Operator}, {MakeOperator(Op::BI), MakeReal(1)}}, "PDF OP_BI sequence is broken");
    expectLogic({{TokenKind::Operator, TokenKind::Name, TokenKind::Real}, {MakeOperator(Op::BI), MakeReal(1), MakeReal(2)}},
                "PDF seq and op lists out of synch");
    // A calculator procedure runs on a stack of its own: the operand stack keeps just the
    // procedure (pushed by the kind before it) and the operator.
    OperandSequence program{MakeReal(1), MakeReal(2), MakeOperator4(1)};
    // Three kinds but two operands: the Real kind pushes the procedure, and the Expression kind
    // then runs it without an operand of its own.
    const TokenList withProcedure{{TokenKind::Real, TokenKind::Expression, TokenKind::Operator},
                                  {MakeExpression(std::move(program)), MakeOperator(Op::n)}};
    std::size_t under = 0;
    ExecuteForImageBounds(withProcedure, [&](Op, const GraphicsState&, const OperandStack& s) { under = s.size(); });
    // The procedure and n. The numbers 1 and 2 from inside the procedure don't reach this stack.
    EXPECT_EQ(under, 2u);
}

}  // namespace
