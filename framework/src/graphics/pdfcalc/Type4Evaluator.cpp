#include "graphics/pdfcalc/Type4Evaluator.h"

#include "graphics/pdfcalc/Type4Compiler.h"
#include "graphics/pdfcalc/Type4Operations.h"
#include "graphics/pdfcalc/Type4Program.h"
#include "graphics/pdfcalc/Type4Rules.h"
#include "graphics/pdfcalc/Type4Tokenizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace PDFParser {

namespace {

// The working stack keeps numbers and booleans unboxed while a program runs, sparing an
// allocation per operator; only what is left at the end becomes operands again. Each place is a
// value and a tag: the address of the operand handle the place stands for (none for a value
// computed here) with the place's kind in the low bits, which handles, being 8-aligned, leave
// free. Values and tags stand in two arrays, so every access is one machine word.
using Tag = std::uintptr_t;
enum : Tag { kRealTag = 0, kBoolTag = 1, kProcTag = 2, kOperator4Tag = 3, kOtherTag = 4, kKindBits = 7 };
static_assert(alignof(OperandPtr) >= 8);

Tag KindOf(Tag tag) noexcept { return tag & kKindBits; }
const OperandPtr* HandleOf(Tag tag) noexcept { return reinterpret_cast<const OperandPtr*>(tag & ~Tag{kKindBits}); }
Tag TagOf(const OperandPtr& handle, Tag kind) noexcept { return reinterpret_cast<Tag>(&handle) | kind; }

// The place an operand takes, and its value.
Tag Adopt(const OperandPtr& operand, double& value) noexcept {
    value = 0;
    if (!operand) return TagOf(operand, kOtherTag);  // a hole: no operator but the stack's accepts it
    switch (operand->Kind()) {
    case OperandKind::Real: value = static_cast<const TReal&>(*operand).Value(); return TagOf(operand, kRealTag);
    case OperandKind::Bool: value = static_cast<const TBool&>(*operand).Value(); return TagOf(operand, kBoolTag);
    case OperandKind::Expression: return TagOf(operand, kProcTag);
    case OperandKind::Operator4: return TagOf(operand, kOperator4Tag);
    default: return TagOf(operand, kOtherTag);
    }
}

const OperandPtr& SharedBool(bool value) {
    static const OperandPtr trueOperand = MakeBool(true);
    static const OperandPtr falseOperand = MakeBool(false);
    return value ? trueOperand : falseOperand;
}

using Type4Math::Trunc32;

// A count of "copy", "index" or "roll" must be a real, neither negative nor NaN. Counts from
// 2^64 up (an infinity among them) come back as the largest count, which no stack can satisfy.
enum class CountFault { kNone, kKind, kSign };
CountFault ReadCount(Tag tag, double value, std::uint64_t& count) noexcept {
    if (KindOf(tag) != kRealTag) return CountFault::kKind;
    if (!(value >= 0)) return CountFault::kSign;
    count = value >= 0x1p64 ? UINT64_MAX : static_cast<std::uint64_t>(value);
    return CountFault::kNone;
}

// One instruction per element, its tag made once: the element's place in the procedure never
// moves while the procedure lives.
const Type4Program& ProgramOf(const TExpression& procedure) {
    if (const Type4Program* program = procedure.Program()) return *program;
    auto program = std::make_unique<Type4Program>();
    program->instructions.reserve(procedure.Elements().size());
    for (const OperandPtr& element : procedure.Elements()) {
        Type4Instruction instruction{0, 0, Type4Instruction::kRefuseUnknown};
        if (element) {
            switch (element->Kind()) {
            case OperandKind::Real:
                instruction = {static_cast<const TReal&>(*element).Value(), TagOf(element, kRealTag), Type4Instruction::kPushReal};
                break;
            case OperandKind::Bool:
                instruction = {static_cast<const TBool&>(*element).Value() ? 1.0 : 0.0, TagOf(element, kBoolTag),
                               Type4Instruction::kPushBool};
                break;
            case OperandKind::Expression:
                instruction = {0, TagOf(element, kProcTag), Type4Instruction::kPushProcedure};
                break;
            case OperandKind::Operator4: {
                const int code = static_cast<const TOperator4&>(*element).Code();
                if (code >= 0 && code < kType4OperatorCount) instruction.op = code;
                break;
            }
            case OperandKind::String:
            case OperandKind::Array:
            case OperandKind::Dictionary:
            case OperandKind::Operator:
                instruction.op = Type4Instruction::kRefuseGeneral;
                break;
            default:
                break;
            }
        }
        program->instructions.push_back(instruction);
    }
    return *procedure.KeepProgram(std::move(program));
}

// Turns a group of N places by `right` toward the top. Groups this small are what functions roll
// all the time; a fixed size lets the compiler lay the moves out without a library call.
template <std::size_t N>
void TurnSmall(double* value, Tag* tag, std::size_t right) noexcept {
    double values[N];
    Tag tags[N];
    for (std::size_t i = 0; i < N; ++i) {
        values[i] = value[i];
        tags[i] = tag[i];
    }
    for (std::size_t i = 0; i < N; ++i) {
        std::size_t to = i + right;
        if (to >= N) to -= N;
        value[to] = values[i];
        tag[to] = tags[i];
    }
}

void Turn(double* value, Tag* tag, std::size_t n, std::size_t right) noexcept {
    switch (n) {
    case 2: TurnSmall<2>(value, tag, right); return;
    case 3: TurnSmall<3>(value, tag, right); return;
    case 4: TurnSmall<4>(value, tag, right); return;
    case 5: TurnSmall<5>(value, tag, right); return;
    case 6: TurnSmall<6>(value, tag, right); return;
    default:
        std::rotate(value, value + n - right, value + n);
        std::rotate(tag, tag + n - right, tag + n);
    }
}

struct Scratch {
    std::vector<double> values;
    std::vector<Tag> tags;
    OperandStack tail;
    std::vector<double> frame;  // the registers of compiled code
    std::uint64_t frameSerial = 0;  // the compiled code whose constants the frame holds
};

// The working memory of this thread, kept between calls: allocated once for the thread's life.
Scratch& ThreadScratch() {
    thread_local Scratch scratch;
    return scratch;
}

class Machine {
public:
    Machine(OperandStack& stack, Scratch& scratch) : fStack(stack), fScratch(scratch) {
        const std::size_t capacity = std::max(kType4StackLimit, stack.size());
        if (fScratch.values.size() < capacity) {
            fScratch.values.resize(capacity);
            fScratch.tags.resize(capacity);
        }
        fValues = fScratch.values.data();
        fTags = fScratch.tags.data();
        for (const OperandPtr& operand : stack) {
            fTags[fTop] = Adopt(operand, fValues[fTop]);
            ++fTop;
        }
    }

    void Run(const TExpression& procedure, int depth);
    // Puts the working stack back into the caller's.
    void WriteBack();

private:
    // The working stack as a procedure's run holds it: its places, its depth and the work done so
    // far, kept in locals while the run goes on and stored in fTop and fWork around nested runs
    // and throws. Each operator's handler takes it on and leaves it for the next.
    struct Stack {
        double* const value;
        Tag* const tag;
        std::size_t top;
        std::size_t work;
    };

    // Every way out stores the depth first, so that an error leaves the stack as far as the
    // program got.
    template <class Error>
    [[noreturn]] void Fail(const Stack& s, const Error& error) {
        fTop = s.top;
        fWork = s.work;
        throw error;
    }
    [[gnu::always_inline]] void Need(const Stack& s, std::size_t count, int code) {
        if (s.top < count) Fail(s, StackViolation(std::string(Type4OperatorName(code))));
    }
    [[gnu::always_inline]] void Push(Stack& s, double v, Tag t) {
        if (s.top >= kType4StackLimit) Fail(s, StackViolation("operand stack overflow"));
        s.value[s.top] = v;
        s.tag[s.top] = t;
        ++s.top;
    }
    [[gnu::always_inline]] void AddWork(Stack& s, std::size_t units) {
        s.work += units;
        if (s.work > kType4WorkLimit) Fail(s, std::logic_error("PDF FunctionType 4 evaluation exceeds its work limit"));
    }
    // A count of "copy", "index" or "roll", popped: a real, neither negative nor NaN.
    std::uint64_t Count(Stack& s, const char* kindError, const char* signError) {
        --s.top;
        std::uint64_t n = 0;
        const CountFault fault = ReadCount(s.tag[s.top], s.value[s.top], n);
        if (fault == CountFault::kKind) Fail(s, WrongOpTypeProvided(kindError));
        if (fault == CountFault::kSign) Fail(s, std::invalid_argument(signError));
        return n;
    }

    // A literal pushed, or an element no operator stands for refused.
    [[gnu::always_inline]] inline void Element(Stack& s, const Type4Instruction& instruction);

    // The handlers by kind of operator (Type4Rule), each from the rule of the operator `code`.
    // Operands are read as reals the top first, each popped once read. All inline in the run,
    // where the stack's place and depth stay in registers: out of line, a general run took 12%
    // more instructions.
    [[gnu::always_inline]] void Unary(Stack& s, int code, double (*f)(double)) {
        Need(s, 1, code);
        if (KindOf(s.tag[s.top - 1]) != kRealTag) Fail(s, WrongOpTypeRequested("real"));
        s.value[s.top - 1] = f(s.value[s.top - 1]);
        s.tag[s.top - 1] = kRealTag;
    }
    [[gnu::always_inline]] void Binary(Stack& s, int code, double (*f)(double, double), Tag result) {
        Need(s, 2, code);
        if (KindOf(s.tag[s.top - 1]) != kRealTag) Fail(s, WrongOpTypeRequested("real"));
        --s.top;
        if (KindOf(s.tag[s.top - 1]) != kRealTag) Fail(s, WrongOpTypeRequested("real"));
        s.value[s.top - 1] = f(s.value[s.top - 1], s.value[s.top]);
        s.tag[s.top - 1] = result;
    }
    [[gnu::always_inline]] inline void Divide(Stack& s, int code, double (*f)(double, double));
    // "and", "or", "xor": both operands popped, then judged.
    [[gnu::always_inline]] inline void Bitwise(Stack& s, int code, const Type4Rule& rule);
    [[gnu::always_inline]] inline void Equality(Stack& s, int code, bool equalValue);
    [[gnu::always_inline]] inline void Not(Stack& s, int code);
    [[gnu::always_inline]] inline void If(Stack& s, int depth);
    [[gnu::always_inline]] inline void IfElse(Stack& s, int depth);
    // Runs the procedure of place `procedure` one level deeper than `depth`.
    [[gnu::always_inline]] inline void Nested(Stack& s, Tag procedure, int depth);
    [[gnu::always_inline]] inline void Copy(Stack& s);
    [[gnu::always_inline]] inline void Dup(Stack& s);
    [[gnu::always_inline]] inline void Exch(Stack& s);
    [[gnu::always_inline]] inline void Index(Stack& s);
    [[gnu::always_inline]] inline void Pop(Stack& s);
    [[gnu::always_inline]] inline void Roll(Stack& s);

    // Whether the operands at `at` and `at + 1`, of one kind, are equal; none for kinds that
    // cannot be compared.
    std::optional<bool> Equal(std::size_t at) const;

    OperandStack& fStack;
    Scratch& fScratch;
    double* fValues = nullptr;
    Tag* fTags = nullptr;
    std::size_t fTop = 0;   // kept in the run's Stack while it runs, stored here around calls and throws
    std::size_t fWork = 0;
};

std::optional<bool> Machine::Equal(std::size_t at) const {
    const Tag a = fTags[at], b = fTags[at + 1];
    switch (KindOf(a)) {
    case kRealTag:
    case kBoolTag:
        return fValues[at] == fValues[at + 1];
    case kOperator4Tag:
        return (*HandleOf(a))->Operator4() == (*HandleOf(b))->Operator4();
    case kProcTag: {
        // The same elements, object for object: a procedure equals itself, not its twin.
        const OperandSequence& x = (*HandleOf(a))->Expression();
        const OperandSequence& y = (*HandleOf(b))->Expression();
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(),
            [](const OperandPtr& p, const OperandPtr& q) { return p.get() == q.get(); });
    }
    default:
        return std::nullopt;
    }
}

void Machine::Run(const TExpression& procedure, int depth) {
    Stack s{fValues, fTags, fTop, fWork};
    // A run counts its elements as work at the start, so that the loop carries no count.
    const std::vector<Type4Instruction>& instructions = ProgramOf(procedure).instructions;
    AddWork(s, instructions.size());
    for (const Type4Instruction& instruction : instructions) {
        const int code = instruction.op;
        if (static_cast<unsigned>(code) >= static_cast<unsigned>(kType4OperatorCount)) {
            Element(s, instruction);
            continue;
        }
        const Type4Rule& rule = kType4Rules[code];
        switch (rule.kind) {
        case Type4Rule::kUnary:
        case Type4Rule::kConvert: Unary(s, code, rule.unary); break;
        case Type4Rule::kBinary: Binary(s, code, rule.binary, kRealTag); break;
        case Type4Rule::kCompare: Binary(s, code, rule.binary, kBoolTag); break;
        case Type4Rule::kDivide: Divide(s, code, rule.binary); break;
        case Type4Rule::kBitwise: Bitwise(s, code, rule); break;
        case Type4Rule::kEquality: Equality(s, code, rule.value); break;
        case Type4Rule::kNot: Not(s, code); break;
        case Type4Rule::kBoolean: Push(s, rule.value ? 1 : 0, kBoolTag); break;
        case Type4Rule::kIf: If(s, depth); break;
        case Type4Rule::kIfElse: IfElse(s, depth); break;
        case Type4Rule::kCopy: Copy(s); break;
        case Type4Rule::kDup: Dup(s); break;
        case Type4Rule::kExch: Exch(s); break;
        case Type4Rule::kIndex: Index(s); break;
        case Type4Rule::kPop: Pop(s); break;
        case Type4Rule::kRoll: Roll(s); break;
        }
    }
    fTop = s.top;
    fWork = s.work;
}

void Machine::Element(Stack& s, const Type4Instruction& instruction) {
    switch (instruction.op) {
    case Type4Instruction::kPushReal:
    case Type4Instruction::kPushBool:
    case Type4Instruction::kPushProcedure:
        return Push(s, instruction.value, instruction.tag);
    case Type4Instruction::kRefuseGeneral:
        Fail(s, WrongOpTypeProvided("no general operators, strings, or collections allowed in FunctionType 4"));
    default:
        Fail(s, WrongOpTypeRequested("unknown operator in FunctionType 4"));
    }
}

void Machine::Divide(Stack& s, int code, double (*f)(double, double)) {
    Need(s, 2, code);
    if (KindOf(s.tag[s.top - 1]) != kRealTag) Fail(s, WrongOpTypeRequested("real"));
    --s.top;
    if (KindOf(s.tag[s.top - 1]) != kRealTag) Fail(s, WrongOpTypeRequested("real"));
    if (Type4Math::DividesByZero(s.value[s.top])) {
        Fail(s, std::invalid_argument(code == kOpIdiv ? "PDF idiv operator’s divisor must be nonzero"
                                                      : "PDF mod operator’s divisor must be nonzero"));
    }
    if (code == kOpIdiv && Type4Math::QuotientOverflows(s.value[s.top - 1], s.value[s.top]))
        Fail(s, std::invalid_argument("PDF idiv operator’s quotient must fit in 32 bits"));
    s.value[s.top - 1] = f(s.value[s.top - 1], s.value[s.top]);
    s.tag[s.top - 1] = kRealTag;
}

void Machine::Bitwise(Stack& s, int code, const Type4Rule& rule) {
    Need(s, 2, code);
    s.top -= 2;
    const Tag a = KindOf(s.tag[s.top]), b = KindOf(s.tag[s.top + 1]);
    if (a != b) Fail(s, WrongOpTypeProvided("logical bitwise has mismatched operands"));
    if (a == kRealTag) {
        s.value[s.top] = rule.binary(s.value[s.top], s.value[s.top + 1]);
    } else if (a == kBoolTag) {
        s.value[s.top] = rule.logic(s.value[s.top], s.value[s.top + 1]);
    } else {
        Fail(s, WrongOpTypeProvided("logical bitwise must be number or boolean"));
    }
    s.tag[s.top] = a;
    ++s.top;
}

void Machine::Equality(Stack& s, int code, bool equalValue) {
    Need(s, 2, code);
    s.top -= 2;
    if (KindOf(s.tag[s.top]) != KindOf(s.tag[s.top + 1])) Fail(s, WrongOpTypeProvided("== has mismatched operands"));
    const std::optional<bool> equal = Equal(s.top);
    if (!equal) Fail(s, std::logic_error("Illegal operand found in PDF FunctionType 4 evaluation"));
    s.value[s.top] = *equal == equalValue;
    s.tag[s.top] = kBoolTag;
    ++s.top;
}

void Machine::Not(Stack& s, int code) {
    Need(s, 1, code);
    if (KindOf(s.tag[s.top - 1]) == kRealTag) {
        s.value[s.top - 1] = Type4Math::Not(s.value[s.top - 1]);
        s.tag[s.top - 1] = kRealTag;
    } else if (KindOf(s.tag[s.top - 1]) == kBoolTag) {
        s.value[s.top - 1] = s.value[s.top - 1] == 0;
        s.tag[s.top - 1] = kBoolTag;
    } else {
        --s.top;
        Fail(s, WrongOpTypeProvided("logical not must be number or boolean"));
    }
}

void Machine::If(Stack& s, int depth) {
    Need(s, 2, kOpIf);
    s.top -= 2;
    if (KindOf(s.tag[s.top + 1]) != kProcTag || KindOf(s.tag[s.top]) != kBoolTag) {
        Fail(s, WrongOpTypeProvided("if then requires bool and expression"));
    }
    if (s.value[s.top] != 0) Nested(s, s.tag[s.top + 1], depth);
}

void Machine::IfElse(Stack& s, int depth) {
    Need(s, 3, kOpIfelse);
    s.top -= 3;
    if (KindOf(s.tag[s.top + 2]) != kProcTag || KindOf(s.tag[s.top + 1]) != kProcTag || KindOf(s.tag[s.top]) != kBoolTag) {
        Fail(s, WrongOpTypeProvided("if then else requires boolean, expression, expression"));
    }
    Nested(s, s.value[s.top] != 0 ? s.tag[s.top + 1] : s.tag[s.top + 2], depth);
}

void Machine::Nested(Stack& s, Tag procedure, int depth) {
    if (depth >= kType4NestingLimit) Fail(s, StackViolation("procedure nesting"));
    fTop = s.top;
    fWork = s.work;
    Run(static_cast<const TExpression&>(**HandleOf(procedure)), depth + 1);
    s.top = fTop;
    s.work = fWork;
}

void Machine::Copy(Stack& s) {
    if (s.top == 0) Fail(s, StackViolation("copy count"));
    const std::uint64_t n = Count(s, "copy count", "PDF copy operator’s count must be nonnegative");
    if (n == 0) return;
    if (n > s.top) Fail(s, StackViolation("copy count"));
    if (s.top + n > kType4StackLimit) Fail(s, StackViolation("operand stack overflow"));
    AddWork(s, n);
    for (std::size_t from = s.top - n, end = s.top; from < end; ++from, ++s.top) {
        s.value[s.top] = s.value[from];
        s.tag[s.top] = s.tag[from];
    }
}

void Machine::Dup(Stack& s) {
    if (s.top == 0) Fail(s, StackViolation("dup"));
    Push(s, s.value[s.top - 1], s.tag[s.top - 1]);
}

void Machine::Exch(Stack& s) {
    if (s.top < 2) Fail(s, StackViolation("exch"));
    std::swap(s.value[s.top - 1], s.value[s.top - 2]);
    std::swap(s.tag[s.top - 1], s.tag[s.top - 2]);
}

void Machine::Index(Stack& s) {
    if (s.top == 0) Fail(s, StackViolation("index"));
    const std::uint64_t n = Count(s, "index count", "PDF index operator’s count must be nonnegative");
    if (n >= s.top) Fail(s, StackViolation("index count"));
    Push(s, s.value[s.top - 1 - n], s.tag[s.top - 1 - n]);
}

void Machine::Pop(Stack& s) {
    if (s.top == 0) Fail(s, StackViolation("pop"));
    --s.top;
}

void Machine::Roll(Stack& s) {
    if (s.top < 2) Fail(s, StackViolation("roll"));
    --s.top;
    if (KindOf(s.tag[s.top]) != kRealTag) Fail(s, WrongOpTypeProvided("roll count"));
    const std::int32_t j = Trunc32(s.value[s.top]);
    const std::uint64_t n = Count(s, "roll element count", "PDF roll operator’s element count must be nonnegative");
    if (n > s.top) Fail(s, StackViolation("roll"));
    if (n == 0) return;
    AddWork(s, n);
    // A positive shift moves the group toward the top, the top wrapping round to the bottom: the
    // group turns `right` places. The group fits the stack, so 32-bit division serves whenever
    // the stack does.
    std::int64_t right = n <= 0x7FFFFFFF ? j % static_cast<std::int32_t>(n) : j % static_cast<std::int64_t>(n);
    if (right < 0) right += static_cast<std::int64_t>(n);
    if (right == 0) return;
    Turn(s.value + s.top - n, s.tag + s.top - n, n, static_cast<std::size_t>(right));
}

void Machine::WriteBack() {
    // The bottom of the caller's stack that the program left alone stays as it is.
    std::size_t keep = 0;
    const std::size_t common = std::min(fTop, fStack.size());
    while (keep < common && HandleOf(fTags[keep]) == &fStack[keep]) ++keep;

    // The rest is gathered before the caller's stack changes, since its places may hold operands
    // of the caller's that moved.
    OperandStack& tail = fScratch.tail;
    tail.clear();
    for (std::size_t i = keep; i < fTop; ++i) {
        const OperandPtr* handle = HandleOf(fTags[i]);
        if (handle) tail.push_back(*handle);
        else if (KindOf(fTags[i]) == kBoolTag) tail.push_back(SharedBool(fValues[i] != 0));
        else tail.push_back(MakeReal(fValues[i]));
    }
    fStack.erase(fStack.begin() + static_cast<std::ptrdiff_t>(keep), fStack.end());
    fStack.insert(fStack.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    tail.clear();
}

const Type4Compiled* FindCompiled(const Type4Compiled* c, std::size_t inputs, bool keepOrigins) noexcept {
    for (; c; c = c->next) {
        if (c->inputs == inputs && c->keepsOrigins == keepOrigins) return c;
    }
    return nullptr;
}

// Compiles `procedure` for `inputs` real inputs and keeps it. Threads that meet a procedure first
// at the same time may each compile it; the first to finish is kept.
[[gnu::noinline]] const Type4Compiled& Compile(const TExpression& procedure, std::size_t inputs, bool keepOrigins) {
    static std::atomic<std::uint64_t> serials{0};
    const Type4Program& program = ProgramOf(procedure);
    const Type4Compiled* head = program.compiled.load(std::memory_order_acquire);
    if (const Type4Compiled* found = FindCompiled(head, inputs, keepOrigins)) return *found;
    std::unique_ptr<Type4Compiled> made = CompileType4(procedure, inputs, keepOrigins);
    made->serial = serials.fetch_add(1, std::memory_order_relaxed) + 1;
    for (;;) {
        made->next = head;
        if (program.compiled.compare_exchange_weak(head, made.get(), std::memory_order_acq_rel, std::memory_order_acquire)) {
            return *made.release();
        }
        if (const Type4Compiled* found = FindCompiled(head, inputs, keepOrigins)) return *found;
    }
}

// The compiled form of `procedure` for `inputs` real inputs, made on first use.
inline const Type4Compiled& CompiledFor(const TExpression& procedure, std::size_t inputs, bool keepOrigins) {
    if (const Type4Program* program = procedure.Program()) {
        if (const Type4Compiled* found = FindCompiled(program->compiled.load(std::memory_order_acquire), inputs, keepOrigins)) {
            return *found;
        }
    }
    return Compile(procedure, inputs, keepOrigins);
}

// Puts the constants of compiled code into the frame. Compiled code never writes the registers
// of its constants, so they stay in place from one call to the next of the same code.
[[gnu::noinline]] double* LoadConstants(const Type4Compiled& compiled, Scratch& scratch) {
    if (scratch.frame.size() < compiled.registers) scratch.frame.resize(compiled.registers);
    std::copy(compiled.constants.begin(), compiled.constants.end(), scratch.frame.data() + compiled.inputs);
    scratch.frameSerial = compiled.serial;
    return scratch.frame.data();
}

// The frame of compiled code, its constants in place.
inline double* FrameFor(const Type4Compiled& compiled, Scratch& scratch) {
    return scratch.frameSerial == compiled.serial ? scratch.frame.data() : LoadConstants(compiled, scratch);
}

bool AllReals(const OperandStack& stack) {
    return std::all_of(stack.begin(), stack.end(), [](const OperandPtr& p) { return p && p->Kind() == OperandKind::Real; });
}

[[noreturn, gnu::noinline]] void RefuseNonProcedure() {
    throw WrongOpTypeProvided("expression is required for FunctionType 4 evaluation");
}

const TExpression& ProcedureOf(const OperandPtr& procedure) {
    if (!procedure || procedure->Kind() != OperandKind::Expression) RefuseNonProcedure();
    return static_cast<const TExpression&>(*procedure);
}

// Puts what compiled code left into the caller's stack, as the general form's WriteBack does:
// the bottom the program left alone stays, the rest is gathered before the stack changes.
void WriteBackCompiled(const Type4Compiled& compiled, const double* frame, OperandStack& stack, Scratch& scratch) {
    const auto origin = [&](const Type4Compiled::Result& result) -> const Type4Origin& {
        return compiled.origins[static_cast<std::size_t>(frame[result.origin])];
    };
    std::size_t keep = 0;
    const std::size_t common = std::min(compiled.results.size(), stack.size());
    while (keep < common && compiled.results[keep].kind != OperandKind::Expression) {
        const Type4Origin& from = origin(compiled.results[keep]);
        if (from.kind != Type4Origin::kInput || from.input != keep) break;
        ++keep;
    }
    OperandStack& tail = scratch.tail;
    tail.clear();
    for (std::size_t i = keep; i < compiled.results.size(); ++i) {
        const Type4Compiled::Result& result = compiled.results[i];
        if (result.kind == OperandKind::Expression) {
            tail.push_back(*result.procedure);
            continue;
        }
        const Type4Origin& from = origin(result);
        if (from.kind == Type4Origin::kInput) tail.push_back(stack[from.input]);
        else if (from.kind == Type4Origin::kLiteral) tail.push_back(*from.literal);
        else if (result.kind == OperandKind::Bool) tail.push_back(SharedBool(frame[result.value] != 0));
        else tail.push_back(MakeReal(frame[result.value]));
    }
    stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(keep), stack.end());
    stack.insert(stack.end(), std::make_move_iterator(tail.begin()), std::make_move_iterator(tail.end()));
    tail.clear();
}

void Interpret(const TExpression& procedure, OperandStack& stack, Scratch& scratch) {
    Machine machine(stack, scratch);
    try {
        machine.Run(procedure, 0);
    } catch (...) {
        machine.WriteBack();
        throw;
    }
    machine.WriteBack();
}

bool TryCompiled(const TExpression& procedure, OperandStack& stack, Scratch& scratch) {
    if (stack.size() > kType4CompiledInputLimit || !AllReals(stack)) return false;
    const Type4Compiled& compiled = CompiledFor(procedure, stack.size(), true);
    if (!compiled.runnable) return false;
    double* frame = FrameFor(compiled, scratch);
    for (std::size_t i = 0; i < stack.size(); ++i) frame[i] = static_cast<const TReal&>(*stack[i]).Value();
    if (!RunType4Steps(compiled, frame)) return false;
    WriteBackCompiled(compiled, frame, stack, scratch);
    return true;
}

}  // namespace

Type4Program::~Type4Program() {
    for (const Type4Compiled* c = compiled.load(std::memory_order_acquire); c;) {
        const Type4Compiled* next = c->next;
        delete c;
        c = next;
    }
}

void InterpretType4(const OperandPtr& procedure, OperandStack& stack) {
    Interpret(ProcedureOf(procedure), stack, ThreadScratch());
}

bool TryCompiledType4(const OperandPtr& procedure, OperandStack& stack) {
    return TryCompiled(ProcedureOf(procedure), stack, ThreadScratch());
}

void EvaluateType4(const OperandPtr& procedure, OperandStack& stack) {
    const TExpression& expression = ProcedureOf(procedure);
    Scratch& scratch = ThreadScratch();
    if (!TryCompiled(expression, stack, scratch)) Interpret(expression, stack, scratch);
}

namespace {

[[gnu::noinline]] std::size_t EvaluateGenerally(const TExpression& procedure, std::span<const double> inputs, std::span<double> outputs) {
    OperandStack stack;
    stack.reserve(inputs.size());
    for (double input : inputs) stack.push_back(MakeReal(input));
    Interpret(procedure, stack, ThreadScratch());
    if (stack.size() >= outputs.size()) {
        const OperandPtr* result = stack.data() + (stack.size() - outputs.size());
        for (double& output : outputs) output = (*result++)->Real();
    }
    return stack.size();
}

}  // namespace

std::size_t EvaluateType4(const OperandPtr& procedure, std::span<const double> inputs, std::span<double> outputs) {
    const TExpression& expression = ProcedureOf(procedure);
    const std::size_t count = inputs.size();
    if (count <= kType4CompiledInputLimit) {
        const Type4Compiled& compiled = CompiledFor(expression, count, false);
        if (compiled.runnable) {
            double* frame = FrameFor(compiled, ThreadScratch());
            for (std::size_t i = 0; i < count; ++i) frame[i] = inputs[i];
            if (RunType4Steps(compiled, frame)) {
                const std::size_t left = compiled.results.size();
                if (left < outputs.size()) return left;
                if (outputs.size() > compiled.realsOnTop) throw WrongOpTypeRequested("real");
                const Type4Compiled::Result* result = compiled.results.data() + (left - outputs.size());
                for (double& output : outputs) output = frame[(result++)->value];
                return left;
            }
        }
    }
    return EvaluateGenerally(expression, inputs, outputs);
}

}  // namespace PDFParser
