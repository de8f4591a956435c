#include "win/palettes/Palettes.h"

#include "win/base/ShellResources.h"
#include "win/base/WinUIGlobals.h"
#include "win/palettes/InfoPanelDialog.h"

namespace {

PaletteDialog* gNavigatorPalette = nullptr;
PaletteDialog* gToolPalette = nullptr;

PaletteDialog* OpenPalette(PaletteDialog*& slot, const char* keyName, int dialogTemplate) {
    if (slot) return slot;
    auto* palette = new PaletteDialog(keyName, &slot);
    // The window system moves and sizes the dialog while it builds it: not the user's placement.
    ++palette->fSuppressPlacementSaving;
    if (!FloatingPaletteDialogBase::Create(palette, MAKEINTRESOURCEW(dialogTemplate))) return nullptr;
    --palette->fSuppressPlacementSaving;
    slot = palette;
    return palette;
}

RECT WindowRectOf(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

}  // namespace

PaletteDialog::PaletteDialog(const char* keyName, PaletteDialog** slot) : fKeyName(keyName), fSlot(slot) {}

PaletteDialog::~PaletteDialog() {
    if (fSlot && *fSlot == this) *fSlot = nullptr;
}

void PaletteDialog::StorePlacement() {
    if (fSuppressPlacementSaving == 0) WinUIGlobals::SaveWindowPlacement(hwnd, fKeyName);
}

INT_PTR PaletteDialog::DlgProc(UINT message, WPARAM, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_WINDOWPOSCHANGED:
        // Moved, sized or shown. A palette hidden with its owner (minimised or destroyed) keeps
        // the placement it had; the close box hides and stores explicitly.
        if (IsWindowVisible(hwnd)) StorePlacement();
        return FALSE;
    case WM_CLOSE:
        ShowWindow(hwnd, SW_HIDE);
        StorePlacement();
        return TRUE;
    default: return FALSE;
    }
}

namespace Palettes {

PaletteDialog* Navigator() { return OpenPalette(gNavigatorPalette, "navPanel", IDD_NAVIGATOR_PALETTE); }
PaletteDialog* Tools() { return OpenPalette(gToolPalette, "toolPanel", IDD_TOOL_PALETTE); }

void PlaceAtStartup() {
    if (PaletteDialog* navigator = Navigator()) {
        PlacementSavingSuppressed placing(*navigator);
        WinUIGlobals::RestoreWindowPlacement(navigator->hwnd, navigator->KeyName(), WindowRectOf(navigator->hwnd), false);
    }
    if (InfoPanelDialog* information = InfoPanelDialog::Get()) information->RestorePlacement();
    if (PaletteDialog* tools = Tools()) {
        PlacementSavingSuppressed placing(*tools);
        const RECT r = WindowRectOf(tools->hwnd);
        WinUIGlobals::RestoreWindowPosition(tools->hwnd, r.right - r.left, r.bottom - r.top, tools->KeyName(), r);
    }
}

void ShowAndStore(PaletteDialog* palette) {
    if (!palette) return;
    ShowWindow(palette->hwnd, SW_SHOW);
    palette->StorePlacement();
}

}  // namespace Palettes
