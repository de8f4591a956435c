#pragma once
// The HTML page dialog (template 141): one page, by address or POSIX path, under a caption, with
// an OK button; Credits, and every report page the program shows (the fonts, a document's persist
// history), open in it. The page's links do nothing; OK and the close box close it, Escape does
// not. Core side only; UI thread only.

#include "win/portable/dialogs/DialogControls.h"
#include "win/portable/dialogs/FormDialogs.h"

#include "runtime/encoding/UTFString.h"
#include "uimodel/coreui/CoreUI.h"

namespace WinForms {

class CreditsDlgManager final : public IForm {
public:
    static constexpr int kTemplate = 141;
    enum Control : int { kPage = IDC_CREDITS_PAGE };

    // Shows the page and returns when the dialog has closed.
    static void ShowHTML(const UTF8String& page, const UTF8String& caption);
    // Shows the page of that name in the running program's folder; nothing when the program's
    // path is not known or has no folder.
    static void ShowProgramFolderPage(const UTF8String& name, const UTF8String& caption);

    CreditsDlgManager(UTF8String page, UTF8String caption) : fPage(std::move(page)), fCaption(std::move(caption)) {}
    int Template() const override { return kTemplate; }
    int CloseBoxCommand() const override { return kOK; }

private:
    void OnOpen(IControls& controls) override;
    void OnCommand(IControls& controls, int id, int notification) override;

    UTF8String fPage;
    UTF8String fCaption;
};

// The core's page viewer in the shell: each page in the dialog, closed again when ShowHTML
// returns (so a report's file may go).
class DialogPageViewer final : public CoreUI::IPageViewer {
public:
    bool ShowHTML(const UTF8String& path, const UTF8String& caption) override;
};

}  // namespace WinForms
