// libFuzzer target: the web form's readers of outside input on arbitrary bytes: a page file read
// as text (by its mark, else UTF-8, else Latin-1) and then as HTML, and the same bytes as UTF-16
// read as an address (its local path, its form values). A page's text is well-formed UTF-8 when
// the page's text was, ends in one line end or is empty, and no form value has an empty name.

#include "runtime/encoding/Encodings.h"
#include "win/portable/WebForm.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool WellFormed(const std::string& text) {
    std::size_t count = 0;
    return Encodings::MeasureUTF8toUTF16(text.data(), text.data() + text.size(), count) == ConversionOk;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string page = WebForm::PageFileText(bytes);
    const std::string text = WebForm::HTMLText(page);
    if (!text.empty() && (text.back() != '\n' || (text.size() > 1 && text[text.size() - 2] == '\n'))) std::abort();
    if (WellFormed(page) && !WellFormed(text)) std::abort();

    WebForm::Text address(size / 2, u'\0');
    for (std::size_t i = 0; i < address.size(); ++i) address[i] = char16_t(data[2 * i] | (data[2 * i + 1] << 8));
    WebForm::LocalPathOf(address);
    for (const WebForm::FormValue& value : WebForm::ParseFormValues(address))
        if (value.name.empty()) std::abort();
    return 0;
}
