#pragma once
// The floating palettes as the program starts them: the navigator (NavigatorPanelDialog.h), the
// information palette (InfoPanelDialog.h) and the tools (ToolPanelDialog.h), each created on first
// use, owned by the frame, and hidden rather than destroyed when closed. UI thread only.

#include "win/palettes/NavigatorPanelDialog.h"
#include "win/palettes/ToolPanelDialog.h"

namespace Palettes {
// The palettes, created on first use (templates 106 and 105, owner gMainWindow); null when the
// dialog cannot be created.
NavigatorPanelDialog* Navigator();
ToolPanelDialog* Tools();
// Start-up, in the order navigator, information, tools: each palette restored from its stored
// placement; a palette the preferences do not place yet goes to its first place, stacked with
// the others down the right edge of the frame's work area below its menu bar, none over another
// (WinPlacement::FirstPaletteRects); navigator and information hidden by default, tools shown at
// its own size.
void PlaceAtStartup(HWND frame);
}  // namespace Palettes
