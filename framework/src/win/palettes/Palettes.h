#pragma once
// The floating palettes whose contents are still to come (navigator, tools): each created on
// first use, owned by the frame, hidden rather than destroyed when closed, and keeping its
// placement in the preferences under its key name ("navPanel", "toolPanel"); each is a plain
// dialog of its resource template, enough for placement, activation and the frame's commands.
// The information palette has a class of its own (InfoPanelDialog.h). UI thread only.

#include "win/base/WindowBase.h"

#include <string>

class PaletteDialog final : public FloatingPaletteDialogBase {
public:
    // `slot` is the getter's pointer, cleared when the dialog's window is destroyed.
    PaletteDialog(const char* keyName, PaletteDialog** slot);
    ~PaletteDialog() override;
    INT_PTR DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    const std::string& KeyName() const { return fKeyName; }
    // Stores the placement unless fSuppressPlacementSaving is raised.
    void StorePlacement();

private:
    std::string fKeyName;
    PaletteDialog** fSlot;
};

namespace Palettes {
// The palettes, created on first use (templates 106 and 105, owner gMainWindow); null when the
// dialog cannot be created.
PaletteDialog* Navigator();
PaletteDialog* Tools();
// Start-up, in the order navigator, information, tools: each palette restored from its stored
// placement with its template rectangle as the default; navigator and information hidden by
// default, tools shown at its own size.
void PlaceAtStartup();
// Shows the palette (Window > Navigator) and stores its placement.
void ShowAndStore(PaletteDialog* palette);
}  // namespace Palettes
