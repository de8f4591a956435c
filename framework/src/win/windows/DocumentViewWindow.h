#pragma once
// DocumentViewWindow: the scrolling window that shows one document view inside a document's MDI
// child. It lays the page out at its zoom and scrolls over it (DocumentViewport.h), paints the
// page items with their busy and selection marks (ShellFacade::PaintDocumentView), hands mouse
// input to its current tool (DocumentViewTools.h), and answers the keys: the space bar holds the
// hand tool, the arrows nudge the selection (10 pixels with Shift), Shift hides the selection's
// wash, Alt turns the zoom tool about, and H, M, S and Z choose the application's tool, which
// every document view window takes (ToolPaletteModel.h). The wheel scrolls (with Shift across)
// and zooms with Ctrl. The navigator palette follows the window that last had the focus
// (DocumentViewFollower). UI thread only.

#include "win/portable/DocumentViewTools.h"
#include "win/portable/DocumentViewport.h"
#include "win/portable/ToolPaletteModel.h"
#include "win/windows/ViewBaseWindow.h"

class RulerWindow;
class DocumentViewWindow;

// What follows the document view window that last had the keyboard focus (the navigator
// palette): told when a window gains the focus, when the followed one goes, and when it scrolls,
// zooms or changes size.
class DocumentViewFollower {
public:
    virtual ~DocumentViewFollower() = default;
    // A window gained the focus; null when the followed window is being destroyed.
    virtual void FollowView(DocumentViewWindow* window) = 0;
    virtual DocumentViewWindow* FollowedView() const = 0;
    virtual void FollowedViewChanged() = 0;
};

#include <functional>
#include <memory>
#include <string>

class DocumentViewWindow final : public ViewBaseWindow,
                                 private SetCurrentToolObserver,
                                 private WinViews::IViewportWindow,
                                 private DocumentViewTools::IDVWWindow {
public:
    // Creates the window as a child of `parent` over a new document view of the document; null
    // when the shell does not hold the document or no window results. `zoomChanged` runs after
    // every change of the zoom (the child's title shows it).
    static DocumentViewWindow* Create(HWND parent, ShellFacade::DocumentId document, std::function<void()> zoomChanged);
    static void RegisterWindowClass();
    // The one follower of the focused window (null for none); the follower unsets itself before
    // it goes.
    static void SetFollower(DocumentViewFollower* follower);

    double Zoom() const { return fViewport.Zoom(); }
    // Makes the zoom current and centres the window on the document point (the navigator's
    // recentring keeps the zoom).
    void ZoomTo(double zoom, WinViews::PointD document) { fViewport.ZoomTo(zoom, document); }
    // The rulers that follow the view's origin, zoom and cursor (not owned; null for none).
    void SetRulers(RulerWindow* horizontal, RulerWindow* vertical);
    // The rulers take the document point at the client's top-left corner and the zoom.
    void UpdateRulers();
    // Where the read-out of the page item under the cursor goes (the information palette): its
    // description, "" over paper; not asked while Shift, Ctrl or Alt is down.
    void SetReadOut(std::function<void(const std::string&)> readOut) { fReadOut = std::move(readOut); }
    // The window's mouse tool: the application's current tool (ToolPaletteModel.h), which the
    // keys H, M, S and Z choose for every window.
    int ToolIndex() const { return fToolIndex; }

    // The view commands of the window.
    void ZoomInCommand();
    void ZoomOutCommand();
    void FitInWindowCommand();
    void ActualSizeCommand();
    void ActualPixelsOfSelectionCommand();
    void CenterSelection(bool inWindow);
    void ScaleSelectedMaps(bool toWindow);
    void ToggleRulers();
    void TogglePageBoundaries();

    void UpdateLayout() override;
    void OnModelObjectChanged() override;
    void Draw(const WinViews::RectI& area, const ViewDrawContext& context) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    explicit DocumentViewWindow(std::function<void()> zoomChanged);
    // Takes the tool of a palette index (DocumentViewTools::kSelectionTool ...); while the space
    // bar holds the hand, the tool comes back when it is released.
    void SetTool(int paletteIndex);
    // The follower, when it follows this window, learns of a scroll, zoom or resize.
    void TellFollower();

    // SetCurrentToolObserver
    void CurrentToolChanged() override;

    WinViews::PointI ViewPointOf(LPARAM lParam) const;
    bool OnKey(UINT message, WPARAM key);
    void OnWheel(WPARAM wParam, LPARAM lParam);
    void UpdateSelectionHighlight(bool force);
    // The rulers' marks and the read-out follow the cursor at a client point.
    void TrackCursor(LPARAM clientPoint);

    // WinViews::IViewportWindow
    WinViews::SizeI ClientSize() override;
    double PixelsPerPoint() override;
    WinViews::PointD PageSize() override;
    WinViews::PointI SetScrollBars(const WinViews::ScrollBar* horizontal, const WinViews::ScrollBar* vertical) override;
    void InvalidateClient() override;
    void LaidOut(const WinViews::PageLayout& layout) override;
    void Scrolled() override;
    void ZoomChanged() override;

    // DocumentViewTools::IDVWWindow
    void SetCursor(DocumentViewTools::Cursor cursor) override;
    WinViews::PointD ViewPixelToDocument(WinViews::PointI view) override { return ViewBaseWindow::ViewPixelToDocument(view); }
    WinViews::RectD ViewRectToDocument(const WinViews::RectI& view) override { return ViewBaseWindow::ViewRectToDocument(view); }
    WinViews::RectI DocumentPixelBounds() override { return fDocumentPixelBounds; }
    WinViews::PointI ScrollPosition() override { return fScrollPosition; }
    void SetScrollPositions(WinViews::PointI positions) override;
    void InvalidateClient(const WinViews::RectI* client) override;
    void AutoScroll() override;
    bool CanZoomIn() override { return fViewport.CanZoomIn(); }
    bool CanZoomOut() override { return fViewport.CanZoomOut(); }
    void ZoomInAt(WinViews::PointI view) override { fViewport.ZoomInAt(view); }
    void ZoomOut() override { fViewport.ZoomOut(); }
    void ZoomToRect(const WinViews::RectI& view) override { fViewport.ZoomToRect(view); }
    DocumentViewTools::SelectionPress PressSelection(WinViews::PointD document, bool extend) override;
    void SelectInRect(const WinViews::RectD& document) override;
    void DropBaseSelection() override;
    void MoveSelection(WinViews::PointD offset, bool replacePrevious) override;
    void EndMoveSelection() override;
    void DeferChangeCounts() override;
    void ResumeChangeCounts() override;

    WinViews::DocumentViewport fViewport{*this};
    std::function<void()> fZoomChanged;
    std::shared_ptr<DocumentViewTools::DVWTool> fCurrentTool;
    std::shared_ptr<DocumentViewTools::DVWTool> fSavedTool;
    std::shared_ptr<DocumentViewTools::DVWTool> fTemporaryTool;
    int fToolIndex = DocumentViewTools::kSelectionTool;
    bool fMouseButtonDown = false;
    WPARAM fLastMouseKeys = 0;
    bool fSelectionHighlightHidden = false;
    bool fSpinning = false;
    std::uint32_t fSpinFrame = 0;
    HCURSOR fCursor = nullptr;
    RulerWindow* fHorizontalRuler = nullptr;
    RulerWindow* fVerticalRuler = nullptr;
    std::function<void(const std::string&)> fReadOut;
};
