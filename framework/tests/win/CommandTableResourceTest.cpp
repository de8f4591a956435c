// The command table as the facade hands it to the shell, held to the shell's resource script: every
// menu item has its row under the same name, every accelerator runs a command the menu shows with
// the key the item shows, the frame asks exactly the listed commands for their enabled state, and
// no fixed command lies where the menus' pool or the run-time lists number their items.

#include "win/portable/FrameMenuModel.h"
#include "win/portable/ShellFacade.h"

#include "uimodel/menus/MenuModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ResourceMenuItem {
    int id = 0;
    std::string text;  // as written, with its mnemonic and key
};

struct ResourceAccelerator {
    std::string key;  // "W", "VK_DELETE", "221"
    int id = 0;
    bool control = false, shift = false;
};

std::string ReadResourceScript() {
    std::ifstream in("framework/src/win/shell/Lumora.rc");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines of the block that opens with `header` (its BEGIN to the END that closes it).
std::vector<std::string> BlockOf(const std::string& script, const std::string& header) {
    std::istringstream in(script);
    std::vector<std::string> lines;
    std::string line;
    bool inside = false;
    int depth = 0;
    while (std::getline(in, line)) {
        if (!inside) {
            inside = line.rfind(header, 0) == 0;
            continue;
        }
        const auto first = line.find_first_not_of(" \t");
        const std::string word = first == std::string::npos ? "" : line.substr(first);
        if (word.rfind("BEGIN", 0) == 0) ++depth;
        else if (word.rfind("END", 0) == 0 && --depth == 0) break;
        else lines.push_back(word);
    }
    return lines;
}

std::vector<ResourceMenuItem> MenuItems(const std::string& script) {
    static const std::regex item(R"re(^MENUITEM\s+"((?:[^"]|"")*)"\s*,\s*(\d+))re");
    std::vector<ResourceMenuItem> items;
    for (const std::string& line : BlockOf(script, "MdiMenuInit MENU")) {
        std::smatch m;
        if (std::regex_search(line, m, item)) items.push_back({std::stoi(m[2]), m[1]});
    }
    return items;
}

std::vector<ResourceAccelerator> Accelerators(const std::string& script) {
    static const std::regex entry(R"re(^("[^"]+"|\w+)\s*,\s*(\d+)\s*,\s*VIRTKEY(.*)$)re");
    std::vector<ResourceAccelerator> keys;
    for (const std::string& line : BlockOf(script, "IDA_MAIN_ACCELERATORS ACCELERATORS")) {
        std::smatch m;
        if (!std::regex_search(line, m, entry)) {
            ADD_FAILURE() << "an accelerator line not understood: " << line;
            continue;
        }
        std::string key = m[1];
        if (key.front() == '"') key = key.substr(1, key.size() - 2);
        const std::string flags = m[3];
        keys.push_back({key, std::stoi(m[2]), flags.find("CONTROL") != std::string::npos,
                        flags.find("SHIFT") != std::string::npos});
    }
    return keys;
}

// A menu text without its mnemonic and key, in lower case and without a closing ellipsis, as
// the table's names compare with it (the table writes "Gores", the menu "Gores...").
std::string Comparable(std::string text) {
    if (const auto tab = text.find("\\t"); tab != std::string::npos) text.resize(tab);
    text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
    if (text.size() >= 3 && text.compare(text.size() - 3, 3, "...") == 0) text.resize(text.size() - 3);
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The key a menu item shows after its tab, as an accelerator writes it; false when it shows none
// this way (or a key spelt otherwise than Ctrl+ and Shift+).
bool ShownKey(const std::string& text, ResourceAccelerator& key) {
    const auto tab = text.find("\\t");
    if (tab == std::string::npos) return false;
    std::string shown = text.substr(tab + 2);
    key = {};
    for (;;) {
        if (shown.rfind("Ctrl+", 0) == 0 && shown.size() > 5) {
            key.control = true;
            shown = shown.substr(5);
        } else if (shown.rfind("Shift+", 0) == 0 && shown.size() > 6) {
            key.shift = true;
            shown = shown.substr(6);
        } else {
            break;
        }
    }
    // The punctuation keys by their virtual-key numbers; braces are the brackets with Shift.
    static const std::map<std::string, std::pair<std::string, bool>> named = {
        {"=", {"187", false}}, {"-", {"189", false}}, {",", {"188", false}}, {"]", {"221", false}},
        {"[", {"219", false}}, {"}", {"221", true}},  {"{", {"219", true}},  {"Del", {"VK_DELETE", false}},
        {"F4", {"VK_F4", false}}, {"F5", {"VK_F5", false}}, {"F6", {"VK_F6", false}},
    };
    if (const auto found = named.find(shown); found != named.end()) {
        key.key = found->second.first;
        key.shift = key.shift || found->second.second;
        return true;
    }
    if (shown.size() == 1 && std::isalnum(static_cast<unsigned char>(shown[0]))) {
        key.key = shown;
        return true;
    }
    return false;
}

const ShellFacade::CommandRow* RowOf(int id) {
    const auto& rows = ShellFacade::Commands();
    const auto found = std::find_if(rows.begin(), rows.end(), [id](const auto& row) { return row.id == id; });
    return found == rows.end() ? nullptr : &*found;
}

TEST(CommandTableResource, EveryMenuItemHasItsRowUnderItsName) {
    const auto items = MenuItems(ReadResourceScript());
    ASSERT_GT(items.size(), 150u) << "the menu resource was not read";
    for (const ResourceMenuItem& item : items) {
        const ShellFacade::CommandRow* row = RowOf(item.id);
        ASSERT_NE(row, nullptr) << item.id << " " << item.text << " has no row";
        EXPECT_EQ(Comparable(row->name), Comparable(item.text)) << item.id;
    }
    // And every row but the ones the frame adds or asks alone is in the menu.
    std::set<int> shown;
    for (const auto& item : items) shown.insert(item.id);
    for (const auto& row : ShellFacade::Commands()) {
        if (row.id == Number(CommandId::kPersistHistory) || row.id == Number(CommandId::kUnlistedEnableQuery)) continue;
        EXPECT_TRUE(shown.count(row.id)) << row.id << " " << row.name << " is in no menu";
    }
}

TEST(CommandTableResource, EveryAcceleratorRunsAShownCommandWithTheKeyItShows) {
    const std::string script = ReadResourceScript();
    const auto items = MenuItems(script);
    const auto keys = Accelerators(script);
    ASSERT_EQ(keys.size(), 44u) << "the accelerator table was not read whole";
    std::set<std::pair<std::string, int>> seenKeys;
    for (const ResourceAccelerator& key : keys) {
        const auto item = std::find_if(items.begin(), items.end(), [&](const auto& i) { return i.id == key.id; });
        ASSERT_NE(item, items.end()) << key.key << " runs " << key.id << ", which no menu shows";
        EXPECT_NE(RowOf(key.id), nullptr) << key.id;
        // One command for one key.
        EXPECT_TRUE(seenKeys.insert({key.key, key.control * 2 + key.shift}).second) << key.key << " twice";
        // No other item shows the key.
        for (const ResourceMenuItem& other : items) {
            ResourceAccelerator otherKey;
            if (other.id == key.id || !ShownKey(other.text, otherKey)) continue;
            EXPECT_FALSE(otherKey.key == key.key && otherKey.control == key.control && otherKey.shift == key.shift)
                << key.key << " runs " << key.id << " but " << other.text << " shows it";
        }
        ResourceAccelerator shown;
        if (!ShownKey(item->text, shown)) continue;
        // The item shows one of the keys that run it.
        const bool oneMatches = std::any_of(keys.begin(), keys.end(), [&](const ResourceAccelerator& k) {
            return k.id == key.id && k.key == shown.key && k.control == shown.control && k.shift == shown.shift;
        });
        EXPECT_TRUE(oneMatches) << item->text << " shows a key that does not run it";
    }
}

// A key a menu item shows runs that item (Graticule's Ctrl+Shift+G did nothing).
TEST(CommandTableResource, EveryKeyAMenuItemShowsRunsIt) {
    const std::string script = ReadResourceScript();
    const auto keys = Accelerators(script);
    int shownKeys = 0;
    for (const ResourceMenuItem& item : MenuItems(script)) {
        ResourceAccelerator shown;
        if (!ShownKey(item.text, shown)) continue;
        ++shownKeys;
        EXPECT_TRUE(std::any_of(keys.begin(), keys.end(), [&](const ResourceAccelerator& k) {
            return k.id == item.id && k.key == shown.key && k.control == shown.control && k.shift == shown.shift;
        })) << item.text << " shows a key that runs nothing";
    }
    EXPECT_GT(shownKeys, 30) << "the menu's keys were not read";
}

TEST(CommandTableResource, TheFrameAsksTheListedCommandsForTheirState) {
    // The ids whose enabled state the frame asks before they run and when the menu bar opens.
    const std::set<int> listed = {
        57603, 40036, 40118, 40119, 57602, 40112, 40113, 40183, 40231, 40055, 40079, 40214, 40143, 40039,
        40191, 40037, 57607, 40200, 40201, 40202, 40017, 40131, 40132, 40133, 40134, 40135, 40136, 57643,
        57644, 57635, 57634, 57637, 40029, 40030, 40114, 40188, 40156, 40232, 40147, 40155, 40157, 40158,
        40159, 40160, 40186, 40170, 40172, 40176, 40177, 40154, 40146, 40115, 40128, 40189, 40145, 40148,
        40018, 40019, 40020, 40021, 40022, 40023, 40167, 40178, 40179, 40181, 40182, 40180, 50000};
    ASSERT_EQ(listed.size(), 69u);
    std::set<int> asked;
    for (const auto& row : ShellFacade::Commands())
        if (row.frameAsks) {
            EXPECT_TRUE(asked.insert(row.id).second) << row.id;
        }
    EXPECT_EQ(asked, listed);
}

TEST(CommandTableResource, NoFixedCommandLiesWhereItemsAreNumberedAtRunTime) {
    std::set<int> ids;
    for (const auto& row : ShellFacade::Commands()) {
        EXPECT_TRUE(ids.insert(row.id).second) << "two rows for " << row.id;
        EXPECT_FALSE(row.id >= int(CoreUI::CommandPool::kFirstPooledCommand) && row.id < int(CoreUI::CommandPool::kEndOfPool))
            << row.id << " lies in the menus' pool";
        EXPECT_FALSE(row.id >= WinFrameMenus::kFirstRecentFileCommand && row.id <= WinFrameMenus::kClearRecentsCommand)
            << row.id << " lies among the recent files";
        // The MDI client numbers its window list from here, nine entries and "More Windows...".
        const int firstWindow = Number(CommandId::kFirstWindowListItem);
        EXPECT_FALSE(row.id >= firstWindow && row.id < firstWindow + 10) << row.id << " lies in the window list";
        EXPECT_GT(row.id, 0);
        EXPECT_LT(row.id, 0x10000) << "a command travels in a 16-bit word";
    }
    // The pool's upper bound is the first fixed number above it.
    EXPECT_TRUE(ids.count(int(CoreUI::CommandPool::kEndOfPool)));
    EXPECT_LT(WinFrameMenus::kClearRecentsCommand, int(CoreUI::CommandPool::kFirstPooledCommand));
    EXPECT_LT(Number(CommandId::kFirstWindowListItem) + 10, int(CoreUI::CommandPool::kFirstPooledCommand));
}

}  // namespace
