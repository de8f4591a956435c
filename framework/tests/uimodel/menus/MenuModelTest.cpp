/*
 * Checks how menus, their items and the pool of command numbers work together. The first two tests
 * use a CommandPool of their own; the others create ScriptedServices first, build menus through
 * the model and then read the platform side back through services.menus. An item takes a command
 * number when appended, can be looked up by it, and gives it back once nothing holds the item.
 * Lifetimes therefore matter: what a test keeps in a local variable decides which numbers and
 * handles are still in use.
 */
#include "../UIModelTestSupport.h"

#include "uimodel/menus/HeadlessMenus.h"
#include "uimodel/menus/MenuModel.h"

#include <gtest/gtest.h>

namespace {

using CoreUI::CommandPool;
using CoreUI::Menu;
using CoreUI::MenuItem;

// Released numbers form a stack: after 51000, 51001 and 51002 go back in that order, they come out
// as 51002, 51001, 51000.
TEST(CommandPool, HandsOutFrom51000AndReusesLastReleasedFirst) {
    CommandPool pool;
    EXPECT_EQ(pool.Allocate(), 51000u);
    EXPECT_EQ(pool.Allocate(), 51001u);
    EXPECT_EQ(pool.Allocate(), 51002u);
    pool.Release(51000);
    pool.Release(51001);
    pool.Release(51002);
    EXPECT_EQ(pool.Allocate(), 51002u);
    EXPECT_EQ(pool.Allocate(), 51001u);
    EXPECT_EQ(pool.Allocate(), 51000u);
    // With no released number left, the pool goes on after the highest one it has handed out.
    EXPECT_EQ(pool.Allocate(), 51003u);
}

TEST(CommandPool, StopsBeforeTheFixedCommandsAbove) {
    CommandPool pool;
    std::uint32_t last = 0;
    // The 6600 numbers run from 51000 to 51000 + 6600 - 1 = 57599.
    for (std::uint32_t i = 0; i < 6600; ++i) last = pool.Allocate();
    EXPECT_EQ(last, 57599u);
    // The next number would be 57600, which is outside the range. The failed call does no lasting
    // harm: one release makes the next allocation succeed.
    EXPECT_THROW(pool.Allocate(), std::exception);
    pool.Release(51234);
    EXPECT_EQ(pool.Allocate(), 51234u);
}

TEST(MenuModel, ItemsAreRegisteredUnderTheirCommandsAndSubMenuEntriesAreNot) {
    UIModelTest::ScriptedServices services;
    const CoreUI::MenuHandle popUp = services.menus->CreateMenu();
    // Only the address of owner matters; the model hands it back as it was given.
    int owner = 0;
    auto payload = std::make_shared<int>(7);
    {
        Menu menu(popUp);
        const auto first = menu.AppendItem(UTF8String("First"), &owner, payload);
        auto sub = std::make_shared<Menu>();
        const auto inner = sub->AppendItem(UTF8String("Inner"), &owner, nullptr);
        menu.AppendSubMenu(UTF8String("Family"), &owner, sub);
        menu.AppendSeparator();

        EXPECT_GE(first->GetCommand(), 51000u);
        EXPECT_LT(first->GetCommand(), 57600u);
        // Compares shared pointers, so the lookup must give the very item that AppendItem
        // returned. The item inside the submenu is found in the same way, without naming its menu.
        EXPECT_EQ(MenuItem::FindByCommand(first->GetCommand()), first);
        EXPECT_EQ(MenuItem::FindByCommand(inner->GetCommand()), inner);
        EXPECT_EQ(first->GetOwner(), &owner);
        EXPECT_EQ(first->GetUserData(), payload);
        EXPECT_EQ(first->GetMenuHandle(), popUp);

        const auto& entries = services.menus->Entries(popUp);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].text.s, "First");
        EXPECT_EQ(entries[0].command, first->GetCommand());
        EXPECT_EQ(entries[1].text.s, "Family");
        EXPECT_EQ(entries[1].subMenu, sub->Handle());
        EXPECT_TRUE(entries[2].separator);
        const std::uint32_t subCommand = entries[1].command;
        // The "Family" entry has a command number on the platform side, but no item answers to it.
        // Code that handles a command must expect null here.
        EXPECT_EQ(MenuItem::FindByCommand(subCommand), nullptr);
        // The link runs both ways: the item leads to its submenu, and the submenu leads back to
        // that item.
        EXPECT_EQ(menu.Items().at(1)->GetSubMenu(), sub);
        EXPECT_EQ(sub->ParentItem(), menu.Items().at(1).get());
    }
    // The wrapped pop-up keeps its entries when its wrapper goes.
    EXPECT_EQ(services.menus->Entries(popUp).size(), 3u);
}

TEST(MenuModel, ReleasedCommandsComeBackInReverseOrderOfRelease) {
    UIModelTest::ScriptedServices services;
    Menu menu(services.menus->CreateMenu());
    std::vector<std::uint32_t> commands;
    // Only the numbers are kept, not the items. The menu is then the sole holder, and removing the
    // items can release their commands.
    for (const char* text : {"a", "b", "c"}) commands.push_back(menu.AppendItem(UTF8String(text), nullptr, nullptr)->GetCommand());
    menu.RemoveAllItems();  // releases c, b, a: the items go in list order
    for (std::uint32_t command : commands) EXPECT_EQ(MenuItem::FindByCommand(command), nullptr);
    std::vector<std::uint32_t> again;
    for (const char* text : {"x", "y", "z"}) again.push_back(menu.AppendItem(UTF8String(text), nullptr, nullptr)->GetCommand());
    // The number released last is handed out first, so "x" gets the number "c" had, "y" that of
    // "b" and "z" that of "a".
    EXPECT_EQ(again, (std::vector<std::uint32_t>{commands[2], commands[1], commands[0]}));
}

TEST(MenuModel, RemoveAllItemsEmptiesThePlatformMenuAndAnItemHeldElsewhereKeepsItsCommand) {
    UIModelTest::ScriptedServices services;
    const CoreUI::MenuHandle popUp = services.menus->CreateMenu();
    // Put in behind the model's back, straight into the platform menu. RemoveAllItems has to clear
    // this entry as well, though no MenuItem stands for it.
    services.menus->AppendString(popUp, 40017, UTF8String("Fixed command"));
    Menu menu(popUp);
    const auto kept = menu.AppendItem(UTF8String("kept"), nullptr, nullptr);
    menu.AppendItem(UTF8String("dropped"), nullptr, nullptr);
    menu.AppendSeparator();
    menu.RemoveAllItems();
    EXPECT_TRUE(services.menus->Entries(popUp).empty());
    EXPECT_TRUE(menu.Items().empty());
    EXPECT_EQ(MenuItem::FindByCommand(kept->GetCommand()), kept);
    const auto next = menu.AppendItem(UTF8String("next"), nullptr, nullptr);
    // The local pointer keeps the first item alive, so its number is not free and must not go to a
    // second item.
    EXPECT_NE(next->GetCommand(), kept->GetCommand());
}

TEST(MenuModel, AnOwningMenuDestroysItsHandleAndAWrappingOneDoesNot) {
    UIModelTest::ScriptedServices services;
    CoreUI::MenuHandle owned = 0;
    {
        Menu menu;
        // The handle is copied out because the menu is gone when it is checked.
        owned = menu.Handle();
        EXPECT_TRUE(services.menus->Exists(owned));
    }
    EXPECT_FALSE(services.menus->Exists(owned));
    const CoreUI::MenuHandle popUp = services.menus->CreateMenu();
    { Menu wrapper(popUp); }
    EXPECT_TRUE(services.menus->Exists(popUp));
}

TEST(MenuModel, CheckStatesMapToMarksAndParentChecksReachTheFamilyEntry) {
    UIModelTest::ScriptedServices services;
    const CoreUI::MenuHandle popUp = services.menus->CreateMenu();
    Menu menu(popUp);
    const auto top = menu.AppendItem(UTF8String("top"), nullptr, nullptr);
    auto sub = std::make_shared<Menu>();
    const auto inner = sub->AppendItem(UTF8String("inner"), nullptr, nullptr);
    menu.AppendSubMenu(UTF8String("family"), nullptr, sub);
    // Index 1 because "top" was appended first. The number is read from the platform entry and
    // used below to find the family's mark.
    const std::uint32_t familyCommand = services.menus->Entries(popUp)[1].command;

    for (const auto& [state, mark] : std::vector<std::pair<int, CoreUI::CheckMark>>{
             {1, CoreUI::kOwnCheck}, {2, CoreUI::kSystemCheck}, {0, CoreUI::kNoCheck}, {3, CoreUI::kNoCheck},
             {-1, CoreUI::kNoCheck}}) {
        // Starting from the system mark shows that 0, 3 and -1 clear an existing mark, rather than
        // just failing to set one.
        top->SetCheck(2);
        top->SetCheck(state);
        EXPECT_EQ(services.menus->Find(popUp, top->GetCommand())->mark, mark) << state;
    }
    inner->SetParentCheck(1);
    EXPECT_EQ(services.menus->Find(popUp, familyCommand)->mark, CoreUI::kOwnCheck);
    // The mark goes to the entry that opens the submenu; the item on which the call was made stays
    // unmarked.
    EXPECT_EQ(services.menus->Find(sub->Handle(), inner->GetCommand())->mark, CoreUI::kNoCheck);
    // An entry of a top-level menu has no parent entry: nothing changes.
    top->SetCheck(0);
    top->SetParentCheck(2);
    // The family entry still has its own-check mark from above, so the loop looks only for the
    // system mark that state 2 would have set.
    for (const auto& entry : services.menus->Entries(popUp)) EXPECT_NE(entry.mark, CoreUI::kSystemCheck);

    inner->SetEnabled(false);
    EXPECT_FALSE(services.menus->Find(sub->Handle(), inner->GetCommand())->enabled);
    inner->SetEnabled(true);
    EXPECT_TRUE(services.menus->Find(sub->Handle(), inner->GetCommand())->enabled);
}

}  // namespace
