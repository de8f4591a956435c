#pragma once
// The document windows: one MDI child per window of a document, and the manager through which
// the core opens, closes and retitles them. A document is on the core's list of open documents
// exactly while it has a window (the child holds the document from construction to destruction).

#include "win/base/WindowBase.h"
#include "win/core/ShellFacade.h"

#include <vector>

class MDIChildDocumentWindow : public WindowBase {
public:
    explicit MDIChildDocumentWindow(ShellFacade::DocumentId document);
    ~MDIChildDocumentWindow() override;

    ShellFacade::DocumentId GetDocument() const { return fDocument; }
    // "<name> @ <zoom>%", " *" when modified; also refreshes the Window menu.
    void UpdateTitle();
    // The zoom of the document view (1 for 100 percent) until the view window takes its place.
    double Zoom() const { return fZoom; }
    // Answers the close question: true when the window may close.
    bool QueryClose();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static void RegisterWindowClass();

private:
    static void OnManageChangeCounts(const void* key);
    LRESULT HandleCommand(int command);
    LRESULT IsCommandEnabled(int command);

    HWND fClientWindow = nullptr;
    HWND fFrameWindow = nullptr;
    ShellFacade::DocumentId fDocument;
    bool fWasModified = false;
    double fZoom = 1.0;
};

namespace DocumentWindowManagerWin {
// A new MDI child for the document; null when the client made no window.
HWND OpenWindow(ShellFacade::DocumentId document);
void CloseWindows(ShellFacade::DocumentId document);
void UpdateWindows(ShellFacade::DocumentId document);
void ShowWindows(ShellFacade::DocumentId document);
// The windows of the document, in creation order.
std::vector<MDIChildDocumentWindow*> FindWindows(ShellFacade::DocumentId document);
const std::vector<MDIChildDocumentWindow*>& AllWindows();
void RegisterWindow(MDIChildDocumentWindow* child);
void UnregisterWindow(MDIChildDocumentWindow* child);
// The callbacks the core calls through the facade.
ShellFacade::WindowCallbacks Callbacks();
}  // namespace DocumentWindowManagerWin
