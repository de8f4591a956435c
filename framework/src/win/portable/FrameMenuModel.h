#pragma once
// The arithmetic and texts of the frame's own menus, kept apart from the window system so that
// they are tested natively: the "Open Recent" items and the owner-drawn projection-class items
// of the menu bar.

#include "views/document/CommandId.h"

#include <cstddef>
#include <string>
#include <vector>

namespace WinFrameMenus {

// Recent files: entry n has command kFirstRecentFileCommand + n, up to the one before "Clear
// Recents", so at most 99 entries are listed.
constexpr int kFirstRecentFileCommand = Number(CommandId::kFirstRecentFile);
constexpr int kClearRecentsCommand = Number(CommandId::kClearRecents);
constexpr const char* kClearRecentsText = "Clear Recents";
constexpr const char* kOpenRecentText = "Open Recent";

struct MenuLine {
    int command = 0;
    std::string text;  // UTF-8
};

// The items of "Open Recent" for these display texts, in order: "<n + 1>  <text>" under
// kFirstRecentFileCommand + n for the first 99, then "Clear Recents".
std::vector<MenuLine> RecentFilesMenuLines(const std::vector<std::string>& displayTexts);

// The index of the shown entry a recent-file command names; -1 for "Clear Recents", for a
// command outside the entries' commands and for one at or past `shownCount`.
int RecentFileIndex(int command, std::size_t shownCount);

// Owner-drawn item states (the window system's bits) that draw the item highlighted: selected
// (0x01), focus (0x10) and hot-light (0x40).
constexpr unsigned kHighlightStates = 0x51;
constexpr bool IsHighlighted(unsigned itemState) { return (itemState & kHighlightStates) != 0; }

struct Point {
    int x = 0;
    int y = 0;
};
// The top-left corner of an icon of width x height centred in the rectangle, halves rounded
// toward zero (an icon larger than the rectangle overhangs both sides, as drawn).
Point CentredIconOrigin(int left, int top, int right, int bottom, int iconWidth, int iconHeight);

}  // namespace WinFrameMenus
