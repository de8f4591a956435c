#pragma once
// What each of the calculator's 42 operators does, as data: the general evaluator and the
// compiler each have one handler per kind of work, and a row here gives an operator its kind
// with the arithmetic and the compiled step it computes with.

#include "graphics/pdfcalc/Type4Operations.h"
#include "graphics/pdfcalc/Type4Program.h"
#include "graphics/pdfcalc/Type4Tokenizer.h"

#include <cstdint>

namespace PDFParser {

struct Type4Rule {
    enum Kind : std::uint8_t {
        kUnary,     // a real to the real `unary` makes of it
        kConvert,   // cvi, cvr: the real on top as a new operand (`unary` is the identity)
        kBinary,    // two reals to the real `binary` makes of them, the top one second
        kCompare,   // two reals to the boolean `binary` makes of them (1 or 0)
        kDivide,    // idiv, mod: kBinary once the divisor (and the quotient of idiv) is accepted
        kBitwise,   // and, or, xor: two reals bitwise (`binary`, `step`) or two booleans (`logic`, `boolStep`)
        kEquality,  // eq, ne: two operands of one kind, to `value` where they are equal (`binary` for reals)
        kNot,       // a real bitwise (`unary`, `step`) or a boolean
        kBoolean,   // true, false: the boolean `value`
        kIf,
        kIfElse,
        kCopy,
        kDup,
        kExch,
        kIndex,
        kPop,
        kRoll,
    };
    Kind kind;
    Type4Step::Op step = Type4Step::kEnd;  // the compiled step of a computing operator
    double (*unary)(double) = nullptr;
    double (*binary)(double, double) = nullptr;
    Type4Step::Op boolStep = Type4Step::kEnd;
    double (*logic)(double, double) = nullptr;
    bool value = false;
};

namespace Type4Math {

inline double Identity(double a) noexcept { return a; }
inline double Add(double a, double b) noexcept { return a + b; }
inline double Sub(double a, double b) noexcept { return a - b; }
inline double Mul(double a, double b) noexcept { return a * b; }
inline double Div(double a, double b) noexcept { return a / b; }
inline double Eq(double a, double b) noexcept { return a == b ? 1.0 : 0.0; }
inline double Ne(double a, double b) noexcept { return a == b ? 0.0 : 1.0; }
inline double Ge(double a, double b) noexcept { return a >= b ? 1.0 : 0.0; }
inline double Gt(double a, double b) noexcept { return a > b ? 1.0 : 0.0; }
inline double Le(double a, double b) noexcept { return a <= b ? 1.0 : 0.0; }
inline double Lt(double a, double b) noexcept { return a < b ? 1.0 : 0.0; }
inline double AndBool(double a, double b) noexcept { return (a != 0 && b != 0) ? 1.0 : 0.0; }
inline double OrBool(double a, double b) noexcept { return (a != 0 || b != 0) ? 1.0 : 0.0; }
inline double XorBool(double a, double b) noexcept { return (a != 0) != (b != 0) ? 1.0 : 0.0; }

}  // namespace Type4Math

// By operator code (Type4Operator).
inline constexpr Type4Rule kType4Rules[kType4OperatorCount] = {
    /* abs      */ {Type4Rule::kUnary, Type4Step::kAbs, Type4Math::Abs},
    /* add      */ {Type4Rule::kBinary, Type4Step::kAdd, nullptr, Type4Math::Add},
    /* atan     */ {Type4Rule::kBinary, Type4Step::kAtan, nullptr, Type4Math::Atan},
    /* ceiling  */ {Type4Rule::kUnary, Type4Step::kCeiling, Type4Math::Ceiling},
    /* cos      */ {Type4Rule::kUnary, Type4Step::kCos, Type4Math::Cos},
    /* cvi      */ {Type4Rule::kConvert, Type4Step::kEnd, Type4Math::Identity},
    /* cvr      */ {Type4Rule::kConvert, Type4Step::kEnd, Type4Math::Identity},
    /* div      */ {Type4Rule::kBinary, Type4Step::kDiv, nullptr, Type4Math::Div},
    /* exp      */ {Type4Rule::kBinary, Type4Step::kExp, nullptr, Type4Math::Exp},
    /* floor    */ {Type4Rule::kUnary, Type4Step::kFloor, Type4Math::Floor},
    /* idiv     */ {Type4Rule::kDivide, Type4Step::kIdiv, nullptr, Type4Math::Idiv},
    /* ln       */ {Type4Rule::kUnary, Type4Step::kLn, Type4Math::Ln},
    /* log      */ {Type4Rule::kUnary, Type4Step::kLog, Type4Math::Log},
    /* mod      */ {Type4Rule::kDivide, Type4Step::kMod, nullptr, Type4Math::Mod},
    /* mul      */ {Type4Rule::kBinary, Type4Step::kMul, nullptr, Type4Math::Mul},
    /* neg      */ {Type4Rule::kUnary, Type4Step::kNeg, Type4Math::Neg},
    /* round    */ {Type4Rule::kUnary, Type4Step::kRound, Type4Math::Round},
    /* sin      */ {Type4Rule::kUnary, Type4Step::kSin, Type4Math::Sin},
    /* sqrt     */ {Type4Rule::kUnary, Type4Step::kSqrt, Type4Math::Sqrt},
    /* sub      */ {Type4Rule::kBinary, Type4Step::kSub, nullptr, Type4Math::Sub},
    /* truncate */ {Type4Rule::kUnary, Type4Step::kTruncate, Type4Math::Truncate},
    /* and      */ {Type4Rule::kBitwise, Type4Step::kAnd, nullptr, Type4Math::And, Type4Step::kAndBool, Type4Math::AndBool},
    /* bitshift */ {Type4Rule::kBinary, Type4Step::kBitshift, nullptr, Type4Math::Bitshift},
    /* eq       */ {.kind = Type4Rule::kEquality, .step = Type4Step::kEq, .binary = Type4Math::Eq, .value = true},
    /* false    */ {.kind = Type4Rule::kBoolean, .value = false},
    /* ge       */ {Type4Rule::kCompare, Type4Step::kGe, nullptr, Type4Math::Ge},
    /* gt       */ {Type4Rule::kCompare, Type4Step::kGt, nullptr, Type4Math::Gt},
    /* le       */ {Type4Rule::kCompare, Type4Step::kLe, nullptr, Type4Math::Le},
    /* lt       */ {Type4Rule::kCompare, Type4Step::kLt, nullptr, Type4Math::Lt},
    /* ne       */ {.kind = Type4Rule::kEquality, .step = Type4Step::kNe, .binary = Type4Math::Ne, .value = false},
    /* not      */ {Type4Rule::kNot, Type4Step::kNot, Type4Math::Not},
    /* or       */ {Type4Rule::kBitwise, Type4Step::kOr, nullptr, Type4Math::Or, Type4Step::kOrBool, Type4Math::OrBool},
    /* true     */ {.kind = Type4Rule::kBoolean, .value = true},
    /* xor      */ {Type4Rule::kBitwise, Type4Step::kXor, nullptr, Type4Math::Xor, Type4Step::kXorBool, Type4Math::XorBool},
    /* if       */ {Type4Rule::kIf},
    /* ifelse   */ {Type4Rule::kIfElse},
    /* copy     */ {Type4Rule::kCopy},
    /* dup      */ {Type4Rule::kDup},
    /* exch     */ {Type4Rule::kExch},
    /* index    */ {Type4Rule::kIndex},
    /* pop      */ {Type4Rule::kPop},
    /* roll     */ {Type4Rule::kRoll},
};

// Every row has what its kind computes with: a row left out would run a null function.
inline constexpr bool Type4RulesComplete() noexcept {
    for (const Type4Rule& rule : kType4Rules) {
        switch (rule.kind) {
        case Type4Rule::kUnary:
            if (rule.step == Type4Step::kEnd) return false;
            [[fallthrough]];
        case Type4Rule::kConvert:
            if (rule.unary == nullptr) return false;
            break;
        case Type4Rule::kBitwise:
            if (rule.logic == nullptr || rule.boolStep == Type4Step::kEnd) return false;
            [[fallthrough]];
        case Type4Rule::kBinary:
        case Type4Rule::kCompare:
        case Type4Rule::kDivide:
        case Type4Rule::kEquality:
            if (rule.binary == nullptr || rule.step == Type4Step::kEnd) return false;
            break;
        default: break;
        }
    }
    return kType4Rules[kType4OperatorCount - 1].kind == Type4Rule::kRoll;
}
static_assert(Type4RulesComplete());

}  // namespace PDFParser
