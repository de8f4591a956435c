#include "controller/pdfimport/PDFContentOperands.h"

#include <memory>
#include <utility>

namespace PDFParser {

// Moving out of a string or container leaves it valid but unspecified; callers are told it is
// left empty, so make it so.
template <class T>
static T TakeContentValue(T& value) {
    T taken = std::move(value);
    value.clear();
    return taken;
}

OperandPtr MakeString(std::string&& bytes) { return std::make_shared<TString>(TakeContentValue(bytes)); }
OperandPtr MakeName(std::string&& text) { return std::make_shared<TName>(TakeContentValue(text)); }
OperandPtr MakeArray(OperandSequence&& elements) { return std::make_shared<TArray>(TakeContentValue(elements)); }
OperandPtr MakeDictionary(OperandDictionary&& entries) {
    return std::make_shared<TDictionary>(TakeContentValue(entries));
}
OperandPtr MakeOperator(Op op) { return std::make_shared<TOperator>(op); }

}  // namespace PDFParser
