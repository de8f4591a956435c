#include "win/palettes/Palettes.h"

#include "win/palettes/InfoPanelDialog.h"

namespace Palettes {

NavigatorPanelDialog* Navigator() { return NavigatorPanelDialog::Get(); }
ToolPanelDialog* Tools() { return ToolPanelDialog::Get(); }

void PlaceAtStartup() {
    if (NavigatorPanelDialog* navigator = Navigator()) navigator->RestorePlacement();
    if (InfoPanelDialog* information = InfoPanelDialog::Get()) information->RestorePlacement();
    if (ToolPanelDialog* tools = Tools()) tools->RestorePlacement();
}

}  // namespace Palettes
