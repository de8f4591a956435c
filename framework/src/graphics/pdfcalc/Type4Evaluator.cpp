#include "graphics/pdfcalc/Type4Evaluator.h"

#include "graphics/pdfcalc/Type4Tokenizer.h"
#include "runtime/angles/Rounding.h"
#include "runtime/math/Elementary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace PDFParser {

namespace {

// One place of the working stack. A program mostly computes numbers from numbers; keeping them
// unboxed while it runs spares an allocation per operator. Only what is left at the end becomes
// operands again.
struct Slot {
    double number;             // a real's value; 1 or 0 for a boolean
    const OperandPtr* handle;  // the operand this place holds, or null for a value computed here
    OperandKind kind;
};

Slot Computed(double value) noexcept { return {value, nullptr, OperandKind::Real}; }
Slot Computed(bool value) noexcept { return {value ? 1.0 : 0.0, nullptr, OperandKind::Bool}; }

const OperandPtr& SharedBool(bool value) {
    static const OperandPtr trueOperand = MakeBool(true);
    static const OperandPtr falseOperand = MakeBool(false);
    return value ? trueOperand : falseOperand;
}

std::int32_t Trunc32(double x) noexcept { return Math::Truncate(x); }

// Through a signed 64-bit integer; values beyond it are whole already and NaN stays NaN.
double Ceiling(double x) noexcept {
    const double whole = Math::TruncateToDouble(x);
    return (x > 0 && x != whole) ? whole + 1 : whole;
}

double InverseLn10() {
    static const double factor = 1 / std::log(10.0);
    return factor;
}

struct Scratch {
    std::vector<Slot> slots;
    OperandStack tail;
};

class Machine {
public:
    Machine(OperandStack& stack, Scratch& scratch) : fStack(stack), fScratch(scratch) {
        const std::size_t capacity = std::max(kType4StackLimit, stack.size());
        if (fScratch.slots.size() < capacity) fScratch.slots.resize(capacity);
        fSlots = fScratch.slots.data();
        for (const OperandPtr& operand : stack) fSlots[fTop++] = Adopt(operand);
    }

    void Run(const OperandSequence& procedure, int depth);
    void WriteBack();

private:
    static Slot Adopt(const OperandPtr& operand) {
        if (!operand) return {0, &operand, OperandKind::Name};  // a hole: no operator accepts it
        switch (operand->Kind()) {
        case OperandKind::Real: return {static_cast<const TReal&>(*operand).Value(), &operand, OperandKind::Real};
        case OperandKind::Bool: return {static_cast<const TBool&>(*operand).Value() ? 1.0 : 0.0, &operand, OperandKind::Bool};
        default: return {0, &operand, operand->Kind()};
        }
    }

    [[noreturn]] static void Underflow(int code) { throw StackViolation(std::string(Type4OperatorName(code))); }
    void Need(std::size_t count, int code) const {
        if (fTop < count) Underflow(code);
    }
    void Push(const Slot& slot) {
        if (fTop >= kType4StackLimit) throw StackViolation("operand stack overflow");
        fSlots[fTop++] = slot;
    }
    Slot Pop() noexcept { return fSlots[--fTop]; }
    Slot& Top() noexcept { return fSlots[fTop - 1]; }
    void Work(std::size_t units) {
        fWork += units;
        if (fWork > kType4WorkLimit) throw std::logic_error("PDF FunctionType 4 evaluation exceeds its work limit");
    }

    // Operands read as reals, the top first and popped once read.
    template <class F>
    void Unary(int code, F f) {
        Need(1, code);
        Slot& a = Top();
        if (a.kind != OperandKind::Real) throw WrongOpTypeRequested("real");
        a = Computed(f(a.number));
    }
    template <class F>
    void Binary(int code, F f) {
        Need(2, code);
        const Slot b = Top();
        if (b.kind != OperandKind::Real) throw WrongOpTypeRequested("real");
        --fTop;
        Slot& a = Top();
        if (a.kind != OperandKind::Real) throw WrongOpTypeRequested("real");
        a = Computed(f(a.number, b.number));  // a real, or a boolean for the comparisons
    }
    // "and", "or", "xor": both operands popped, then judged.
    template <class Bits, class Logic>
    void Bitwise(int code, Bits bits, Logic logic) {
        Need(2, code);
        const Slot b = Pop();
        const Slot a = Pop();
        if (a.kind != b.kind) throw WrongOpTypeProvided("logical bitwise has mismatched operands");
        if (a.kind == OperandKind::Real) {
            fSlots[fTop++] = Computed(static_cast<double>(bits(Trunc32(a.number), Trunc32(b.number))));
        } else if (a.kind == OperandKind::Bool) {
            fSlots[fTop++] = Computed(static_cast<bool>(logic(a.number != 0, b.number != 0)));
        } else {
            throw WrongOpTypeProvided("logical bitwise must be number or boolean");
        }
    }
    bool Equal(int code) {
        Need(2, code);
        const Slot b = Pop();
        const Slot a = Pop();
        if (a.kind != b.kind) throw WrongOpTypeProvided("== has mismatched operands");
        switch (a.kind) {
        case OperandKind::Real:
        case OperandKind::Bool:
            return a.number == b.number;
        case OperandKind::Operator4:
            return (*a.handle)->Operator4() == (*b.handle)->Operator4();
        case OperandKind::Expression: {
            // The same elements, object for object: a procedure equals itself, not its twin.
            const OperandSequence& x = (*a.handle)->Expression();
            const OperandSequence& y = (*b.handle)->Expression();
            return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(),
                [](const OperandPtr& p, const OperandPtr& q) { return p.get() == q.get(); });
        }
        default:
            throw std::logic_error("Illegal operand found in PDF FunctionType 4 evaluation");
        }
    }
    void Nested(const Slot& procedure, int depth) {
        if (depth >= kType4NestingLimit) throw StackViolation("procedure nesting");
        Run((*procedure.handle)->Expression(), depth + 1);
    }

    // A count of "copy", "index" or "roll": a real, neither negative nor NaN. Counts from 2^64
    // up (an infinity among them) come back as the largest count, which no stack can satisfy.
    static std::uint64_t Count(const Slot& count, const char* kindError, const char* signError) {
        if (count.kind != OperandKind::Real) throw WrongOpTypeProvided(kindError);
        if (!(count.number >= 0)) throw std::invalid_argument(signError);
        if (count.number >= 0x1p64) return UINT64_MAX;
        return static_cast<std::uint64_t>(count.number);
    }

    void Copy();
    void Index();
    void Roll();
    void Execute(int code, int depth);

    OperandStack& fStack;
    Scratch& fScratch;
    Slot* fSlots = nullptr;
    std::size_t fTop = 0;
    std::size_t fWork = 0;
};

void Machine::Run(const OperandSequence& procedure, int depth) {
    for (const OperandPtr& element : procedure) {
        Work(1);
        if (!element) throw WrongOpTypeRequested("unknown operator in FunctionType 4");
        switch (element->Kind()) {
        case OperandKind::Real:
            Push({static_cast<const TReal&>(*element).Value(), &element, OperandKind::Real});
            break;
        case OperandKind::Bool:
            Push({static_cast<const TBool&>(*element).Value() ? 1.0 : 0.0, &element, OperandKind::Bool});
            break;
        case OperandKind::Expression:
            Push({0, &element, OperandKind::Expression});
            break;
        case OperandKind::Operator4:
            Execute(static_cast<const TOperator4&>(*element).Code(), depth);
            break;
        case OperandKind::String:
        case OperandKind::Array:
        case OperandKind::Dictionary:
        case OperandKind::Operator:
            throw WrongOpTypeProvided("no general operators, strings, or collections allowed in FunctionType 4");
        default:
            throw WrongOpTypeRequested("unknown operator in FunctionType 4");
        }
    }
}

void Machine::Copy() {
    if (fTop == 0) throw StackViolation("copy count");
    const std::uint64_t n = Count(Pop(), "copy count", "PDF copy operator’s count must be nonnegative");
    if (n == 0) return;
    if (n > fTop) throw StackViolation("copy count");
    if (fTop + n > kType4StackLimit) throw StackViolation("operand stack overflow");
    Work(n);
    for (std::size_t i = fTop - n, end = fTop; i < end; ++i) fSlots[fTop++] = fSlots[i];
}

void Machine::Index() {
    if (fTop == 0) throw StackViolation("index");
    const std::uint64_t n = Count(Pop(), "index count", "PDF index operator’s count must be nonnegative");
    if (n >= fTop) throw StackViolation("index count");
    Push(fSlots[fTop - 1 - n]);
}

void Machine::Roll() {
    if (fTop < 2) throw StackViolation("roll");
    const Slot shift = Pop();
    if (shift.kind != OperandKind::Real) throw WrongOpTypeProvided("roll count");
    const std::int32_t j = Trunc32(shift.number);
    const std::uint64_t n = Count(Pop(), "roll element count", "PDF roll operator’s element count must be nonnegative");
    if (n > fTop) throw StackViolation("roll");
    if (n == 0) return;
    Work(n);
    // A positive shift moves the group toward the top, the top wrapping round to the bottom:
    // the group turns `right` places. The group fits the stack, so 32-bit division serves
    // whenever the stack does.
    std::int64_t right = n <= 0x7FFFFFFF ? j % static_cast<std::int32_t>(n) : j % static_cast<std::int64_t>(n);
    if (right < 0) right += static_cast<std::int64_t>(n);
    if (right == 0) return;
    Slot* const first = fSlots + fTop - n;
    if (n <= 16) {
        // Plain loops: for a few places a library copy costs more than the copying.
        Slot group[16];
        const std::size_t size = n, turn = static_cast<std::size_t>(right);
        for (std::size_t i = 0; i < size; ++i) group[i] = first[i];
        for (std::size_t i = 0; i < turn; ++i) first[i] = group[size - turn + i];
        for (std::size_t i = turn; i < size; ++i) first[i] = group[i - turn];
        return;
    }
    std::rotate(first, first + n - right, first + n);
}

void Machine::Execute(int code, int depth) {
    switch (code) {
    case kOpAbs: Unary(code, [](double a) { return std::fabs(a); }); break;
    case kOpAdd: Binary(code, [](double a, double b) { return a + b; }); break;
    case kOpAtan:
        Binary(code, [](double num, double den) { return lum::Atan2(num, den).ToScalar() * 57.29577951308232; });
        break;
    case kOpCeiling: Unary(code, Ceiling); break;
    case kOpCos: Unary(code, [](double a) { return lum::Cos(a * 0.017453292519943295); }); break;
    case kOpCvi:
    case kOpCvr: Unary(code, [](double a) { return a; }); break;
    case kOpDiv: Binary(code, [](double a, double b) { return a / b; }); break;
    case kOpExp:
        Binary(code, [](double base, double exponent) { return std::exp(std::log(base) * exponent); });
        break;
    case kOpFloor: Unary(code, Math::Floor); break;
    case kOpIdiv:
    case kOpMod:
        Binary(code, [code](double a, double b) {
            // In 64 bits, so that -2147483648 idiv -1 is 2147483648 rather than an overflow.
            const std::int64_t x = Trunc32(a);
            const std::int64_t y = Trunc32(b);
            if (y == 0) {
                throw std::invalid_argument(code == kOpIdiv ? "PDF idiv operator’s divisor must be nonzero"
                                                            : "PDF mod operator’s divisor must be nonzero");
            }
            return static_cast<double>(code == kOpIdiv ? x / y : x % y);
        });
        break;
    case kOpLn: Unary(code, [](double a) { return std::log(a); }); break;
    case kOpLog: Unary(code, [](double a) { return std::log(a) * InverseLn10(); }); break;
    case kOpMul: Binary(code, [](double a, double b) { return a * b; }); break;
    case kOpNeg: Unary(code, [](double a) { return -a; }); break;
    case kOpRound: Unary(code, Math::RoundHalfEvenToDouble); break;
    case kOpSin: Unary(code, [](double a) { return lum::Sin(a * 0.017453292519943295); }); break;
    case kOpSqrt: Unary(code, [](double a) { return lum::Sqrt(a); }); break;
    case kOpSub: Binary(code, [](double a, double b) { return a - b; }); break;
    case kOpTruncate: Unary(code, [](double a) { return static_cast<double>(Trunc32(a)); }); break;

    case kOpAnd:
        Bitwise(code, [](std::int32_t a, std::int32_t b) { return a & b; }, [](bool a, bool b) { return a && b; });
        break;
    case kOpOr:
        Bitwise(code, [](std::int32_t a, std::int32_t b) { return a | b; }, [](bool a, bool b) { return a || b; });
        break;
    case kOpXor:
        Bitwise(code, [](std::int32_t a, std::int32_t b) { return a ^ b; }, [](bool a, bool b) { return a != b; });
        break;
    case kOpBitshift:
        Binary(code, [](double a, double b) {
            const std::int32_t value = Trunc32(a);
            const std::int32_t shift = Trunc32(b);
            // Shifts of 32 places or more empty the word (to its sign, going right).
            if (shift >= 0) {
                return shift >= 32 ? 0.0 : static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << shift));
            }
            return shift <= -32 ? (value < 0 ? -1.0 : 0.0) : static_cast<double>(value >> -shift);
        });
        break;
    case kOpEq:
    case kOpNe: {
        const bool equal = Equal(code);
        fSlots[fTop++] = Computed(code == kOpEq ? equal : !equal);
        break;
    }
    case kOpFalse: Push(Computed(false)); break;
    case kOpTrue: Push(Computed(true)); break;
    case kOpGe: Binary(code, [](double a, double b) { return a >= b; }); break;
    case kOpGt: Binary(code, [](double a, double b) { return a > b; }); break;
    case kOpLe: Binary(code, [](double a, double b) { return a <= b; }); break;
    case kOpLt: Binary(code, [](double a, double b) { return a < b; }); break;
    case kOpNot: {
        Need(1, code);
        const Slot a = Pop();
        if (a.kind == OperandKind::Real) fSlots[fTop++] = Computed(static_cast<double>(~Trunc32(a.number)));
        else if (a.kind == OperandKind::Bool) fSlots[fTop++] = Computed(a.number == 0);
        else throw WrongOpTypeProvided("logical not must be number or boolean");
        break;
    }

    case kOpIf: {
        Need(2, code);
        const Slot procedure = Pop();
        const Slot condition = Pop();
        if (procedure.kind != OperandKind::Expression || condition.kind != OperandKind::Bool) {
            throw WrongOpTypeProvided("if then requires bool and expression");
        }
        if (condition.number != 0) Nested(procedure, depth);
        break;
    }
    case kOpIfelse: {
        Need(3, code);
        const Slot otherwise = Pop();
        const Slot then = Pop();
        const Slot condition = Pop();
        if (otherwise.kind != OperandKind::Expression || then.kind != OperandKind::Expression
            || condition.kind != OperandKind::Bool) {
            throw WrongOpTypeProvided("if then else requires boolean, expression, expression");
        }
        Nested(condition.number != 0 ? then : otherwise, depth);
        break;
    }

    case kOpCopy: Copy(); break;
    case kOpDup:
        if (fTop == 0) throw StackViolation("dup");
        Push(Top());
        break;
    case kOpExch:
        if (fTop < 2) throw StackViolation("exch");
        std::swap(fSlots[fTop - 1], fSlots[fTop - 2]);
        break;
    case kOpIndex: Index(); break;
    case kOpPop:
        if (fTop == 0) throw StackViolation("pop");
        --fTop;
        break;
    case kOpRoll: Roll(); break;
    default:
        throw WrongOpTypeRequested("unknown operator in FunctionType 4");
    }
}

void Machine::WriteBack() {
    // The bottom of the caller's stack that the program left alone stays as it is.
    std::size_t keep = 0;
    const std::size_t common = std::min(fTop, fStack.size());
    while (keep < common && fSlots[keep].handle == &fStack[keep]) ++keep;

    // The rest is gathered before the caller's stack changes, since its places may hold operands
    // of the caller's that moved.
    OperandStack& tail = fScratch.tail;
    tail.clear();
    for (std::size_t i = keep; i < fTop; ++i) {
        const Slot& slot = fSlots[i];
        if (slot.handle) tail.push_back(*slot.handle);
        else if (slot.kind == OperandKind::Bool) tail.push_back(SharedBool(slot.number != 0));
        else tail.push_back(MakeReal(slot.number));
    }
    fStack.erase(fStack.begin() + static_cast<std::ptrdiff_t>(keep), fStack.end());
    fStack.insert(fStack.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    tail.clear();
}

}  // namespace

void EvaluateType4(const OperandPtr& procedure, OperandStack& stack) {
    if (!procedure || procedure->Kind() != OperandKind::Expression) {
        throw WrongOpTypeProvided("expression is required for FunctionType 4 evaluation");
    }
    // The working stack of this thread, kept between calls: one allocation for the thread's life.
    thread_local Scratch scratch;
    Machine machine(stack, scratch);
    try {
        machine.Run(static_cast<const TExpression&>(*procedure).Elements(), 0);
    } catch (...) {
        machine.WriteBack();
        throw;
    }
    machine.WriteBack();
}

}  // namespace PDFParser
