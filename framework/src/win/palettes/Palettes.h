#pragma once
// The three floating palettes (navigator, information, tools): each created on first use, owned by
// the frame, hidden rather than destroyed when closed, and keeping its placement in the
// preferences under its key name ("navPanel", "infoPanel", "toolPanel"). The palettes' contents
// are not built yet: each is a plain dialog of its resource template (the information palette
// holds one read-only text), enough for placement, activation and the frame's commands.
// UI thread only.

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

// Raises a palette's fSuppressPlacementSaving for the life of the object: placing a palette by
// program must not be taken for the user's move.
class PlacementSavingSuppressed {
public:
    explicit PlacementSavingSuppressed(FloatingPaletteDialogBase& palette) : fPalette(palette) {
        ++fPalette.fSuppressPlacementSaving;
    }
    ~PlacementSavingSuppressed() { --fPalette.fSuppressPlacementSaving; }
    PlacementSavingSuppressed(const PlacementSavingSuppressed&) = delete;
    PlacementSavingSuppressed& operator=(const PlacementSavingSuppressed&) = delete;

private:
    FloatingPaletteDialogBase& fPalette;
};

namespace Palettes {
// The palettes, created on first use (templates 105, 106 and 115, owner gMainWindow); null when
// the dialog cannot be created.
PaletteDialog* Navigator();
PaletteDialog* Information();
PaletteDialog* Tools();
// Start-up: each palette restored from its stored placement with its template rectangle as the
// default; navigator and information hidden by default, tools shown at its own size.
void PlaceAtStartup();
// Shows the palette (Window > Navigator, Window > Information) and stores its placement.
void ShowAndStore(PaletteDialog* palette);
bool InformationVisible();
// The information palette's text (UTF-8); setting creates the palette when needed.
std::string InformationText();
void SetInformationText(const std::string& text);
// Puts the information palette's text on the clipboard as Unicode text; false when the clipboard
// could not be taken.
bool CopyInformationTextToClipboard();
}  // namespace Palettes
