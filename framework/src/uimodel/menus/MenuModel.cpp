/*
 * Ties menu entries to identifiers from one process-wide pool and lets a reported command be
 * traced back to its entry. Appending takes an identifier, adds the entry to the current backend
 * and then builds the item; the item's destructor undoes the registration and returns the
 * identifier. A menu's shares keep its items alive, while the table holds weak pointers and so
 * never prolongs an item's life.
 */
#include "uimodel/menus/MenuModel.h"

#include "uimodel/menus/HeadlessMenus.h"

#include "runtime/formatting/Formatting.h"

#include <map>
#include <utility>

namespace {

// The process-wide state: the backend, the pool and the table of registered entries. Never
// destroyed, so that menus that other process-wide objects hold (the current projection menus)
// can still release their entries while the program ends.
struct MenuModelState {
    std::shared_ptr<CoreUI::IMenuBackend> backend = std::make_shared<CoreUI::HeadlessMenus>();
    CoreUI::CommandPool pool;
    std::map<std::uint32_t, std::weak_ptr<CoreUI::MenuItem>> table;
};

MenuModelState& MenuModelProcessState() {
    static MenuModelState* const state = new MenuModelState;
    return *state;
}

std::shared_ptr<CoreUI::IMenuBackend>& MenuModelBackendSlot() { return MenuModelProcessState().backend; }
CoreUI::CommandPool& MenuModelPool() { return MenuModelProcessState().pool; }
std::map<std::uint32_t, std::weak_ptr<CoreUI::MenuItem>>& MenuModelCommandTable() { return MenuModelProcessState().table; }

CoreUI::CheckMark MenuModelMarkOf(int state) {
    return state == 1 ? CoreUI::kOwnCheck : state == 2 ? CoreUI::kSystemCheck : CoreUI::kNoCheck;
}

}  // namespace

std::shared_ptr<CoreUI::IMenuBackend> CoreUI::SetMenuBackend(std::shared_ptr<IMenuBackend> backend) {
    if (!backend) backend = std::make_shared<HeadlessMenus>();
    // Swap backends while no menu is alive: a menu keeps only its handle and looks up the backend
    // at each call, so old handles would reach the new backend.
    return std::exchange(MenuModelBackendSlot(), std::move(backend));
}

CoreUI::IMenuBackend& CoreUI::MenuBackend() { return *MenuModelBackendSlot(); }

std::uint32_t CoreUI::CommandPool::Allocate() {
    if (!fReleased.empty()) {
        const std::uint32_t command = fReleased.back();
        fReleased.pop_back();
        return command;
    }
    // Only fresh identifiers are limited: 51000 to 57599 are handed out from the counter before
    // the throw, and released ones bypass this check.
    if (fNext >= kEndOfPool) Formatting::ThrowException("Too many menu commands are in use.");
    return fNext++;
}

// An identifier must come back once only; a second release would let two entries hold it. After
// 51003 and then 51001 are released, 51001 is handed out first.
void CoreUI::CommandPool::Release(std::uint32_t command) { fReleased.push_back(command); }

std::uint32_t CoreUI::AllocateCommandID() { return MenuModelPool().Allocate(); }

void CoreUI::ReleaseCommandID(std::uint32_t command) { MenuModelPool().Release(command); }

CoreUI::Menu::Menu() : fHandle(MenuBackend().CreateMenu()), fOwnsHandle(true) {}

CoreUI::Menu::Menu(MenuHandle handle) : fHandle(handle), fOwnsHandle(false) {}

CoreUI::Menu::~Menu() {
    // An owned platform menu goes first, while the items still hold their identifiers, so none can
    // be reissued while its old entry is still in that menu.
    if (fOwnsHandle) MenuBackend().DestroyMenu(fHandle);
    fItems.clear();
}

std::shared_ptr<CoreUI::MenuItem> CoreUI::Menu::AppendItem(const UTF8String& text, const void* owner,
                                                           std::shared_ptr<void> userData) {
    const std::uint32_t command = AllocateCommandID();
    std::shared_ptr<MenuItem> item;
    try {
        MenuBackend().AppendString(fHandle, command, text);
        item.reset(new MenuItem(text, owner, this, nullptr, std::move(userData), fHandle, command));
    } catch (...) {
        // Without an item there is no destructor to return the identifier, so it is returned here.
        ReleaseCommandID(command);
        throw;
    }
    MenuModelCommandTable()[command] = item;
    fItems.push_back(item);
    return item;
}

void CoreUI::Menu::AppendSubMenu(const UTF8String& text, const void* owner, std::shared_ptr<Menu> subMenu) {
    const std::uint32_t command = AllocateCommandID();
    std::shared_ptr<MenuItem> item;
    try {
        MenuBackend().AppendSubMenu(fHandle, command, text, subMenu->Handle());
        item.reset(new MenuItem(text, owner, this, subMenu, nullptr, fHandle, command));
    } catch (...) {
        ReleaseCommandID(command);
        throw;
    }
    fItems.push_back(item);
    // The item's destructor clears this raw back pointer only if it still points to that item, so
    // with a menu appended twice the later entry stays the parent.
    subMenu->fParentItem = item.get();
}

void CoreUI::Menu::AppendSeparator() { MenuBackend().AppendSeparator(fHandle); }

void CoreUI::Menu::RemoveAllItems() {
    IMenuBackend& backend = MenuBackend();
    // Going backwards keeps the remaining positions valid: with three entries, 2, 1 and 0 are
    // deleted.
    for (int position = backend.ItemCount(fHandle) - 1; position >= 0; --position) backend.DeleteAt(fHandle, position);
    fItems.clear();
}

CoreUI::MenuItem::MenuItem(UTF8String text, const void* owner, Menu* menu, std::shared_ptr<Menu> subMenu,
                           std::shared_ptr<void> userData, MenuHandle menuHandle, std::uint32_t command)
    : fText(std::move(text)), fOwner(owner), fMenu(menu), fSubMenu(std::move(subMenu)),
      fUserData(std::move(userData)), fMenuHandle(menuHandle), fCommand(command) {}

CoreUI::MenuItem::~MenuItem() {
    auto& table = MenuModelCommandTable();
    // While this item is being destroyed, its own weak pointer has expired; a live entry under
    // the same identifier cannot exist, since the identifier is not back in the pool yet.
    if (auto found = table.find(fCommand); found != table.end() && found->second.expired()) table.erase(found);
    ReleaseCommandID(fCommand);
    // A sub-menu entry goes before its menu: the menu must not point back at it.
    if (fSubMenu && fSubMenu->fParentItem == this) fSubMenu->fParentItem = nullptr;
    // The payload is released before the sub-menu; if this was the last share of the sub-menu,
    // that menu is destroyed in turn and lets go of its own items.
    fUserData.reset();
    fSubMenu.reset();
}

std::shared_ptr<CoreUI::MenuItem> CoreUI::MenuItem::FindByCommand(std::uint32_t command) {
    const auto& table = MenuModelCommandTable();
    const auto found = table.find(command);
    return found == table.end() ? nullptr : found->second.lock();
}

void CoreUI::MenuItem::SetEnabled(bool enabled) { MenuBackend().EnableCommand(fMenuHandle, fCommand, enabled); }

void CoreUI::MenuItem::SetCheck(int state) { MenuBackend().SetCheckMark(fMenuHandle, fCommand, MenuModelMarkOf(state)); }

void CoreUI::MenuItem::SetParentCheck(int state) {
    if (MenuItem* parent = fMenu ? fMenu->ParentItem() : nullptr) parent->SetCheck(state);
}
