/*
 * Fills the Script menu and carries out its commands through the script runner. Rebuild records
 * the edit mode and attaches each script's path to its menu item; HandleCommand later finds the
 * item by command number and acts on that path.
 */
#include "uimodel/scriptmenu/ScriptMenu.h"

#include "uimodel/coreui/CoreUI.h"

#include "runtime/files/Folders.h"

#include <utility>

namespace ScriptMenus {

ScriptMenu::ScriptMenu(CoreUI::MenuHandle popUp, std::shared_ptr<IScriptRunner> runner)
    : fMenu(std::make_shared<CoreUI::Menu>(popUp)), fRunner(std::move(runner)) {}

void ScriptMenu::Rebuild() {
    // Sampled once per rebuild, so the labels and the action taken by HandleCommand agree even if
    // the key is released meanwhile.
    fEditMode = CoreUI::GetModifierKeys() != 0;
    const bool running = fRunner->IsScriptRunning();
    fMenu->RemoveAllItems();
    fCancelItem = fMenu->AppendItem(UTF8String(kCancelText), this, nullptr);
    fCancelItem->SetEnabled(running);
    fMenu->AppendSeparator();

    const std::string prefix = fEditMode ? kEditPrefix : "";
    for (const UTF8String& path : fRunner->ListScripts()) {
        const UTF8String text(prefix + File::RemoveExtension(File::NameWithoutPath(path)).s);
        const auto item = fMenu->AppendItem(text, this, std::make_shared<UTF8String>(path));
        item->SetEnabled(fEditMode || !running);
    }
}

bool ScriptMenu::OwnsCommand(std::uint32_t command) const {
    const auto item = CoreUI::MenuItem::FindByCommand(command);
    return item && item->GetOwner() == this;
}

void ScriptMenu::HandleCommand(std::uint32_t command, const std::shared_ptr<Model>& model) {
    const auto item = CoreUI::MenuItem::FindByCommand(command);
    if (!item || item->GetOwner() != this) return;
    if (item == fCancelItem) {
        fRunner->CancelScript();
        return;
    }
    // The unchecked cast relies on Rebuild attaching a UTF8String to every script item.
    const auto path = std::static_pointer_cast<UTF8String>(item->GetUserData());
    if (!path) return;
    if (fEditMode) {
        CoreUI::OpenInNotepad(*path);
    } else if (!fRunner->IsScriptRunning()) {
        // The running state is asked again because a script may have started since Rebuild enabled
        // this entry.
        fRunner->StartScript(model, *path);
    }
}

}  // namespace ScriptMenus
