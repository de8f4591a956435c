/*
 * Runs one Lua script in a new document and can export the resulting page. RunScriptCommand checks
 * the export paths, sets up the window that counts error boxes, calls RunScript and exports only
 * if no box was shown. RunScript looks the name up in the Script menu, then through
 * FindScriptFile, and runs frame ticks until the script has ended. RunScriptOnRasterImage wraps
 * the same call in a temporary change of the shared new-map preferences.
 */
#include "ScriptCommand.h"

#include "GalleryCommand.h"
#include "PageExport.h"

#include "appshell/ErrorDisplay.h"
#include "controller/documents/DocumentFileHandler.h"
#include "controller/newmap/NewMapPreferences.h"
#include "document/model/Model.h"
#include "document/model/ModelObject.h"
#include "controller/scripting/LuaScripting.h"
#include "controller/scripting/ScriptMenuRunner.h"
#include "uimodel/menus/MenuModel.h"
#include "uimodel/scriptmenu/ScriptMenu.h"

#include "platform/Messages.h"
#include "runtime/files/Folders.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <optional>
#include <vector>

namespace TestMenu {

ScriptFile FindScriptFile(const std::string& name) {
    if (!File::HasExtension(UTF8String(name), UTF8String("lua"))) return {};
    std::error_code error;
    // A name without a folder lies in the current folder, as a shell would take it.
    const std::filesystem::path path = std::filesystem::absolute(name, error);
    if (error) return {};
    // Symbolic links are followed, so a link to a regular file is accepted and a link to a pipe is
    // refused below.
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return {};
    // A pipe or a device would block the reading of the script, or never end it.
    if (!std::filesystem::is_regular_file(status)) return {ScriptFile::kNotARegularFile, path.string()};
    return {ScriptFile::kFound, path.string()};
}

std::shared_ptr<Model> RunScript(const std::string& script) {
    DocumentFileHandler::New();
    const std::shared_ptr<Model> model = DocumentFileHandler::OpenDocuments().back()->GetModel();

    ScriptMenus::ScriptMenu menu(CoreUI::MenuBackend().CreateMenu(), LuaScripting::MenuRunner());
    menu.Rebuild();
    // Only the entries that carry a script: "Cancel script" is a command, not a script.
    std::uint32_t command = 0;
    // Command 0 stands for no match; if two entries share the text, the later one wins.
    for (const auto& item : menu.GetMenu().Items())
        if (item->GetUserData() && item->GetText().s == script) command = item->GetCommand();
    // A menu entry takes precedence over a file of the same name: the disk is consulted only when
    // the menu has no match.
    const ScriptFile file = command != 0 ? ScriptFile{} : FindScriptFile(script);
    if (command != 0) {
        menu.HandleCommand(command, model);
    } else if (file.status == ScriptFile::kFound) {
        LuaScripting::StartScript(model, UTF8String(file.path));
    } else if (file.status == ScriptFile::kNotARegularFile) {
        std::fprintf(stderr, "The script \"%s\" is not a regular file\n", file.path.c_str());
        return nullptr;
    } else {
        std::fprintf(stderr, "No script named \"%s\" in the Script menu:", script.c_str());
        for (const auto& item : menu.GetMenu().Items())
            if (item->GetUserData()) std::fprintf(stderr, " \"%s\"", item->GetText().c_str());
        std::fprintf(stderr, "\n");
        return nullptr;
    }
    // Both ways of starting a script meet here; the page items are counted only after it has
    // ended.
    LuaScripting::RunFrameTicksUntilScriptEnds(1e9);
    WaitUntilDrawn(model);
    std::printf("Ran %s: %zu page items\n", script.c_str(), static_cast<std::size_t>(model->GetRoot()->GetChild(0)->ChildCount()));
    return model;
}

namespace {

// The new-map database choice replaced for a scope: the user's own choice (or its absence) is
// stored again when the scope ends.
class ScopedNewMapDatabases {
public:
    explicit ScopedNewMapDatabases(const std::vector<DatabaseAttr::Class>& databases) {
        NewMapPreferences& preferences = NewMapPreferences::Get();
        if (preferences.HasDatabases()) fPrevious = preferences.GetDatabases();
        preferences.SetDatabases(databases);
    }
    // An absent choice is reset rather than stored as a list, so HasDatabases answers as it did
    // before the scope.
    ~ScopedNewMapDatabases() {
        NewMapPreferences& preferences = NewMapPreferences::Get();
        if (fPrevious)
            preferences.SetDatabases(*fPrevious);
        else
            preferences.ResetDatabases();
    }
    // A copy would restore the preferences a second time, possibly over a later choice.
    ScopedNewMapDatabases(const ScopedNewMapDatabases&) = delete;
    ScopedNewMapDatabases& operator=(const ScopedNewMapDatabases&) = delete;

private:
    std::optional<std::vector<DatabaseAttr::Class>> fPrevious;
};

}  // namespace

std::shared_ptr<Model> RunScriptOnRasterImage(const std::string& script, const std::string& rasterImage) {
    // The object needs a name: an unnamed temporary would restore the preferences before the
    // script starts.
    const ScopedNewMapDatabases databases({RasterImageRecord(rasterImage)});
    return RunScript(script);
}

int RunScriptCommand(const std::string& script, const std::vector<std::string>& exportPaths) {
    // Before the script runs: a path that cannot take the export is known at once.
    bool pathsRefused = false;
    // The loop goes through all paths before returning, so one run reports each refused path.
    for (const std::string& path : exportPaths)
        if (const auto problem = ExportPathProblem(path)) {
            std::fprintf(stderr, "%s\n", problem->c_str());
            pathsRefused = true;
        }
    if (pathsRefused) return 1;

    // Created before the script and kept until the return, so that boxes from both the script and
    // the export count.
    ErrorDisplay::HeadlessMainWindow window;
    const std::shared_ptr<Model> model = RunScript(script);
    if (!model) return 2;
    bool allWritten = true;
    if (window.BoxesShown() == 0 && !exportPaths.empty()) {
        std::vector<PageFile> files;
        for (const std::string& path : exportPaths) files.push_back({path, {}});
        const std::vector<bool> written = ExportPage(model, files);
        platform::DispatchPendingMessages();
        // Results match files by index: for two paths with results true and false, one line is
        // printed and the exit code is 1.
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (written[i]) std::printf("Exported to %s\n", files[i].path.c_str());
            allWritten = allWritten && written[i];
        }
    }
    // Delivers messages still queued, so that an error posted late is counted in the exit code.
    platform::DispatchPendingMessages();
    return window.BoxesShown() == 0 && allWritten ? 0 : 1;
}

}  // namespace TestMenu
