// The HTML page dialog: Credits beside the program, the reports shown in it and deleted once it
// has closed, and only OK or the close box closing it.

#include "win/portable/dialogs/CreditsDlgManager.h"

#include "FormTestSupport.h"
#include "TestRoot.h"

#include "win/portable/ShellFacade.h"

#include "platform/FileSystem.h"
#include "runtime/files/FileAccess.h"
#include "uimodel/reports/HTMLReports.h"

#include <filesystem>

namespace {

using WinForms::CreditsDlgManager;
using WinForms::HeadlessControls;
using WinForms::IForm;

// Fixture that runs modal forms from a script. Code under test opens the dialog itself and returns
// only once it has closed, so a test queues its steps first and afterwards reads what they
// recorded.
class HTMLPageDialog : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        // The runner and the program path outlive a single test, so both are saved here and
        // restored in TearDown. The runner also captures this fixture and must not stay installed
        // after it.
        fPreviousRunner = WinForms::InstallRunner([this](IForm& form) { return fForms.Run(form); });
        fPreviousProgram = platform::ExecutablePath();
    }
    void TearDown() override {
        platform::SetExecutablePath(fPreviousProgram);
        WinForms::InstallRunner(fPreviousRunner);
        FormTest::TearDown();
    }
    // Records the dialog as it opened, then closes it with OK.
    void RecordAndClose() {
        fForms.Queue([this](IForm& form, HeadlessControls& c) {
            // Control 0 is the form itself, so its text is the caption.
            fCaption = c.Text(0);
            fPage = c.Text(CreditsDlgManager::kPage);
            fWebForm = c.At(CreditsDlgManager::kPage).custom &&
                       c.At(CreditsDlgManager::kPage).kind == WinForms::CustomWindow::kWebForm;
            // Has to come before the OK click, because a report's file is deleted once the dialog
            // has closed.
            fPageExisted = std::filesystem::exists(fPage);
            c.Click(form, WinForms::kOK);
        });
    }

    WinForms::ScriptedForms fForms;
    std::string fCaption, fPage;
    bool fWebForm = false, fPageExisted = false;

private:
    WinForms::Runner fPreviousRunner;
    std::string fPreviousProgram;
};

TEST_F(HTMLPageDialog, CreditsShowsThePageBesideTheProgram) {
    // The page's path is the program's folder plus the file name: the last part is replaced by
    // credits.html and the space in the folder name is kept as it is.
    platform::SetExecutablePath("/opt/Lumora Maps/bin/lumora.exe.so");
    RecordAndClose();
    CreditsDlgManager::ShowProgramFolderPage(UTF8String("credits.html"), UTF8String("Credits"));
    EXPECT_EQ(fForms.Shown(), std::vector<int>{CreditsDlgManager::kTemplate});
    EXPECT_EQ(fCaption, "Credits");
    EXPECT_EQ(fPage, "/opt/Lumora Maps/bin/credits.html");
    EXPECT_TRUE(fWebForm);

    // A program path without a folder shows nothing.
    platform::SetExecutablePath("lumora");
    CreditsDlgManager::ShowProgramFolderPage(UTF8String("credits.html"), UTF8String("Credits"));
    // Still the one dialog from before. No step was queued for a second.
    EXPECT_EQ(fForms.Shown().size(), 1u);
}

TEST_F(HTMLPageDialog, OnlyOkAndTheCloseBoxCloseIt) {
    CreditsDlgManager dialog(UTF8String("about:blank"), UTF8String("Page"));
    HeadlessControls controls;
    Open(dialog, controls);
    // A Cancel command and two other notifications from the page control, none of which may end
    // the dialog.
    for (const auto& [id, code] : std::vector<std::pair<int, int>>{
             {WinForms::kCancel, WinForms::kClicked}, {CreditsDlgManager::kPage, 2}, {CreditsDlgManager::kPage, 3}}) {
        dialog.Command(controls, id, code);
        EXPECT_FALSE(controls.Ended()) << id << " " << code;
    }
    // The close box is turned into an OK command, so it works although Cancel is ignored, and the
    // dialog ends with the same code either way.
    EXPECT_EQ(dialog.CloseBoxCommand(), WinForms::kOK);
    controls.Click(dialog, dialog.CloseBoxCommand());
    EXPECT_TRUE(controls.Ended());
    EXPECT_EQ(controls.Code(), WinForms::kOK);
}

TEST_F(HTMLPageDialog, AReportIsShownInTheDialogAndDeletedWhenItCloses) {
    TestRoot root;
    const auto previousViewer = CoreUI::SetPageViewer(std::make_shared<WinForms::DialogPageViewer>());
    RecordAndClose();
    ShowFontListPage();
    // Restored ahead of the fatal check below, which would otherwise return with the dialog viewer
    // still installed.
    CoreUI::SetPageViewer(previousViewer);
    ASSERT_EQ(fForms.Shown(), std::vector<int>{CreditsDlgManager::kTemplate});
    EXPECT_EQ(fCaption, "Available Fonts");
    EXPECT_TRUE(fPageExisted) << fPage;
    EXPECT_FALSE(std::filesystem::exists(fPage)) << fPage;
}

// The started shell shows Credits and the reports in the dialog, and puts the desktop's viewer
// back when it stops.
TEST_F(HTMLPageDialog, TheStartedShellShowsCreditsAndReportsInTheDialog) {
    TestRoot root;
    platform::SetExecutablePath("/opt/lumora/lumora.exe.so");
    ShellFacade::Start({});
    // Each queued script closes one dialog, so every page shown needs its own call beforehand.
    RecordAndClose();
    ShellFacade::ShowCredits();
    EXPECT_EQ(fCaption, "Credits");
    EXPECT_EQ(fPage, "/opt/lumora/credits.html");
    RecordAndClose();
    ShellFacade::ShowFontList();
    EXPECT_EQ(fCaption, "Available Fonts");
    EXPECT_TRUE(fPageExisted);
    EXPECT_FALSE(std::filesystem::exists(fPage));
    ShellFacade::Stop();
    EXPECT_EQ(fForms.Shown().size(), 2u);

    // After Stop the report goes to the shell instead: the recording shell notes one opened page
    // and the count of dialogs stays at two.
    const auto shell = std::make_shared<CoreUI::RecordingShell>();
    const auto previousShell = CoreUI::SetShell(shell);
    ShellFacade::ShowFontList();
    CoreUI::SetShell(previousShell);
    EXPECT_EQ(fForms.Shown().size(), 2u);
    EXPECT_EQ(shell->Opened().size(), 1u);
}

}  // namespace
