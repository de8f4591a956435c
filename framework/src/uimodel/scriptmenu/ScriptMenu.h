#pragma once
// The Script menu: "Cancel script", a separator, then one entry per script file of the scripts
// folders, named by the file's name without folder and extension. It is rebuilt from the folders
// every time the menu bar opens, so scripts added or removed appear at once.
//
// While a script runs, "Cancel script" is enabled and the script entries are grey. When a
// modifier key is down as the menu bar opens, the menu is in edit mode until the next opening:
// every script entry reads "Edit " and its name, stays enabled, and choosing it opens the file in
// the text editor (CoreUI::OpenInNotepad, an argument-vector launch) instead of running it.
//
// The menu reaches the script runner, which lives in the controller above this layer, through
// IScriptRunner. UI thread only.

#include "uimodel/menus/MenuModel.h"

#include "document/model/Model.h"

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ScriptMenus {

// Running, listing and cancelling scripts.
class IScriptRunner {
public:
    virtual ~IScriptRunner() = default;
    // Full paths of the script files, in menu order.
    virtual std::vector<UTF8String> ListScripts() = 0;
    virtual bool IsScriptRunning() = 0;
    virtual void StartScript(const std::shared_ptr<Model>& model, const UTF8String& path) = 0;
    virtual void CancelScript() = 0;
};

class ScriptMenu {
public:
    static constexpr const char* kCancelText = "Cancel script";
    static constexpr const char* kEditPrefix = "Edit ";

    // `popUp` is the Script pop-up of the menu bar, not owned.
    ScriptMenu(CoreUI::MenuHandle popUp, std::shared_ptr<IScriptRunner> runner);
    ScriptMenu(const ScriptMenu&) = delete;
    ScriptMenu& operator=(const ScriptMenu&) = delete;

    // Refills the menu (everything in the pop-up goes, the resource's separator too). A failure
    // of the listing leaves the entries appended so far and passes to the caller.
    void Rebuild();
    // Whether the command is an entry of this menu's last rebuild.
    bool OwnsCommand(std::uint32_t command) const;
    // Cancels, opens the file in the editor (edit mode) or starts the script against `model`
    // (only while no script runs); nothing for a command that is not this menu's.
    void HandleCommand(std::uint32_t command, const std::shared_ptr<Model>& model);

    bool EditMode() const noexcept { return fEditMode; }
    const CoreUI::Menu& GetMenu() const noexcept { return *fMenu; }

private:
    bool fEditMode = false;
    std::shared_ptr<CoreUI::Menu> fMenu;
    std::shared_ptr<CoreUI::MenuItem> fCancelItem;
    std::shared_ptr<IScriptRunner> fRunner;
};

}  // namespace ScriptMenus
