#pragma once
// The navigator palette: a floating, resizable window titled "Navigator" (resource 106) whose page
// overview (NavigatorViewWindow) fills it above a row of zoom controls: the active view's zoom as
// a percentage, "-", a slider on a logarithmic scale from 5 % to 4000 % (NavigatorModel.h) and
// "+". The active view is the document view window that last had the keyboard focus; the
// controls zoom it about the centre of its visible area. It exists once per process, created
// hidden; its close box hides it; its rectangle and visibility live in the preferences under
// "navPanel". UI thread only.

#include "win/base/WindowBase.h"
#include "win/windows/DocumentViewWindow.h"

class NavigatorViewWindow;

class NavigatorPanelDialog final : public FloatingPaletteDialogBase, private DocumentViewFollower {
public:
    // The palette; created on the first call (or after a failed one); null when it cannot be.
    static NavigatorPanelDialog* Get();
    // The palette when it has been created, without creating it.
    static NavigatorPanelDialog* Existing();

    // Makes a document view window (or none) the active view; the overview follows it.
    void SetView(DocumentViewWindow* window);
    DocumentViewWindow* ActiveView() const { return fActiveView; }
    NavigatorViewWindow* Overview() const { return fOverview; }
    // The zoom text and the slider show the active view's zoom (empty and the middle without).
    void UpdateZoomDisplay();
    // Shows the palette and stores its placement.
    void Show();
    // Stores the placement under "navPanel", unless the palette is placing itself.
    void SavePlacement();
    // Restores the stored placement, hidden by default, without storing it again.
    // The placement the preferences keep, else `firstPlace` (where a fresh start puts it).
    void RestorePlacement(const RECT& firstPlace);

    INT_PTR DlgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    ~NavigatorPanelDialog() override;

private:
    NavigatorPanelDialog() = default;
    void OnInitDialog();
    // The four controls keep their distance from the bottom edge, the slider and "+" follow the
    // right edge, and the overview fills the client above the slider.
    void Layout();
    void PlaceOverview();

    // DocumentViewFollower
    void FollowView(DocumentViewWindow* window) override { SetView(window); }
    DocumentViewWindow* FollowedView() const override { return fActiveView; }
    void FollowedViewChanged() override;

    NavigatorViewWindow* fOverview = nullptr;
    DocumentViewWindow* fActiveView = nullptr;
    RECT fInitialClient{};
    RECT fInitialText{}, fInitialMinus{}, fInitialSlider{}, fInitialPlus{};
};
