// The compiled form against the general evaluator: the same results to the bit, the same errors
// and the same operand objects, over random programs and on the cases where the compiled code has
// to leave a call to the general form; and the entry point with numbers in and out.

#include "Type4Support.h"
#include "graphics/pdfcalc/Type4Compiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using namespace PDFParser;
using Type4Support::Tokenize;

// Every operand a procedure holds, nested ones included.
void CollectLiterals(const OperandPtr& procedure, std::set<const Operand*>& literals) {
    for (const OperandPtr& element : procedure->Expression()) {
        literals.insert(element.get());
        if (element->Kind() == OperandKind::Expression) CollectLiterals(element, literals);
    }
}

// A number by its bits, so that -0 and 0 differ; every NaN is one (the paths need not agree on a
// NaN's sign or payload, which nothing can observe but its bits).
std::string Bits(double x) {
    if (std::isnan(x)) return "nan";
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return Type4Support::ShowNumber(x) + "#" + std::to_string(bits);
}

// What a run leaves: the error, and each operand with where it comes from (an input by its place,
// a literal of the procedure, or new).
std::string Describe(const OperandStack& stack, const OperandStack& inputs, const std::set<const Operand*>& literals,
                     const std::string& error) {
    std::string text = error.empty() ? "" : "error " + error + " |";
    for (const OperandPtr& operand : stack) {
        text += " ";
        if (operand->Kind() == OperandKind::Real) text += Bits(operand->Real());
        else text += Type4Support::Show(operand);
        std::string from = "new";
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (inputs[i] == operand) from = "input" + std::to_string(i);
        }
        if (literals.count(operand.get())) from = "literal";
        text += "(" + from + ")";
    }
    return text;
}

template <class F>
std::string ErrorOf(F&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return std::string(typeid(e).name()) + ": " + e.what();
    }
    return "";
}

struct Comparison {
    bool compiled = false;  // the compiled code ran the call through
    std::string general, evaluated;
};

Comparison Compare(const std::string& program, const std::vector<double>& inputValues) {
    const auto procedure = Tokenize(program);
    std::set<const Operand*> literals;
    CollectLiterals(procedure, literals);
    OperandStack inputs;
    for (double x : inputValues) inputs.push_back(MakeReal(x));

    Comparison result;
    OperandStack general = inputs;
    const std::string generalError = ErrorOf([&] { InterpretType4(procedure, general); });
    result.general = Describe(general, inputs, literals, generalError);

    OperandStack evaluated = inputs;
    const std::string evaluatedError = ErrorOf([&] { EvaluateType4(procedure, evaluated); });
    result.evaluated = Describe(evaluated, inputs, literals, evaluatedError);

    OperandStack compiled = inputs;
    result.compiled = TryCompiledType4(procedure, compiled);
    if (result.compiled) EXPECT_EQ(Describe(compiled, inputs, literals, ""), result.general) << program;
    else EXPECT_EQ(compiled, inputs) << program << ": the compiled code left the stack changed";

    // With numbers in and out: the same count, and the top results as numbers, or the same error.
    std::vector<double> outputs(std::min<std::size_t>(general.size(), 3), -12345.0);
    std::size_t left = 0;
    const std::string numbersError = ErrorOf([&] { left = EvaluateType4(procedure, inputValues, outputs); });
    if (!generalError.empty()) {
        EXPECT_EQ(numbersError, generalError) << program;
    } else {
        bool allReals = true;
        for (std::size_t i = general.size() - outputs.size(); i < general.size(); ++i) {
            allReals = allReals && general[i]->Kind() == OperandKind::Real;
        }
        if (!allReals) {
            EXPECT_NE(numbersError.find("you requested an unexpected operand type: real"), std::string::npos) << program;
        } else {
            EXPECT_EQ(numbersError, "") << program;
            EXPECT_EQ(left, general.size()) << program;
            for (std::size_t i = 0; i < outputs.size(); ++i) {
                EXPECT_EQ(Bits(outputs[i]), Bits(general[general.size() - outputs.size() + i]->Real())) << program;
            }
        }
    }
    return result;
}

// Random programs over every operator, shaped so that most of them run some way: counts are
// small literals, conditions are mostly comparisons, procedures stand before "if" and "ifelse".
class ProgramMaker {
public:
    explicit ProgramMaker(std::uint64_t seed) : fRandom(seed) {}

    std::string Program() {
        fNesting = 0;
        return "{" + Body(Below(12) + 1) + " }";
    }
    std::vector<double> Inputs() {
        std::vector<double> inputs(Below(5));
        for (double& x : inputs) x = Number();
        return inputs;
    }

private:
    std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(fRandom); }

    double Number() {
        static const double special[] = {0.0, -0.0, 1, -1, 0.5, -0.5, 2.5, 90, 180, 1e300, -1e300, 2147483648.0,
                                         -2147483649.0, 1e-310, std::numeric_limits<double>::infinity(),
                                         std::numeric_limits<double>::quiet_NaN()};
        if (Below(3) == 0) return special[Below(std::size(special))];
        return std::uniform_real_distribution<double>(-100, 100)(fRandom) * (Below(2) ? 1 : 0.01);
    }
    std::string Literal() {
        static const char* const literals[] = {"0", "1", "2", "3", "-1", "0.5", "-2.5", "90", "45.25", "1000000",
                                               "-0", "3000000000", ".125", "7"};
        return literals[Below(std::size(literals))];
    }

    std::string Body(std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) text += " " + Token();
        return text;
    }

    std::string Token() {
        static const char* const operators[] = {
            "abs", "add", "atan", "ceiling", "cos", "cvi", "cvr", "div", "exp", "floor", "idiv", "ln", "log", "mod",
            "mul", "neg", "round", "sin", "sqrt", "sub", "truncate", "and", "bitshift", "eq", "false", "ge", "gt",
            "le", "lt", "ne", "not", "or", "true", "xor", "if", "ifelse", "copy", "dup", "exch", "index", "pop", "roll"};
        static const char* const comparisons[] = {"gt", "lt", "ge", "le", "eq", "ne"};
        switch (Below(10)) {
        case 0:
        case 1: return Literal();
        case 2: {  // a stack operator with its count
            const std::string n = std::to_string(Below(4));
            switch (Below(3)) {
            case 0: return n + " copy";
            case 1: return n + " index";
            default: return n + " " + std::to_string(static_cast<int>(Below(7)) - 3) + " roll";
            }
        }
        case 3:
            if (fNesting < 4) {  // a conditional
                ++fNesting;
                std::string text = std::string("dup ") + Literal() + " " + comparisons[Below(std::size(comparisons))];
                text += " {" + Body(Below(5)) + " }";
                if (Below(2)) text += " {" + Body(Below(5)) + " } ifelse";
                else text += " if";
                --fNesting;
                return text;
            }
            return "dup";
        default: return operators[Below(std::size(operators))];
        }
    }

    std::mt19937_64 fRandom;
    int fNesting = 0;
};

TEST(Type4Compiled, RandomProgramsGiveWhatTheGeneralEvaluatorGives) {
    ProgramMaker maker(41);
    int compiled = 0, errors = 0;
    constexpr int kPrograms = 20000;
    for (int i = 0; i < kPrograms; ++i) {
        const std::string program = maker.Program();
        const Comparison c = Compare(program, maker.Inputs());
        ASSERT_EQ(c.evaluated, c.general) << program;
        compiled += c.compiled;
        errors += c.general.rfind("error", 0) == 0;
    }
    // The sample must reach both ways of running and both ways of ending (the seed is fixed: 4,464
    // of the programs run through compiled).
    EXPECT_GT(compiled, kPrograms / 5);
    EXPECT_GT(errors, kPrograms / 10);
    EXPECT_LT(errors, kPrograms * 9 / 10);
}

TEST(Type4Compiled, WhatCompiledCodeCannotSettleTheGeneralFormDoes) {
    struct Case {
        const char* program;
        std::vector<double> inputs;
        bool compiled;  // the compiled code runs the call through
    };
    const Case cases[] = {
        // Settled at compile time: stack operators with literal counts, conditionals on known values.
        {"{ exch dup 0.5 gt { 1 exch sub } if 2 copy 3 1 roll 1 index }", {0.25, 0.75}, true},
        {"{ 1 2 lt { 3 } { 4 } ifelse 2 1 add index }", {5, 6, 7}, true},
        {"{ dup 0 lt { pop 0 } { dup 1 gt { pop 1 } if } ifelse }", {1.5}, true},
        {"{ { 1 } dup eq { 2 } if }", {}, true},
        {"{ 2 copy lt { exch } if pop }", {3, 9}, true},
        // Counts computed from the inputs, kinds or depths that differ between the ways of a branch.
        {"{ index }", {4, 5, 1}, false},
        {"{ dup 0 gt { 1 } { 1 2 } ifelse }", {1}, false},
        {"{ dup 0 gt { 1 } { true } ifelse }", {-1}, false},
        // Errors, found at compile time or when the code runs.
        {"{ 0 idiv }", {7}, false},
        {"{ idiv }", {7, 0}, false},
        {"{ idiv }", {7, 2}, true},
        {"{ mod }", {-7, 0.5}, false},
        {"{ pop pop pop }", {1, 2}, false},
        {"{ dup 0 gt { pop pop pop } if }", {1, -1}, true},
        {"{ dup 0 gt { pop pop pop } if }", {-1, 1}, false},
        {"{ true add }", {1}, false},
        {"{ 0 0 div copy }", {1}, false},
        {"{ 1 { 2 } if }", {}, false},
    };
    for (const Case& c : cases) {
        const Comparison result = Compare(c.program, c.inputs);
        EXPECT_EQ(result.evaluated, result.general) << c.program;
        EXPECT_EQ(result.compiled, c.compiled) << c.program;
    }
}

// Compiled code carries a value from one step to the next outside the frame: operands taken the
// other way round (non-commuting operators, comparisons with NaN), chains of such steps, and the
// step after a branch, which must not take what the way not run computed.
TEST(Type4Compiled, ValuesCarriedFromStepToStep) {
    struct Case {
        const char* program;
        std::size_t inputs;
    };
    const Case cases[] = {
        {"{ dup mul 1 exch sub }", 1},
        {"{ dup mul 1 exch div }", 1},
        {"{ dup mul 2 exch atan }", 1},
        {"{ 3 add 7 exch mod }", 1},
        {"{ 3 add 7 exch idiv }", 1},
        {"{ exch 1 add gt }", 2},
        {"{ exch 1 add le }", 2},
        {"{ 1 add 2 copy lt { mul } { sub } ifelse }", 2},
        {"{ 1 add 2 copy ge { exch } if sub }", 2},
        {"{ exch 0.5 mul 2 copy ne { add } { div } ifelse }", 2},
        {"{ 1 add 2 mul 3 sub abs neg 0.5 exp 7 exch sub }", 1},
        {"{ dup 0 gt { 2 mul } if 1 add }", 1},
        {"{ dup 0 gt { 2 mul } { 3 add } ifelse neg }", 1},
        {"{ 2 copy add 3 1 roll mul 2 copy sub 3 1 roll div }", 2},
        {"{ cvi 3 and 1 exch bitshift 1 add }", 1},
    };
    const double values[] = {0.5, -3, 2, -0.0, 1e300, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const Case& c : cases) {
        int compiled = 0;
        for (double x : values) {
            for (double y : values) {
                std::vector<double> inputs{x, y};
                inputs.resize(c.inputs);
                const Comparison result = Compare(c.program, inputs);
                EXPECT_EQ(result.evaluated, result.general) << c.program << " on " << x << " " << y;
                compiled += result.compiled;
            }
        }
        EXPECT_GT(compiled, 0) << c.program;
    }
}

TEST(Type4Compiled, LimitsHoldOnEitherPath) {
    // Recursion through the stack and work beyond the limit: the compiler gives up or leaves the
    // call, and the general form raises the error.
    const std::string recursion = "{ { dup true exch if } dup true exch if }";
    const std::string work = "{ 20 { exch dup 0 gt { 1 sub exch 2 copy dup true exch if dup true exch if }"
                             " { pop pop } ifelse } dup true exch if }";
    for (const std::string& program : {recursion, work}) {
        const Comparison result = Compare(program, {1});
        EXPECT_EQ(result.evaluated, result.general) << program;
        EXPECT_FALSE(result.compiled) << program;
        EXPECT_EQ(result.general.rfind("error", 0), 0u) << program;
    }
    // A stack that grows past its bound inside a branch.
    std::string pushes = "{ dup 0 gt {";
    for (std::size_t i = 0; i < kType4StackLimit; ++i) pushes += " 1";
    pushes += " } if }";
    for (double input : {1.0, -1.0}) {
        const Comparison result = Compare(pushes, {input});
        EXPECT_EQ(result.evaluated, result.general);
        EXPECT_EQ(result.compiled, input < 0);
    }
}

TEST(Type4Compiled, NumbersInAndOut) {
    const auto procedure = Tokenize("{ 2 copy add 3 1 roll mul }");
    const double inputs[] = {3, 4};
    double outputs[2] = {0, 0};
    EXPECT_EQ(EvaluateType4(procedure, inputs, outputs), 2u);
    EXPECT_EQ(outputs[0], 7);
    EXPECT_EQ(outputs[1], 12);
    // Only the top ones are read; when fewer are left, nothing is written.
    double top[1] = {0};
    EXPECT_EQ(EvaluateType4(procedure, inputs, top), 2u);
    EXPECT_EQ(top[0], 12);
    double three[3] = {-1, -1, -1};
    EXPECT_EQ(EvaluateType4(procedure, inputs, three), 2u);
    EXPECT_EQ(three[0], -1);
    // A boolean among the outputs is refused as the real accessor refuses it; under them it is not read.
    const auto compare = Tokenize("{ 2 copy gt 3 1 roll add }");
    EXPECT_THROW(EvaluateType4(compare, inputs, outputs), WrongOpTypeRequested);
    EXPECT_EQ(EvaluateType4(compare, inputs, top), 2u);
    EXPECT_EQ(top[0], 7);
    // The general form's errors, and a procedure of the wrong kind.
    EXPECT_THROW(EvaluateType4(Tokenize("{ pop pop pop }"), inputs, outputs), StackViolation);
    EXPECT_THROW(EvaluateType4(MakeReal(1), inputs, outputs), WrongOpTypeProvided);
    // More inputs than are compiled for take the general form.
    const std::vector<double> many(kType4CompiledInputLimit + 1, 2.0);
    EXPECT_EQ(EvaluateType4(Tokenize("{ add }"), many, top), kType4CompiledInputLimit);
    EXPECT_EQ(top[0], 4);
}

}  // namespace
