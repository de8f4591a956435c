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
// placement with its template rectangle as the default; navigator and information hidden by
// default, tools shown at its own size.
void PlaceAtStartup();
}  // namespace Palettes
