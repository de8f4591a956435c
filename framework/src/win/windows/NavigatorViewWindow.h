#pragma once
// NavigatorViewWindow: the page overview inside the navigator palette. It follows one document
// view window (normally the one that last had the keyboard focus), shows that document's whole
// page scaled into its client area through a view of its own (so the page items keep separate
// draw caches for it), frames the part the followed window shows with a red rectangle two pixels
// wide, and recentres the followed window, at its zoom, where the user presses or drags. The
// layout and the drag are NavigatorModel.h's. UI thread only.

#include "win/portable/NavigatorModel.h"
#include "win/windows/ViewBaseWindow.h"

#include <functional>

class DocumentViewWindow;

class NavigatorViewWindow final : public ViewBaseWindow {
public:
    // Creates the (hidden) child of the palette's window; `refreshed` runs at every Refresh (the
    // palette shows the followed window's zoom). Null when no window results.
    static NavigatorViewWindow* Create(HWND palette, std::function<void()> refreshed);
    static void RegisterWindowClass();

    // Follows a window (null: none). Errors opening the overview's view are reported and leave
    // the overview following none.
    void SetDocumentViewWindow(DocumentViewWindow* window);
    DocumentViewWindow* Followed() const { return fDocumentViewWindow; }
    // The followed window scrolled or zoomed: its frame moves and the overview repaints.
    void UpdateVisibleRect();
    // The palette's zoom display follows, and the whole overview repaints.
    void Refresh();
    // The followed window's visible part of the page, in points (NaN before the first).
    const WinViews::RectD& VisibleRect() const { return fVisibleRect; }

    void UpdateLayout() override;
    void Draw(const WinViews::RectI& area, const ViewDrawContext& context) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    explicit NavigatorViewWindow(std::function<void()> refreshed);
    void Recentre(LPARAM clientPoint);

    std::function<void()> fRefreshed;
    DocumentViewWindow* fDocumentViewWindow = nullptr;
    WinViews::RectD fVisibleRect;
    WinViews::OverviewDrag fDrag;
};
