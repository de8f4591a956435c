// libFuzzer target: the calculator-function tokenizer and evaluator on arbitrary bytes. The text
// is read from its first opening brace; the bytes before it choose how many inputs the program
// gets. A program that reads cleanly runs three ways: the general evaluator alone, the evaluator
// (compiled code first), and the entry point with numbers in and out; all three must agree on
// the results, bit for bit, and on the error. Errors are the expected outcome of most inputs;
// crashes, hangs, runaway memory and disagreements are findings.

#include "graphics/pdfcalc/Type4Compiler.h"
#include "graphics/pdfcalc/Type4Evaluator.h"
#include "graphics/pdfcalc/Type4Tokenizer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The error's text, or empty.
template <class F>
std::string ErrorOf(F&& run) {
    try {
        run();
    } catch (const std::exception& e) {
        return std::string("!") + e.what();
    }
    return "";
}

bool SameNumber(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameStack(const PDFParser::OperandStack& a, const PDFParser::OperandStack& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        // Computed operands are new objects on each path; they must hold the same value.
        if (a[i]->Kind() != b[i]->Kind()) return false;
        if (a[i]->Kind() == PDFParser::OperandKind::Real && SameNumber(a[i]->Real(), b[i]->Real())) continue;
        if (a[i]->Kind() == PDFParser::OperandKind::Bool && a[i]->Bool() == b[i]->Bool()) continue;
        return false;
    }
    return true;
}

}  // namespace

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
    static const double kInputs[] = {0.5, -3, 1e300, 0, std::numeric_limits<double>::quiet_NaN(), 2};
    const std::size_t count = (text.find('{') + (size > 0 ? data[0] : 0)) % 7;
    const std::vector<double> inputs(kInputs, kInputs + count);
    PDFParser::OperandStack start;
    for (double x : inputs) start.push_back(PDFParser::MakeReal(x));

    PDFParser::OperandStack general = start;
    const std::string generalError = ErrorOf([&] { PDFParser::InterpretType4(procedure, general); });
    PDFParser::OperandStack evaluated = start;
    const std::string evaluatedError = ErrorOf([&] { PDFParser::EvaluateType4(procedure, evaluated); });
    if (evaluatedError != generalError || !SameStack(general, evaluated)) std::abort();
    if (general.size() > PDFParser::kType4StackLimit) std::abort();

    double outputs[2] = {0, 0};
    const std::size_t wanted = general.size() < 2 ? general.size() : 2;
    std::size_t left = 0;
    const std::string numbersError = ErrorOf([&] { left = PDFParser::EvaluateType4(procedure, inputs, {outputs, wanted}); });
    if (!generalError.empty()) {
        if (numbersError != generalError) std::abort();
        return 0;
    }
    bool reals = true;
    for (std::size_t i = general.size() - wanted; i < general.size(); ++i) {
        reals = reals && general[i]->Kind() == PDFParser::OperandKind::Real;
    }
    if (!reals) {
        if (numbersError.empty()) std::abort();
        return 0;
    }
    if (!numbersError.empty() || left != general.size()) std::abort();
    for (std::size_t i = 0; i < wanted; ++i) {
        if (!SameNumber(outputs[i], general[general.size() - wanted + i]->Real())) std::abort();
    }
    return 0;
}
