/*
 * Gives the operand kinds their shared behaviour: error messages with fixed prefixes, accessors
 * that throw unless a kind overrides them, and the functions that make operands. A procedure also
 * owns its compiled program, which threads may race to install through KeepProgram and which its
 * destructor deletes. That destructor empties nested procedures through a work list rather than by
 * recursion.
 */
#include "graphics/pdfcalc/PDFOperand.h"

#include "graphics/pdfcalc/Type4Program.h"
#include "runtime/memory/BlockCache.h"

#include <utility>

namespace PDFParser {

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
    // Ownership passes to fProgram only when the exchange succeeds. Otherwise expected now holds
    // the program kept first, and the losing one is deleted as the unique_ptr goes out of scope.
    if (fProgram.compare_exchange_strong(expected, program.get(), std::memory_order_acq_rel)) return program.release();
    return expected;
}

TExpression::~TExpression() {
    // Null, and so a no-op, where no program was ever kept.
    delete fProgram.load(std::memory_order_relaxed);
    std::vector<OperandSequence> pending;
    pending.push_back(std::move(fElements));
    while (!pending.empty()) {
        // Moved out before the loop, whose push_back calls may reallocate pending.
        OperandSequence level = std::move(pending.back());
        pending.pop_back();
        for (const OperandPtr& element : level) {
            // A procedure that only this level holds dies with it: empty it first. No one else
            // can take a new hold of it meanwhile, since no one else has one.
            if (element && element->Kind() == OperandKind::Expression && element.use_count() == 1) {
                auto& inner = const_cast<TExpression&>(static_cast<const TExpression&>(*element));
                // With its elements gone, inner's own destructor finds nothing nested. For { { { }
                // } } the outer destructor empties the middle one and then the innermost, each
                // dying childless when its level goes out of scope.
                pending.push_back(std::move(inner.fElements));
            }
        }
    }
}

// Numbers and booleans are made and dropped by the million when functions run: they come from
// the running thread's cache of blocks.
OperandPtr MakeReal(double value) { return std::allocate_shared<TReal>(CachedAllocator<TReal>(), value); }
OperandPtr MakeBool(bool value) { return std::allocate_shared<TBool>(CachedAllocator<TBool>(), value); }
std::shared_ptr<const TExpression> MakeExpression(OperandSequence&& elements) {
    return std::make_shared<TExpression>(std::move(elements));
}
OperandPtr MakeOperator4(int code) { return std::make_shared<TOperator4>(code); }

}  // namespace PDFParser
