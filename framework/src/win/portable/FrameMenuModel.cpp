/*
 * Numbers the recent files as menu commands and maps a chosen command back to its list index, and
 * computes where an owner-drawn item's icon goes.
 */
#include "win/portable/FrameMenuModel.h"

namespace WinFrameMenus {

std::vector<MenuLine> RecentFilesMenuLines(const std::vector<std::string>& displayTexts) {
    std::vector<MenuLine> lines;
    for (std::size_t n = 0; n < displayTexts.size(); ++n) {
        const int command = kFirstRecentFileCommand + int(n);
        if (command >= kClearRecentsCommand) break;
        lines.push_back({command, std::to_string(n + 1) + "  " + displayTexts[n]});
    }
    lines.push_back({kClearRecentsCommand, kClearRecentsText});
    return lines;
}

int RecentFileIndex(int command, std::size_t shownCount) {
    if (command < kFirstRecentFileCommand || command >= kClearRecentsCommand) return -1;
    const std::size_t n = std::size_t(command - kFirstRecentFileCommand);
    // The command range is wider than a short list, so it is checked against what was shown: with
    // 3 entries, the fourth command gives -1 instead of an index past the end.
    return n < shownCount ? int(n) : -1;
}

Point CentredIconOrigin(int left, int top, int right, int bottom, int iconWidth, int iconHeight) {
    return {left + (right - left - iconWidth) / 2, top + (bottom - top - iconHeight) / 2};
}

}  // namespace WinFrameMenus
