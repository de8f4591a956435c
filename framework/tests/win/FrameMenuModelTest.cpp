/*
 * Checks the frame menus' pure helpers, which take and return plain values and need no window.
 * Recent files become numbered lines with consecutive commands from 49900, and a chosen command is
 * turned back into an index by the same numbering. The remaining cases cover the highlight of
 * owner-drawn items and the placing of icons.
 */
#include "win/portable/FrameMenuModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using WinFrameMenus::MenuLine;

TEST(FrameMenuModel, RecentFilesAreNumberedFromOneAndEndWithClearRecents) {
    const auto lines = WinFrameMenus::RecentFilesMenuLines({"Atlas", "Nordic", "Atlas (copy)"});
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].command, 49900);
    EXPECT_EQ(lines[0].text, "1  Atlas");
    EXPECT_EQ(lines[2].command, 49902);
    EXPECT_EQ(lines[2].text, "3  Atlas (copy)");
    EXPECT_EQ(lines[3].command, 49999);
    EXPECT_EQ(lines[3].text, "Clear Recents");
}

// A hundredth entry would get 49900 + 99 = 49999, the command of Clear Recents, so the list stops
// at 99. An empty list still yields the Clear Recents line.
TEST(FrameMenuModel, ARecentListLongerThanNinetyNineShowsOneToNinetyNine) {
    for (const std::size_t count : {0u, 98u, 99u, 100u, 120u}) {
        const std::vector<std::string> names(count, "x");
        const auto lines = WinFrameMenus::RecentFilesMenuLines(names);
        const std::size_t shown = count < 99 ? count : 99;
        ASSERT_EQ(lines.size(), shown + 1) << count;
        if (shown > 0) {
            EXPECT_EQ(lines[shown - 1].command, 49900 + int(shown) - 1) << count;
            EXPECT_EQ(lines[shown - 1].text, std::to_string(shown) + "  x") << count;
        }
        EXPECT_EQ(lines.back().command, 49999) << count;
    }
}

// The index is the command less 49900, or -1 when it is outside the shown entries. With 120 files,
// 49998 gives 98, but 49999 stays Clear Recents.
TEST(FrameMenuModel, ARecentCommandNamesAShownEntryOnly) {
    struct Case {
        int command;
        std::size_t shown;
        int index;
    };
    for (const Case& c : {Case{49900, 3, 0}, Case{49902, 3, 2}, Case{49903, 3, -1}, Case{49999, 120, -1},
                          Case{49998, 120, 98}, Case{49899, 3, -1}, Case{50000, 3, -1}, Case{49900, 0, -1}})
        EXPECT_EQ(WinFrameMenus::RecentFileIndex(c.command, c.shown), c.index) << c.command << " of " << c.shown;
}

TEST(FrameMenuModel, OwnerDrawnItemsHighlightOnSelectedFocusOrHotLight) {
    // ODS_SELECTED 0x1, ODS_GRAYED 0x2, ODS_DISABLED 0x4, ODS_CHECKED 0x8, ODS_FOCUS 0x10,
    // ODS_DEFAULT 0x20, ODS_HOTLIGHT 0x40, ODS_INACTIVE 0x80.
    for (unsigned state = 0; state < 0x100; ++state)
        EXPECT_EQ(WinFrameMenus::IsHighlighted(state), (state & 0x1) || (state & 0x10) || (state & 0x40)) << state;
}

// In a width of 31 a 28 wide icon leaves 3, half of which is 1, so x is 101. A 13 wide icon in 10
// leaves -3 and gives -1, where rounding down would give -2.
TEST(FrameMenuModel, IconsAreCentredWithHalvesRoundedTowardZero) {
    struct Case {
        int left, top, right, bottom, width, height, x, y;
    };
    for (const Case& c : {Case{0, 0, 28, 19, 28, 18, 0, 0}, Case{100, 2, 131, 21, 28, 18, 101, 2},
                          Case{10, 0, 40, 20, 20, 10, 15, 5}, Case{0, 0, 10, 10, 13, 13, -1, -1},
                          Case{5, 5, 5, 5, 0, 0, 5, 5}}) {
        const auto at = WinFrameMenus::CentredIconOrigin(c.left, c.top, c.right, c.bottom, c.width, c.height);
        EXPECT_EQ(at.x, c.x) << c.left << "," << c.right << " icon " << c.width;
        EXPECT_EQ(at.y, c.y) << c.top << "," << c.bottom << " icon " << c.height;
    }
}

}  // namespace
