/*
 * Implements the main frame window: it hosts the MDI client, routes commands and keeps the menus
 * current. A command first passes the enabled check, then the frame's own cases, FrameCommands,
 * FrameMenus, the active child and at last the default frame procedure. gMDIFrame is the one
 * current frame, which the static functions work on. Creation needs the window class registered
 * and the menu bar loaded; work that needs a finished window waits for a posted message. Errors
 * from opening files are queued and shown later, one box at a time.
 */
#include "win/shell/MDIFrameWindow.h"

#include "win/base/CommandLine.h"
#include "win/base/ShellResources.h"
#include "win/base/WinUIGlobals.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"
#include "win/shell/DocumentWindows.h"
#include "win/shell/FrameCommands.h"
#include "win/shell/FrameMenus.h"
#include "win/windows/SplashWindow.h"

#include <shellapi.h>

#include <algorithm>
#include <initializer_list>

namespace {

MDIFrameWindow* gMDIFrame = nullptr;

constexpr UINT kFrameTimer = 1;
constexpr UINT kSpinTimer = 2;

// Ids of the rows marked frameAsks, refilled by Create. OnInitMenu uses them to grey items and
// OnCommand to refuse disabled commands.
std::vector<int> gEnableQueryCommands;

bool IsEnableQueryCommand(int id) {
    return std::find(gEnableQueryCommands.begin(), gEnableQueryCommands.end(), id) != gEnableQueryCommands.end();
}

}  // namespace

const std::vector<int>& MDIFrameWindow::EnableQueryCommands() { return gEnableQueryCommands; }

void MDIFrameWindow::RegisterWindowClass() {
    // A class background can be a system colour, given as its index plus one.
    WindowBase::RegisterClass(L"MDIFrameWindow", LoadIconW(gInstance, MAKEINTRESOURCEW(IDI_LUMORA)),
                              LoadCursorW(nullptr, IDC_ARROW), HBRUSH(COLOR_APPWORKSPACE + 1));
}

MDIFrameWindow* MDIFrameWindow::Create() {
    auto* frame = new MDIFrameWindow;
    // Set before the window is made, because creation already sends messages, and handlers such as
    // SavePlacement find the frame through this pointer.
    gMDIFrame = frame;
    DocumentWindowManagerWin::SetFrame(frame);
    gEnableQueryCommands.clear();
    for (const ShellFacade::CommandRow& row : ShellFacade::Commands())
        if (row.frameAsks) gEnableQueryCommands.push_back(row.id);
    if (!WindowBase::Create(frame, 0, L"MDIFrameWindow", L"Lumora", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, FrameMenus::gMenuBar)) {
        // The pointers set above must not outlive the failure, or the static functions would work
        // on a frame without a window.
        gMDIFrame = nullptr;
        DocumentWindowManagerWin::SetFrame(nullptr);
        return nullptr;
    }
    return frame;
}

MDIFrameWindow::~MDIFrameWindow() {
    // Each pointer is cleared only if it still means this frame, so destroying an old frame cannot
    // wipe out a newer one.
    if (gMDIFrame == this) gMDIFrame = nullptr;
    if (DocumentWindowManagerWin::Frame() == this) DocumentWindowManagerWin::SetFrame(nullptr);
    if (gMainWindow == hwnd) gMainWindow = nullptr;
}

MDIFrameWindow* MDIFrameWindow::Get() { return gMDIFrame; }

void MDIFrameWindow::SavePlacement() {
    if (gMDIFrame) WinUIGlobals::SaveWindowPlacement(gMDIFrame->hwnd, "mdiFrameWindow");
}

void MDIFrameWindow::RestorePlacement() {
    if (!gMDIFrame) return;
    const RECT area = WinUIGlobals::ToRECT(WinPlacement::DefaultFrameRect(WinUIGlobals::GetPrimaryWorkArea()));
    WinUIGlobals::RestoreWindowPlacement(gMDIFrame->hwnd, "mdiFrameWindow", area, true);
}

MDIChildDocumentWindow* MDIFrameWindow::GetActiveChild() {
    if (!gMDIFrame || !gMDIFrame->fMDIClient) return nullptr;
    // The client answers with a bare window handle; the search below maps it back to our object
    // and yields null when it is none of the document windows.
    const HWND active = HWND(SendMessageW(gMDIFrame->fMDIClient, WM_MDIGETACTIVE, 0, 0));
    for (auto* child : DocumentWindowManagerWin::AllWindows())
        if (child->hwnd == active) return child;
    return nullptr;
}

void MDIFrameWindow::CloseChild(MDIChildDocumentWindow* child) {
    if (!gMDIFrame || !child) return;
    const HWND window = child->hwnd;
    // Another window on the same document keeps it open, so only the last one asks. With two
    // windows the first close skips the question; the second finds a count of 1, sends
    // WM_QUERYENDSESSION, and a 0 answer leaves the window open.
    if (DocumentWindowManagerWin::FindWindows(child->GetDocument()).size() >= 2 ||
        SendMessageW(window, WM_QUERYENDSESSION, 0, 0) != 0)
        SendMessageW(gMDIFrame->fMDIClient, WM_MDIDESTROY, WPARAM(window), 0);
}

void MDIFrameWindow::AddSpinTimerClient(ISpinTimerFire* client) {
    // The timer runs only while there are clients, so it is started just before the first one goes
    // in. 83 ms is about 12 calls a second.
    if (fSpinTimerClients.empty()) SetTimer(hwnd, kSpinTimer, 83, nullptr);
    fSpinTimerClients.insert(client);
}

void MDIFrameWindow::RemoveSpinTimerClient(ISpinTimerFire* client) {
    fSpinTimerClients.erase(client);
    if (fSpinTimerClients.empty()) KillTimer(hwnd, kSpinTimer);
}

int MDIFrameWindow::ShowQueuedErrors() {
    // A message box runs its own message loop, so the frame timer can call this again while a box
    // is open; the flag makes that call return 0 instead of stacking a second box.
    if (fShowingErrors) return 0;
    fShowingErrors = true;
    // Counts boxes, not queue entries: for A, B, A the second A is removed after the first box,
    // and the result is 2.
    int shown = 0;
    // Nothing may escape from here, or the flag would stay set and later errors would not be
    // shown.
    try {
        std::string text;
        while (ShellFacade::PopError(text)) {
            ShellPrompts::MessageRequest box;
            box.owner = ShellPrompts::Handle(hwnd);
            box.text = text;
            box.caption = "Error";
            box.icon = ShellPrompts::Icon::kError;
            ShellPrompts::Current()->Message(box);
            ++shown;
            // Whatever was queued meanwhile with the same text was just shown.
            ShellFacade::RemoveMatchingErrors(text);
        }
    } catch (...) {
    }
    fShowingErrors = false;
    return shown;
}

void MDIFrameWindow::OpenCommandLineDocuments() {
    for (const std::string& argument : CommandLine::Arguments()) {
        if (argument.empty() || argument[0] == '/') continue;
        // Arguments are the program's own (DOS) paths; the core speaks POSIX paths.
        const WinUIGlobals::WideText name = WinUIGlobals::FromUTF8(argument);
        if (GetFileAttributesW(WinUIGlobals::Wide(name)) == INVALID_FILE_ATTRIBUTES) continue;
        const std::string path = WinUIGlobals::ToPosixPath(WinUIGlobals::Wide(name));
        if (path.empty()) continue;
        std::string error;
        if (!ShellFacade::OpenDocumentFile(path, error) && !error.empty()) ShellFacade::PostError(error);
    }
}

void MDIFrameWindow::RunDeferredStartup() {
    ShellFacade::WarnIfDatabasesMissing();
    SplashWindow::Show(true);
    OpenCommandLineDocuments();
}

void MDIFrameWindow::AddPersistHistoryItem() {
    const UINT item = UINT(Number(CommandId::kPersistHistory));
    if (!ShellFacade::SpecialSettingBool("menu/show_persist_history", false)) return;
    // Once, also when a frame is made again over the same menu bar.
    if (GetMenuState(FrameMenus::gFileMenu, item, MF_BYCOMMAND) != UINT(-1)) return;
    InsertMenuW(FrameMenus::gFileMenu, UINT(Number(CommandId::kExit)), MF_BYCOMMAND | MF_STRING, item,
                L"Persist History...");
}

void MDIFrameWindow::OnTimer() {
    // Runs on the 50 ms frame timer. A true from Tick is one way queued errors get shown;
    // kMsgShowErrors is the other.
    if (ShellFacade::Tick()) ShowQueuedErrors();
}

void MDIFrameWindow::OnDropFiles(HDROP drop) {
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        wchar_t name[MAX_PATH + 1] = {};
        if (DragQueryFileW(drop, i, name, MAX_PATH) == 0) continue;
        if (GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES) continue;
        const std::string path = WinUIGlobals::ToPosixPath(name);
        if (path.empty()) continue;
        // An image goes onto the page of the document in front; without one it is offered to
        // Open like any other file (which says why it cannot be opened).
        if (MDIChildDocumentWindow* child = GetActiveChild(); child && ShellFacade::IsPlaceableImageName(path)) {
            // GetActiveChild is asked again for each file, because a document opened earlier in
            // the same drop may now be in front.
            ShellFacade::PlaceImage(child->View(), path);
            continue;
        }
        std::string error;
        if (!ShellFacade::OpenDocumentFile(path, error) && !error.empty()) ShellFacade::PostError(error);
    }
    // Frees the memory the system allocated for the drop; `drop` must not be used afterwards.
    DragFinish(drop);
}

BOOL CALLBACK MDIFrameWindow::CloseAllChildrenProc(HWND window, LPARAM) {
    if (GetWindow(window, GW_OWNER)) return TRUE;  // an icon's title
    const HWND parent = GetParent(window);
    SendMessageW(parent, WM_MDIRESTORE, WPARAM(window), 0);
    // A refusal leaves this window open but the enumeration goes on, so the others are still
    // asked. WM_CLOSE later finds what is left by looking for children.
    if (SendMessageW(window, WM_QUERYENDSESSION, 0, 0)) SendMessageW(parent, WM_MDIDESTROY, WPARAM(window), 0);
    return TRUE;
}

LRESULT MDIFrameWindow::IsCommandEnabled(int command) {
    LRESULT enabled = 0;
    if (FrameCommands::AnswersEnabled(command, enabled)) return enabled;
    MDIChildDocumentWindow* child = GetActiveChild();
    return child ? SendMessageW(child->hwnd, kMsgIsCommandEnabled, WPARAM(command), 0) : 0;
}

LRESULT MDIFrameWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    // Accelerators too: a disabled command never runs.
    if (IsEnableQueryCommand(id) && SendMessageW(hwnd, kMsgIsCommandEnabled, WPARAM(id), 0) == 0) return 0;
    switch (CommandId(id)) {
    case CommandId::kNew: ShellFacade::NewDocument(); return 0;
    case CommandId::kOpen: ShellFacade::OpenWithDialog(); return 0;
    case CommandId::kClose: CloseChild(GetActiveChild()); return 0;
    // Through WM_CLOSE, so that Exit closes the documents with their questions like the title
    // bar's button.
    case CommandId::kExit: SendMessageW(hwnd, WM_CLOSE, 0, 0); return 0;
    case CommandId::kTile: SendMessageW(fMDIClient, WM_MDITILE, 0, 0); return 0;
    case CommandId::kCascade: SendMessageW(fMDIClient, WM_MDICASCADE, 0, 0); return 0;
    case CommandId::kArrangeIcons: SendMessageW(fMDIClient, WM_MDIICONARRANGE, 0, 0); return 0;
    case CommandId::kCloseAll: EnumChildWindows(fMDIClient, CloseAllChildrenProc, 0); return 0;
    case CommandId::kAbout: SplashWindow::Show(false); return 0;
    default:
        if (FrameCommands::Run(id)) return 0;
        break;
    }
    {
        // Recent files, and the projection and script items.
        const MDIChildDocumentWindow* active = GetActiveChild();
        if (FrameMenus::HandleCommand(id, active ? active->GetDocument() : 0, active ? active->View() : 0)) return 0;
    }
    if (MDIChildDocumentWindow* child = GetActiveChild()) SendMessageW(child->hwnd, WM_COMMAND, wParam, lParam);
    // Needed even after the child had the command: DefFrameProcW handles the window-list ids and
    // the system commands of a maximised child.
    return DefFrameProcW(hwnd, fMDIClient, WM_COMMAND, wParam, lParam);
}

namespace {
// Greys and unchecks a group of map-state items; the active document view enables and checks
// what applies to its map when the update message that follows reaches it.
void ResetMenuItems(HMENU menu, std::initializer_list<CommandId> commands) {
    for (CommandId command : commands) {
        WinUIGlobals::EnableMenuItemByCommand(menu, UINT(Number(command)), false);
        WinUIGlobals::SetMenuItemCheckState(menu, UINT(Number(command)), 0);
    }
}
}  // namespace

void MDIFrameWindow::OnInitMenu(HMENU menu) {
    for (int id : gEnableQueryCommands)
        WinUIGlobals::EnableMenuItemByCommand(menu, UINT(id), SendMessageW(hwnd, kMsgIsCommandEnabled, WPARAM(id), 0) != 0);
    MDIChildDocumentWindow* child = GetActiveChild();
    // From here on each reset comes before its update message: a reset after it would wipe out
    // what the view has just set, and without a child the items simply stay greyed.
    FrameMenus::ResetChecks();
    auto update = [child](UINT message) {
        if (child) SendMessageW(child->hwnd, message, 0, 0);
    };
    update(MDIChildDocumentWindow::kMsgUpdateMenuChecks);
    ResetMenuItems(FrameMenus::gMapMenu, {CommandId::kTissotIndicatrices});
    update(MDIChildDocumentWindow::kMsgUpdateTissotMenu);
    ResetMenuItems(FrameMenus::gGeneralizeVectorsMenu, {CommandId::kGeneralizationLevel, CommandId::kGeneralizeNone,
                                            CommandId::kGeneralizeDouglasPeucker, CommandId::kGeneralizeVisvalingamWhyatt,
                                            CommandId::kGeneralizeBezier});
    update(MDIChildDocumentWindow::kMsgUpdateGeneralizationMenu);
    ResetMenuItems(FrameMenus::gMapMenu, {CommandId::kDraftQuality, CommandId::kProofQuality, CommandId::kFinalQuality});
    update(MDIChildDocumentWindow::kMsgUpdateQualityMenu);
    ResetMenuItems(FrameMenus::gInterruptionsMenu,
                   {CommandId::kInterruptNone, CommandId::kInterruptGores, CommandId::kInterruptRosette,
                    CommandId::kInterruptMcBryde, CommandId::kInterruptBoggs, CommandId::kInterruptGoodeContinental,
                    CommandId::kInterruptGoodeOceanic, CommandId::kInterruptPhilbrick, CommandId::kInterruptSegmented,
                    CommandId::kInterruptSinoidal, CommandId::kInterruptHemispheric});
    update(MDIChildDocumentWindow::kMsgUpdateInterruptionsMenu);
    FrameMenus::RefreshLists();
}

LRESULT MDIFrameWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        switch (message) {
        case WM_CREATE: {
            gMainWindow = hwnd;
            // The MDI client adds the open windows to gWindowMenu itself, numbering them upward
            // from this first id, so that range must stay free of other commands.
            CLIENTCREATESTRUCT client{FrameMenus::gWindowMenu, UINT(Number(CommandId::kFirstWindowListItem))};
            // Made with size 0: the default frame procedure resizes the client when WM_SIZE
            // reaches it.
            fMDIClient = CreateWindowExW(0, L"MDICLIENT", nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0,
                                         0, hwnd, HMENU(1), gInstance, &client);
            WindowBase::SetMDIFrame(hwnd, fMDIClient);
            // Posted, so that it runs from the message loop once creation is complete.
            PostMessageW(hwnd, kMsgDeferredStartup, 0, 0);
            SetTimer(hwnd, kFrameTimer, 50, nullptr);
            DragAcceptFiles(hwnd, TRUE);
            AddPersistHistoryItem();
            return 0;
        }
        case WM_DESTROY:
            KillTimer(hwnd, kFrameTimer);
            if (!fSpinTimerClients.empty()) KillTimer(hwnd, kSpinTimer);
            PostQuitMessage(0);
            return 0;
        case WM_MOVE:
        case WM_SIZE: SavePlacement(); break;
        case WM_CLOSE:
        case WM_QUERYENDSESSION:
            // Sent rather than posted, so the closing is over by the time the next line looks. A
            // child left over means a refusal: 0 cancels the close, and for WM_QUERYENDSESSION it
            // also tells Windows not to end the session. Otherwise the default procedure destroys
            // the frame or agrees.
            SendMessageW(hwnd, WM_COMMAND, WPARAM(Number(CommandId::kCloseAll)), 0);
            if (GetWindow(fMDIClient, GW_CHILD)) return 0;
            break;
        case WM_COMMAND: return OnCommand(wParam, lParam);
        case kMsgIsCommandEnabled: return IsCommandEnabled(int(wParam));
        case kMsgShowErrors: ShowQueuedErrors(); return 0;
        case kMsgDeferredStartup: RunDeferredStartup(); return 0;
        case WM_INITMENU: OnInitMenu(HMENU(wParam)); break;
        case WM_MEASUREITEM:
            if (FrameMenus::MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case WM_DRAWITEM:
            if (FrameMenus::DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return TRUE;
            break;
        case WM_TIMER:
            if (wParam == kFrameTimer) OnTimer();
            else if (wParam == kSpinTimer) {
                // A copy, because Fire may add or remove clients and so change the set during the
                // loop.
                const std::vector<ISpinTimerFire*> clients(fSpinTimerClients.begin(), fSpinTimerClients.end());
                for (ISpinTimerFire* client : clients) client->Fire();
            }
            break;
        case WM_DROPFILES: OnDropFiles(HDROP(wParam)); return 0;
        case WM_NCACTIVATE: return WindowBase::SyncNCActivate(hwnd, wParam, lParam);
        default: break;
        }
    } catch (...) {
        // Exceptions must not cross back into the system's message dispatch. After the report the
        // message still gets the default handling.
        ReportCurrentException();
    }
    return DefFrameProcW(hwnd, fMDIClient, message, wParam, lParam);
}

namespace {
struct RegisterFrameWindowClass {
    // This object's constructor runs during static initialisation and only queues the
    // registration; the start-up callbacks must run before Create, which needs the class.
    RegisterFrameWindowClass() { StartupCallbacks::Add(MDIFrameWindow::RegisterWindowClass); }
} gRegisterFrameWindowClass;
}  // namespace
