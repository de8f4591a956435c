#pragma once
// The tool palette: a small floating window (resource 105, no close box) with a picture button
// for each mouse tool of the document views: Selection, Hand, Zoom and Measure. A button shows
// its first picture while it is pushed or its tool is the application's current tool, else its
// second. Pressing one makes its tool current for every document view window (ToolPaletteModel.h
// holds the tool and tells the observers); the palette observes the tool too, so a tool chosen
// by a key shows here, and choosing Measure shows the information palette. It exists once per
// process, shown unless stored hidden, and keeps its position (not its size) under "toolPanel".
// UI thread only.

#include "win/base/WindowBase.h"
#include "win/portable/ToolPaletteModel.h"

#include <map>

class ToolPanelDialog final : public FloatingPaletteDialogBase, private SetCurrentToolObserver {
public:
    // The palette; made (pictures loaded) on the first call (or after a failed one); null when it
    // cannot be.
    static ToolPanelDialog* Get();
    static ToolPanelDialog* Existing();

    // Makes a tool of the table current for the whole application (nothing when it already is).
    static void SetCurrentTool(int toolID);
    static int GetCurrentTool() { return ToolPaletteModel::CurrentTool(); }
    // Stores the placement under "toolPanel", unless the palette is placing itself.
    void SavePlacement();
    // Moves the palette to its stored top-left corner at its own size, visible unless stored
    // hidden, without storing it again.
    // The placement the preferences keep, else `firstPlace` (where a fresh start puts it).
    void RestorePlacement(const RECT& firstPlace);

    INT_PTR DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    ~ToolPanelDialog() override;

private:
    ToolPanelDialog();
    void OnInitDialog();
    void DrawButton(const DRAWITEMSTRUCT& item);
    void InvalidateButton(int toolID);

    // SetCurrentToolObserver: the buttons of the old and the new tool repaint.
    void CurrentToolChanged() override;

    std::map<int, HBITMAP> fPressedImages;  // by tool id
    std::map<int, HBITMAP> fNormalImages;
    int fShownTool;
};
