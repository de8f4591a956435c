#pragma once
// The forms in which the evaluator runs a calculator procedure, made once per procedure on its
// first evaluation and kept with it:
// - the general form, one instruction per element, which runs any program on any stack;
// - compiled forms, one per number of real inputs a caller has run the procedure on, in which the
//   stack is gone: every place of it has been given a register at compile time, the stack
//   operators have become renamings, and conditionals have become branches or selections.

#include "graphics/pdfcalc/PDFOperand.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace PDFParser {

struct Type4Instruction {
    // Operator codes 0 to 41, then these.
    enum : std::int32_t {
        kPushReal = 42,
        kPushBool,
        kPushProcedure,
        kRefuseGeneral,  // a string, array, dictionary or content operator
        kRefuseUnknown,  // a name, an unknown kind or operator code, a missing element
    };
    double value;         // of a real or boolean literal
    std::uintptr_t tag;   // of a literal: the evaluator's tag of the element
    std::int32_t op;
};

// One step of compiled code: registers `to`, `a`, `b`, `c` of a frame of doubles (booleans are 0
// and 1), and an accumulator that carries each computed value on to the next step without a trip
// through the frame; `jump` is relative to the step itself.
struct Type4Step {
    enum Op : std::uint8_t {
        // Steps that compute: to = f(a), to = f(a, b), to = a ? b : c; each leaves its result in
        // the accumulator too.
        kAbs, kCeiling, kCos, kFloor, kLn, kLog, kNeg, kRound, kSin, kSqrt, kTruncate, kNot, kNotBool, kMove,
        kAdd, kAtan, kDiv, kExp, kMul, kSub, kBitshift, kIdiv, kMod, kAnd, kOr, kXor, kAndBool, kOrBool, kXorBool,
        kEq, kNe, kGe, kGt, kLe, kLt,
        kSelect,
        // Jumps unless a, unless a >= b, ...
        kJumpUnless, kJumpUnlessGe, kJumpUnlessGt, kJumpUnlessLe, kJumpUnlessLt,
        // The same steps in the same order, their operand a taken from the accumulator, where the
        // step just before computed it.
        kAbsAcc, kCeilingAcc, kCosAcc, kFloorAcc, kLnAcc, kLogAcc, kNegAcc, kRoundAcc, kSinAcc, kSqrtAcc, kTruncateAcc,
        kNotAcc, kNotBoolAcc, kMoveAcc,
        kAddAcc, kAtanAcc, kDivAcc, kExpAcc, kMulAcc, kSubAcc, kBitshiftAcc, kIdivAcc, kModAcc, kAndAcc, kOrAcc, kXorAcc,
        kAndBoolAcc, kOrBoolAcc, kXorBoolAcc, kEqAcc, kNeAcc, kGeAcc, kGtAcc, kLeAcc, kLtAcc,
        kSelectAcc,
        kJumpUnlessAcc, kJumpUnlessGeAcc, kJumpUnlessGtAcc, kJumpUnlessLeAcc, kJumpUnlessLtAcc,
        // to = a - accumulator, a / accumulator
        kSubFromAcc, kDivFromAcc,
        kJump,
        kBail,  // leave the call to the general form
        kEnd,
    };
    static constexpr int kFromAccumulator = kAbsAcc - kAbs;
    Op op;
    std::uint16_t to, a, b, c;
    std::int32_t jump;
};

// Where an operand a compiled program leaves comes from, so that operands it did not compute come
// back as the very same objects.
struct Type4Origin {
    enum Kind : std::uint8_t { kComputed, kInput, kLiteral } kind;
    std::size_t input;           // kInput: its place on the caller's stack
    const OperandPtr* literal;   // kLiteral: the element of a procedure
};

struct Type4Compiled {
    std::size_t inputs = 0;       // registers 0 .. inputs - 1, bottom first
    bool keepsOrigins = false;    // compiled for the operand stack rather than for plain numbers
    bool runnable = false;        // false: every call takes the general form
    std::vector<Type4Step> steps;
    std::vector<double> constants;  // registers inputs .. inputs + constants.size() - 1
    std::size_t registers = 0;
    struct Result {
        OperandKind kind;               // Real, Bool or Expression
        std::uint16_t value;            // register of a real or boolean
        std::uint16_t origin;           // register holding the index of its origin (keepsOrigins)
        const OperandPtr* procedure;    // Expression: the element it is
    };
    std::vector<Result> results;  // bottom first
    std::size_t realsOnTop = 0;   // how many of the results, from the top down, are all reals
    std::vector<Type4Origin> origins;
    std::uint64_t serial = 0;     // one number for each compiled form the process makes
    const Type4Compiled* next = nullptr;
};

struct Type4Program {
    Type4Program() = default;
    Type4Program(const Type4Program&) = delete;
    Type4Program& operator=(const Type4Program&) = delete;
    ~Type4Program();

    std::vector<Type4Instruction> instructions;
    // The compiled forms made so far, newest first; each is immutable once in the list.
    mutable std::atomic<const Type4Compiled*> compiled{nullptr};
};

}  // namespace PDFParser
