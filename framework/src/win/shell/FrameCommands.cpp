#include "win/shell/FrameCommands.h"

#include "win/portable/ShellFacade.h"
#include "win/palettes/InfoPanelDialog.h"
#include "win/palettes/Palettes.h"

namespace {

enum ApplicationCommand : int {
    kCmdShowNavigator = 40107,
    kCmdShowInformation = 40108,
    kCmdCopyInfoPaletteText = 40188,
    kCmdPreferencesGeneral = 40196,
    kCmdEditNewMapDatabases = 40197,
    kCmdEditNewMapGraticule = 40198,
    kCmdEditNewMapLineStyles = 40199,
    kCmdResetNewMapDatabases = 40200,
    kCmdResetNewMapGraticule = 40201,
    kCmdResetNewMapLineStyles = 40202,
    kCmdRunTests = 40059,
    kCmdRunBenchmarks = 40060,
    kCmdReleaseNotes = 40161,
    kCmdCheckForUpdates = 40162,
    kCmdForums = 40163,
    kCmdReportBug = 40164,
    kCmdCredits = 40184,
    kCmdAvailableFonts = 40187,
    kCmdSampleDocuments = 40223,
    kCmdUsersManual = 40225,
};

class InstalledServices final : public FrameCommands::IServices {
public:
    void ShowPreferences() override { ShellFacade::ShowPreferences(); }
    void ShowCredits() override { ShellFacade::ShowCredits(); }
    void ShowFontList() override { ShellFacade::ShowFontList(); }
    void ShowUsersManual() override { ShellFacade::OpenUsersManual(); }
};

std::shared_ptr<FrameCommands::IServices>& CurrentServices() {
    static std::shared_ptr<FrameCommands::IServices> services = std::make_shared<InstalledServices>();
    return services;
}

// The new-map choice a Reset command (40200 to 40202) or an Edit command (40197 to 40199) is
// about, or -1.
int NewMapChoiceOf(int command, int first) {
    const int offset = command - first;
    return offset >= 0 && offset <= 2 ? ShellFacade::kNewMapDatabases + offset : -1;
}

}  // namespace

namespace FrameCommands {

std::shared_ptr<IServices> SetServices(std::shared_ptr<IServices> services) {
    auto previous = CurrentServices();
    CurrentServices() = services ? std::move(services) : std::make_shared<InstalledServices>();
    return previous;
}

bool AnswersEnabled(int command, LRESULT& enabled) {
    if (command == kCmdCopyInfoPaletteText) {
        const InfoPanelDialog* information = InfoPanelDialog::Existing();
        enabled = information && IsWindowVisible(information->hwnd) ? 1 : 0;
        return true;
    }
    const int choice = NewMapChoiceOf(command, kCmdResetNewMapDatabases);
    if (choice < 0) return false;
    enabled = ShellFacade::NewMapHasChoice(choice) ? 1 : 0;
    return true;
}

bool Run(int command) {
    IServices& services = *CurrentServices();
    switch (command) {
    case kCmdShowNavigator:
        if (NavigatorPanelDialog* navigator = Palettes::Navigator()) navigator->Show();
        return true;
    case kCmdShowInformation:
        if (InfoPanelDialog* information = InfoPanelDialog::Get()) information->Show();
        return true;
    case kCmdCopyInfoPaletteText:
        if (InfoPanelDialog* information = InfoPanelDialog::Existing()) information->CopyTextToClipboard();
        return true;
    case kCmdPreferencesGeneral: services.ShowPreferences(); return true;
    case kCmdEditNewMapDatabases:
    case kCmdEditNewMapGraticule:
    case kCmdEditNewMapLineStyles:
        ShellFacade::EditNewMapChoice(NewMapChoiceOf(command, kCmdEditNewMapDatabases));
        return true;
    case kCmdResetNewMapDatabases:
    case kCmdResetNewMapGraticule:
    case kCmdResetNewMapLineStyles:
        ShellFacade::ResetNewMapChoice(NewMapChoiceOf(command, kCmdResetNewMapDatabases));
        return true;
    case kCmdRunTests: ShellFacade::RunSelfTests(); return true;
    case kCmdRunBenchmarks: ShellFacade::RunBenchmarks(); return true;
    case kCmdReleaseNotes: ShellFacade::OpenWebPage(ShellFacade::kWebReleaseNotes); return true;
    case kCmdCheckForUpdates: ShellFacade::OpenWebPage(ShellFacade::kWebUpdates); return true;
    case kCmdForums: ShellFacade::OpenWebPage(ShellFacade::kWebForums); return true;
    case kCmdReportBug: ShellFacade::OpenWebPage(ShellFacade::kWebReportBug); return true;
    case kCmdCredits: services.ShowCredits(); return true;
    case kCmdAvailableFonts:
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        services.ShowFontList();
        return true;
    case kCmdSampleDocuments: ShellFacade::OpenSampleDocuments(); return true;
    case kCmdUsersManual: services.ShowUsersManual(); return true;
    default: break;
    }
    return false;
}

}  // namespace FrameCommands
