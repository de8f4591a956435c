#pragma once
// The headless menu backend: menus as plain records that tests read back.

#include "uimodel/menus/MenuModel.h"

#include <map>
#include <optional>

namespace CoreUI {

class HeadlessMenus final : public IMenuBackend {
public:
    struct Entry {
        bool separator = false;
        std::uint32_t command = 0;
        UTF8String text;
        MenuHandle subMenu = 0;
        bool enabled = true;
        CheckMark mark = kNoCheck;
    };

    MenuHandle CreateMenu() override;
    void DestroyMenu(MenuHandle menu) override;
    void AppendString(MenuHandle menu, std::uint32_t command, const UTF8String& text) override;
    void AppendSubMenu(MenuHandle menu, std::uint32_t command, const UTF8String& text, MenuHandle subMenu) override;
    void AppendSeparator(MenuHandle menu) override;
    int ItemCount(MenuHandle menu) override;
    void DeleteAt(MenuHandle menu, int position) override;
    void EnableCommand(MenuHandle menu, std::uint32_t command, bool enabled) override;
    void SetCheckMark(MenuHandle menu, std::uint32_t command, CheckMark mark) override;

    bool Exists(MenuHandle menu) const { return fMenus.count(menu) != 0; }
    // The entries of a live menu, in order; throws std::out_of_range for a handle that is none.
    const std::vector<Entry>& Entries(MenuHandle menu) const { return fMenus.at(menu); }
    // The entry with this command in this menu, if any.
    std::optional<Entry> Find(MenuHandle menu, std::uint32_t command) const;

private:
    std::vector<Entry>& Live(MenuHandle menu);

    MenuHandle fNext = 1;
    std::map<MenuHandle, std::vector<Entry>> fMenus;
};

}  // namespace CoreUI
