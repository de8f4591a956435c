#include "graphics/pdfcalc/PDFOperand.h"

#include "graphics/pdfcalc/Type4Program.h"

#include <cstddef>
#include <new>
#include <utility>

namespace PDFParser {

namespace {

// Numbers and booleans are made and dropped by the million when functions run; each thread keeps
// a few freed blocks of one size for its next ones instead of going back to the heap each time.
// A block freed on another thread than its own simply joins that thread's blocks.
template <std::size_t kSize>
class BlockCache {
public:
    static void* Take() {
        BlockCache& cache = Instance();
        if (!cache.fFirst) return ::operator new(kSize);
        Block* block = cache.fFirst;
        cache.fFirst = block->next;
        --cache.fCount;
        return block;
    }
    static void Give(void* memory) noexcept {
        if (tGone) {
            ::operator delete(memory);
            return;
        }
        BlockCache& cache = Instance();
        if (cache.fCount >= kKept) {
            ::operator delete(memory);
            return;
        }
        Block* block = static_cast<Block*>(memory);
        block->next = cache.fFirst;
        cache.fFirst = block;
        ++cache.fCount;
    }

private:
    struct Block {
        Block* next;
    };
    static constexpr std::size_t kKept = 256;

    static BlockCache& Instance() {
        thread_local BlockCache cache;
        return cache;
    }
    ~BlockCache() {
        tGone = true;  // blocks freed after this, as the thread ends, go straight back
        while (fFirst) {
            Block* next = fFirst->next;
            ::operator delete(fFirst);
            fFirst = next;
        }
    }

    static thread_local bool tGone;
    Block* fFirst = nullptr;
    std::size_t fCount = 0;
};

template <std::size_t kSize>
thread_local bool BlockCache<kSize>::tGone = false;

// Rounds the requests of allocate_shared (the operand and its counts in one block) to the cache.
template <class T>
struct CachedAllocator {
    using value_type = T;
    CachedAllocator() = default;
    template <class U>
    CachedAllocator(const CachedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(BlockCache<Rounded()>::Take());
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n != 1) {
            ::operator delete(p);
            return;
        }
        BlockCache<Rounded()>::Give(p);
    }
    static constexpr std::size_t Rounded() { return (sizeof(T) + 15) / 16 * 16; }
    template <class U>
    bool operator==(const CachedAllocator<U>&) const noexcept { return true; }
};

}  // namespace

WrongOpTypeProvided::WrongOpTypeProvided(const std::string& detail)
    : std::invalid_argument("PDFParser: you provided an unexpected operand type: " + detail) {}

WrongOpTypeRequested::WrongOpTypeRequested(const std::string& detail)
    : std::logic_error("PDFParser: you requested an unexpected operand type: " + detail) {}

StackViolation::StackViolation(const std::string& detail)
    : std::logic_error("PDFParser: stack has wrong size for operation: " + detail) {}

double Operand::Real() const { throw WrongOpTypeRequested("real"); }
bool Operand::Bool() const { throw WrongOpTypeRequested("bool"); }
const std::string& Operand::String() const { throw WrongOpTypeRequested("string"); }
const std::string& Operand::Name() const { throw WrongOpTypeRequested("name"); }
const OperandSequence& Operand::Array() const { throw WrongOpTypeRequested("array"); }
const OperandDictionary& Operand::Dictionary() const { throw WrongOpTypeRequested("dictionary"); }
const OperandSequence& Operand::Expression() const { throw WrongOpTypeRequested("expression"); }
Op Operand::Operator() const { throw WrongOpTypeRequested("operator"); }
int Operand::Operator4() const { throw WrongOpTypeRequested("operator4"); }
Operand::~Operand() = default;

const Type4Program* TExpression::KeepProgram(std::unique_ptr<Type4Program> program) const {
    const Type4Program* expected = nullptr;
    if (fProgram.compare_exchange_strong(expected, program.get(), std::memory_order_acq_rel)) return program.release();
    return expected;
}

TExpression::~TExpression() {
    delete fProgram.load(std::memory_order_relaxed);
    std::vector<OperandSequence> pending;
    pending.push_back(std::move(fElements));
    while (!pending.empty()) {
        OperandSequence level = std::move(pending.back());
        pending.pop_back();
        for (const OperandPtr& element : level) {
            // A procedure that only this level holds dies with it: empty it first. No one else
            // can take a new hold of it meanwhile, since no one else has one.
            if (element && element->Kind() == OperandKind::Expression && element.use_count() == 1) {
                auto& inner = const_cast<TExpression&>(static_cast<const TExpression&>(*element));
                pending.push_back(std::move(inner.fElements));
            }
        }
    }
}

OperandPtr MakeReal(double value) { return std::allocate_shared<TReal>(CachedAllocator<TReal>(), value); }
OperandPtr MakeBool(bool value) { return std::allocate_shared<TBool>(CachedAllocator<TBool>(), value); }
std::shared_ptr<const TExpression> MakeExpression(OperandSequence&& elements) {
    return std::make_shared<TExpression>(std::move(elements));
}
OperandPtr MakeOperator4(int code) { return std::make_shared<TOperator4>(code); }

}  // namespace PDFParser
