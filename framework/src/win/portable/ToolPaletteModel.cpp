/*
 * Holds the tool table, the button layout and the current tool, and tells observers when the tool
 * changes. Observers enter a shared set on construction and leave it on destruction;
 * SetCurrentTool walks that set.
 */
#include "win/portable/ToolPaletteModel.h"

#include "win/portable/DocumentViewTools.h"

#include <set>
#include <vector>

namespace {

std::set<SetCurrentToolObserver*>& Observers() {
    // Built on first use, so an observer constructed during static initialization already finds
    // it.
    static std::set<SetCurrentToolObserver*> observers;
    return observers;
}

int gCurrentTool = DocumentViewTools::kSelectionTool;

}  // namespace

SetCurrentToolObserver::SetCurrentToolObserver() { Observers().insert(this); }

SetCurrentToolObserver::~SetCurrentToolObserver() { Observers().erase(this); }

namespace ToolPaletteModel {

namespace {

constexpr std::array<ToolInfo, 4> kTools{{
    {DocumentViewTools::kSelectionTool, 1002, 133, 132},
    {DocumentViewTools::kHandTool, 1003, 131, 130},
    {DocumentViewTools::kZoomTool, 1004, 135, 134},
    {DocumentViewTools::kMeasureTool, 1005, 153, 154},
}};

// A tool and a button each belong to one entry: the lookups both ways depend on it.
constexpr bool EachIdOnce() {
    // Compares each pair once, at compile time, so a duplicate id stops the build.
    for (std::size_t i = 0; i < kTools.size(); ++i)
        for (std::size_t j = i + 1; j < kTools.size(); ++j)
            if (kTools[i].fToolID == kTools[j].fToolID || kTools[i].fControlID == kTools[j].fControlID) return false;
    return true;
}
static_assert(EachIdOnce(), "a tool id or control id appears twice in the tool table");

}  // namespace

const std::array<ToolInfo, 4>& Tools() noexcept { return kTools; }

const ToolInfo* FindTool(int toolID) noexcept {
    for (const ToolInfo& tool : Tools())
        if (tool.fToolID == toolID) return &tool;
    return nullptr;
}

const ToolInfo* FindControl(int controlID) noexcept {
    for (const ToolInfo& tool : Tools())
        if (tool.fControlID == controlID) return &tool;
    return nullptr;
}

WinViews::RectI ButtonRect(std::size_t index) noexcept {
    // Button 0 starts at the margin, and each further one lies a full step lower.
    const int top = kButtonMargin + kButtonStep * int(index);
    return {kButtonMargin, top, kButtonMargin + kButtonSize, top + kButtonSize};
}

WinViews::SizeI ClientSize(std::size_t toolCount) noexcept {
    return {kButtonMargin + kButtonSize + kButtonMargin, kButtonMargin + kButtonStep * int(toolCount) + kButtonMargin};
}

int CurrentTool() noexcept { return gCurrentTool; }

bool SetCurrentTool(int toolID) {
    // Choosing the current tool again or an unknown id changes nothing and tells nobody.
    if (toolID == gCurrentTool || !FindTool(toolID)) return false;
    // Stored before the observers are told, so CurrentTool already gives them the new tool.
    gCurrentTool = toolID;
    // An observer may come or go while the others are told (a window closing in its turn).
    const std::vector<SetCurrentToolObserver*> told(Observers().begin(), Observers().end());
    // An observer destroyed during the round is skipped before its pointer is used; one added
    // during it is not in the copy.
    for (SetCurrentToolObserver* observer : told)
        if (Observers().count(observer)) observer->CurrentToolChanged();
    return true;
}

}  // namespace ToolPaletteModel
