// The windows and dialogs standing on the window bases, under Wine, on a frame with the document
// open as the program shows it (see WindowsWineTest.h).

#include "WindowsWineTest.h"

#include "InfoPaletteWineTest.h"
#include "ProgressDialogWineTest.h"
#include "WineChecks.h"
#include "win/base/WindowBase.h"
#include "win/core/ShellFacade.h"
#include "win/core/ShellPrompts.h"
#include "win/palettes/InfoPanelDialog.h"
#include "win/shell/DocumentWindows.h"
#include "win/shell/MDIFrameWindow.h"
#include "win/shell/ShellStartup.h"
#include "win/windows/SplashWindow.h"

#include <cstdio>
#include <memory>

namespace WindowsWineTest {

using WineChecks::Check;
using WineChecks::Pump;

int Run(HINSTANCE instance, const std::string& documentPath, const std::string& screenshot) {
    ShellStartup::NameProgramLocation();
    auto prompts = std::make_shared<ShellPrompts::ScriptedPrompts>();
    ShellPrompts::Install(prompts);
    ShellFacade::Start(DocumentWindowManagerWin::Callbacks());
    gInstance = instance;
    StartupCallbacks::RunAll();
    LoadLibraryW(L"Riched20.dll");
    ShellStartup::LoadMenus(false, false);
    SplashWindow::SetTimeLimitMilliseconds(200);
    MDIFrameWindow* frame = MDIFrameWindow::Create();
    Check(frame != nullptr, "the frame is created");
    if (!frame) return 1;
    MDIFrameWindow::RestorePlacement();
    Pump(600);
    std::string error;
    Check(!documentPath.empty() && ShellFacade::OpenDocumentFile(documentPath, error), "the document opens " + error);

    InfoPaletteWineTest::Run(frame->hwnd);

    // The screenshot's scene: the document's window, the information palette with a read-out
    // beside it, and the progress dialog over them.
    SetWindowPos(frame->hwnd, nullptr, 0, 0, 880, 640, SWP_NOZORDER);
    if (InfoPanelDialog* palette = InfoPanelDialog::Get()) {
        palette->SetText("Lat 35\xC2\xB0" "41' N, lon 139\xC2\xB0" "41' E\nT\xC5\x8Dky\xC5\x8D\n\xE2\x88\x82y/\xE2\x88\x82\xCF\x86 = 1.000");
        SetWindowPos(palette->hwnd, HWND_TOP, 900, 40, 340, 180, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }
    Pump(200);
    ProgressDialogWineTest::Run(screenshot);

    for (auto* child : DocumentWindowManagerWin::AllWindows())
        SendMessageW(frame->Client(), WM_MDIDESTROY, WPARAM(child->hwnd), 0);
    DestroyWindow(frame->hwnd);
    Pump(100);
    ShellFacade::Stop();
    std::printf("%d checks, %d failed\n", WineChecks::ChecksRun(), WineChecks::ChecksFailed());
    return WineChecks::ChecksFailed();
}

}  // namespace WindowsWineTest
