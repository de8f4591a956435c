#include "graphics/pdfcalc/Type4Compiler.h"

#include "graphics/pdfcalc/Type4Evaluator.h"
#include "graphics/pdfcalc/Type4Operations.h"
#include "graphics/pdfcalc/Type4Rules.h"
#include "graphics/pdfcalc/Type4Tokenizer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

namespace PDFParser {

namespace {

namespace M = Type4Math;
using Op = Type4Step::Op;

// Registers while compiling: inputs and computed values are numbered upwards from 0 in the order
// they are made (so a register made inside a branch is known by its number), constants apart
// with the top bit set. Finishing lays them out as inputs, constants, the rest.
using Reg = std::uint32_t;
constexpr Reg kConstantBit = 0x8000'0000u;
constexpr Reg kNoRegister = 0xFFFF'FFFFu;

// Bounds on the compiler's own work, so that hostile programs (a procedure running itself through
// the stack, say) cost little to give up on: elements compiled, counting each inlined run anew,
// registers of a frame and steps of code.
constexpr std::size_t kElementBudget = 200'000;
constexpr std::size_t kRegisterLimit = 0xFFFF;
constexpr std::size_t kStepLimit = 200'000;

struct GiveUp {};

// One place of the stack as the compiler sees it.
struct Place {
    OperandKind kind = OperandKind::Real;  // Real, Bool or Expression
    Reg value = kNoRegister;               // Real, Bool
    Reg origin = kNoRegister;              // Real, Bool, when origins are kept: holds an origin index
    const OperandPtr* procedure = nullptr; // Expression
};

struct State {
    std::vector<Place> stack;
    std::size_t work = 0;  // counted as the general form counts it, the most over the ways here
    bool live = true;      // false once every way here has left for the general form
};

// Code in the making. Jumps are relative, so pieces compiled apart can be joined as they are.
struct Code {
    std::vector<Type4Step> steps;
    bool endIsTarget = false;  // a jump lands at the end, so the last step may not be fused away

    void Emit(Op op, Reg to, Reg a, Reg b, Reg c, std::int32_t jump) {
        steps.push_back(Type4Step{op, 0, 0, 0, 0, jump});
        pending.push_back({to, a, b, c});
        endIsTarget = false;
    }
    void Append(Code&& other) {
        if (other.steps.empty()) return;
        steps.insert(steps.end(), other.steps.begin(), other.steps.end());
        pending.insert(pending.end(), other.pending.begin(), other.pending.end());
        endIsTarget = other.endIsTarget;
    }
    std::int32_t Size() const { return static_cast<std::int32_t>(steps.size()); }

    // The registers of each step as compiled, laid out when the code is finished.
    struct Registers {
        Reg to, a, b, c;
    };
    std::vector<Registers> pending;
};

bool IsComparison(Op op) { return op == Op::kGe || op == Op::kGt || op == Op::kLe || op == Op::kLt; }
Op JumpUnlessFor(Op comparison) {
    switch (comparison) {
    case Op::kGe: return Op::kJumpUnlessGe;
    case Op::kGt: return Op::kJumpUnlessGt;
    case Op::kLe: return Op::kJumpUnlessLe;
    default: return Op::kJumpUnlessLt;
    }
}

bool IsJump(Op op) { return op == Op::kJump || (op >= Op::kJumpUnless && op <= Op::kJumpUnlessLt); }
// Steps that leave a value in the accumulator, whichever operand they took from it.
bool Computes(Op op) {
    return op <= Op::kSelect || (op >= Op::kAbsAcc && op <= Op::kSelectAcc) || op == Op::kSubFromAcc || op == Op::kDivFromAcc;
}
// The plain form of a step, before it was made to take an operand from the accumulator.
bool IsPlain(Op op) { return op <= Op::kJumpUnlessLt; }
bool Commutes(Op op) {
    switch (op) {
    case Op::kAdd: case Op::kMul: case Op::kAnd: case Op::kOr: case Op::kXor:
    case Op::kAndBool: case Op::kOrBool: case Op::kXorBool: case Op::kEq: case Op::kNe:
        return true;
    default:
        return false;
    }
}
bool TakesTwo(Op op) { return (op >= Op::kAdd && op <= Op::kLt) || (op >= Op::kJumpUnlessGe && op <= Op::kJumpUnlessLt); }
// The comparison with its operands the other way round: a > b is b < a, also for NaN.
Op Mirrored(Op op) {
    switch (op) {
    case Op::kGe: return Op::kLe;
    case Op::kGt: return Op::kLt;
    case Op::kLe: return Op::kGe;
    case Op::kLt: return Op::kGt;
    case Op::kJumpUnlessGe: return Op::kJumpUnlessLe;
    case Op::kJumpUnlessGt: return Op::kJumpUnlessLt;
    case Op::kJumpUnlessLe: return Op::kJumpUnlessGe;
    case Op::kJumpUnlessLt: return Op::kJumpUnlessGt;
    default: return op;
    }
}
Op FromAccumulator(Op op) { return static_cast<Op>(op + Type4Step::kFromAccumulator); }

// Lets a step take the value the step just before it computed from the accumulator rather than
// from the frame, where no jump lands between them. Every computing step still writes the frame,
// so whatever else reads the value finds it there.
void UseAccumulator(std::vector<Type4Step>& steps) {
    std::vector<bool> landing(steps.size() + 1, false);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (IsJump(steps[i].op)) landing[i + static_cast<std::size_t>(steps[i].jump)] = true;
    }
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const Type4Step& before = steps[i - 1];
        Type4Step& step = steps[i];
        if (landing[i] || !Computes(before.op) || !IsPlain(step.op) || step.op == Op::kJump) continue;
        const std::uint16_t carried = before.to;
        if (step.a == carried) {
            step.op = FromAccumulator(step.op);
        } else if (TakesTwo(step.op) && step.b == carried) {
            if (Commutes(step.op) || Mirrored(step.op) != step.op) {
                std::swap(step.a, step.b);
                step.op = FromAccumulator(Mirrored(step.op));
            } else if (step.op == Op::kSub) {
                step.op = Op::kSubFromAcc;
            } else if (step.op == Op::kDiv) {
                step.op = Op::kDivFromAcc;
            }
        }
    }
}

class Compiler {
public:
    Compiler(std::size_t inputs, bool keepOrigins) : fInputs(inputs), fKeepOrigins(keepOrigins), fNext(static_cast<Reg>(inputs)) {
        fResult = std::make_unique<Type4Compiled>();
        fResult->inputs = inputs;
        fResult->keepsOrigins = keepOrigins;
        fResult->origins.push_back({Type4Origin::kComputed, 0, nullptr});
        for (std::size_t i = 0; i < inputs; ++i) fResult->origins.push_back({Type4Origin::kInput, i, nullptr});
    }

    std::unique_ptr<Type4Compiled> Compile(const TExpression& procedure) {
        State state;
        for (std::size_t i = 0; i < fInputs; ++i) {
            state.stack.push_back(Place{OperandKind::Real, static_cast<Reg>(i), OriginConstant(1 + i), nullptr});
        }
        Code code;
        try {
            RunProcedure(procedure, -1, state, code);
            // Every way through leaves for the general form: nothing to gain from running this.
            if (!state.live) return NotRunnable();
            Emit(code, Op::kEnd);
            Finish(state, std::move(code));
        } catch (const GiveUp&) {
            return NotRunnable();
        }
        return std::move(fResult);
    }

private:
    std::unique_ptr<Type4Compiled> NotRunnable() {
        auto result = std::make_unique<Type4Compiled>();
        result->inputs = fInputs;
        result->keepsOrigins = fKeepOrigins;
        return result;
    }

    Reg Fresh() {
        if (fNext >= kRegisterLimit) throw GiveUp{};
        return fNext++;
    }
    Reg Constant(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        const auto [it, added] = fConstants.try_emplace(bits, static_cast<Reg>(fResult->constants.size()));
        if (added) {
            if (fResult->constants.size() >= kRegisterLimit) throw GiveUp{};
            fResult->constants.push_back(value);
        }
        return kConstantBit | it->second;
    }
    Reg OriginConstant(std::size_t index) { return fKeepOrigins ? Constant(static_cast<double>(index)) : kNoRegister; }
    Reg LiteralOrigin(const OperandPtr& element) {
        if (!fKeepOrigins) return kNoRegister;
        const auto [it, added] = fLiterals.try_emplace(&element, fResult->origins.size());
        if (added) fResult->origins.push_back({Type4Origin::kLiteral, 0, &element});
        return OriginConstant(it->second);
    }
    Reg Computed() { return OriginConstant(0); }

    bool IsConstant(Reg r) const { return r != kNoRegister && (r & kConstantBit) != 0; }
    double ValueOf(Reg r) const { return fResult->constants[r & ~kConstantBit]; }

    Place RealPlace(Reg value, Reg origin) const { return Place{OperandKind::Real, value, origin, nullptr}; }
    Place BoolPlace(Reg value, Reg origin) const { return Place{OperandKind::Bool, value, origin, nullptr}; }

    // Every step is made here, so that the code's size stays bounded.
    void Emit(Code& code, Op op, Reg to = kNoRegister, Reg a = kNoRegister, Reg b = kNoRegister, Reg c = kNoRegister,
              std::int32_t jump = 0) {
        if (++fSteps > kStepLimit) throw GiveUp{};
        code.Emit(op, to, a, b, c, jump);
    }

    void Bail(State& state, Code& code) {
        Emit(code, Op::kBail);
        state.live = false;
    }
    // Adds work as the general form does; beyond its limit the general form raises the error.
    bool AddWork(State& state, Code& code, std::size_t units) {
        state.work += units;
        if (state.work <= kType4WorkLimit) return true;
        Bail(state, code);
        return false;
    }
    bool Push(State& state, Code& code, const Place& place) {
        if (state.stack.size() >= kType4StackLimit) {
            Bail(state, code);
            return false;
        }
        state.stack.push_back(place);
        return true;
    }

    // A run of `procedure` nested `depth` deep (-1 for the procedure called).
    void RunProcedure(const TExpression& procedure, int depth, State& state, Code& code) {
        if (depth >= kType4NestingLimit) return Bail(state, code);
        const OperandSequence& elements = procedure.Elements();
        Charge(elements.size());
        if (!AddWork(state, code, elements.size())) return;
        for (const OperandPtr& element : elements) {
            if (!state.live) return;
            Element(element, depth + 1, state, code);
        }
    }

    void Element(const OperandPtr& element, int depth, State& state, Code& code) {
        if (!element) return Bail(state, code);
        switch (element->Kind()) {
        case OperandKind::Real:
            Push(state, code, RealPlace(Constant(static_cast<const TReal&>(*element).Value()), LiteralOrigin(element)));
            return;
        case OperandKind::Bool:
            Push(state, code, BoolPlace(Constant(static_cast<const TBool&>(*element).Value() ? 1 : 0), LiteralOrigin(element)));
            return;
        case OperandKind::Expression:
            Push(state, code, Place{OperandKind::Expression, kNoRegister, kNoRegister, &element});
            return;
        case OperandKind::Operator4: {
            const int operatorCode = static_cast<const TOperator4&>(*element).Code();
            if (operatorCode < 0 || operatorCode >= kType4OperatorCount) return Bail(state, code);
            return Operator(operatorCode, depth, state, code);
        }
        default:
            return Bail(state, code);
        }
    }

    // Operators on reals, read from the top: the result is folded when every operand is known.
    void Unary(State& state, Code& code, Op op, double (*f)(double)) {
        if (state.stack.empty() || state.stack.back().kind != OperandKind::Real) return Bail(state, code);
        Place& place = state.stack.back();
        if (IsConstant(place.value)) {
            place = RealPlace(Constant(f(ValueOf(place.value))), Computed());
            return;
        }
        const Reg to = Fresh();
        Emit(code, op, to, place.value);
        place = RealPlace(to, Computed());
    }
    void Binary(State& state, Code& code, Op op, OperandKind kind, OperandKind result, double (*f)(double, double)) {
        std::vector<Place>& stack = state.stack;
        if (stack.size() < 2 || stack.back().kind != kind || stack[stack.size() - 2].kind != kind) return Bail(state, code);
        const Reg b = stack.back().value;
        stack.pop_back();
        const Reg a = stack.back().value;
        if ((op == Op::kIdiv || op == Op::kMod) && IsConstant(b) && M::DividesByZero(ValueOf(b))) return Bail(state, code);
        if (op == Op::kIdiv && IsConstant(a) && IsConstant(b) && M::QuotientOverflows(ValueOf(a), ValueOf(b)))
            return Bail(state, code);
        Reg to;
        if (IsConstant(a) && IsConstant(b)) {
            to = Constant(f(ValueOf(a), ValueOf(b)));
        } else {
            to = Fresh();
            Emit(code, op, to, a, b);
        }
        stack.back() = Place{result, to, Computed(), nullptr};
    }

    // The count of "copy", "index" or "roll", popped; false (having left for the general form)
    // unless it is a real known here, neither negative nor NaN.
    bool Count(State& state, Code& code, std::uint64_t& count) {
        const Place place = state.stack.back();
        state.stack.pop_back();
        if (place.kind != OperandKind::Real || !IsConstant(place.value)) {
            Bail(state, code);
            return false;
        }
        const double value = ValueOf(place.value);
        if (!(value >= 0)) {
            Bail(state, code);
            return false;
        }
        count = value >= 0x1p64 ? UINT64_MAX : static_cast<std::uint64_t>(value);
        return true;
    }

    // The operator of `operatorCode` by the kind of its rule (Type4Rule).
    void Operator(int operatorCode, int depth, State& state, Code& code) {
        const Type4Rule& rule = kType4Rules[operatorCode];
        switch (rule.kind) {
        case Type4Rule::kUnary: return Unary(state, code, rule.step, rule.unary);
        case Type4Rule::kConvert: return Convert(state, code);
        case Type4Rule::kBinary:
        case Type4Rule::kDivide: return Binary(state, code, rule.step, OperandKind::Real, OperandKind::Real, rule.binary);
        case Type4Rule::kCompare: return Binary(state, code, rule.step, OperandKind::Real, OperandKind::Bool, rule.binary);
        case Type4Rule::kBitwise: return Bitwise(state, code, rule);
        case Type4Rule::kEquality: return Equality(state, code, rule);
        case Type4Rule::kNot: return Not(state, code);
        case Type4Rule::kBoolean: Push(state, code, BoolPlace(Constant(rule.value ? 1 : 0), Computed())); return;
        case Type4Rule::kIf: return RunIf(depth, state, code);
        case Type4Rule::kIfElse: return RunIfElse(depth, state, code);
        case Type4Rule::kCopy: return Copy(state, code);
        case Type4Rule::kDup: return Dup(state, code);
        case Type4Rule::kExch: return Exch(state, code);
        case Type4Rule::kIndex: return Index(state, code);
        case Type4Rule::kPop: return Pop(state, code);
        case Type4Rule::kRoll: return Roll(state, code);
        }
    }

    // The same number as a new operand.
    void Convert(State& state, Code& code) {
        std::vector<Place>& stack = state.stack;
        if (stack.empty() || stack.back().kind != OperandKind::Real) return Bail(state, code);
        stack.back().origin = Computed();
    }
    // Two reals bitwise or two booleans logically, by the kind of the top one.
    void Bitwise(State& state, Code& code, const Type4Rule& rule) {
        const std::vector<Place>& stack = state.stack;
        if (stack.size() < 2) return Bail(state, code);
        const OperandKind kind = stack.back().kind;
        if (kind == OperandKind::Real) return Binary(state, code, rule.step, kind, kind, rule.binary);
        if (kind == OperandKind::Bool) return Binary(state, code, rule.boolStep, kind, kind, rule.logic);
        return Bail(state, code);
    }
    void Equality(State& state, Code& code, const Type4Rule& rule) {
        std::vector<Place>& stack = state.stack;
        if (stack.size() < 2) return Bail(state, code);
        const OperandKind kind = stack.back().kind;
        if (stack[stack.size() - 2].kind != kind) return Bail(state, code);
        if (kind == OperandKind::Expression) {
            // The same elements, object for object: known here.
            const OperandSequence& x = (*stack[stack.size() - 2].procedure)->Expression();
            const OperandSequence& y = (*stack.back().procedure)->Expression();
            const bool equal = x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(),
                [](const OperandPtr& p, const OperandPtr& q) { return p.get() == q.get(); });
            stack.pop_back();
            stack.back() = BoolPlace(Constant(equal == rule.value ? 1 : 0), Computed());
            return;
        }
        return Binary(state, code, rule.step, kind, OperandKind::Bool, rule.binary);
    }
    void Not(State& state, Code& code) {
        std::vector<Place>& stack = state.stack;
        if (stack.empty()) return Bail(state, code);
        if (stack.back().kind == OperandKind::Real) return Unary(state, code, Op::kNot, M::Not);
        if (stack.back().kind != OperandKind::Bool) return Bail(state, code);
        Place& place = stack.back();
        if (IsConstant(place.value)) {
            place = BoolPlace(Constant(ValueOf(place.value) == 0 ? 1 : 0), Computed());
            return;
        }
        const Reg to = Fresh();
        Emit(code, Op::kNotBool, to, place.value);
        place = BoolPlace(to, Computed());
    }
    // A known condition runs its procedure or none here; another becomes a branch.
    void RunIf(int depth, State& state, Code& code) {
        std::vector<Place>& stack = state.stack;
        if (stack.size() < 2 || stack.back().kind != OperandKind::Expression || stack[stack.size() - 2].kind != OperandKind::Bool) {
            return Bail(state, code);
        }
        const TExpression& then = Procedure(stack.back());
        const Reg condition = stack[stack.size() - 2].value;
        stack.resize(stack.size() - 2);
        if (IsConstant(condition)) {
            if (ValueOf(condition) != 0) RunProcedure(then, depth, state, code);
            return;
        }
        return If(condition, then, depth, state, code);
    }
    void RunIfElse(int depth, State& state, Code& code) {
        std::vector<Place>& stack = state.stack;
        if (stack.size() < 3 || stack.back().kind != OperandKind::Expression ||
            stack[stack.size() - 2].kind != OperandKind::Expression || stack[stack.size() - 3].kind != OperandKind::Bool) {
            return Bail(state, code);
        }
        const TExpression& otherwise = Procedure(stack.back());
        const TExpression& then = Procedure(stack[stack.size() - 2]);
        const Reg condition = stack[stack.size() - 3].value;
        stack.resize(stack.size() - 3);
        if (IsConstant(condition)) return RunProcedure(ValueOf(condition) != 0 ? then : otherwise, depth, state, code);
        return IfElse(condition, then, otherwise, depth, state, code);
    }
    // The stack operators move places: no code, once their counts are known.
    void Copy(State& state, Code& code) {
        std::vector<Place>& stack = state.stack;
        if (stack.empty()) return Bail(state, code);
        std::uint64_t n = 0;
        if (!Count(state, code, n) || n == 0) return;
        if (n > stack.size() || stack.size() + n > kType4StackLimit) return Bail(state, code);
        if (!AddWork(state, code, n)) return;
        const std::vector<Place> group(stack.end() - static_cast<std::ptrdiff_t>(n), stack.end());
        stack.insert(stack.end(), group.begin(), group.end());
    }
    void Dup(State& state, Code& code) {
        if (state.stack.empty()) return Bail(state, code);
        Push(state, code, Place(state.stack.back()));
    }
    void Exch(State& state, Code& code) {
        std::vector<Place>& stack = state.stack;
        if (stack.size() < 2) return Bail(state, code);
        std::swap(stack.back(), stack[stack.size() - 2]);
    }
    void Index(State& state, Code& code) {
        std::vector<Place>& stack = state.stack;
        if (stack.empty()) return Bail(state, code);
        std::uint64_t n = 0;
        if (!Count(state, code, n)) return;
        if (n >= stack.size()) return Bail(state, code);
        Push(state, code, Place(stack[stack.size() - 1 - n]));
    }
    void Pop(State& state, Code& code) {
        if (state.stack.empty()) return Bail(state, code);
        state.stack.pop_back();
    }
    void Roll(State& state, Code& code) {
        std::vector<Place>& stack = state.stack;
        if (stack.size() < 2) return Bail(state, code);
        const Place shift = stack.back();
        stack.pop_back();
        if (shift.kind != OperandKind::Real || !IsConstant(shift.value)) return Bail(state, code);
        const std::int32_t j = M::Trunc32(ValueOf(shift.value));
        std::uint64_t n = 0;
        if (!Count(state, code, n)) return;
        if (n > stack.size()) return Bail(state, code);
        if (n == 0 || !AddWork(state, code, n)) return;
        std::int64_t right = j % static_cast<std::int64_t>(n);
        if (right < 0) right += static_cast<std::int64_t>(n);
        const auto first = stack.end() - static_cast<std::ptrdiff_t>(n);
        std::rotate(first, stack.end() - right, stack.end());
    }

    static const TExpression& Procedure(const Place& place) { return static_cast<const TExpression&>(**place.procedure); }

    // Both ways rejoin with the same depth and kinds, the same procedures in the same places.
    static bool Compatible(const State& a, const State& b) {
        if (a.stack.size() != b.stack.size()) return false;
        for (std::size_t i = 0; i < a.stack.size(); ++i) {
            const Place& x = a.stack[i];
            const Place& y = b.stack[i];
            if (x.kind != y.kind) return false;
            if (x.kind == OperandKind::Expression && x.procedure != y.procedure) return false;
        }
        return true;
    }

    // The registers two rejoining ways hold in the same place, where they differ.
    struct Pair {
        Reg a, b;
        bool operator<(const Pair& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    std::vector<Pair> DifferingPairs(const State& a, const State& b) const {
        std::vector<Pair> pairs;
        for (std::size_t i = 0; i < a.stack.size(); ++i) {
            const Place& x = a.stack[i];
            const Place& y = b.stack[i];
            if (x.kind == OperandKind::Expression) continue;
            if (x.value != y.value) pairs.push_back({x.value, y.value});
            if (fKeepOrigins && x.origin != y.origin) pairs.push_back({x.origin, y.origin});
        }
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end(), [](const Pair& p, const Pair& q) { return p.a == q.a && p.b == q.b; }), pairs.end());
        return pairs;
    }
    // Renames the registers of `state` by `merged`, pair by pair.
    static void Rename(State& state, const State& other, const std::map<Pair, Reg>& merged) {
        for (std::size_t i = 0; i < state.stack.size(); ++i) {
            Place& x = state.stack[i];
            const Place& y = other.stack[i];
            if (x.kind == OperandKind::Expression) continue;
            if (x.value != y.value) x.value = merged.at({x.value, y.value});
            if (x.origin != y.origin) x.origin = merged.at({x.origin, y.origin});
        }
    }

    // A register made on one way (in [from, to)) that only one pair holds can take the other
    // way's value by one move on that way.
    static bool OwnedBy(Reg r, Reg from, Reg to, const std::vector<Pair>& pairs, bool first) {
        if (r == kNoRegister || (r & kConstantBit) || r < from || r >= to) return false;
        return std::count_if(pairs.begin(), pairs.end(), [&](const Pair& p) { return (first ? p.a : p.b) == r; }) == 1;
    }

    // The registers that two rejoining ways made, [from, to) on each.
    struct Made {
        Reg from = 0, to = 0;
    };
    // Gives each differing pair of registers one register in which the ways rejoin: a register
    // that only one way made and only that pair holds takes the other way's value by one move on
    // the other way; otherwise both ways move into a fresh one.
    std::map<Pair, Reg> MergeRegisters(const std::vector<Pair>& pairs, Code& codeA, Made madeA, Code& codeB, Made madeB) {
        std::map<Pair, Reg> merged;
        for (const Pair& pair : pairs) {
            if (OwnedBy(pair.a, madeA.from, madeA.to, pairs, true)) {
                Emit(codeB, Op::kMove, pair.a, pair.b);
                merged[pair] = pair.a;
            } else if (OwnedBy(pair.b, madeB.from, madeB.to, pairs, false)) {
                Emit(codeA, Op::kMove, pair.b, pair.a);
                merged[pair] = pair.b;
            } else {
                const Reg to = Fresh();
                Emit(codeA, Op::kMove, to, pair.a);
                Emit(codeB, Op::kMove, to, pair.b);
                merged[pair] = to;
            }
        }
        return merged;
    }

    // The comparison that computed `condition` as the last step of `code`, taken out so that the
    // jump can make it, when nothing else reads its result and no jump lands after it.
    struct Comparison {
        Op op;
        Reg a, b;
    };
    std::optional<Comparison> TakeComparison(Reg condition, const State& state, Code& code) {
        if (code.endIsTarget || code.steps.empty() || !IsComparison(code.steps.back().op)) return std::nullopt;
        if (code.pending.back().to != condition) return std::nullopt;
        const bool used = std::any_of(state.stack.begin(), state.stack.end(),
                                      [&](const Place& p) { return p.value == condition || p.origin == condition; });
        if (used) return std::nullopt;
        const Comparison comparison{code.steps.back().op, code.pending.back().a, code.pending.back().b};
        code.steps.pop_back();
        code.pending.pop_back();
        return comparison;
    }
    void JumpUnless(const std::optional<Comparison>& comparison, Reg condition, Code& code, std::int32_t distance) {
        if (comparison) return Emit(code, JumpUnlessFor(comparison->op), kNoRegister, comparison->a, comparison->b, kNoRegister, distance);
        Emit(code, Op::kJumpUnless, kNoRegister, condition, kNoRegister, kNoRegister, distance);
    }

    // Joins two ways: `state` becomes `a`, its places holding what either way left in them.
    // `merged` gives the register each differing pair of registers rejoins in.
    void Rejoin(State& a, const State& b, const std::map<Pair, Reg>& merged, State& state) {
        Rename(a, b, merged);
        a.work = std::max(a.work, b.work);
        state = std::move(a);
    }

    // Selections instead of branches where neither way computes anything.
    void Select(Reg condition, State& a, const State& b, State& state, Code& code) {
        std::map<Pair, Reg> merged;
        for (const Pair& pair : DifferingPairs(a, b)) {
            const Reg to = Fresh();
            Emit(code, Op::kSelect, to, condition, pair.a, pair.b);
            merged[pair] = to;
        }
        Rejoin(a, b, merged, state);
    }

    // Branches copy and compare the whole stack: their cost counts against the budget too.
    void Charge(std::size_t units) {
        if (units > fBudget) throw GiveUp{};
        fBudget -= units;
    }

    void If(Reg condition, const TExpression& then, int depth, State& state, Code& code) {
        Charge(state.stack.size());
        State a = state;
        Code codeA;
        const Reg mark = fNext;
        RunProcedure(then, depth, a, codeA);
        const Reg end = fNext;
        if (a.live && Compatible(a, state) && codeA.steps.empty()) return Select(condition, a, state, state, code);

        // The way around the branch takes its values before the jump: a register that only the
        // branch makes may take it then, since the branch writes it before it reads it.
        Code before;
        std::map<Pair, Reg> merged;
        const bool rejoins = a.live && Compatible(a, state);
        if (rejoins) merged = MergeRegisters(DifferingPairs(a, state), codeA, {mark, end}, before, {});
        // The moves neither read nor write what the comparison reads, nor what it writes when it
        // can be taken, so they may stand before the jump that makes it.
        const std::optional<Comparison> comparison = TakeComparison(condition, state, code);
        code.Append(std::move(before));
        JumpUnless(comparison, condition, code, codeA.Size() + 1);
        code.Append(std::move(codeA));
        code.endIsTarget = true;
        if (!a.live) return;  // only the way around goes on
        if (!rejoins) return Bail(state, code);
        Rejoin(a, state, merged, state);
    }

    void IfElse(Reg condition, const TExpression& then, const TExpression& otherwise, int depth, State& state, Code& code) {
        Charge(2 * state.stack.size());
        State a = state;
        Code codeA;
        const Reg markA = fNext;
        RunProcedure(then, depth, a, codeA);
        const Reg endA = fNext;
        State b = state;
        Code codeB;
        RunProcedure(otherwise, depth, b, codeB);
        const Reg endB = fNext;
        const bool rejoins = a.live && b.live && Compatible(a, b);
        if (rejoins && codeA.steps.empty() && codeB.steps.empty()) return Select(condition, a, b, state, code);

        std::map<Pair, Reg> merged;
        if (rejoins) merged = MergeRegisters(DifferingPairs(a, b), codeA, {markA, endA}, codeB, {endA, endB});
        // A way that leaves for the general form never falls through, so needs no jump past the
        // other.
        const bool jumpOverB = a.live;
        const bool bEmpty = codeB.steps.empty();
        const std::optional<Comparison> comparison = TakeComparison(condition, state, code);
        JumpUnless(comparison, condition, code, codeA.Size() + (jumpOverB ? 2 : 1));
        code.Append(std::move(codeA));
        if (jumpOverB) Emit(code, Op::kJump, kNoRegister, kNoRegister, kNoRegister, kNoRegister, codeB.Size() + 1);
        code.Append(std::move(codeB));
        if (jumpOverB || bEmpty) code.endIsTarget = true;
        if (!a.live && !b.live) {
            state.live = false;
            return;
        }
        if (!a.live || !b.live) {
            state = a.live ? std::move(a) : std::move(b);
            return;
        }
        if (!rejoins) return Bail(state, code);
        Rejoin(a, b, merged, state);
    }

    // Lays the registers out (inputs, constants, the rest) and records the results.
    void Finish(const State& state, Code&& code) {
        const std::size_t constants = fResult->constants.size();
        const std::size_t registers = fNext + constants;
        if (registers > kRegisterLimit) throw GiveUp{};
        const auto place = [&](Reg r) -> std::uint16_t {
            if (r == kNoRegister) return 0;
            if (r & kConstantBit) return static_cast<std::uint16_t>(fInputs + (r & ~kConstantBit));
            if (r < fInputs) return static_cast<std::uint16_t>(r);
            return static_cast<std::uint16_t>(r + constants);
        };
        for (std::size_t i = 0; i < code.steps.size(); ++i) {
            Type4Step& step = code.steps[i];
            const Code::Registers& r = code.pending[i];
            step.to = place(r.to);
            step.a = place(r.a);
            step.b = place(r.b);
            step.c = place(r.c);
        }
        UseAccumulator(code.steps);
        fResult->steps = std::move(code.steps);
        fResult->registers = std::max<std::size_t>(registers, 1);
        for (const Place& p : state.stack) {
            fResult->results.push_back({p.kind, place(p.value), place(p.origin), p.procedure});
        }
        const auto& results = fResult->results;
        while (fResult->realsOnTop < results.size() && results[results.size() - 1 - fResult->realsOnTop].kind == OperandKind::Real) {
            ++fResult->realsOnTop;
        }
        fResult->runnable = true;
    }

    std::size_t fInputs;
    bool fKeepOrigins;
    Reg fNext;
    std::size_t fBudget = kElementBudget;
    std::size_t fSteps = 0;
    std::unique_ptr<Type4Compiled> fResult;
    std::unordered_map<std::uint64_t, Reg> fConstants;
    std::unordered_map<const OperandPtr*, std::size_t> fLiterals;
};

}  // namespace

std::unique_ptr<Type4Compiled> CompileType4(const TExpression& procedure, std::size_t inputs, bool keepOrigins) {
    return Compiler(inputs, keepOrigins).Compile(procedure);
}

// Each step goes straight on to the next through a table of the handlers' addresses (a GNU
// extension that g++ and clang both have): one indirect jump per step, from the end of each
// handler, rather than the loop and range check of a switch. The accumulator stays in a machine
// register from step to step.
bool RunType4Steps(const Type4Compiled& compiled, double* r) noexcept {
    static const void* const kLabels[] = {
        &&LAbs, &&LCeiling, &&LCos, &&LFloor, &&LLn, &&LLog, &&LNeg, &&LRound, &&LSin, &&LSqrt, &&LTruncate,
        &&LNot, &&LNotBool, &&LMove, &&LAdd, &&LAtan, &&LDiv, &&LExp, &&LMul, &&LSub, &&LBitshift, &&LIdiv,
        &&LMod, &&LAnd, &&LOr, &&LXor, &&LAndBool, &&LOrBool, &&LXorBool, &&LEq, &&LNe, &&LGe, &&LGt, &&LLe,
        &&LLt, &&LSelect, &&LJumpUnless, &&LJumpUnlessGe, &&LJumpUnlessGt, &&LJumpUnlessLe, &&LJumpUnlessLt,
        &&LAbsAcc, &&LCeilingAcc, &&LCosAcc, &&LFloorAcc, &&LLnAcc, &&LLogAcc, &&LNegAcc, &&LRoundAcc,
        &&LSinAcc, &&LSqrtAcc, &&LTruncateAcc, &&LNotAcc, &&LNotBoolAcc, &&LMoveAcc, &&LAddAcc, &&LAtanAcc,
        &&LDivAcc, &&LExpAcc, &&LMulAcc, &&LSubAcc, &&LBitshiftAcc, &&LIdivAcc, &&LModAcc, &&LAndAcc,
        &&LOrAcc, &&LXorAcc, &&LAndBoolAcc, &&LOrBoolAcc, &&LXorBoolAcc, &&LEqAcc, &&LNeAcc, &&LGeAcc,
        &&LGtAcc, &&LLeAcc, &&LLtAcc, &&LSelectAcc, &&LJumpUnlessAcc, &&LJumpUnlessGeAcc, &&LJumpUnlessGtAcc,
        &&LJumpUnlessLeAcc, &&LJumpUnlessLtAcc, &&LSubFromAcc, &&LDivFromAcc, &&LJump, &&LBail, &&LEnd
    };
    static_assert(sizeof kLabels / sizeof kLabels[0] == Type4Step::kEnd + 1);
    const Type4Step* s = compiled.steps.data();
    double acc = 0;
    goto* kLabels[s->op];
LAbs:               acc = M::Abs(r[s->a]); r[s->to] = acc; goto* kLabels[(++s)->op];
LCeiling:           acc = M::Ceiling(r[s->a]); r[s->to] = acc; goto* kLabels[(++s)->op];
LCos:               acc = M::Cos(r[s->a]); r[s->to] = acc; goto* kLabels[(++s)->op];
LFloor:             acc = M::Floor(r[s->a]); r[s->to] = acc; goto* kLabels[(++s)->op];
LLn:                acc = M::Ln(r[s->a]); r[s->to] = acc; goto* kLabels[(++s)->op];
LLog:               acc = M::Log(r[s->a]); r[s->to] = acc; goto* kLabels[(++s)->op];
LNeg:               acc = M::Neg(r[s->a]); r[s->to] = acc; goto* kLabels[(++s)->op];
LRound:             acc = M::Round(r[s->a]); r[s->to] = acc; goto* kLabels[(++s)->op];
LSin:               acc = M::Sin(r[s->a]); r[s->to] = acc; goto* kLabels[(++s)->op];
LSqrt:              acc = M::Sqrt(r[s->a]); r[s->to] = acc; goto* kLabels[(++s)->op];
LTruncate:          acc = M::Truncate(r[s->a]); r[s->to] = acc; goto* kLabels[(++s)->op];
LNot:               acc = M::Not(r[s->a]); r[s->to] = acc; goto* kLabels[(++s)->op];
LNotBool:           acc = r[s->a] == 0 ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LMove:              acc = r[s->a]; r[s->to] = acc; goto* kLabels[(++s)->op];
LAdd:               acc = r[s->a] + r[s->b]; r[s->to] = acc; goto* kLabels[(++s)->op];
LAtan:              acc = M::Atan(r[s->a], r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LDiv:               acc = r[s->a] / r[s->b]; r[s->to] = acc; goto* kLabels[(++s)->op];
LExp:               acc = M::Exp(r[s->a], r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LMul:               acc = r[s->a] * r[s->b]; r[s->to] = acc; goto* kLabels[(++s)->op];
LSub:               acc = r[s->a] - r[s->b]; r[s->to] = acc; goto* kLabels[(++s)->op];
LBitshift:          acc = M::Bitshift(r[s->a], r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LIdiv:              if (M::DividesByZero(r[s->b]) || M::QuotientOverflows(r[s->a], r[s->b])) return false; acc = M::Idiv(r[s->a], r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LMod:               if (M::DividesByZero(r[s->b])) return false; acc = M::Mod(r[s->a], r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LAnd:               acc = M::And(r[s->a], r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LOr:                acc = M::Or(r[s->a], r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LXor:               acc = M::Xor(r[s->a], r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LAndBool:           acc = (r[s->a] != 0 && r[s->b] != 0) ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LOrBool:            acc = (r[s->a] != 0 || r[s->b] != 0) ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LXorBool:           acc = (r[s->a] != 0) != (r[s->b] != 0) ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LEq:                acc = r[s->a] == r[s->b] ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LNe:                acc = r[s->a] == r[s->b] ? 0.0 : 1.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LGe:                acc = r[s->a] >= r[s->b] ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LGt:                acc = r[s->a] > r[s->b] ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LLe:                acc = r[s->a] <= r[s->b] ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LLt:                acc = r[s->a] < r[s->b] ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LSelect:            acc = r[s->a] != 0 ? r[s->b] : r[s->c]; r[s->to] = acc; goto* kLabels[(++s)->op];
LJumpUnless:        s += r[s->a] == 0 ? s->jump : 1; goto* kLabels[s->op];
LJumpUnlessGe:      s += !(r[s->a] >= r[s->b]) ? s->jump : 1; goto* kLabels[s->op];
LJumpUnlessGt:      s += !(r[s->a] > r[s->b]) ? s->jump : 1; goto* kLabels[s->op];
LJumpUnlessLe:      s += !(r[s->a] <= r[s->b]) ? s->jump : 1; goto* kLabels[s->op];
LJumpUnlessLt:      s += !(r[s->a] < r[s->b]) ? s->jump : 1; goto* kLabels[s->op];
LAbsAcc:            acc = M::Abs(acc); r[s->to] = acc; goto* kLabels[(++s)->op];
LCeilingAcc:        acc = M::Ceiling(acc); r[s->to] = acc; goto* kLabels[(++s)->op];
LCosAcc:            acc = M::Cos(acc); r[s->to] = acc; goto* kLabels[(++s)->op];
LFloorAcc:          acc = M::Floor(acc); r[s->to] = acc; goto* kLabels[(++s)->op];
LLnAcc:             acc = M::Ln(acc); r[s->to] = acc; goto* kLabels[(++s)->op];
LLogAcc:            acc = M::Log(acc); r[s->to] = acc; goto* kLabels[(++s)->op];
LNegAcc:            acc = M::Neg(acc); r[s->to] = acc; goto* kLabels[(++s)->op];
LRoundAcc:          acc = M::Round(acc); r[s->to] = acc; goto* kLabels[(++s)->op];
LSinAcc:            acc = M::Sin(acc); r[s->to] = acc; goto* kLabels[(++s)->op];
LSqrtAcc:           acc = M::Sqrt(acc); r[s->to] = acc; goto* kLabels[(++s)->op];
LTruncateAcc:       acc = M::Truncate(acc); r[s->to] = acc; goto* kLabels[(++s)->op];
LNotAcc:            acc = M::Not(acc); r[s->to] = acc; goto* kLabels[(++s)->op];
LNotBoolAcc:        acc = acc == 0 ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LMoveAcc:           r[s->to] = acc; goto* kLabels[(++s)->op];
LAddAcc:            acc = acc + r[s->b]; r[s->to] = acc; goto* kLabels[(++s)->op];
LAtanAcc:           acc = M::Atan(acc, r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LDivAcc:            acc = acc / r[s->b]; r[s->to] = acc; goto* kLabels[(++s)->op];
LExpAcc:            acc = M::Exp(acc, r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LMulAcc:            acc = acc * r[s->b]; r[s->to] = acc; goto* kLabels[(++s)->op];
LSubAcc:            acc = acc - r[s->b]; r[s->to] = acc; goto* kLabels[(++s)->op];
LBitshiftAcc:       acc = M::Bitshift(acc, r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LIdivAcc:           if (M::DividesByZero(r[s->b]) || M::QuotientOverflows(acc, r[s->b])) return false; acc = M::Idiv(acc, r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LModAcc:            if (M::DividesByZero(r[s->b])) return false; acc = M::Mod(acc, r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LAndAcc:            acc = M::And(acc, r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LOrAcc:             acc = M::Or(acc, r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LXorAcc:            acc = M::Xor(acc, r[s->b]); r[s->to] = acc; goto* kLabels[(++s)->op];
LAndBoolAcc:        acc = (acc != 0 && r[s->b] != 0) ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LOrBoolAcc:         acc = (acc != 0 || r[s->b] != 0) ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LXorBoolAcc:        acc = (acc != 0) != (r[s->b] != 0) ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LEqAcc:             acc = acc == r[s->b] ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LNeAcc:             acc = acc == r[s->b] ? 0.0 : 1.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LGeAcc:             acc = acc >= r[s->b] ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LGtAcc:             acc = acc > r[s->b] ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LLeAcc:             acc = acc <= r[s->b] ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LLtAcc:             acc = acc < r[s->b] ? 1.0 : 0.0; r[s->to] = acc; goto* kLabels[(++s)->op];
LSelectAcc:         acc = acc != 0 ? r[s->b] : r[s->c]; r[s->to] = acc; goto* kLabels[(++s)->op];
LJumpUnlessAcc:     s += acc == 0 ? s->jump : 1; goto* kLabels[s->op];
LJumpUnlessGeAcc:   s += !(acc >= r[s->b]) ? s->jump : 1; goto* kLabels[s->op];
LJumpUnlessGtAcc:   s += !(acc > r[s->b]) ? s->jump : 1; goto* kLabels[s->op];
LJumpUnlessLeAcc:   s += !(acc <= r[s->b]) ? s->jump : 1; goto* kLabels[s->op];
LJumpUnlessLtAcc:   s += !(acc < r[s->b]) ? s->jump : 1; goto* kLabels[s->op];
LSubFromAcc:        acc = r[s->a] - acc; r[s->to] = acc; goto* kLabels[(++s)->op];
LDivFromAcc:        acc = r[s->a] / acc; r[s->to] = acc; goto* kLabels[(++s)->op];
LJump:              s += s->jump; goto* kLabels[s->op];
LBail:              return false;
LEnd:               return true;
}

}  // namespace PDFParser
