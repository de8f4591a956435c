/*
 * Runs small calculator programs and compares the operands they leave, or the exception they end
 * in, with fixed expectations. Evaluate turns one run into two strings, the error and the final
 * stack, so that a table row can state a whole result. Tests that need a particular operand
 * object, a procedure built by hand or one shared between runs call EvaluateType4 themselves and
 * look at the stack directly. The last tests push programs past the stack, nesting and work
 * limits, and run one procedure from several threads at once.
 */
#include "Type4Support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

using namespace PDFParser;
using Type4Support::Run;
using Type4Support::Show;
using Type4Support::Tokenize;

// Operands of the content interpreter's other kinds, which a calculator program must refuse.
class TestString final : public Operand {
public:
    // The text is moved into the operand, and String() hands out a reference to it, so that
    // reference lasts only as long as the operand does.
    explicit TestString(std::string text) : Operand(OperandKind::String), fText(std::move(text)) {}
    const std::string& String() const override { return fText; }
private:
    std::string fText;
};
// Carries a kind and overrides no accessor, so a test can put an element of a chosen kind into a
// procedure and see how the evaluator reacts to the kind alone.
class TestOperand final : public Operand {
public:
    explicit TestOperand(OperandKind kind) : Operand(kind) {}
};

// Both fields are filled however the run ends, because a failed program still leaves a stack worth
// checking: "{ 9 7 0 idiv }" gives the divisor error together with the stack "9 7".
struct Outcome {
    std::string error;  // empty when the program ran through; else the exception's class and text
    std::string stack;  // what the stack holds afterwards
};

// Gives a fixed name for the exception's class, since what typeid(e).name() returns differs
// between compilers and could not be written into the expected strings.
const char* ClassOf(const std::exception& e) {
    if (dynamic_cast<const WrongOpTypeProvided*>(&e)) return "WrongOpTypeProvided";
    if (dynamic_cast<const WrongOpTypeRequested*>(&e)) return "WrongOpTypeRequested";
    if (dynamic_cast<const StackViolation*>(&e)) return "StackViolation";
    // The standard classes are compared by exact type. std::invalid_argument derives from
    // std::logic_error, so a dynamic_cast to logic_error would accept both; with typeid, another
    // class derived from logic_error comes out as "other".
    if (typeid(e) == typeid(std::invalid_argument)) return "invalid_argument";
    if (typeid(e) == typeid(std::logic_error)) return "logic_error";
    return "other";
}

// The stack is taken by value, so a test can pass starting operands in braces and the run changes
// only this copy.
Outcome Evaluate(const std::string& program, OperandStack stack = {}) {
    Outcome outcome;
    try {
        Run(program, stack);
    } catch (const std::exception& e) {
        outcome.error = std::string(ClassOf(e)) + ": " + e.what();
    }
    // This stands after the catch so that the operands left by a failed run are recorded too.
    outcome.stack = Show(stack);
    return outcome;
}

// Each program starts on an empty stack, and the expected text lists the operands from the bottom
// up, so "3 1 2" has 2 on top.
TEST(Type4Evaluator, OperatorsComputeAsTheFunctionLanguageDefinesThem) {
    struct Case { const char* program; const char* result; };
    // Integer operators cut their operands toward zero first: 7.9 2 idiv is 7 / 2 = 3. A count is
    // cut the same way, so 1.9 index acts as 1 index. Round takes halves to the even neighbour:
    // 2.5 gives 2 and 3.5 gives 4. The exp results are those of e^(y ln x), which makes 0 0 exp
    // and -2 2 exp NaN. A roll amount counts modulo the group size: -7 on three elements is -1,
    // turning 1 2 3 into 2 3 1.
    const Case cases[] = {
        {"{ 3 2 sub }", "1"}, {"{ 7 2 div }", "3.5"}, {"{ 7 2 idiv }", "3"}, {"{ -7 2 idiv }", "-3"},
        {"{ -7 2 mod }", "-1"}, {"{ 7 -2 mod }", "1"}, {"{ 7.9 2 idiv }", "3"}, {"{ 2 3 add 4 mul }", "20"},
        {"{ -2147483648 -1 mod }", "0"}, {"{ -2147483648.9 -1.5 mod }", "0"},
        // The 32-bit extremes, as Ghostscript gives them.
        {"{ -2147483648 1 idiv }", "-2147483648"}, {"{ -2147483647 -1 idiv }", "2147483647"},
        {"{ 2147483647 -1 idiv }", "-2147483647"}, {"{ -2147483648 -2147483648 idiv }", "1"},
        {"{ -2147483648 2147483647 mod }", "-1"}, {"{ -2147483647 -2147483648 mod }", "-2147483647"},
        {"{ 2.7 cvi }", "2.7"}, {"{ 2.7 cvr }", "2.7"}, {"{ 2.7 truncate }", "2"}, {"{ -2.7 truncate }", "-2"},
        {"{ -2.5 ceiling }", "-2"}, {"{ -0.5 ceiling }", "0"}, {"{ 2.5 ceiling }", "3"}, {"{ -2.5 floor }", "-3"},
        {"{ 2.5 floor }", "2"}, {"{ 2.5 round }", "2"}, {"{ 3.5 round }", "4"}, {"{ -2.5 round }", "-2"},
        {"{ 2.6 round }", "3"}, {"{ -5 abs 5 neg }", "5 -5"}, {"{ 0 neg }", "-0"},
        {"{ 90 sin }", "1"}, {"{ 0 cos }", "1"}, {"{ 30 sin }", "0.49999999999999994"}, {"{ 180 cos }", "-1"},
        {"{ -2 2 exp }", "nan"},
        {"{ 0 2 exp 0 0 exp 0 -1 exp }", "0 nan inf"}, {"{ 1 ln 0 ln -1 ln }", "0 -inf nan"},
        {"{ 16 sqrt -1 sqrt }", "4 nan"},
        {"{ 1 0 atan -1 0 atan 0 -1 atan 0 0 atan 1 1 atan }", "90 -90 180 0 45"},
        {"{ 1 0 div -1 0 div 0 0 div }", "inf -inf nan"},
        {"{ 6 3 and 6 3 or 6 3 xor }", "2 7 5"}, {"{ true false or true false and true true xor }", "true false false"},
        {"{ 5 not true not -1 not }", "-6 false 0"}, {"{ 6.9 3.2 and }", "2"},
        {"{ 8 -1 bitshift -8 -1 bitshift 1 31 bitshift 1 32 bitshift -8 -40 bitshift 8 -40 bitshift }",
         "4 -4 -2147483648 0 -1 0"},
        {"{ 3000000000 truncate 0 0 div truncate }", "-2147483648 -2147483648"},
        {"{ 1 1.0 eq 1 2 eq 1 2 ne true true eq true false ne }", "true false true true true"},
        {"{ 0 0 div dup eq 0 0 div dup ne }", "false true"},
        {"{ { 1 } dup eq { 1 } { 1 } eq { } dup ne }", "true false false"},
        {"{ 1 2 lt 1 2 ge 2 2 le 3 2 gt }", "true false true true"},
        {"{ 1 2 lt { 10 } if }", "10"}, {"{ 1 2 gt { 10 } if }", ""},
        {"{ true { 1 } { 2 } ifelse false { 1 } { 2 } ifelse }", "1 2"},
        {"{ true { true { 7 } if } if }", "7"}, {"{ false true }", "false true"},
        {"{ 1 2 3 3 1 roll }", "3 1 2"}, {"{ 1 2 3 3 -1 roll }", "2 3 1"}, {"{ 1 2 3 3 0 roll }", "1 2 3"},
        {"{ 1 2 3 0 5 roll }", "1 2 3"}, {"{ 1 2 3 3 4 roll }", "3 1 2"}, {"{ 1 2 3 3 -7 roll }", "2 3 1"},
        {"{ 1 2 3 2 1.9 roll }", "1 3 2"}, {"{ 1 2 3 4 5 5 -2 roll }", "3 4 5 1 2"},
        {"{ 1 2 3 4 5 6 7 8 8 3 roll }", "6 7 8 1 2 3 4 5"}, {"{ 0 1 2 3 4 5 6 5 2 roll }", "0 1 5 6 2 3 4"},
        {"{ 1 2 3 2 copy }", "1 2 3 2 3"}, {"{ 1 2 0 copy }", "1 2"}, {"{ 1 2 2 copy }", "1 2 1 2"},
        {"{ 1 2 3 0 index }", "1 2 3 3"}, {"{ 1 2 3 2 index }", "1 2 3 1"}, {"{ 1 2 3 1.9 index }", "1 2 3 2"},
        {"{ 1 dup 2 exch pop }", "1 2"}, {"{ }", ""},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Evaluate(c.program);
        EXPECT_EQ(outcome.error, "") << c.program;
        EXPECT_EQ(outcome.stack, c.result) << c.program;
    }
}

// These results may differ in their last bits, so they are compared as numbers within a tolerance
// and not as printed text like the exact cases above.
TEST(Type4Evaluator, LogarithmsAndPowersAreRightWithinRounding) {
    PDFParser::OperandStack stack;
    Type4Support::Run("{ 100 log 2 10 exp 1000 log 10 0.5 exp }", stack);
    // An assertion and not an expectation, because the lines below index the stack and must not
    // run when it is shorter.
    ASSERT_EQ(stack.size(), 4u);
    // The next double above 2 is about 4.4e-16 away and the next below about 2.2e-16, so this
    // tolerance accepts only 2 itself and its lower neighbour.
    EXPECT_NEAR(stack[0]->Real(), 2, 4e-16);
    EXPECT_NEAR(stack[1]->Real(), 1024, 1024 * 4e-16);
    EXPECT_NEAR(stack[2]->Real(), 3, 6e-16);
    EXPECT_NEAR(stack[3]->Real(), 3.1622776601683795, 4e-15);
}

// Besides the error, each row fixes how much was taken before it was raised. With too few operands
// "1 add" takes nothing and leaves 1. A number is checked before it is popped: "1 true add" fails
// on the top and leaves both, while "true 1 add" has already taken the 1. The logical and equality
// operators take both operands before finding a mismatch.
TEST(Type4Evaluator, ErrorsRaiseTheirClassAndTextAndLeaveWhatWasNotTaken) {
    // An expected error is the name from ClassOf, a colon and the exception's full text, so each
    // prefix joins the class name with the fixed start of its message.
    const std::string prefixProvided = "WrongOpTypeProvided: PDFParser: you provided an unexpected operand type: ";
    const std::string prefixRequested = "WrongOpTypeRequested: PDFParser: you requested an unexpected operand type: ";
    const std::string prefixStack = "StackViolation: PDFParser: stack has wrong size for operation: ";
    struct Case { std::string program; std::string error; const char* stack; };
    // A NaN count is refused as not being nonnegative, whereas an infinite one passes that test
    // and fails for exceeding the depth of the stack. In the idiv and mod rows the divisor is
    // already gone when the error comes, but the dividend stays: "9 7 0 idiv" leaves "9 7".
    const Case cases[] = {
        {"{ 1 true and }", prefixProvided + "logical bitwise has mismatched operands", ""},
        {"{ { } { } or }", prefixProvided + "logical bitwise must be number or boolean", ""},
        {"{ { } not }", prefixProvided + "logical not must be number or boolean", ""},
        {"{ 5 1 true eq }", prefixProvided + "== has mismatched operands", "5"},
        {"{ 1 true ne }", prefixProvided + "== has mismatched operands", ""},
        {"{ 0 { 1 } { 2 } ifelse }", prefixProvided + "if then else requires boolean, expression, expression", ""},
        {"{ true 1 { 2 } ifelse }", prefixProvided + "if then else requires boolean, expression, expression", ""},
        {"{ 1 { 2 } if }", prefixProvided + "if then requires bool and expression", ""},
        {"{ { 2 } true if }", prefixProvided + "if then requires bool and expression", ""},
        {"{ 1 2 true copy }", prefixProvided + "copy count", "1 2"},
        {"{ 1 { } index }", prefixProvided + "index count", "1"},
        {"{ 1 2 2 true roll }", prefixProvided + "roll count", "1 2 2"},
        {"{ 1 2 true 1 roll }", prefixProvided + "roll element count", "1 2"},
        {"{ 1 true add }", prefixRequested + "real", "1 true"},
        {"{ true 1 add }", prefixRequested + "real", "true"},
        {"{ 4 true 1 lt }", prefixRequested + "real", "4 true"},
        {"{ { } sin }", prefixRequested + "real", "{ }"},
        {"{ pop }", prefixStack + "pop", ""},
        {"{ 1 exch }", prefixStack + "exch", "1"},
        {"{ dup }", prefixStack + "dup", ""},
        {"{ copy }", prefixStack + "copy count", ""},
        {"{ 1 2 3 copy }", prefixStack + "copy count", "1 2"},
        {"{ index }", prefixStack + "index", ""},
        {"{ 1 2 3 3 index }", prefixStack + "index count", "1 2 3"},
        {"{ 1 roll }", prefixStack + "roll", "1"},
        {"{ 1 2 3 4 1 roll }", prefixStack + "roll", "1 2 3"},
        {"{ 1 add }", prefixStack + "add", "1"},
        {"{ not }", prefixStack + "not", ""},
        {"{ true { } ifelse }", prefixStack + "ifelse", "true { }"},
        {"{ -1 copy }", "invalid_argument: PDF copy operator’s count must be nonnegative", ""},
        {"{ 1 0 0 div copy }", "invalid_argument: PDF copy operator’s count must be nonnegative", "1"},
        {"{ 1 -1 index }", "invalid_argument: PDF index operator’s count must be nonnegative", "1"},
        {"{ 1 -1 0 roll }", "invalid_argument: PDF roll operator’s element count must be nonnegative", "1"},
        {"{ 1 0 0 div 0 roll }", "invalid_argument: PDF roll operator’s element count must be nonnegative", "1"},
        {"{ 1 1 0 div copy }", prefixStack + "copy count", "1"},
        {"{ 1 1 0 div index }", prefixStack + "index count", "1"},
        {"{ 1 1 0 div 1 roll }", prefixStack + "roll", "1"},
        {"{ 9 7 0 idiv }", "invalid_argument: PDF idiv operator’s divisor must be nonzero", "9 7"},
        {"{ 7 0.5 mod }", "invalid_argument: PDF mod operator’s divisor must be nonzero", "7"},
        {"{ -2147483648 -1 idiv }", "invalid_argument: PDF idiv operator’s quotient must fit in 32 bits", "-2147483648"},
        {"{ -2147483648.5 -1.9 idiv }", "invalid_argument: PDF idiv operator’s quotient must fit in 32 bits",
         "-2147483648.5"},
        {"{ 2 3 add sub }", prefixStack + "sub", "5"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Evaluate(c.program);
        EXPECT_EQ(outcome.error, c.error) << c.program;
        EXPECT_EQ(outcome.stack, c.stack) << c.program;
    }
}

TEST(Type4Evaluator, EveryOperatorOnAnEmptyStackEndsInAStackViolationNamingIt) {
    // The names come from the evaluator's own table, so an operator added to it is covered here
    // without a change to the test.
    for (int code = 0; code < kType4OperatorCount; ++code) {
        const std::string name(Type4OperatorName(code));
        const Outcome outcome = Evaluate("{ " + name + " }");
        // These two need no operands: they push a boolean, which Show writes with the same word as
        // the operator's name.
        if (code == kOpTrue || code == kOpFalse) {
            EXPECT_EQ(outcome.stack, name);
            continue;
        }
        // For copy the missing operand is the count itself, and its message says so; the other
        // operators are reported by their bare name.
        const std::string detail = code == kOpCopy ? "copy count" : name;
        EXPECT_EQ(outcome.error, "StackViolation: PDFParser: stack has wrong size for operation: " + detail);
        EXPECT_EQ(outcome.stack, "");
    }
}

TEST(Type4Evaluator, OperandsOfOtherKindsAreRefused) {
    const OperandPtr text = std::make_shared<TestString>("s");
    // The two operands are of the same kind, so this is not the mismatch error: eq has no
    // comparison for strings and ends in a logic_error.
    EXPECT_EQ(Evaluate("{ eq }", {text, text}).error,
              "logic_error: Illegal operand found in PDF FunctionType 4 evaluation");
    EXPECT_EQ(Evaluate("{ 1 add }", {text}).error,
              "WrongOpTypeRequested: PDFParser: you requested an unexpected operand type: real");
    // Here exch brings the string to the top, dup and pop cancel out, and Show writes the string
    // as "?".
    EXPECT_EQ(Evaluate("{ exch dup pop }", {text, MakeReal(2)}).stack, "2 ?");  // stack operators move anything

    // A procedure holding what no calculator program can contain.
    const std::string provided = "PDFParser: you provided an unexpected operand type: ";
    const std::string requested = "PDFParser: you requested an unexpected operand type: ";
    struct Case { OperandKind kind; std::string message; };
    const Case cases[] = {
        {OperandKind::String, provided + "no general operators, strings, or collections allowed in FunctionType 4"},
        {OperandKind::Array, provided + "no general operators, strings, or collections allowed in FunctionType 4"},
        {OperandKind::Dictionary, provided + "no general operators, strings, or collections allowed in FunctionType 4"},
        {OperandKind::Operator, provided + "no general operators, strings, or collections allowed in FunctionType 4"},
        {OperandKind::Name, requested + "unknown operator in FunctionType 4"},
        {static_cast<OperandKind>(9), requested + "unknown operator in FunctionType 4"},
    };
    for (const Case& c : cases) {
        OperandStack stack;
        // The tokenizer is bypassed, and the procedure is put together from a plain 1 followed by
        // an element of the kind under test.
        const auto procedure = MakeExpression({MakeReal(1), std::make_shared<TestOperand>(c.kind)});
        try {
            EvaluateType4(procedure, stack);
            ADD_FAILURE() << "no error";
        } catch (const std::exception& e) {
            // One side is a std::string, so this compares text. The check on two C strings further
            // down needs EXPECT_STREQ, as EXPECT_EQ would compare their addresses.
            EXPECT_EQ(e.what(), c.message);
        }
        // The 1 is still there, which shows that elements are handled in order and the bad one is
        // refused only when it is reached.
        EXPECT_EQ(Show(stack), "1");
    }
    OperandStack stack;
    // An operator element with the code 42 is refused as a wrongly requested type, while passing
    // something other than a procedure, as below, counts as a wrongly provided one.
    EXPECT_THROW(EvaluateType4(MakeExpression({std::make_shared<TOperator4>(42)}), stack), WrongOpTypeRequested);
    try {
        EvaluateType4(MakeReal(1), stack);
        ADD_FAILURE() << "no error";
    } catch (const WrongOpTypeProvided& e) {
        EXPECT_STREQ(e.what(), "PDFParser: you provided an unexpected operand type: expression is required for FunctionType 4 evaluation");
    }
}

TEST(Type4Evaluator, AccessorsOfTheWrongKindNameTheKindAskedFor) {
    const OperandPtr real = MakeReal(1);
    const std::string prefix = "PDFParser: you requested an unexpected operand type: ";
    // A real serves for all the accessors but its own; Real() would succeed on it, so that one is
    // asked of a boolean.
    const std::pair<const char*, std::function<void()>> accessors[] = {
        {"bool", [&] { real->Bool(); }}, {"string", [&] { real->String(); }}, {"name", [&] { real->Name(); }},
        {"array", [&] { real->Array(); }}, {"dictionary", [&] { real->Dictionary(); }},
        {"expression", [&] { real->Expression(); }}, {"operator", [&] { real->Operator(); }},
        {"operator4", [&] { real->Operator4(); }}, {"real", [] { MakeBool(true)->Real(); }},
    };
    for (const auto& [kind, call] : accessors) {
        try {
            call();
            ADD_FAILURE() << kind;
        } catch (const WrongOpTypeRequested& e) {
            EXPECT_EQ(e.what(), prefix + kind);
        }
    }
}

TEST(Type4Evaluator, OperandsTheProgramDoesNotComputeComeBackAsTheSameObjects) {
    // With a = 1 and b = 2 above true: exch gives 2 1, 5 dup gives 2 1 5 5, and 3 1 roll turns the
    // top three into 5 1 5. After { } is pushed, 2 index reaches past it and the 5 to a, leaving
    // true 2 5 1 5 { } 1.
    const auto procedure = Tokenize("{ exch 5 dup 3 1 roll { } 2 index }");
    const OperandPtr a = MakeReal(1), b = MakeReal(2), below = MakeBool(true);
    OperandStack stack{below, a, b};
    EvaluateType4(procedure, stack);
    ASSERT_EQ(Show(stack), "true 2 5 1 5 { } 1");
    const auto& literals = procedure->Expression();
    // Operand pointers are compared here, not values, so an equal but newly made number would
    // fail.
    EXPECT_EQ(stack[0], below);
    EXPECT_EQ(stack[1], b);
    EXPECT_EQ(stack[3], a);
    // The elements are exch, 5, dup, 3, 1, roll, { }, 2 and index, so 5 is element 1 and { } is
    // element 6. Both copies of 5 must be the literal itself.
    EXPECT_EQ(stack[2], literals[1]);
    EXPECT_EQ(stack[4], literals[1]);
    EXPECT_EQ(stack[5], literals[6]);
    EXPECT_EQ(stack[6], a);
}

TEST(Type4Evaluator, AProcedureOnTheStackItRunsOnIsSafe) {
    OperandStack stack{MakeReal(3)};
    stack.push_back(Tokenize("{ pop pop 4 }"));
    // The stack holds the only lasting reference to this procedure, and its first pop removes
    // that. The evaluation has to keep the procedure alive itself to get through the second pop,
    // which takes the 3, and on to the 4.
    EvaluateType4(stack.back(), stack);
    EXPECT_EQ(Show(stack), "4");
}

TEST(Type4Evaluator, HostileProgramsEndInExceptionsWithinTheLimits) {
    const std::string stack = "StackViolation: PDFParser: stack has wrong size for operation: ";
    std::string pushes = "{";
    // The loop runs to the limit inclusive, so the program pushes exactly one operand more than
    // the stack may hold.
    for (std::size_t i = 0; i <= kType4StackLimit; ++i) pushes += " 1";
    pushes += " }";
    EXPECT_EQ(Evaluate(pushes).error, stack + "operand stack overflow");
    // Doubling the stack until it no longer fits.
    EXPECT_EQ(Evaluate("{ 1 dup 2 copy 4 copy 8 copy 16 copy 32 copy 64 copy 128 copy 256 copy 512 copy }").error,
              stack + "operand stack overflow");
}

TEST(Type4Evaluator, RecursionThroughTheStackStopsAtTheNestingLimit) {
    // The procedure runs itself: it is on the stack when it runs.
    const Outcome outcome = Evaluate("{ { dup true exch if } dup true exch if }");
    // Each run copies the procedure, puts true under the copy and lets if run it, with the
    // original left on the stack for the next round. The stack grows by only one operand a level,
    // and it is the nesting limit that stops the program.
    EXPECT_EQ(outcome.error, "StackViolation: PDFParser: stack has wrong size for operation: procedure nesting");
    // Nesting written out in the text counts the same.
    std::string nested;
    // This writes one level more than the limit, as in "true { true { 1 } if } if" for two levels.
    // The allowed text below has exactly the limit and runs through, so the outermost procedure
    // does not count as a level.
    for (int i = 0; i <= kType4NestingLimit; ++i) nested += "true { ";
    nested += "1";
    for (int i = 0; i <= kType4NestingLimit; ++i) nested += " } if";
    EXPECT_EQ(Evaluate("{ " + nested + " }").error,
              "StackViolation: PDFParser: stack has wrong size for operation: procedure nesting");
    std::string allowed;
    for (int i = 0; i < kType4NestingLimit; ++i) allowed += "true { ";
    allowed += "1";
    for (int i = 0; i < kType4NestingLimit; ++i) allowed += " } if";
    EXPECT_EQ(Evaluate("{ " + allowed + " }").stack, "1");
}

TEST(Type4Evaluator, ExponentialReexecutionStopsAtTheWorkLimit) {
    // Given n and itself, the procedure runs itself twice on n - 1: 2^40 runs, 80 levels deep.
    const Outcome outcome = Evaluate("{ 40 { exch dup 0 gt { 1 sub exch 2 copy dup true exch if dup true exch if }"
                                     " { pop pop } ifelse } dup true exch if }");
    // Before its two calls a run does 2 copy, so the first call uses up one pair of n and
    // procedure and the second finds the other; at 0 the pair is popped. The depth therefore stays
    // small while the number of runs doubles with each step of n, which only the work limit can
    // stop.
    EXPECT_EQ(outcome.error, "logic_error: PDF FunctionType 4 evaluation exceeds its work limit");
    // Rolling and copying big groups over and over counts what they move.
    std::string rolls = "{ 1 dup 2 copy 4 copy 8 copy 16 copy 32 copy 64 copy 128 copy 256 copy";
    // The copies leave 512 operands, and each roll takes its two counts off again, so the depth
    // stays the same. The 2100 rolls have only 6,300 tokens between them but move 2100 * 512 =
    // 1,075,200 operands.
    for (int i = 0; i < 2100; ++i) rolls += " 512 1 roll";
    EXPECT_EQ(Evaluate(rolls + " }").error, "logic_error: PDF FunctionType 4 evaluation exceeds its work limit");
}

TEST(Type4Evaluator, ThreadsShareAProcedureWithEachOnItsOwnStack) {
    const auto procedure = Tokenize("{ dup mul exch dup mul add sqrt dup 5 eq { 1 add } { } ifelse }");
    std::vector<std::thread> threads;
    // Sized before the threads start, so that each thread writes to its own element without a lock
    // and the vectors never reallocate meanwhile.
    std::vector<std::string> results(8);
    std::vector<double> numbers(8);
    // Each thread calls both ways, so that the threads also race to make the procedure's compiled
    // form for each.
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop goes on changing t; the rest is
        // captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                // Even threads compute the root of 9 + 16, which is 5 and becomes 6 in the branch;
                // odd ones get the root of 9 + 25 and leave it as it is. Threads thus take
                // different ways through the same procedure at the same time.
                OperandStack stack{MakeReal(3), MakeReal(4 + t % 2)};
                EvaluateType4(procedure, stack);
                results[t] = Show(stack);
                const double inputs[] = {3.0, 4.0 + t % 2};
                double output[1] = {0};
                EvaluateType4(procedure, inputs, output);
                numbers[t] = output[0];
            }
        });
    }
    // The results are read only after all the threads have ended; each slot then holds what its
    // thread's last round stored.
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(results[t], t % 2 == 0 ? "6" : "5.830951894845301") << t;
        EXPECT_EQ(numbers[t], t % 2 == 0 ? 6 : std::sqrt(34.0)) << t;
    }
}

}  // namespace
