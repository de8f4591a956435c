#pragma once
// The tool palette's model, kept native so that it is tested with the core: its table of tools
// (tool id, button, and the two pictures of each button), where its buttons lie, and the one
// current mouse tool of the application with the observers told when it changes (each document
// view window is one, and the palette itself). Plain types only (the Winelib side includes this
// header). UI thread only.

#include "win/portable/DocumentViewport.h"

#include <array>
#include <cstddef>

// One tool of the palette: its id (DocumentViewTools::kSelectionTool ...), the control id of its
// button, and the bitmap resources shown while the button is pushed or the tool is current, and
// otherwise.
struct ToolInfo {
    int fToolID;
    int fControlID;
    int fPressedBitmap;
    int fNormalBitmap;
};

// Told after the current tool changed; reads it with ToolPaletteModel::CurrentTool. Constructing
// an observer registers it, destroying it unregisters it. CurrentToolChanged must not throw.
class SetCurrentToolObserver {
public:
    SetCurrentToolObserver();
    virtual ~SetCurrentToolObserver();
    SetCurrentToolObserver(const SetCurrentToolObserver&) = delete;
    SetCurrentToolObserver& operator=(const SetCurrentToolObserver&) = delete;
    virtual void CurrentToolChanged() = 0;
};

namespace ToolPaletteModel {

// Selection, Hand, Zoom and Measure, in the palette's order.
const std::array<ToolInfo, 4>& Tools() noexcept;
// The table's entry of a tool id or of a control id; null for none.
const ToolInfo* FindTool(int toolID) noexcept;
const ToolInfo* FindControl(int controlID) noexcept;

// The buttons are 28 x 28 pixels at x = 3 and y = 3 + 27 x index (neighbours share a row of
// pixels); the client area holds them with 3 pixels around: 34 x (3 + 27 x count + 3).
constexpr int kButtonSize = 28, kButtonStep = 27, kButtonMargin = 3;
WinViews::RectI ButtonRect(std::size_t index) noexcept;
WinViews::SizeI ClientSize(std::size_t toolCount) noexcept;

// The application's current tool; Selection until another is chosen.
int CurrentTool() noexcept;
// Makes a tool of the table current and tells every observer once, in the order of their
// addresses (an observer unregistered meanwhile is skipped). False, telling no one, when the tool
// is current already or not in the table.
bool SetCurrentTool(int toolID);

}  // namespace ToolPaletteModel
