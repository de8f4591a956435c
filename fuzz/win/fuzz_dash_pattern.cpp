// libFuzzer target: the Line Styles dialog's reader of a typed dash pattern on arbitrary bytes. A
// rejected text leaves the pattern as it was; an accepted one holds only lengths a line can be
// drawn with (finite, 0 or more), and its written form reads back to a pattern written the same.

#include "win/portable/dialogs/LineStylesDlgManager.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using LineStylesDlg = WinForms::LineStylesDlgManager;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<float> before{7, 3};
    std::vector<float> dashes = before;
    if (!LineStylesDlg::ParseDashPattern(text, dashes)) {
        if (dashes != before) std::abort();
        return 0;
    }
    for (const float length : dashes)
        if (!std::isfinite(length) || length < 0) std::abort();
    const std::string written = LineStylesDlg::FormatDashPattern(dashes);
    std::vector<float> again;
    if (!LineStylesDlg::ParseDashPattern(written, again)) std::abort();
    if (LineStylesDlg::FormatDashPattern(again) != written) std::abort();
    return 0;
}
