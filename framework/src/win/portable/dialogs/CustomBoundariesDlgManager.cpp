/*
 * Edits boundary XML in a text control and hands it back once it has proved to build a path.
 * Opening converts the line ends for the control; OK converts them back, tries the text and
 * replaces the caller's string only after that succeeded.
 */
#include "win/portable/dialogs/CustomBoundariesDlgManager.h"

#include "boundaries/boundaryutils/UserPathSpec.h"
#include "uimodel/coreui/CoreUI.h"

#include <exception>
#include <memory>

bool WinForms::CustomBoundariesDlgManager::Run(UTF8String& text) {
    CustomBoundariesDlgManager form(text);
    return WinForms::Run(form) == kOK;
}

std::string WinForms::CustomBoundariesDlgManager::ToControlText(const UTF8String& text) {
    std::string shown;
    // The extra sixteenth is room for the added carriage returns; more line ends than that only
    // make the string grow.
    shown.reserve(text.size() + text.size() / 16);
    for (const char c : text.s) {
        if (c == '\n') shown += '\r';
        shown += c;
    }
    return shown;
}

UTF8String WinForms::CustomBoundariesDlgManager::FromControlText(const std::string& text) {
    std::string read;
    read.reserve(text.size());
    for (const char c : text)
        if (c != '\r' && c != '\0') read += c;
    return UTF8String(read);
}

void WinForms::CustomBoundariesDlgManager::OnOpen(IControls& controls) {
    controls.SetText(kText, ToControlText(fText));
    controls.Focus(kText);
}

void WinForms::CustomBoundariesDlgManager::OnCommand(IControls& controls, int id, int) {
    if (id == kCancel) {
        controls.End(kCancel);
        return;
    }
    if (id != kOK) return;
    // The caller's header word stays with its text: stored boundaries compare by it.
    UTF8String text = FromControlText(controls.Text(kText));
    text.header = fText.header;
    try {
        // Building the plain path is what proves the text; the path itself is not kept.
        const auto spec = std::make_shared<XMLUserPathSpec>(text);
        spec->MakeUserPath();
    } catch (const std::exception& error) {
        // The dialog stays open with the typed text, and fText, the caller's own string, is still
        // unchanged.
        CoreUI::ShowErrorMessage(UTF8String(error.what()));
        return;
    }
    fText = text;
    controls.End(kOK);
}
