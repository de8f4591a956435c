#pragma once
// The scrolling and zooming of a document window: the page laid out at a zoom of the view's zoom
// table, the two scroll bars over the page's pixels, the scroll-bar requests, centring, the tools'
// auto-scroll, and the zoom steps, fits and zoom rectangles. The window system is reached through
// IViewportWindow (the document view window implements it over its scroll bars; tests over a
// headless one), so every rule here is tested natively. Coordinates: document space in points,
// view space in pixels at the zoom, client space = view space minus the scroll position.
// Plain types only (the Winelib side includes this header). UI thread only.

#include "win/portable/ViewCoordinates.h"

namespace WinViews {

// ---- the zoom table (1 is 100 %: one point spans the display resolution's pixels) ----
double FirstZoom() noexcept;
double LastZoom() noexcept;
// The smallest entry above `zoom`, the last entry at or above the top.
double NextZoom(double zoom) noexcept;
// The largest entry below `zoom`; the first at or below the bottom, the last above the top.
double PreviousZoom(double zoom) noexcept;

struct SizeI {
    int width = 0, height = 0;
    bool operator==(const SizeI&) const = default;
};

// The page at a zoom: document points per view pixel, the page's extent in view space, its pixels
// (the extent rounded up, from the origin) and the view's two matrices (a uniform scale without
// translation, and its inverse as the core computes it).
struct PageLayout {
    double pointsPerPixel = 1;
    RectD viewSpace{0, 0, 0, 0};
    RectI documentPixelBounds{0, 0, 0, 0};
    Matrix documentToView;
    Matrix viewToDocument;
};
PageLayout LayOutPage(double pixelsPerPoint, double zoom, PointD pageSize) noexcept;

// One scroll bar as the window sets it.
struct ScrollBar {
    int minimum = 0, maximum = 0, page = 0, position = 0;
    bool operator==(const ScrollBar&) const = default;
};
// The position the window system keeps of a bar set so: within minimum .. maximum - (page - 1)
// (never below the minimum; a page of 0 counts as 1).
int KeptPosition(const ScrollBar& bar) noexcept;

// The scroll-bar request codes of the window system (the low word of the message's wParam).
enum ScrollRequest : int {
    kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3, kThumbPosition = 4, kThumbTrack = 5, kToTop = 6,
    kToBottom = 7, kEndScroll = 8
};
// The position a request asks for: a line is a tenth of the client's extent plus one pixel, a
// page the bar's page; 4, 8 and unknown codes keep the position.
int RequestedPosition(int code, const ScrollBar& bar, int trackPosition, int clientExtent) noexcept;

// What a drag beyond the client area scrolls by on each 100 ms tick: nothing inside; else at least
// 64 pixels towards the cursor, more the farther it is (x < left gives min(x - left, -64), x >
// right max(x - right, 64); y alike).
PointI AutoScrollStep(PointI clientCursor, SizeI client) noexcept;

// The zoom that fits view rectangle `rect` into the client: the client's width over the
// rectangle's when the rectangle is at least as wide for its height as the client, else the
// heights', times `zoom`; a fit above `zoom` is capped at the table's last entry, one at or below
// it raised to the first. False when the client or the rectangle has no width or height, or
// when the fit is `zoom` itself (nothing to do).
bool ZoomForRect(double zoom, SizeI client, const RectI& rect, double& fitted) noexcept;
// The zoom that shows the whole page (not limited to the table); false when the page, the client
// or the resolution leaves no finite positive zoom.
bool ZoomToFitPage(SizeI client, double pixelsPerPoint, PointD pageSize, double& fitted) noexcept;

// What the viewport needs of its window.
class IViewportWindow {
public:
    virtual ~IViewportWindow() = default;
    virtual SizeI ClientSize() = 0;
    // The display resolution (pixels per point) and the page's size in points, read afresh at
    // every layout and fit.
    virtual double PixelsPerPoint() = 0;
    virtual PointD PageSize() = 0;
    // Sets each given bar whole (a bar that cannot scroll stays visible, disabled), then answers
    // the positions the window system kept of both.
    virtual PointI SetScrollBars(const ScrollBar* horizontal, const ScrollBar* vertical) = 0;
    // Repaints the whole client area, erased.
    virtual void InvalidateClient() = 0;
    // The page was laid out anew (the view's matrices change).
    virtual void LaidOut(const PageLayout& layout) = 0;
    // The scroll position was set (the rulers and the navigator follow).
    virtual void Scrolled() = 0;
    // The zoom changed (the window's title shows it).
    virtual void ZoomChanged() = 0;
};

class DocumentViewport {
public:
    explicit DocumentViewport(IViewportWindow& window) : fWindow(window) {}

    double Zoom() const noexcept { return fZoom; }
    const PageLayout& Layout() const noexcept { return fLayout; }
    PointI ScrollPosition() const noexcept { return fScroll; }
    const ScrollBar& Horizontal() const noexcept { return fHorizontal; }
    const ScrollBar& Vertical() const noexcept { return fVertical; }
    // The spaces as they stand (ViewCoordinates.h).
    ViewSpaces Spaces() const noexcept;

    // Lays the page out at the zoom and the display resolution, repaints, and sets the bars.
    void UpdateLayout();
    // Both bars over the page's pixels and the client, each position kept within its range.
    void UpdateScrollBars();
    // Sets both bars at these positions (the window system limits them).
    void SetScrollPositions(PointI positions);
    // A scroll-bar request on one bar; the client repaints.
    void Request(bool vertical, int code, int trackPosition);
    void ScrollBy(int dx, int dy);
    // Scrolls so that the view point lies at the client's centre, never to a negative position.
    void CenterOnViewPoint(PointI view);
    // One auto-scroll tick for the cursor's client position; true when it scrolled.
    bool AutoScroll(PointI clientCursor);

    bool CanZoomIn() const noexcept;
    bool CanZoomOut() const noexcept;
    // Makes `zoom` current and centres the window on the document point.
    void ZoomTo(double zoom, PointD document);
    // The next level, centred on the document point under the view point.
    void ZoomInAt(PointI view);
    // The previous level, centred on the document point at the client's centre.
    void ZoomOut();
    // Fits a view rectangle into the client (the zoom tool's rectangle).
    void ZoomToRect(const RectI& view);
    // The whole page at the client's top-left corner.
    void FitInWindow();
    // 100 %, centred on what is centred now.
    void ActualSize();

private:
    PointI SetBars(const ScrollBar* horizontal, const ScrollBar* vertical);

    IViewportWindow& fWindow;
    double fZoom = 1.0;
    PageLayout fLayout;
    ScrollBar fHorizontal, fVertical;
    PointI fScroll;
};

}  // namespace WinViews
