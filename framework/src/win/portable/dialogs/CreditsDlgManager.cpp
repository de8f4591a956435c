/*
 * Shows one HTML page in a modal dialog, either a given page or one looked up beside the running
 * program, and serves as the core's page viewer through the same call.
 */
#include "win/portable/dialogs/CreditsDlgManager.h"

#include "platform/FileSystem.h"
#include "runtime/files/Folders.h"

namespace WinForms {

void CreditsDlgManager::ShowHTML(const UTF8String& page, const UTF8String& caption) {
    CreditsDlgManager dialog(page, caption);
    WinForms::Run(dialog);
}

void CreditsDlgManager::ShowProgramFolderPage(const UTF8String& name, const UTF8String& caption) {
    const UTF8String program(platform::ExecutablePath());
    UTF8String folder;
    if (program.empty() || !File::GetParentOf(program, folder)) return;
    ShowHTML(File::Concat(folder, name), caption);
}

void CreditsDlgManager::OnOpen(IControls& controls) {
    // Control 0 stands for the dialog itself, so this sets its caption.
    controls.SetText(0, fCaption.s);
    controls.ReplacePlaceholder(kPage, CustomWindow::kWebForm);
    controls.SetText(kPage, "about:blank");
    controls.SetText(kPage, fPage.s);
}

// Only OK closes: Escape (Cancel) is ignored, and so are the page's notifications.
void CreditsDlgManager::OnCommand(IControls& controls, int id, int /*notification*/) {
    if (id == kOK) controls.End(kOK);
}

bool DialogPageViewer::ShowHTML(const UTF8String& path, const UTF8String& caption) {
    // This returns after the dialog has closed, and the answer is true however that went.
    CreditsDlgManager::ShowHTML(path, caption);
    return true;
}

}  // namespace WinForms
