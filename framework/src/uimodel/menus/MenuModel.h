#pragma once
// Menus whose entries are made at run time (the projection menus, the script menu) without their
// builder choosing command identifiers. Every entry takes an identifier from a process-wide
// pool, is registered in a process-wide table from identifier to entry, and carries the object
// that owns it (compared by identity) and a shared payload of the owner's choosing. When the
// window system reports a command, the owner finds its entry by the identifier.
//
// The platform menus sit behind IMenuBackend: the window shell installs its own, and until then a
// headless backend (HeadlessMenus) keeps the menus as plain records. UI thread only; no locks.

#include "runtime/encoding/UTFString.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace CoreUI {

// A platform menu; 0 is none.
using MenuHandle = std::uintptr_t;

// Check marks: none, the program's own mark, the system's mark.
enum CheckMark : int { kNoCheck = 0, kOwnCheck = 1, kSystemCheck = 2 };

// The platform menu operations the model uses. Positions count from 0; commands are the
// identifiers of string and sub-menu entries.
class IMenuBackend {
public:
    virtual ~IMenuBackend() = default;
    virtual MenuHandle CreateMenu() = 0;
    virtual void DestroyMenu(MenuHandle menu) = 0;
    virtual void AppendString(MenuHandle menu, std::uint32_t command, const UTF8String& text) = 0;
    virtual void AppendSubMenu(MenuHandle menu, std::uint32_t command, const UTF8String& text, MenuHandle subMenu) = 0;
    virtual void AppendSeparator(MenuHandle menu) = 0;
    virtual int ItemCount(MenuHandle menu) = 0;
    virtual void DeleteAt(MenuHandle menu, int position) = 0;
    // Enables or greys the entry with this command in this menu.
    virtual void EnableCommand(MenuHandle menu, std::uint32_t command, bool enabled) = 0;
    virtual void SetCheckMark(MenuHandle menu, std::uint32_t command, CheckMark mark) = 0;
};

// Installs the backend (an empty pointer installs a new headless one); returns the previous one.
std::shared_ptr<IMenuBackend> SetMenuBackend(std::shared_ptr<IMenuBackend> backend);
IMenuBackend& MenuBackend();

// Identifiers from kFirstPooledCommand up, released ones reused last in, first out. The pool lies
// in the gap between the program's fixed commands (the command table of the views holds them to
// it), so at most 6,600 identifiers can be held at once; one more throws Formatting::Exception
// "Too many menu commands are in use.".
class CommandPool {
public:
    static constexpr std::uint32_t kFirstPooledCommand = 51000;
    static constexpr std::uint32_t kEndOfPool = 57600;

    std::uint32_t Allocate();
    void Release(std::uint32_t command);

private:
    std::uint32_t fNext = kFirstPooledCommand;
    std::vector<std::uint32_t> fReleased;
};

// The process's pool.
std::uint32_t AllocateCommandID();
void ReleaseCommandID(std::uint32_t command);

class MenuItem;

class Menu {
public:
    // A new empty platform menu that this object owns and destroys (for sub-menus).
    Menu();
    // Wraps an existing platform menu (a pop-up of the menu bar) without owning it.
    explicit Menu(MenuHandle handle);
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;
    // Destroys an owned handle, then releases the items.
    virtual ~Menu();

    // Appends a string entry with a pooled identifier, registered under it.
    std::shared_ptr<MenuItem> AppendItem(const UTF8String& text, const void* owner, std::shared_ptr<void> userData);
    // Appends an entry that opens `subMenu`; its identifier is pooled but not registered, and
    // `subMenu` lives at least as long as the entry.
    void AppendSubMenu(const UTF8String& text, const void* owner, std::shared_ptr<Menu> subMenu);
    void AppendSeparator();
    // Deletes every entry of the platform menu, last first (also those others put there), then
    // releases the items.
    void RemoveAllItems();

    MenuHandle Handle() const noexcept { return fHandle; }
    const std::vector<std::shared_ptr<MenuItem>>& Items() const noexcept { return fItems; }
    // For a sub-menu, the entry of the parent menu that opens it; null otherwise.
    MenuItem* ParentItem() const noexcept { return fParentItem; }

private:
    friend class MenuItem;
    MenuHandle fHandle;
    bool fOwnsHandle;
    std::vector<std::shared_ptr<MenuItem>> fItems;
    MenuItem* fParentItem = nullptr;
};

class MenuItem {
public:
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;
    // Unregisters the identifier and gives it back to the pool.
    virtual ~MenuItem();

    // The registered entry of this identifier, or empty (none registered, a sub-menu entry, or an
    // entry that no longer exists).
    static std::shared_ptr<MenuItem> FindByCommand(std::uint32_t command);

    void SetEnabled(bool enabled);
    // Mark 1 for state 1, 2 for state 2, none for any other state.
    void SetCheck(int state);
    // The same on the entry that opens the holding menu; nothing when there is none.
    void SetParentCheck(int state);

    const void* GetOwner() const noexcept { return fOwner; }
    const std::shared_ptr<void>& GetUserData() const noexcept { return fUserData; }
    Menu* GetMenu() const noexcept { return fMenu; }
    MenuHandle GetMenuHandle() const noexcept { return fMenuHandle; }
    std::uint32_t GetCommand() const noexcept { return fCommand; }
    const UTF8String& GetText() const noexcept { return fText; }
    const std::shared_ptr<Menu>& GetSubMenu() const noexcept { return fSubMenu; }

private:
    friend class Menu;
    MenuItem(UTF8String text, const void* owner, Menu* menu, std::shared_ptr<Menu> subMenu,
             std::shared_ptr<void> userData, MenuHandle menuHandle, std::uint32_t command);

    UTF8String fText;
    const void* fOwner;
    Menu* fMenu;
    std::shared_ptr<Menu> fSubMenu;
    std::shared_ptr<void> fUserData;
    MenuHandle fMenuHandle;
    std::uint32_t fCommand;
};

}  // namespace CoreUI
