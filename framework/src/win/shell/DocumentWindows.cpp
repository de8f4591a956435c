/*
 * Implements the MDI document windows and the list that ties them to open documents. A child
 * retains its document and joins the list when its object is constructed, before its Win32 window
 * exists, and gives up both on destruction. Messages and commands arrive in WindowProc; document
 * commands go to ShellFacade, while view commands pass through WinViewCommands::Dispatch and come
 * back to the ITarget methods, which act on the child's view. Closing goes through the frame given
 * to SetFrame, and opening needs that frame's client window, so the frame must be installed first.
 */
#include "win/shell/DocumentWindows.h"

#include "win/base/WinUIGlobals.h"
#include "win/portable/DocumentViewport.h"
#include "win/portable/Pixels.h"
#include "win/portable/ShellPrompts.h"
#include "win/palettes/InfoPanelDialog.h"
#include "win/printing/WinPrinting.h"
#include "win/shell/FrameMenus.h"

#include <algorithm>

namespace {
// Non-owning pointers in creation order; an entry is valid from the child's constructor until its
// destructor removes it.
std::vector<MDIChildDocumentWindow*> gDocumentWindows;
IDocumentFrame* gDocumentFrame = nullptr;

void CloseThroughFrame(MDIChildDocumentWindow* child) {
    if (gDocumentFrame) gDocumentFrame->CloseDocumentWindow(child);
}


void SetItems(HMENU menu, const std::vector<WinViewCommands::ItemState>& items) {
    for (const auto& item : items) {
        WinUIGlobals::EnableMenuItemByCommand(menu, UINT(item.id), item.enabled);
        WinUIGlobals::SetMenuItemCheckState(menu, UINT(item.id), item.check);
    }
}
}  // namespace

// The Win32 window is not made yet, so the title waits for WM_CREATE. `this` is the subscription's
// key, which OnManageChangeCounts casts back to the child.
MDIChildDocumentWindow::MDIChildDocumentWindow(ShellFacade::DocumentId document) : fDocument(document) {
    fWasModified = ShellFacade::DocumentModified(document);
    DocumentWindowManagerWin::RegisterWindow(this);
    ShellFacade::SubscribeChangeCounts(this, OnManageChangeCounts);
}

// Both registrations must be undone, or a later notification or list lookup would reach a deleted
// child.
MDIChildDocumentWindow::~MDIChildDocumentWindow() {
    DocumentWindowManagerWin::UnregisterWindow(this);
    ShellFacade::UnsubscribeNotifications(this);
}

void MDIChildDocumentWindow::RegisterWindowClass() {
    WindowBase::RegisterClass(L"MDIChildDocumentWindow", LoadIconW(nullptr, IDI_APPLICATION),
                              LoadCursorW(nullptr, IDC_ARROW), nullptr);
}

// Only a flip of the modified state rebuilds the title: the first edit after a save does, a second
// edit does not. UpdateTitle asks the core for the state itself, so fWasModified serves this
// comparison alone.
void MDIChildDocumentWindow::OnManageChangeCounts(const void* key) {
    auto* child = const_cast<MDIChildDocumentWindow*>(static_cast<const MDIChildDocumentWindow*>(key));
    const bool modified = ShellFacade::DocumentModified(child->fDocument);
    if (modified != child->fWasModified) {
        child->UpdateTitle();
        child->fWasModified = modified;
    }
}

ShellFacade::ViewId MDIChildDocumentWindow::View() const { return fViewWindow ? fViewWindow->View() : 0; }

double MDIChildDocumentWindow::Zoom() const { return fViewWindow ? fViewWindow->Zoom() : 1.0; }

void MDIChildDocumentWindow::UpdateTitle() {
    const std::string title = WinPixels::DocumentWindowTitle(ShellFacade::DocumentTitle(fDocument), Zoom(),
                                                             ShellFacade::DocumentModified(fDocument));
    SetWindowTextW(hwnd, WinUIGlobals::Wide(WinUIGlobals::FromUTF8(title)));
    // The client rebuilds the Window menu on this message, and the menu bar must be redrawn
    // afterwards for the change to show. Both handles are null until WM_CREATE sets them.
    if (fClientWindow) SendMessageW(fClientWindow, WM_MDIREFRESHMENU, 0, 0);
    if (fFrameWindow) DrawMenuBar(fFrameWindow);
}

// An unmodified document closes without a question. No lets the window close unsaved, Yes lets it
// close only when SaveDocument reports success, and Cancel or any other answer keeps it open.
bool MDIChildDocumentWindow::QueryClose() {
    if (!ShellFacade::DocumentModified(fDocument)) return true;
    const std::string text = "Do you want to save your changes to Lumora document '" +
                             ShellFacade::DocumentTitle(fDocument) + "' before closing?";
    ShellPrompts::MessageRequest box;
    box.owner = ShellPrompts::Handle(hwnd);
    box.text = text;
    box.caption = "Lumora";
    box.buttons = ShellPrompts::Buttons::kYesNoCancel;
    switch (ShellPrompts::Current()->Message(box)) {
    case ShellPrompts::Answer::kNo: return true;
    case ShellPrompts::Answer::kYes: return ShellFacade::SaveDocument(fDocument);
    default: return false;
    }
}

// Answers in three stages: the document commands here, then WindowAnswer, where a negative result
// means it has no answer, and last the view's own test.
LRESULT MDIChildDocumentWindow::IsCommandEnabled(int command) {
    switch (CommandId(command)) {
    case CommandId::kSave:
    case CommandId::kSaveAs:
    case CommandId::kSaveACopy:
    case CommandId::kExportDatabase:
    case CommandId::kNewView:
    case CommandId::kClose: return 1;
    case CommandId::kRevert:
        // Revert needs both a file to go back to and changes to drop: a document without a path
        // answers 0 even when modified.
        return ShellFacade::DocumentHasPath(fDocument) && ShellFacade::DocumentModified(fDocument) ? 1 : 0;
    // Always offered: without a printer, Print says so and what to do.
    case CommandId::kPrint: return 1;
    default: {
        const int own = WinViewCommands::WindowAnswer(command);
        if (own >= 0) return own;
        // The view's test; a command it does not know is not enabled.
        return ShellFacade::ViewCommandEnabled(View(), command) > 0 ? 1 : 0;
    }
    }
}

LRESULT MDIChildDocumentWindow::HandleCommand(int command) {
    switch (CommandId(command)) {
    case CommandId::kSave: ShellFacade::SaveDocument(fDocument); break;
    case CommandId::kSaveAs:
    case CommandId::kSaveACopy:
    case CommandId::kExportDatabase:
    case CommandId::kRevert: ShellFacade::RunDocumentCommand(fDocument, CommandId(command)); break;
    case CommandId::kNewView: DocumentWindowManagerWin::OpenWindow(fDocument); break;
    case CommandId::kPrint: WinPrinting::Print(fDocument); break;
    default:
        WinViewCommands::Dispatch(command, *this);
        break;
    }
    return 0;
}

// Projection check marks need no map states, so that message returns before they are queried. The
// other messages refresh one group of items each; the quality and Tissot items share the map menu,
// and SetItems touches just the commands it is given.
void MDIChildDocumentWindow::UpdateMenuItems(UINT message) {
    if (message == kMsgUpdateMenuChecks) {
        ShellFacade::CheckProjectionItems(View());
        return;
    }
    const ShellFacade::MapMenuStates states = ShellFacade::MapMenus(View());
    switch (message) {
    case kMsgUpdateQualityMenu: SetItems(FrameMenus::gMapMenu, WinViewCommands::QualityItems(states.quality)); break;
    case kMsgUpdateGeneralizationMenu:
        SetItems(FrameMenus::gGeneralizeVectorsMenu, WinViewCommands::GeneralizationItems(states.generalization));
        break;
    case kMsgUpdateInterruptionsMenu:
        SetItems(FrameMenus::gInterruptionsMenu, WinViewCommands::InterruptionItems(states.interruptions));
        break;
    case kMsgUpdateTissotMenu: SetItems(FrameMenus::gMapMenu, {WinViewCommands::TissotItem(states.tissot)}); break;
    default: break;
    }
}

bool MDIChildDocumentWindow::IsScriptCommand(int id) { return ShellFacade::IsScriptCommand(id); }
void MDIChildDocumentWindow::RunScript(int id) { ShellFacade::RunScriptCommand(fDocument, id); }
bool MDIChildDocumentWindow::IsProjectionCommand(int id) { return ShellFacade::IsProjectionCommand(id); }
void MDIChildDocumentWindow::ChooseProjection(int id) { ShellFacade::ChooseProjection(View(), id); }
bool MDIChildDocumentWindow::RunViewCommand(int id) { return ShellFacade::RunViewCommand(View(), id); }

std::string MDIChildDocumentWindow::AskFile(const char* title) {
    ShellPrompts::OpenRequest request;
    request.owner = ShellPrompts::Handle(hwnd);
    request.title = title;
    request.bufferUnits = MAX_PATH;
    const std::vector<std::string> chosen = ShellPrompts::Current()->OpenFiles(request);
    return chosen.empty() ? std::string() : chosen.front();
}

void MDIChildDocumentWindow::PlaceImage() {
    const std::string path = AskFile("Select TIFF, JPEG, or Photoshop image to place");
    if (!path.empty()) ShellFacade::PlaceImage(View(), path);
}

void MDIChildDocumentWindow::PlaceVectorTestItem() {
    const std::string path = AskFile("Select ai ps from Lumora 2 to place");
    if (!path.empty()) ShellFacade::PlaceVectorTestItem(View(), path);
}

void MDIChildDocumentWindow::AddLayerToPlacedImage() {
    const std::string path = AskFile("Select TIFF, JPEG, or Photoshop image to add");
    if (!path.empty()) ShellFacade::AddLayerToPlacedImage(View(), path);
}

void MDIChildDocumentWindow::AddTestPageItems() { ShellFacade::AddTestPageItems(View()); }

void MDIChildDocumentWindow::CenterSelection(bool inWindow) {
    if (fViewWindow) fViewWindow->CenterSelection(inWindow);
}

void MDIChildDocumentWindow::ScaleSelectedMaps(bool toWindow) {
    if (fViewWindow) fViewWindow->ScaleSelectedMaps(toWindow);
}

void MDIChildDocumentWindow::DocumentLayout() {
    ShellFacade::RunDocumentLayout(View(), WinPrinting::PageSizeInPoints(fDocument));
}

// The layout must follow the toggle, since LayOut reads the ruler state from the view to decide
// how far to inset it.
void MDIChildDocumentWindow::ToggleRulers() {
    if (!fViewWindow) return;
    fViewWindow->ToggleRulers();
    LayOut();
}

// With rulers 22 deep and a client area of 800 by 600, the corner box takes 22 by 22, the
// horizontal ruler starts at (22, 0) and is 778 wide, the vertical one starts at (0, 22) and is
// 578 high, and the view gets 778 by 578 at (22, 22). With rulers hidden the depth is 0 and the
// view fills the whole area.
void MDIChildDocumentWindow::LayOut() {
    RECT client{};
    GetClientRect(hwnd, &client);
    const bool rulers = fViewWindow && ShellFacade::ViewShowsRulers(View());
    const int depth = rulers ? WinRulers::kWindowDepth : 0;
    // Skips a null window, as after WM_DESTROY. SW_SHOWNA shows a window without activating it.
    const auto place = [rulers](WindowBase* window, int x, int y, int width, int height) {
        if (!window) return;
        MoveWindow(window->hwnd, x, y, width, height, TRUE);
        ShowWindow(window->hwnd, rulers ? SW_SHOWNA : SW_HIDE);
    };
    place(fCornerBox, 0, 0, depth, depth);
    place(fHorizontalRuler, depth, 0, client.right - depth, depth);
    place(fVerticalRuler, 0, depth, depth, client.bottom - depth);
    if (fViewWindow) MoveWindow(fViewWindow->hwnd, depth, depth, client.right - depth, client.bottom - depth, TRUE);
}

void MDIChildDocumentWindow::TogglePageBoundaries() {
    if (fViewWindow) fViewWindow->TogglePageBoundaries();
}

void MDIChildDocumentWindow::ShowPersistHistory() { ShellFacade::ShowPersistHistory(fDocument); }

void MDIChildDocumentWindow::ZoomIn() {
    if (fViewWindow) fViewWindow->ZoomInCommand();
}

void MDIChildDocumentWindow::ZoomOut() {
    if (fViewWindow) fViewWindow->ZoomOutCommand();
}

void MDIChildDocumentWindow::FitInWindow() {
    if (fViewWindow) fViewWindow->FitInWindowCommand();
}

void MDIChildDocumentWindow::ActualSize() {
    if (fViewWindow) fViewWindow->ActualSizeCommand();
}

void MDIChildDocumentWindow::ActualPixelsOfSelection() {
    if (fViewWindow) fViewWindow->ActualPixelsOfSelectionCommand();
}

// Cases that return end the message here. Those that break go on to DefMDIChildProcW, which has to
// see WM_SIZE and WM_SETFOCUS for the MDI client to manage maximized and active children.
LRESULT MDIChildDocumentWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case WM_CREATE:
            fClientWindow = GetParent(hwnd);
            fFrameWindow = GetParent(fClientWindow);
            fViewWindow = DocumentViewWindow::Create(hwnd, fDocument, [this] { UpdateTitle(); });
            fHorizontalRuler = RulerWindow::Create(hwnd, false);
            fVerticalRuler = RulerWindow::Create(hwnd, true);
            fCornerBox = RulerCentererWindow::Create(hwnd, fHorizontalRuler, fVerticalRuler);
            if (fViewWindow) {
                fViewWindow->SetRulers(fHorizontalRuler, fVerticalRuler);
                fViewWindow->SetReadOut([](const std::string& text) {
                    if (InfoPanelDialog* palette = InfoPanelDialog::Existing()) palette->SetText(text);
                });
            }
            UpdateTitle();
            return 0;
        case WM_SIZE: LayOut(); break;
        case WM_SETFOCUS:
            if (fViewWindow) SetFocus(fViewWindow->hwnd);
            break;
        case WM_DESTROY:
            // The child windows go before this object: nothing may reach them after this.
            if (fViewWindow) fViewWindow->SetRulers(nullptr, nullptr);
            // From here View() answers 0, Zoom() answers 1.0, and the methods that test these
            // pointers do nothing.
            fViewWindow = nullptr;
            fHorizontalRuler = fVerticalRuler = nullptr;
            fCornerBox = nullptr;
            break;
        // Default handling would destroy the window at once, so the message stops here and the
        // frame decides.
        case WM_CLOSE: CloseThroughFrame(this); return 0;
        // 0 refuses the end of the session, as when the user cancels or the save fails.
        case WM_QUERYENDSESSION: return QueryClose() ? 1 : 0;
        case WM_MDIACTIVATE: return 0;
        case WM_COMMAND: return HandleCommand(LOWORD(wParam));
        case kMsgIsCommandEnabled: return IsCommandEnabled(int(wParam));
        case kMsgUpdateMenuChecks:
        case kMsgUpdateQualityMenu:
        case kMsgUpdateGeneralizationMenu:
        case kMsgUpdateInterruptionsMenu:
        case kMsgUpdateTissotMenu: UpdateMenuItems(message); return 0;
        default: break;
        }
    } catch (...) {
        // An exception must not unwind out of a window procedure into the system's code. It is
        // reported, and the message then gets the default handling.
        ReportCurrentException();
    }
    return DefMDIChildProcW(hwnd, message, wParam, lParam);
}

namespace DocumentWindowManagerWin {

void SetFrame(IDocumentFrame* frame) { gDocumentFrame = frame; }
IDocumentFrame* Frame() { return gDocumentFrame; }

HWND OpenWindow(ShellFacade::DocumentId document) {
    // Checked before the child is constructed, because construction already lists it and retains
    // the document.
    if (!gDocumentFrame || !gDocumentFrame->DocumentClient()) return nullptr;
    MDICREATESTRUCTW create{};
    create.szClass = L"MDIChildDocumentWindow";
    create.szTitle = L"";
    create.hOwner = gInstance;
    create.x = create.y = create.cx = create.cy = CW_USEDEFAULT;
    auto* child = new MDIChildDocumentWindow(document);
    WindowBase* created = WindowBase::CreateMDIChild(child, gDocumentFrame->DocumentClient(), create);
    return created ? created->hwnd : nullptr;
}

std::vector<MDIChildDocumentWindow*> FindWindows(ShellFacade::DocumentId document) {
    std::vector<MDIChildDocumentWindow*> found;
    for (auto* child : gDocumentWindows)
        if (child->GetDocument() == document) found.push_back(child);
    return found;
}

const std::vector<MDIChildDocumentWindow*>& AllWindows() { return gDocumentWindows; }

void CloseWindows(ShellFacade::DocumentId document) {
    // Found before any closes: closing changes the list.
    for (auto* child : FindWindows(document)) {
        const auto& all = gDocumentWindows;
        // An earlier close may have removed this child too, so its address is looked up again
        // before use, without dereferencing it. A window that stays open does not stop the loop.
        if (std::find(all.begin(), all.end(), child) != all.end()) CloseThroughFrame(child);
    }
}

void UpdateWindows(ShellFacade::DocumentId document) {
    for (auto* child : FindWindows(document)) child->UpdateTitle();
}

void ShowWindows(ShellFacade::DocumentId document) {
    // Left as they are: the document is already on the screen.
    (void)FindWindows(document);
}

// One retain per window: a document with two windows is held twice, and the second release comes
// with the last window's destructor.
void RegisterWindow(MDIChildDocumentWindow* child) {
    ShellFacade::RetainDocument(child->GetDocument());
    gDocumentWindows.push_back(child);
}

// Releases the document even when the child is not in the list, so it must run exactly once for
// each RegisterWindow.
void UnregisterWindow(MDIChildDocumentWindow* child) {
    const auto found = std::find(gDocumentWindows.begin(), gDocumentWindows.end(), child);
    if (found != gDocumentWindows.end()) gDocumentWindows.erase(found);
    ShellFacade::ReleaseDocument(child->GetDocument());
}

ShellFacade::WindowCallbacks Callbacks() {
    ShellFacade::WindowCallbacks callbacks;
    callbacks.openWindow = [](ShellFacade::DocumentId document) { OpenWindow(document); };
    callbacks.showWindows = ShowWindows;
    callbacks.closeWindows = CloseWindows;
    callbacks.updateWindows = UpdateWindows;
    return callbacks;
}

}  // namespace DocumentWindowManagerWin

namespace {
// The global's constructor runs during static initialization and only queues the class
// registration. The queued callback must have run before OpenWindow, which creates windows of that
// class.
struct RegisterChildDocumentWindowClass {
    RegisterChildDocumentWindowClass() { StartupCallbacks::Add(MDIChildDocumentWindow::RegisterWindowClass); }
} gRegisterChildDocumentWindowClass;
}  // namespace
