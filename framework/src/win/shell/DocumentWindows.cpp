#include "win/shell/DocumentWindows.h"

#include "win/base/WinUIGlobals.h"
#include "win/core/Pixels.h"
#include "win/core/ShellPrompts.h"
#include "win/printing/WinPrinting.h"
#include "win/shell/MDIFrameWindow.h"

#include <algorithm>

namespace {
std::vector<MDIChildDocumentWindow*> gDocumentWindows;

constexpr int kCmdSave = 57603;
constexpr int kCmdNewView = 40017;
constexpr int kCmdClose = 57602;
constexpr int kCmdPrint = 57607;
constexpr UINT kMsgIsCommandEnabled = WM_APP + 1;  // 32769
}  // namespace

MDIChildDocumentWindow::MDIChildDocumentWindow(ShellFacade::DocumentId document) : fDocument(document) {
    fWasModified = ShellFacade::DocumentModified(document);
    DocumentWindowManagerWin::RegisterWindow(this);
    ShellFacade::SubscribeChangeCounts(this, OnManageChangeCounts);
}

MDIChildDocumentWindow::~MDIChildDocumentWindow() {
    DocumentWindowManagerWin::UnregisterWindow(this);
    ShellFacade::UnsubscribeNotifications(this);
}

void MDIChildDocumentWindow::RegisterWindowClass() {
    WindowBase::RegisterClass(L"MDIChildDocumentWindow", LoadIconW(nullptr, IDI_APPLICATION),
                              LoadCursorW(nullptr, IDC_ARROW), nullptr);
}

void MDIChildDocumentWindow::OnManageChangeCounts(const void* key) {
    auto* child = const_cast<MDIChildDocumentWindow*>(static_cast<const MDIChildDocumentWindow*>(key));
    const bool modified = ShellFacade::DocumentModified(child->fDocument);
    if (modified != child->fWasModified) {
        child->UpdateTitle();
        child->fWasModified = modified;
    }
}

void MDIChildDocumentWindow::UpdateTitle() {
    const std::string title = WinPixels::DocumentWindowTitle(ShellFacade::DocumentTitle(fDocument), fZoom,
                                                             ShellFacade::DocumentModified(fDocument));
    SetWindowTextW(hwnd, WinUIGlobals::Wide(WinUIGlobals::FromUTF8(title)));
    if (fClientWindow) SendMessageW(fClientWindow, WM_MDIREFRESHMENU, 0, 0);
    if (fFrameWindow) DrawMenuBar(fFrameWindow);
}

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

LRESULT MDIChildDocumentWindow::IsCommandEnabled(int command) {
    switch (command) {
    case kCmdSave:
    case ShellFacade::kSaveAs:
    case ShellFacade::kSaveACopy:
    case ShellFacade::kExportDatabase:
    case kCmdNewView:
    case kCmdClose: return 1;
    case ShellFacade::kRevert:
        return ShellFacade::DocumentHasPath(fDocument) && ShellFacade::DocumentModified(fDocument) ? 1 : 0;
    // Offered only where a printer is installed (the print dialog has nothing to show otherwise).
    case kCmdPrint: return WinPrinting::PrinterInstalled() ? 1 : 0;
    default: return 0;  // the document view window answers the rest once it exists
    }
}

LRESULT MDIChildDocumentWindow::HandleCommand(int command) {
    switch (command) {
    case kCmdSave: ShellFacade::SaveDocument(fDocument); break;
    case ShellFacade::kSaveAs:
    case ShellFacade::kSaveACopy:
    case ShellFacade::kExportDatabase:
    case ShellFacade::kRevert: ShellFacade::RunDocumentCommand(fDocument, command); break;
    case kCmdNewView: DocumentWindowManagerWin::OpenWindow(fDocument); break;
    case kCmdPrint: WinPrinting::Print(fDocument); break;
    default: break;
    }
    return 0;
}

LRESULT MDIChildDocumentWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case WM_CREATE:
            fClientWindow = GetParent(hwnd);
            fFrameWindow = GetParent(fClientWindow);
            UpdateTitle();
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paint;
            const HDC dc = BeginPaint(hwnd, &paint);
            // Until the document view window covers the client area, the page's ground.
            FillRect(dc, &paint.rcPaint, HBRUSH(GetStockObject(WHITE_BRUSH)));
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_CLOSE: MDIFrameWindow::CloseChild(this); return 0;
        case WM_QUERYENDSESSION: return QueryClose() ? 1 : 0;
        case WM_MDIACTIVATE: return 0;
        case WM_COMMAND: return HandleCommand(LOWORD(wParam));
        case kMsgIsCommandEnabled: return IsCommandEnabled(int(wParam));
        default: break;
        }
    } catch (...) {
        ReportCurrentException();
    }
    return DefMDIChildProcW(hwnd, message, wParam, lParam);
}

namespace DocumentWindowManagerWin {

HWND OpenWindow(ShellFacade::DocumentId document) {
    MDIFrameWindow* frame = MDIFrameWindow::Get();
    if (!frame) return nullptr;
    MDICREATESTRUCTW create{};
    create.szClass = L"MDIChildDocumentWindow";
    create.szTitle = L"";
    create.hOwner = gInstance;
    create.x = create.y = create.cx = create.cy = CW_USEDEFAULT;
    auto* child = new MDIChildDocumentWindow(document);
    WindowBase* created = WindowBase::CreateMDIChild(child, frame->Client(), create);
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
        if (std::find(all.begin(), all.end(), child) != all.end()) MDIFrameWindow::CloseChild(child);
    }
}

void UpdateWindows(ShellFacade::DocumentId document) {
    for (auto* child : FindWindows(document)) child->UpdateTitle();
}

void ShowWindows(ShellFacade::DocumentId document) {
    // Left as they are: the document is already on the screen.
    (void)FindWindows(document);
}

void RegisterWindow(MDIChildDocumentWindow* child) {
    ShellFacade::RetainDocument(child->GetDocument());
    gDocumentWindows.push_back(child);
}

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
struct RegisterChildDocumentWindowClass {
    RegisterChildDocumentWindowClass() { StartupCallbacks::Add(MDIChildDocumentWindow::RegisterWindowClass); }
} gRegisterChildDocumentWindowClass;
}  // namespace
