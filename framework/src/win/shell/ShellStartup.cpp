/*
 * Carries the process from its first call to its exit code. Run starts the core and installs the
 * prompts and dialogs, settles DPI awareness, loads the menus, creates the frame window and stays
 * in MessageLoop until WM_QUIT, then takes the dialogs and the core down. The steps share results
 * through globals such as gInstance and the FrameMenus handles, so their order counts: gInstance
 * is set before resources are loaded from it, and the menu bar is loaded before the projection and
 * script menus are built. A missing Rich Edit library or frame window ends the run before the loop
 * with its own code.
 */
#include "win/shell/ShellStartup.h"

#include "win/base/CommandLine.h"
#include "win/base/ShellResources.h"
#include "win/base/SystemPrompts.h"
#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/AnimationProgressRun.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"
#include "win/dialogs/AnimationProgressDlgManager.h"
#include "win/dialogs/DynamicDlgManager.h"
#include "win/dialogs/FormDialog.h"
#include "win/dialogs/ProgressDialogBox.h"
#include "win/palettes/Palettes.h"
#include "win/shell/DocumentWindows.h"
#include "win/shell/FrameMenus.h"
#include "win/shell/MDIFrameWindow.h"

#include <commctrl.h>
#include <ole2.h>

#include <cstdio>
#include <memory>

namespace ShellStartup {

void NameProgramLocation() {
    wchar_t name[MAX_PATH + 1] = {};
    // A path that does not fit is cut and reported with the buffer's size, so a length of MAX_PATH
    // counts as a failure just as 0 does, and the core is never given a shortened path.
    const DWORD length = GetModuleFileNameW(nullptr, name, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const std::string path = WinUIGlobals::ToPosixPath(name);
    if (!path.empty()) ShellFacade::SetProgramPath(path);
}

int SetDpiAwareness(bool experimentalHighDPI) {
    if (CommandLine::HasSwitch("/noscale")) return 0;
    if (experimentalHighDPI) {
        if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
            using SetAwareness = HRESULT(WINAPI*)(int);
            auto set = reinterpret_cast<SetAwareness>(GetProcAddress(shcore, "SetProcessDpiAwareness"));
            if (set) set(2);
            FreeLibrary(shcore);
            // The pointer is only tested for null here, not called, so it may outlive FreeLibrary.
            // Without shcore or its function, control falls through to the system-wide call below.
            if (set) return 2;
        }
    }
    if (HMODULE user = LoadLibraryW(L"user32.dll")) {
        using SetAware = BOOL(WINAPI*)();
        auto set = reinterpret_cast<SetAware>(GetProcAddress(user, "SetProcessDPIAware"));
        if (set) set();
        FreeLibrary(user);
        if (set) return 1;
    }
    return 0;
}

bool LoadMenus(bool showScriptMenu, bool showTestMenu) {
    FrameMenus::gMenuBar = LoadMenuW(gInstance, L"MdiMenuInit");
    if (!FrameMenus::gMenuBar) return false;
    // These positions count from 0 in the bar as the resource defines it, so the pop-ups must be
    // fetched before the removals below shift the later ones.
    FrameMenus::gFileMenu = GetSubMenu(FrameMenus::gMenuBar, 0);
    FrameMenus::gMapMenu = GetSubMenu(FrameMenus::gMenuBar, 2);
    FrameMenus::gProjectionMenu = GetSubMenu(FrameMenus::gMenuBar, 3);
    FrameMenus::gWindowMenu = GetSubMenu(FrameMenus::gMenuBar, 6);
    FrameMenus::gScriptMenu = GetSubMenu(FrameMenus::gMenuBar, 8);
    FrameMenus::gGeneralizeVectorsMenu = GetSubMenu(FrameMenus::gMapMenu, 17);
    FrameMenus::gInterruptionsMenu = GetSubMenu(FrameMenus::gProjectionMenu, 7);
    ShellAssert(FrameMenus::gGeneralizeVectorsMenu != nullptr, "hGeneralizeVectorsMenu != NULL");
    ShellAssert(FrameMenus::gInterruptionsMenu != nullptr, "hInterruptionsMenu != NULL");
    // Script (8) before Test (7): removing Test first would move Script. The pop-ups stay.
    if (!showScriptMenu) RemoveMenu(FrameMenus::gMenuBar, 8, MF_BYPOSITION);
    if (!showTestMenu) RemoveMenu(FrameMenus::gMenuBar, 7, MF_BYPOSITION);
    return true;
}

int MessageLoop(HWND mdiClient, HWND frame, HACCEL accelerators) {
    MSG message;
    // GetMessageW gives 0 for WM_QUIT and -1 for an error; the comparison with 0 ends the loop on
    // both.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The first taker keeps the message: MDI system keys, then the frame's accelerators, then
        // modeless dialogs. An accelerator key therefore wins over a dialog that has the focus.
        if (TranslateMDISysAccel(mdiClient, &message)) continue;
        if (accelerators && TranslateAcceleratorW(frame, accelerators, &message)) continue;
        if (ModelessDialogBase::TakesDialogMessage(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return int(message.wParam);
}

Options OptionsFromEnvironment() {
    // Kept for the life of the process: the options point into it.
    static wchar_t richEdit[MAX_PATH] = {};
    Options options;
    const DWORD length = GetEnvironmentVariableW(L"LUMORA_TEST_RICHEDIT", richEdit, MAX_PATH);
    // 0 means unset or empty, and a name too long for the buffer returns the size it would need.
    // In both cases the default library name stays.
    if (length > 0 && length < MAX_PATH) options.richEditLibrary = richEdit;
    wchar_t refuse[4] = {};
    // The call returns the number of characters without the terminator, so "1" gives 1 and is
    // accepted, while "10" gives 2 and is not.
    options.refuseFrameWindow = GetEnvironmentVariableW(L"LUMORA_TEST_REFUSE_FRAME", refuse, 4) == 1 && refuse[0] == L'1';
    return options;
}

namespace {
// A computer-based-training hook that refuses the creation of the frame window, as a window
// system out of resources would.
LRESULT CALLBACK RefuseFrameWindow(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam);
        const wchar_t* name = create->lpcs->lpszClass;
        // A window class may be given as an atom instead of a string; comparing that as text would
        // read from a meaningless address. Returning 1 makes the window's creation fail.
        if (!IS_INTRESOURCE(name) && lstrcmpW(name, L"MDIFrameWindow") == 0) return 1;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

MDIFrameWindow* CreateFrame(const Options& options) {
    if (!options.refuseFrameWindow) return MDIFrameWindow::Create();
    // The hook covers this thread only and is removed right after the attempt, so other windows
    // are not affected.
    const HHOOK hook = SetWindowsHookExW(WH_CBT, RefuseFrameWindow, nullptr, GetCurrentThreadId());
    MDIFrameWindow* frame = MDIFrameWindow::Create();
    if (hook) UnhookWindowsHookEx(hook);
    return frame;
}
}  // namespace

int Run(HINSTANCE instance, const Options& options) {
    NameProgramLocation();
    ShellPrompts::Install(std::make_shared<SystemPrompts>());
    ShellFacade::Start(DocumentWindowManagerWin::Callbacks());
    ShellFacade::InstallProgressDialog(ProgressDialogBox::Show);
    WinAnimation::InstallDialog(AnimationProgressDlgManager::Show);
    FormDialog::Install();
    DynamicUI::DynamicDlgManager::Install();
    // The preference comes from the core, so this follows ShellFacade::Start; it precedes the
    // frame window because awareness has to be settled before windows are made.
    SetDpiAwareness(ShellFacade::PreferenceBool("experimentalHighDPI", false));
    if (CommandLine::HasSwitch("/console") && AllocConsole()) {
        std::freopen("CONOUT$", "wt", stdout);
        std::freopen("CONOUT$", "wt", stderr);
        std::freopen("CONIN$", "rt", stdin);
    }
    gInstance = instance;
    // Static objects such as gRegisterDocumentViewWindowClass have queued their class
    // registrations by now; running them here makes the classes exist before windows of those
    // classes are created.
    StartupCallbacks::RunAll();
    gCheckMarkBitmap = LoadBitmapW(gInstance, MAKEINTRESOURCEW(IDB_CHECKMARK));
    LoadMenus(ShellFacade::SpecialSettingBool("menu/show_script_menu", false),
              ShellFacade::SpecialSettingBool("menu/show_test_menu", false));
    FrameMenus::BuildProjectionMenus();
    FrameMenus::BuildScriptMenu();
    const HACCEL accelerators = LoadAcceleratorsW(gInstance, MAKEINTRESOURCEW(IDA_MAIN_ACCELERATORS));
    InitCommonControls();
    // The early ends shut nothing down but the menus built above: the core's menu model over this
    // process's menus must be taken down before the process ends (left to its exit, the process
    // ended with status 0 instead of the code).
    if (!LoadLibraryW(options.richEditLibrary)) {
        ShellFacade::UninstallMenus();
        return kExitNoRichEdit;
    }
    OleInitialize(nullptr);
    MDIFrameWindow* frame = CreateFrame(options);
    if (!frame) {
        ShellFacade::UninstallMenus();
        return kExitNoFrame;
    }
    // The frame's topmost child is taken as the MDI client, which TranslateMDISysAccel needs in
    // the loop.
    const HWND client = GetWindow(frame->hwnd, GW_CHILD);
    MDIFrameWindow::RestorePlacement();
    UpdateWindow(frame->hwnd);
    Palettes::PlaceAtStartup(frame->hwnd);
    MessageLoop(client, frame->hwnd, accelerators);
    // The dialog managers leave in the reverse order of their installation, and before the core
    // stops.
    DynamicUI::DynamicDlgManager::Uninstall();
    FormDialog::Uninstall();
    WinAnimation::InstallDialog(nullptr);
    ShellFacade::Stop();
    OleUninitialize();
    return kExitNormal;
}

}  // namespace ShellStartup
