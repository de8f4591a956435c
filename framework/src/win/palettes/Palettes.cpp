/*
 * Hands out the floating palettes and gives them their places at start-up. Placing runs in two
 * passes: the three palettes are created and measured first, because their first places are
 * computed together from all the sizes, and then each is moved. A palette that could not be
 * created is skipped but keeps its slot in the lists.
 */
#include "win/palettes/Palettes.h"

#include "win/palettes/InfoPanelDialog.h"
#include "win/base/WinUIGlobals.h"
#include "win/portable/Placement.h"

#include <algorithm>
#include <vector>

namespace Palettes {

NavigatorPanelDialog* Navigator() { return NavigatorPanelDialog::Get(); }
ToolPanelDialog* Tools() { return ToolPanelDialog::Get(); }

namespace {

constexpr int kPaletteGap = 8;

// The frame's menu bar's bottom edge on the screen; the frame's top when it has none.
int BelowMenuBar(HWND frame) {
    MENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    if (GetMenuBarInfo(frame, OBJID_MENU, 0, &bar) && bar.rcBar.bottom > bar.rcBar.top) return bar.rcBar.bottom;
    RECT r{};
    GetWindowRect(frame, &r);
    // An estimate from system metrics: with the frame's top at 100, a caption of 23, a menu line
    // of 20 and a border of 4 it gives 147.
    return r.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYFRAME);
}

// A null window gives an empty rectangle, so the size list still has three entries and the fixed
// indexes below stay right.
WinPlacement::RectI SizeOf(HWND window) {
    RECT r{};
    if (window) GetWindowRect(window, &r);
    return {0, 0, r.right - r.left, r.bottom - r.top};
}

}  // namespace

void PlaceAtStartup(HWND frame) {
    NavigatorPanelDialog* navigator = Navigator();
    InfoPanelDialog* information = InfoPanelDialog::Get();
    ToolPanelDialog* tools = Tools();
    const std::vector<WinPlacement::RectI> sizes = {SizeOf(navigator ? navigator->hwnd : nullptr),
                                                    SizeOf(information ? information->hwnd : nullptr),
                                                    SizeOf(tools ? tools->hwnd : nullptr)};
    RECT frameRect{};
    GetWindowRect(frame, &frameRect);
    WinPlacement::RectI workArea = WinUIGlobals::GetPrimaryWorkArea();
    WinPlacement::FitRectToMonitors(WinUIGlobals::FromRECT(frameRect), WinUIGlobals::MonitorWorkAreas(), &workArea);
    const std::vector<WinPlacement::RectI> first =
        WinPlacement::FirstPaletteRects(workArea, std::max(workArea.top, BelowMenuBar(frame)), sizes, kPaletteGap);
    if (navigator) navigator->RestorePlacement(WinUIGlobals::ToRECT(first[0]));
    if (information) information->RestorePlacement(WinUIGlobals::ToRECT(first[1]));
    if (tools) tools->RestorePlacement(WinUIGlobals::ToRECT(first[2]));
}

}  // namespace Palettes
