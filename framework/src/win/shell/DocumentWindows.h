#pragma once
// The document windows: one MDI child per window of a document, and the manager through which
// the core opens, closes and retitles them. A document is on the core's list of open documents
// exactly while it has a window (the child holds the document from construction to destruction).

#include "win/base/WindowBase.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ViewCommands.h"
#include "win/windows/DocumentViewWindow.h"
#include "win/windows/RulerWindows.h"

#include <string>

#include <vector>

class MDIChildDocumentWindow;

// What the document windows need of the frame that holds them; the frame installs itself
// (DocumentWindowManagerWin::SetFrame), so that the windows never reach up to it.
class IDocumentFrame {
public:
    // The MDI client the document windows are children of; null while it is not made.
    virtual HWND DocumentClient() const = 0;
    // Closes the window as File > Close does: at once when its document has another window, else
    // when the user allows it (a changed document asks to be saved).
    virtual void CloseDocumentWindow(MDIChildDocumentWindow* child) = 0;

protected:
    ~IDocumentFrame() = default;
};

// The child shows its document in a document view window filling its client area: every command
// of the menus that edits the document goes through that window's view (one undo step each, its
// dialogs asked through the shell), which answers the menus' enabled states and check marks.
class MDIChildDocumentWindow : public WindowBase, private WinViewCommands::ITarget {
public:
    // Private messages (WM_APP + n) the frame sends: whether a command is enabled (the answer 1 or
    // 0), and, when the menu bar opens, to set the projection items' check marks and the map
    // menus' items for the view's selected maps.
    static constexpr UINT kMsgIsCommandEnabled = WM_APP + 1;
    static constexpr UINT kMsgUpdateMenuChecks = WM_APP + 4;
    static constexpr UINT kMsgUpdateQualityMenu = WM_APP + 6;
    static constexpr UINT kMsgUpdateGeneralizationMenu = WM_APP + 7;
    static constexpr UINT kMsgUpdateInterruptionsMenu = WM_APP + 8;
    static constexpr UINT kMsgUpdateTissotMenu = WM_APP + 9;

    explicit MDIChildDocumentWindow(ShellFacade::DocumentId document);
    ~MDIChildDocumentWindow() override;

    ShellFacade::DocumentId GetDocument() const { return fDocument; }
    // The window's document view; 0 when the core could not open one.
    ShellFacade::ViewId View() const;
    // The document view window; null when it could not be made.
    DocumentViewWindow* ViewWindow() const { return fViewWindow; }
    // The rulers and their corner box (null until made).
    RulerWindow* HorizontalRuler() const { return fHorizontalRuler; }
    RulerWindow* VerticalRuler() const { return fVerticalRuler; }
    RulerCentererWindow* CornerBox() const { return fCornerBox; }
    // "<name> @ <zoom>%", " *" when modified; also refreshes the Window menu.
    void UpdateTitle();
    // The zoom of the document view window (1 for 100 percent).
    double Zoom() const;
    // Answers the close question: true when the window may close.
    bool QueryClose();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static void RegisterWindowClass();

private:
    static void OnManageChangeCounts(const void* key);
    LRESULT HandleCommand(int command);
    LRESULT IsCommandEnabled(int command);
    // The map menus' items for the view's selected maps (the frame has greyed them first).
    void UpdateMenuItems(UINT message);

    // WinViewCommands::ITarget: where the view's commands go.
    bool IsScriptCommand(int id) override;
    void RunScript(int id) override;
    bool IsProjectionCommand(int id) override;
    void ChooseProjection(int id) override;
    bool RunViewCommand(int id) override;
    void PlaceImage() override;
    void CenterSelection(bool inWindow) override;
    void ScaleSelectedMaps(bool toWindow) override;
    void DocumentLayout() override;
    void ZoomIn() override;
    void ZoomOut() override;
    void FitInWindow() override;
    void ActualSize() override;
    void ActualPixelsOfSelection() override;
    void ToggleRulers() override;
    void TogglePageBoundaries() override;
    void ShowPersistHistory() override;
    void AddTestPageItems() override;
    void PlaceVectorTestItem() override;
    void AddLayerToPlacedImage() override;
    // One file the user chose through the shell's prompts (POSIX path); empty for Cancel.
    std::string AskFile(const char* title);

    HWND fClientWindow = nullptr;
    HWND fFrameWindow = nullptr;
    ShellFacade::DocumentId fDocument;
    bool fWasModified = false;
    // Lays the rulers, the corner box and the view out over the client area (the rulers 22 pixels
    // deep, none while the view hides them).
    void LayOut();

    // Child windows: destroyed with this one.
    DocumentViewWindow* fViewWindow = nullptr;
    RulerWindow* fHorizontalRuler = nullptr;
    RulerWindow* fVerticalRuler = nullptr;
    RulerCentererWindow* fCornerBox = nullptr;
};

namespace DocumentWindowManagerWin {
// The frame the windows live in (null: none; then no window opens).
void SetFrame(IDocumentFrame* frame);
IDocumentFrame* Frame();
// A new MDI child for the document; null without a frame or when the client made no window.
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
