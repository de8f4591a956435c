/*
 * Keeps menus as vectors of entries in a map keyed by handle, so menu operations work without a
 * window system. Calls that change or count entries go through Live, which rejects an unknown
 * handle, while destroying an unknown menu does nothing. Sub-menus are linked by handle only, and
 * removing a menu or the entry that opens one destroys what hangs below it.
 */
#include "uimodel/menus/HeadlessMenus.h"

#include <stdexcept>

std::vector<CoreUI::HeadlessMenus::Entry>& CoreUI::HeadlessMenus::Live(MenuHandle menu) {
    const auto found = fMenus.find(menu);
    if (found == fMenus.end()) throw std::out_of_range("no such menu");
    return found->second;
}

CoreUI::MenuHandle CoreUI::HeadlessMenus::CreateMenu() {
    // Handles count up from 1 and are not reused, so 0 stays free for none and the handle of a
    // destroyed menu finds nothing.
    const MenuHandle menu = fNext++;
    fMenus[menu];
    return menu;
}

void CoreUI::HeadlessMenus::DestroyMenu(MenuHandle menu) {
    // A platform menu takes its sub-menus with it; one destroyed already (with the menu that held
    // it) is no error, as on the window systems.
    const auto found = fMenus.find(menu);
    if (found == fMenus.end()) return;
    // The record is gone before the recursion starts, so a sub-menu listed twice, or one that
    // leads back here, is destroyed once and the descent ends.
    std::vector<Entry> entries = std::move(found->second);
    fMenus.erase(found);
    for (const Entry& entry : entries)
        if (entry.subMenu != 0 && Exists(entry.subMenu)) DestroyMenu(entry.subMenu);
}

void CoreUI::HeadlessMenus::AppendString(MenuHandle menu, std::uint32_t command, const UTF8String& text) {
    Entry entry;
    entry.command = command;
    entry.text = text;
    Live(menu).push_back(entry);
}

void CoreUI::HeadlessMenus::AppendSubMenu(MenuHandle menu, std::uint32_t command, const UTF8String& text,
                                          MenuHandle subMenu) {
    Entry entry;
    entry.command = command;
    entry.text = text;
    entry.subMenu = subMenu;
    Live(menu).push_back(entry);
}

void CoreUI::HeadlessMenus::AppendSeparator(MenuHandle menu) {
    Entry entry;
    entry.separator = true;
    Live(menu).push_back(entry);
}

int CoreUI::HeadlessMenus::ItemCount(MenuHandle menu) { return static_cast<int>(Live(menu).size()); }

void CoreUI::HeadlessMenus::DeleteAt(MenuHandle menu, int position) {
    std::vector<Entry>& entries = Live(menu);
    // With three entries, positions 0 to 2 are accepted; anything else is ignored.
    if (position < 0 || position >= static_cast<int>(entries.size())) return;
    // Deleting an entry destroys the sub-menu it opens.
    const MenuHandle subMenu = entries[static_cast<std::size_t>(position)].subMenu;
    entries.erase(entries.begin() + position);
    if (subMenu != 0 && Exists(subMenu)) DestroyMenu(subMenu);
}

void CoreUI::HeadlessMenus::EnableCommand(MenuHandle menu, std::uint32_t command, bool enabled) {
    // Stops at the first match and does not descend into sub-menus; a command not in this menu
    // changes nothing.
    for (Entry& entry : Live(menu))
        if (!entry.separator && entry.command == command) {
            entry.enabled = enabled;
            return;
        }
}

void CoreUI::HeadlessMenus::SetCheckMark(MenuHandle menu, std::uint32_t command, CheckMark mark) {
    for (Entry& entry : Live(menu))
        if (!entry.separator && entry.command == command) {
            entry.mark = mark;
            return;
        }
}

std::optional<CoreUI::HeadlessMenus::Entry> CoreUI::HeadlessMenus::Find(MenuHandle menu, std::uint32_t command) const {
    for (const Entry& entry : Entries(menu))
        if (!entry.separator && entry.command == command) return entry;
    return std::nullopt;
}
