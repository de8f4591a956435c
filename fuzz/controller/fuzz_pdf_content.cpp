// libFuzzer target: the page-content tokeniser and the image-bounds interpreter on arbitrary
// bytes, as the PDF import runs them on a page's decoded content. Errors are the expected outcome
// of most inputs; crashes, hangs, runaway memory and a callback that sees a stack without its
// operator on top are findings.

#include "controller/pdfimport/PDFImageBounds.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const PDFParser::TokenList tokens = PDFParser::Tokenize(text);
        PDFParser::ExecuteForImageBounds(tokens, [](PDFParser::Op op, const PDFParser::GraphicsState&,
                                                    const PDFParser::OperandStack& stack) {
            if (stack.empty() || stack.back()->Operator() != op) std::abort();
        });
    } catch (const std::exception&) {
    }
    return 0;
}
