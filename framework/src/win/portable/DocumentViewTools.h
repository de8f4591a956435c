#pragma once
// The tools of a document window: the selection tool (select, move, rubber band), the hand tool,
// the zoom tool (click in, Alt-click out, drag a rectangle) and the measuring tool. The window
// hands each mouse press, move and release to its current tool in view pixels with the message's
// key-state word, calls DrawOverlay last in every drawing pass, tells the tool when Alt goes down
// or up, and calls AutoScrollTick every 100 ms while the button is down. A tool reaches its
// window, the view's selection and the window's zoom only through IDVWWindow, which the document
// view window implements (and tests script). Plain types only (the Winelib side includes this
// header). UI thread only.

#include "win/portable/ViewCoordinates.h"

#include <cstdint>
#include <memory>

namespace DocumentViewTools {

// The cursors the tools show: the system's arrow and cross, and the program's cursor resources.
enum class Cursor : int {
    kArrow = 0,
    kCross = 1,
    kOpenHand = 125,
    kZoomIn = 126,
    kZoomOut = 127,
    kZoomNone = 128,
    kClosedHand = 129,
};

// The key-state bits of a mouse message.
constexpr std::uint64_t kShiftKey = 0x4;
constexpr std::uint64_t kControlKey = 0x8;

// What a selection-tool press at a document point did to the view's selection.
enum class SelectionPress : int {
    kMissed,   // no page item there: the selection was cleared (unless extending) and kept as the band's base
    kToggled,  // an item, extending (Shift or Ctrl): its selection was toggled
    kGrabbed,  // an item, not extending: it is selected (alone, when it was not) and may move
};

// A view rectangle drawn over the page by a tool, in the colours of the window system (0x00BBGGRR).
class IToolCanvas {
public:
    virtual ~IToolCanvas() = default;
    // A solid 1-pixel outline through the rectangle's four corners, right and bottom included.
    virtual void Outline(const WinViews::RectI& rect, std::uint32_t color) = 0;
    // The same outline in black, then the rectangle washed with the colour at `opacity` (0..1).
    virtual void TranslucentRect(const WinViews::RectI& rect, std::uint32_t color, double opacity) = 0;
};

class IDVWWindow {
public:
    virtual ~IDVWWindow() = default;
    virtual void SetCursor(Cursor cursor) = 0;
    virtual WinViews::PointD ViewPixelToDocument(WinViews::PointI view) = 0;
    virtual WinViews::RectD ViewRectToDocument(const WinViews::RectI& view) = 0;
    // The page's pixels in view space.
    virtual WinViews::RectI DocumentPixelBounds() = 0;
    virtual WinViews::PointI ScrollPosition() = 0;
    // Sets both scroll bars at these positions (the window system limits them).
    virtual void SetScrollPositions(WinViews::PointI positions) = 0;
    // Repaints a client rectangle, erased; the whole client area without one.
    virtual void InvalidateClient(const WinViews::RectI* client) = 0;
    // One auto-scroll step towards the cursor when it lies outside the client area; the tool then
    // hears of the cursor again as a mouse move.
    virtual void AutoScroll() = 0;
    virtual bool CanZoomIn() = 0;
    virtual bool CanZoomOut() = 0;
    virtual void ZoomInAt(WinViews::PointI view) = 0;
    virtual void ZoomOut() = 0;
    virtual void ZoomToRect(const WinViews::RectI& view) = 0;

    // ---- the view's selection ----
    virtual SelectionPress PressSelection(WinViews::PointD document, bool extend) = 0;
    // The band's base selection plus every top-level item that meets the document rectangle.
    virtual void SelectInRect(const WinViews::RectD& document) = 0;
    virtual void DropBaseSelection() = 0;
    // Moves the selection by the whole offset since the press (undoing the previous step of the
    // same drag when `replacePrevious`).
    virtual void MoveSelection(WinViews::PointD offset, bool replacePrevious) = 0;
    // Ends a move: one that leaves an item off the document is refused with a message and undone.
    virtual void EndMoveSelection() = 0;
    // "manageChangeCounts" held back from a press to its release.
    virtual void DeferChangeCounts() = 0;
    virtual void ResumeChangeCounts() = 0;
};

// The abstract tool. Tools are held by shared pointers made for their concrete class.
class DVWTool {
public:
    explicit DVWTool(IDVWWindow& window) : fWindow(window) {}
    virtual ~DVWTool() = default;
    DVWTool(const DVWTool&) = delete;
    DVWTool& operator=(const DVWTool&) = delete;

    virtual void SetCursor() = 0;
    virtual void MouseDown(std::uint64_t keys, WinViews::PointI view) = 0;
    virtual void MouseMove(std::uint64_t keys, WinViews::PointI view) = 0;
    virtual void MouseUp(std::uint64_t keys, WinViews::PointI view) = 0;
    virtual void DrawOverlay(const WinViews::RectI& area, IToolCanvas& canvas) = 0;
    virtual void ModifierChanged(bool altDown) = 0;
    virtual void AutoScrollTick() = 0;

protected:
    // A view point inside the page's pixels (right and bottom exclusive).
    bool InsidePage(WinViews::PointI view) const;
    // Repaints a tool rectangle: into client space, grown by 3 pixels on every side.
    void InvalidateToolRect(const WinViews::RectI& view) const;

    IDVWWindow& fWindow;
};

class DVWSelectionTool final : public DVWTool {
public:
    using DVWTool::DVWTool;
    // A tool replaced during a drag leaves no deferral behind.
    ~DVWSelectionTool() override;
    void SetCursor() override { fWindow.SetCursor(Cursor::kArrow); }
    void MouseDown(std::uint64_t keys, WinViews::PointI view) override;
    void MouseMove(std::uint64_t keys, WinViews::PointI view) override;
    void MouseUp(std::uint64_t keys, WinViews::PointI view) override;
    void DrawOverlay(const WinViews::RectI& area, IToolCanvas& canvas) override;
    void ModifierChanged(bool) override {}
    void AutoScrollTick() override { fWindow.AutoScroll(); }

    bool Tracking() const noexcept { return fTracking; }
    bool Moving() const noexcept { return fMoving; }
    bool Banding() const noexcept { return fBanding; }
    bool BandShown() const noexcept { return fBandShown; }
    const WinViews::RectI& BandRect() const noexcept { return fBandRect; }

private:
    bool fMovedOnce = false;
    bool fMoving = false;
    bool fBanding = false;
    bool fTracking = false;
    WinViews::PointI fDownPoint;
    WinViews::PointI fCurrentPoint;
    WinViews::RectI fBandRect{0, 0, 0, 0};
    bool fBandShown = false;
};

class DVWHandTool final : public DVWTool {
public:
    using DVWTool::DVWTool;
    void SetCursor() override { fWindow.SetCursor(Cursor::kOpenHand); }
    void MouseDown(std::uint64_t keys, WinViews::PointI view) override;
    void MouseMove(std::uint64_t keys, WinViews::PointI view) override;
    void MouseUp(std::uint64_t keys, WinViews::PointI view) override;
    void DrawOverlay(const WinViews::RectI&, IToolCanvas&) override {}
    void ModifierChanged(bool) override {}
    void AutoScrollTick() override {}

    bool Dragging() const noexcept { return fDragging; }

private:
    bool fDragging = false;
    WinViews::PointI fLastClientPoint;
};

class DVWZoomTool final : public DVWTool {
public:
    using DVWTool::DVWTool;
    void SetCursor() override;
    void MouseDown(std::uint64_t keys, WinViews::PointI view) override;
    void MouseMove(std::uint64_t keys, WinViews::PointI view) override;
    void MouseUp(std::uint64_t keys, WinViews::PointI view) override;
    void DrawOverlay(const WinViews::RectI& area, IToolCanvas& canvas) override;
    void ModifierChanged(bool altDown) override;
    void AutoScrollTick() override { fWindow.AutoScroll(); }

    bool ZoomingOut() const noexcept { return fZoomingOut; }
    bool RectShown() const noexcept { return fRectShown; }
    const WinViews::RectI& ZoomRect() const noexcept { return fZoomRect; }

    // A drag at least this wide or tall zooms to its rectangle; a smaller one is a click.
    static constexpr int kSmallestRect = 4;

private:
    bool fAltDown = false;
    bool fZoomingOut = false;
    bool fTracking = false;
    WinViews::PointI fDownPoint;
    WinViews::PointI fCurrentPoint;
    WinViews::RectI fZoomRect{0, 0, 0, 0};
    bool fRectShown = false;
    bool fMoved = false;
};

// The measuring is the window's read-out of the item under the cursor, which runs for every tool;
// this tool only shows the cross.
class DVWMeasureTool final : public DVWTool {
public:
    using DVWTool::DVWTool;
    void SetCursor() override { fWindow.SetCursor(Cursor::kCross); }
    void MouseDown(std::uint64_t, WinViews::PointI) override {}
    void MouseMove(std::uint64_t, WinViews::PointI) override {}
    void MouseUp(std::uint64_t, WinViews::PointI) override {}
    void DrawOverlay(const WinViews::RectI&, IToolCanvas&) override {}
    void ModifierChanged(bool) override {}
    void AutoScrollTick() override {}
};

// The tool palette's indices: 0 selection, 1 hand, 2 zoom, 3 measuring.
constexpr int kSelectionTool = 0, kHandTool = 1, kZoomTool = 2, kMeasureTool = 3;
// The tool of a palette index (any other index gives the selection tool).
std::shared_ptr<DVWTool> MakeTool(int paletteIndex, IDVWWindow& window);

// The colour of the band and the zoom rectangle, and the band's wash.
constexpr std::uint32_t kToolRectColor = 0x808080;
constexpr double kBandWash = 0.15;

}  // namespace DocumentViewTools
