#include "ScriptCommand.h"

#include "appshell/ErrorDisplay.h"
#include "controller/documents/DocumentFileHandler.h"
#include "controller/export/ExportCommand.h"
#include "controller/scripting/LuaScripting.h"
#include "controller/scripting/ScriptMenuRunner.h"
#include "document/threadrendered/ThreadRenderedMessageWindow.h"
#include "document/threadrendered/ThreadRenderedObject.h"
#include "uimodel/dialogs/HeadlessPresenter.h"
#include "uimodel/menus/MenuModel.h"
#include "uimodel/scriptmenu/ScriptMenu.h"

#include "platform/Messages.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace TestMenu {
namespace {

// The Save dialog answering one path, in the format its extension names.
class ExportPathDialog final : public ExportDocument::IExportFileDialog {
public:
    explicit ExportPathDialog(std::string path) : fPath(std::move(path)) {}
    bool Show(ExportDocument::SaveRequest& request) override {
        request.fileName = UTF8String(fPath);
        request.filterIndex = 1;
        const auto& types = ExportDocument::ExportFileTypes();
        for (std::size_t i = 0; i < types.size(); ++i)
            for (const char* ending : types[i].endings)
                if (ending && File::HasExtension(request.fileName, UTF8String(ending)))
                    request.filterIndex = static_cast<std::int32_t>(i + 1);
        return true;
    }

private:
    std::string fPath;
};

void WaitUntilDrawn(const std::shared_ptr<Model>& model) {
    ThreadRenderedMessageWindow& drawing = ThreadRenderedMessageWindows::Get();
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        drawing.Pump();
        drawing.Tick();
        platform::DispatchPendingMessages();
    } while (ThreadRenderedObjectManager::Instance().IsDrawing(model) || drawing.PendingMessages() != 0);
}

}  // namespace

int RunScriptCommand(const std::string& script, const std::optional<std::string>& exportPath) {
    ErrorDisplay::HeadlessMainWindow window;
    DocumentFileHandler::New();
    const std::shared_ptr<Model> model = DocumentFileHandler::OpenDocuments().back()->GetModel();

    ScriptMenus::ScriptMenu menu(CoreUI::MenuBackend().CreateMenu(), LuaScripting::MenuRunner());
    menu.Rebuild();
    std::uint32_t command = 0;
    for (const auto& item : menu.GetMenu().Items())
        if (item->GetText().s == script) command = item->GetCommand();
    if (command != 0) {
        menu.HandleCommand(command, model);
    } else if (File::HasExtension(UTF8String(script), UTF8String("lua")) && File::Exist(UTF8String(script))) {
        LuaScripting::StartScript(model, UTF8String(script));
    } else {
        std::fprintf(stderr, "No script named \"%s\" in the Script menu:", script.c_str());
        for (const auto& item : menu.GetMenu().Items()) std::fprintf(stderr, " \"%s\"", item->GetText().c_str());
        std::fprintf(stderr, "\n");
        return 2;
    }
    LuaScripting::RunFrameTicksUntilScriptEnds(1e9);
    WaitUntilDrawn(model);
    std::printf("Ran %s: %zu page items\n", script.c_str(), model->GetRoot()->GetChild(0)->ChildCount());

    if (exportPath && window.BoxesShown() == 0) {
        ExportDocument::SetExportFileDialog(std::make_shared<ExportPathDialog>(*exportPath));
        auto options = std::make_shared<DynamicUI::ScriptedDialogPresenter>();
        options->QueueOK();
        DynamicUI::SetDialogPresenter(options);
        try {
            ExportDocument::RunExport(model, {}, DocumentFileHandler::GetExportBaseName(model));
        } catch (const std::exception& error) {
            ErrorMessages::ReportException(error);
        }
        platform::DispatchPendingMessages();
        if (window.BoxesShown() == 0) std::printf("Exported to %s\n", exportPath->c_str());
    }
    platform::DispatchPendingMessages();
    return window.BoxesShown() == 0 ? 0 : 1;
}

}  // namespace TestMenu
