// libFuzzer target: the calculator-function tokenizer and evaluator on arbitrary bytes. The text
// is read from its first opening brace; a program that reads cleanly runs on a stack holding a
// few inputs. Errors are the expected outcome of most inputs; crashes, hangs and runaway memory
// are findings.

#include "graphics/pdfcalc/Type4Evaluator.h"
#include "graphics/pdfcalc/Type4Tokenizer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t position = text.find('{');
    if (position == std::string_view::npos) return 0;
    std::shared_ptr<const PDFParser::TExpression> procedure;
    try {
        procedure = PDFParser::TokenizeType4(text, position, text.size());
    } catch (const std::exception&) {
        return 0;
    }
    PDFParser::OperandStack stack{PDFParser::MakeReal(0.5), PDFParser::MakeReal(-3), PDFParser::MakeReal(1e300)};
    try {
        PDFParser::EvaluateType4(procedure, stack);
    } catch (const std::exception&) {
    }
    if (stack.size() > PDFParser::kType4StackLimit) std::abort();
    return 0;
}
