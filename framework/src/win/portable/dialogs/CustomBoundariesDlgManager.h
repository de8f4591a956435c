#pragma once
// The Custom Boundaries dialog (template 138): boundary XML typed or pasted into one rich edit.
// OK closes only when the text builds a boundary path, so the caller only ever gets text that
// parses; the reader's message is shown otherwise. The caller's text has a line feed per line
// end; the control shows carriage return plus line feed, and what comes back has line feeds
// again. Core side only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

#include "runtime/encoding/UTFString.h"

namespace WinForms {

class CustomBoundariesDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 138;
    enum Control : int { kText = IDC_CUSTOM_BOUNDARIES_TEXT };

    // True on OK, and only then is `text` replaced by the edited text.
    static bool Run(UTF8String& text);

    explicit CustomBoundariesDlgManager(UTF8String& text) : fText(text) {}
    int Template() const override { return kTemplate; }

    // The caller's text as the control shows it (every LF preceded by CR), and back (every CR and
    // NUL dropped).
    static std::string ToControlText(const UTF8String& text);
    static UTF8String FromControlText(const std::string& text);

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;

    UTF8String& fText;
};

}  // namespace WinForms
