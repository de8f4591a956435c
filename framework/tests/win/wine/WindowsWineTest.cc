// The windows and dialogs standing on the window bases, under Wine, on a frame with the document
// open as the program shows it (see WindowsWineTest.h).

#include "WindowsWineTest.h"

#include "DocumentViewWindowWineTest.h"
#include "InfoPaletteWineTest.h"
#include "PalettesWineTest.h"
#include "PrintingWineTest.h"
#include "ProgressDialogWineTest.h"
#include "ViewBaseWindowWineTest.h"
#include "WineChecks.h"
#include "win/base/WindowBase.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ShellPrompts.h"
#include "win/dialogs/ProgressDialogBox.h"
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

namespace {

// The program's frame as the shell makes it, over scripted prompts, with a document open.
struct Frame {
    // Install below gets the same object that the printing checks receive by reference, so what
    // they set on it is what the shell holds.
    std::shared_ptr<ShellPrompts::ScriptedPrompts> prompts = std::make_shared<ShellPrompts::ScriptedPrompts>();
    // Stays null when creation fails: Run and RunPrint then skip their checks, and the destructor
    // has no windows to take down.
    MDIFrameWindow* frame = nullptr;

    // The order counts: the prompts and the facade's callbacks are in place before the frame is
    // made, and the document opens last, once the frame has had its messages.
    Frame(HINSTANCE instance, const std::string& documentPath) {
        ShellStartup::NameProgramLocation();
        ShellPrompts::Install(prompts);
        ShellFacade::Start(DocumentWindowManagerWin::Callbacks());
        gInstance = instance;
        StartupCallbacks::RunAll();
        LoadLibraryW(L"Riched20.dll");
        ShellStartup::LoadMenus(false, false);
        SplashWindow::SetTimeLimitMilliseconds(200);
        frame = MDIFrameWindow::Create();
        Check(frame != nullptr, "the frame is created");
        if (!frame) return;
        MDIFrameWindow::RestorePlacement();
        Pump(600);
        std::string error;
        // RunPrint passes an empty path and so gets a frame without a document.
        if (!documentPath.empty())
            Check(ShellFacade::OpenDocumentFile(documentPath, error), "the document opens " + error);
    }
    // Takes the document windows down before the frame that holds them; the facade is stopped even
    // when no frame was made.
    ~Frame() {
        if (frame) {
            // An MDI child is closed through the client window, which keeps its own record of the
            // children; a plain DestroyWindow would bypass that.
            for (auto* child : DocumentWindowManagerWin::AllWindows())
                SendMessageW(frame->Client(), WM_MDIDESTROY, WPARAM(child->hwnd), 0);
            DestroyWindow(frame->hwnd);
            Pump(100);
        }
        ShellFacade::Stop();
    }
    // The number the shell knows the open document of that title by; 0 when none.
    static ShellFacade::DocumentId DocumentTitled(const std::string& title) {
        for (auto* child : DocumentWindowManagerWin::AllWindows())
            if (ShellFacade::DocumentTitle(child->GetDocument()) == title) return child->GetDocument();
        return 0;
    }
};

// Zero means that no check failed; the counters span the whole process, so failures from the
// separate test modules add up here.
int Summary() {
    std::printf("%d checks, %d failed\n", WineChecks::ChecksRun(), WineChecks::ChecksFailed());
    return WineChecks::ChecksFailed();
}

}  // namespace

int Run(HINSTANCE instance, const std::string& documentPath, const std::string& screenshot) {
    {
        // The inner block ends the frame's life before the totals below are printed.
        Frame shell(instance, documentPath);
        if (!shell.frame) return Summary();
        const HWND frame = shell.frame->hwnd;
        InfoPaletteWineTest::Run(frame);
        // The title is the path's last part: "/tmp/Map.x" gives "Map.x", and a path without a
        // slash gives itself, since npos + 1 is 0.
        PrintingWineTest::RunWithoutPrinter(frame, Frame::DocumentTitled(documentPath.substr(documentPath.rfind('/') + 1)),
                                            *shell.prompts);

        // The screenshot's scene: the document's window, the information palette with a read-out
        // beside it, and the progress dialog over them.
        SetWindowPos(frame, nullptr, 0, 0, 880, 640, SWP_NOZORDER);
        // The palette starts at x = 900, right of the frame's 880 pixels, so neither covers the
        // other.
        if (InfoPanelDialog* palette = InfoPanelDialog::Get()) {
            // The literal is split after the degree sign because a hex escape takes in all hex
            // digits that follow it, and the 41 would become part of it.
            palette->SetText("Lat 35\xC2\xB0" "41' N, lon 139\xC2\xB0" "41' E\nT\xC5\x8Dky\xC5\x8D\n\xE2\x88\x82y/\xE2\x88\x82\xCF\x86 = 1.000");
            SetWindowPos(palette->hwnd, HWND_TOP, 900, 40, 340, 180, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        }
        Pump(200);
        ProgressDialogWineTest::Run(screenshot);
        // "out.bmp" becomes "out-view.bmp"; an empty path stays empty, which means no picture.
        const std::string viewShot =
            screenshot.empty() ? std::string() : screenshot.substr(0, screenshot.rfind('.')) + "-view.bmp";
        // Writes Page.lum3 into the document's folder and opens it; the two runs below are given
        // that name, so this one must come first.
        ViewBaseWindowWineTest::Run(documentPath.substr(0, documentPath.rfind('/')), viewShot);
        const std::string documentShot =
            screenshot.empty() ? std::string() : screenshot.substr(0, screenshot.rfind('.')) + "-document.bmp";
        DocumentViewWindowWineTest::Run("Page.lum3", documentShot);
        const std::string palettesShot =
            screenshot.empty() ? std::string() : screenshot.substr(0, screenshot.rfind('.')) + "-palettes.bmp";
        PalettesWineTest::Run("Page.lum3", palettesShot);
    }
    return Summary();
}

int RunPrint(HINSTANCE instance, const std::string& folder, const std::string& output, const std::string& expectations) {
    {
        Frame shell(instance, "");
        ShellFacade::InstallProgressDialog(ProgressDialogBox::Show);
        if (shell.frame) PrintingWineTest::RunPrint(shell.frame->hwnd, *shell.prompts, folder, output, expectations);
    }
    return Summary();
}

}  // namespace WindowsWineTest
