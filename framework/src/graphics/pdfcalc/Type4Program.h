#pragma once
// The form in which the evaluator runs a calculator procedure: one instruction per element, made
// once per procedure on its first evaluation and kept with it.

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

struct Type4Program {
    std::vector<Type4Instruction> instructions;
};

}  // namespace PDFParser
