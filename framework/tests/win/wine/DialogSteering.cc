/*
 * Brings the shell up over scripted prompts and takes it down again, pumping messages between the
 * steps, and clicks in tree views. StopFrame undoes what StartFrame installed, so a test runs
 * between the two.
 */
#include "DialogSteering.h"

#include "WineChecks.h"
#include "win/base/WindowBase.h"
#include "win/portable/ShellFacade.h"
#include "win/dialogs/FormDialog.h"
#include "win/shell/DocumentWindows.h"
#include "win/shell/MDIFrameWindow.h"
#include "win/shell/ShellStartup.h"
#include "win/windows/SplashWindow.h"

#include <commctrl.h>

namespace DialogSteering {

void ClickTreeAt(HWND tree, POINT at) {
    PostMessageW(tree, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    WineChecks::Pump(50);
}

MDIFrameWindow* StartFrame(HINSTANCE instance, const std::shared_ptr<ShellPrompts::ScriptedPrompts>& prompts) {
    ShellStartup::NameProgramLocation();
    ShellPrompts::Install(prompts);
    ShellFacade::Start(DocumentWindowManagerWin::Callbacks());
    gInstance = instance;
    StartupCallbacks::RunAll();
    ShellStartup::LoadMenus(false, false);
    SplashWindow::SetTimeLimitMilliseconds(200);
    MDIFrameWindow* frame = MDIFrameWindow::Create();
    WineChecks::Check(frame != nullptr, "the frame is created");
    if (!frame) return nullptr;
    MDIFrameWindow::RestorePlacement();
    // The fixed size replaces whatever placement was just restored, so window sizes do not depend
    // on an earlier run.
    SetWindowPos(frame->hwnd, nullptr, 0, 0, 900, 700, SWP_NOZORDER);
    WineChecks::Pump(600);
    // The tree views and rich edits of the templates, as the program loads them.
    InitCommonControls();
    // Loading the library registers the rich edit window classes; a dialog whose template names
    // one cannot be created without them.
    LoadLibraryW(L"Riched20.dll");
    // The web form's browser object is an OLE control.
    OleInitialize(nullptr);
    FormDialog::Install();
    return frame;
}

void StopFrame(MDIFrameWindow* frame) {
    FormDialog::Uninstall();
    if (frame) DestroyWindow(frame->hwnd);
    // Messages left over from the closing are handled while the shell is still up.
    WineChecks::Pump(100);
    ShellFacade::Stop();
    OleUninitialize();
}

}  // namespace DialogSteering
