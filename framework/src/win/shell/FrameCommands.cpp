/*
 * Runs the application-wide menu commands and answers the enabled state of four of them. The frame
 * asks AnswersEnabled before it turns to the active document, and calls Run for ids it does not
 * handle itself; a false from either passes the id on. Preferences, credits, font list and manual
 * go through a replaceable services object, while the rest call the palettes, ShellFacade or
 * HelpCommands directly.
 */
#include "win/shell/FrameCommands.h"

#include "win/base/WindowBase.h"
#include "win/portable/ShellFacade.h"
#include "win/palettes/InfoPanelDialog.h"
#include "win/palettes/Palettes.h"
#include "win/shell/HelpCommands.h"

namespace {


class InstalledServices final : public FrameCommands::IServices {
public:
    void ShowPreferences() override { ShellFacade::ShowPreferences(); }
    void ShowCredits() override { ShellFacade::ShowCredits(); }
    void ShowFontList() override { ShellFacade::ShowFontList(); }
    void ShowUsersManual() override { HelpCommands::OpenUsersManual(gMainWindow); }
};

// Built on the first call, so it is ready whatever the order of static initialisation. Returning a
// reference lets SetServices replace the stored pointer in place.
std::shared_ptr<FrameCommands::IServices>& CurrentServices() {
    static std::shared_ptr<FrameCommands::IServices> services = std::make_shared<InstalledServices>();
    return services;
}

// The new-map choice a Reset command or an Edit command is about (the three of each are numbered
// in the choices' order from `first`), or -1.
int NewMapChoiceOf(int command, CommandId first) {
    // The three ids must be consecutive and in the order of the choices. If `first` were 500, 502
    // would give offset 2 and so kNewMapDatabases + 2, while 499 (offset -1) and 503 (offset 3)
    // both give -1.
    const int offset = command - Number(first);
    return offset >= 0 && offset <= 2 ? ShellFacade::kNewMapDatabases + offset : -1;
}

}  // namespace

namespace FrameCommands {

std::shared_ptr<IServices> SetServices(std::shared_ptr<IServices> services) {
    auto previous = CurrentServices();
    // A null argument puts fresh standard services back, so the stored pointer is never null and
    // Run can dereference it unchecked.
    CurrentServices() = services ? std::move(services) : std::make_shared<InstalledServices>();
    return previous;
}

bool AnswersEnabled(int command, LRESULT& enabled) {
    if (CommandId(command) == CommandId::kCopyInfoPaletteText) {
        const InfoPanelDialog* information = InfoPanelDialog::Existing();
        // No palette, or a hidden one, gives 0.
        enabled = information && IsWindowVisible(information->hwnd) ? 1 : 0;
        return true;
    }
    const int choice = NewMapChoiceOf(command, CommandId::kResetNewMapDatabases);
    // `enabled` stays untouched here; the caller must not read it after a false.
    if (choice < 0) return false;
    enabled = ShellFacade::NewMapHasChoice(choice) ? 1 : 0;
    return true;
}

bool Run(int command) {
    IServices& services = *CurrentServices();
    switch (CommandId(command)) {
    case CommandId::kShowNavigator:
        // A palette that cannot be had still counts as handled: true keeps the id from going on to
        // the document.
        if (NavigatorPanelDialog* navigator = Palettes::Navigator()) navigator->Show();
        return true;
    case CommandId::kShowInformation:
        if (InfoPanelDialog* information = InfoPanelDialog::Get()) information->Show();
        return true;
    case CommandId::kCopyInfoPaletteText:
        if (InfoPanelDialog* information = InfoPanelDialog::Existing()) information->CopyTextToClipboard();
        return true;
    case CommandId::kPreferencesGeneral: services.ShowPreferences(); return true;
    case CommandId::kEditNewMapDatabases:
    case CommandId::kEditNewMapGraticule:
    case CommandId::kEditNewMapLineStyles:
        ShellFacade::EditNewMapChoice(NewMapChoiceOf(command, CommandId::kEditNewMapDatabases));
        return true;
    case CommandId::kResetNewMapDatabases:
    case CommandId::kResetNewMapGraticule:
    case CommandId::kResetNewMapLineStyles:
        ShellFacade::ResetNewMapChoice(NewMapChoiceOf(command, CommandId::kResetNewMapDatabases));
        return true;
    case CommandId::kRunTests: ShellFacade::RunSelfTests(); return true;
    case CommandId::kRunBenchmarks: ShellFacade::RunBenchmarks(); return true;
    case CommandId::kReleaseNotes: ShellFacade::OpenWebPage(ShellFacade::kWebReleaseNotes); return true;
    case CommandId::kCheckForUpdates: ShellFacade::OpenWebPage(ShellFacade::kWebUpdates); return true;
    case CommandId::kForums: ShellFacade::OpenWebPage(ShellFacade::kWebForums); return true;
    case CommandId::kReportBug: ShellFacade::OpenWebPage(ShellFacade::kWebReportBug); return true;
    case CommandId::kCredits: services.ShowCredits(); return true;
    case CommandId::kAvailableFonts:
        // This cursor lasts only until the next mouse message sets another, so nothing restores it
        // here.
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        services.ShowFontList();
        return true;
    case CommandId::kSampleDocuments: HelpCommands::OpenSampleDocuments(gMainWindow); return true;
    case CommandId::kUsersManual: services.ShowUsersManual(); return true;
    default: break;
    }
    return false;
}

}  // namespace FrameCommands
