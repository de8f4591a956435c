#pragma once
// The information palette: a floating, resizable window titled "Information" (resource 115) that
// shows a read-out about the point under the mouse in a Rich Edit control, which keeps every
// character (UTF-16 throughout) and shows line feeds as line ends. Its text goes to the clipboard
// as Unicode text with "Copy Info Palette Text". It exists once per process, created hidden on
// first use and owned by the frame; its close box hides it; its rectangle and visibility live in
// the preferences under "infoPanel". UI thread only.

#include "win/base/WindowBase.h"

#include <string>

class InfoPanelDialog final : public FloatingPaletteDialogBase {
public:
    // The palette; created on the first call (or after a failed one); null when it cannot be.
    static InfoPanelDialog* Get();
    // The palette when it has been created, without creating it.
    static InfoPanelDialog* Existing();

    // Shows a UTF-8 text: each line feed becomes carriage return and line feed, the whole
    // content is replaced (no undo step) and nothing stays selected.
    void SetText(const std::string& text);
    // The text as last set, line ends as shown (UTF-8).
    std::string Text() const;
    // Puts the text on the clipboard as Unicode text, owned by the palette. std::bad_alloc when
    // the memory cannot be had; false when the clipboard cannot be opened.
    bool CopyTextToClipboard();
    // Shows the palette and stores its placement.
    void Show();
    // Stores the placement under "infoPanel", unless the palette is placing itself.
    void SavePlacement();
    // Restores the stored placement, hidden by default (a palette never shown before stays
    // hidden), without storing it again.
    // The placement the preferences keep, else `firstPlace` (where a fresh start puts it).
    void RestorePlacement(const RECT& firstPlace);

    INT_PTR DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    ~InfoPanelDialog() override;

private:
    InfoPanelDialog() = default;
    // The text area fills the client above the hint line, which keeps its height 3 pixels above
    // the bottom edge.
    void Layout();

    std::u16string fText;
};
