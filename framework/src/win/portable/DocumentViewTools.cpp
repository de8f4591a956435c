/*
 * Turns mouse gestures in a document view into selecting, moving, panning and zooming. Each tool
 * keeps its gesture in a few flags that MouseDown sets, MouseMove acts on and MouseUp clears, and
 * does its work through the window. Points arrive in view pixels, which include the scroll offset;
 * subtracting the scroll position gives client pixels. Rubber rectangles are drawn in DrawOverlay,
 * so the tools invalidate both the old and the new place.
 */
#include "win/portable/DocumentViewTools.h"

#include <algorithm>

namespace DocumentViewTools {
namespace {

// Orders the corners so that a drag in any direction works: (50, 20) and (10, 60) give left 10,
// top 20, right 50, bottom 60.
WinViews::RectI Normalised(WinViews::PointI a, WinViews::PointI b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

WinViews::PointI Minus(WinViews::PointI a, WinViews::PointI b) { return {a.x - b.x, a.y - b.y}; }

}  // namespace

// Right and bottom are exclusive: on a page from 0 to 800, 799 is inside and 800 is not.
bool DVWTool::InsidePage(WinViews::PointI v) const {
    const WinViews::RectI page = fWindow.DocumentPixelBounds();
    return page.left <= v.x && v.x < page.right && page.top <= v.y && v.y < page.bottom;
}

void DVWTool::InvalidateToolRect(const WinViews::RectI& view) const {
    const WinViews::PointI scroll = fWindow.ScrollPosition();
    // The 3 pixel margin leaves room for the outline on the rectangle's edge. A left of 100 at
    // scroll 40 becomes 57.
    const WinViews::RectI client{view.left - scroll.x - 3, view.top - scroll.y - 3, view.right - scroll.x + 3,
                                 view.bottom - scroll.y + 3};
    fWindow.InvalidateClient(&client);
}

// ---- selection ----

DVWSelectionTool::~DVWSelectionTool() {
    // A tool destroyed in the middle of a drag gets no MouseUp, so the deferral begun in MouseDown
    // is ended here. The window must therefore outlive the tool.
    if (fTracking) fWindow.ResumeChangeCounts();
}

void DVWSelectionTool::MouseDown(std::uint64_t keys, WinViews::PointI v) {
    fDownPoint = v;
    if (!InsidePage(v)) return;
    fTracking = true;
    fWindow.DeferChangeCounts();
    const bool extend = (keys & (kShiftKey | kControlKey)) != 0;
    switch (fWindow.PressSelection(fWindow.ViewPixelToDocument(v), extend)) {
    // Neither moving nor banding: later moves do nothing, but MouseUp still has to end the
    // deferral.
    case SelectionPress::kToggled: break;
    case SelectionPress::kGrabbed:
        fMoving = true;
        fMovedOnce = false;
        break;
    case SelectionPress::kMissed: fBanding = true; break;
    }
}

void DVWSelectionTool::MouseMove(std::uint64_t, WinViews::PointI v) {
    if (!fTracking) return;
    fCurrentPoint = v;
    if (fMoving) {
        const WinViews::PointD now = fWindow.ViewPixelToDocument(v);
        const WinViews::PointD down = fWindow.ViewPixelToDocument(fDownPoint);
        // The offset is the whole way from the press, not the step since the last move; the flag
        // tells the window whether this drag has already moved the selection.
        fWindow.MoveSelection({now.x - down.x, now.y - down.y}, fMovedOnce);
        fMovedOnce = true;
    }
    if (fBanding) {
        // The old band must be invalidated before fBandRect is overwritten, or its outline would
        // stay on screen.
        if (fBandShown) InvalidateToolRect(fBandRect);
        fBandRect = Normalised(fDownPoint, v);
        fBandShown = true;
        InvalidateToolRect(fBandRect);
        fWindow.SelectInRect(fWindow.ViewRectToDocument(fBandRect));
    }
}

void DVWSelectionTool::MouseUp(std::uint64_t, WinViews::PointI) {
    // Ending a deferral that was not begun does nothing.
    fWindow.ResumeChangeCounts();
    if (fBanding) fWindow.DropBaseSelection();
    if (fBandShown) InvalidateToolRect(fBandRect);
    // Idle first: undoing a refused move repaints the window, which must find no band to draw.
    const bool moving = fMoving;
    fTracking = fMoving = fBanding = fBandShown = false;
    if (moving) fWindow.EndMoveSelection();
}

void DVWSelectionTool::DrawOverlay(const WinViews::RectI&, IToolCanvas& canvas) {
    if (!fBandShown) return;
    canvas.TranslucentRect(fBandRect, kToolRectColor, kBandWash);
    canvas.Outline(fBandRect, kToolRectColor);
}

// ---- hand ----

void DVWHandTool::MouseDown(std::uint64_t, WinViews::PointI v) {
    // Kept in client pixels because view pixels shift under a resting pointer as soon as the page
    // scrolls.
    fLastClientPoint = Minus(v, fWindow.ScrollPosition());
    fDragging = true;
    fWindow.SetCursor(Cursor::kClosedHand);
}

void DVWHandTool::MouseMove(std::uint64_t, WinViews::PointI v) {
    if (!fDragging) return;
    const WinViews::PointI scroll = fWindow.ScrollPosition();
    const WinViews::PointI c = Minus(v, scroll);
    // The page follows the pointer: at scroll 100, a pointer going from client 50 to 40 scrolls to
    // 100 + 50 - 40 = 110.
    fWindow.SetScrollPositions({scroll.x + fLastClientPoint.x - c.x, scroll.y + fLastClientPoint.y - c.y});
    fWindow.InvalidateClient(nullptr);
    fLastClientPoint = c;
}

void DVWHandTool::MouseUp(std::uint64_t, WinViews::PointI) {
    fDragging = false;
    fWindow.SetCursor(Cursor::kOpenHand);
}

// ---- zoom ----

void DVWZoomTool::SetCursor() {
    if (fZoomingOut) fWindow.SetCursor(fWindow.CanZoomOut() ? Cursor::kZoomOut : Cursor::kZoomNone);
    else fWindow.SetCursor(fWindow.CanZoomIn() ? Cursor::kZoomIn : Cursor::kZoomNone);
}

void DVWZoomTool::MouseDown(std::uint64_t, WinViews::PointI v) {
    fDownPoint = v;
    if (!InsidePage(v)) return;
    // The direction is fixed at the press; Alt changes during the gesture only reach fAltDown and
    // apply after MouseUp.
    fZoomingOut = fAltDown;
    fTracking = true;
    SetCursor();
}

void DVWZoomTool::MouseMove(std::uint64_t, WinViews::PointI v) {
    if (!fTracking || fZoomingOut) return;
    fMoved = true;
    fCurrentPoint = v;
    if (fRectShown) InvalidateToolRect(fZoomRect);
    fZoomRect = Normalised(fDownPoint, v);
    fRectShown = true;
    InvalidateToolRect(fZoomRect);
}

void DVWZoomTool::MouseUp(std::uint64_t, WinViews::PointI) {
    // One long side is enough. A smaller drag counts as a click and zooms at the point pressed.
    const bool large = fZoomRect.right - fZoomRect.left >= kSmallestRect || fZoomRect.bottom - fZoomRect.top >= kSmallestRect;
    // The rectangle goes before the zoom: afterwards it would lie elsewhere on the page.
    if (fRectShown) InvalidateToolRect(fZoomRect);
    const WinViews::RectI rect = fZoomRect;
    const bool moved = fMoved, zoomingOut = fZoomingOut;
    fTracking = fMoved = fRectShown = false;
    fZoomingOut = fAltDown;
    // fZoomRect survives from earlier gestures, so its size counts only together with a move in
    // this one.
    if (moved && large) fWindow.ZoomToRect(rect);
    else if (zoomingOut) fWindow.ZoomOut();
    else fWindow.ZoomInAt(fDownPoint);
    // Set after the zoom, which may have reached a limit that calls for the other cursor.
    SetCursor();
}

void DVWZoomTool::DrawOverlay(const WinViews::RectI&, IToolCanvas& canvas) {
    if (fRectShown) canvas.Outline(fZoomRect, kToolRectColor);
}

void DVWZoomTool::ModifierChanged(bool altDown) {
    fAltDown = altDown;
    if (fTracking) return;
    fZoomingOut = altDown;
    SetCursor();
}

// Any index not listed gives the selection tool.
std::shared_ptr<DVWTool> MakeTool(int paletteIndex, IDVWWindow& window) {
    switch (paletteIndex) {
    case kHandTool: return std::make_shared<DVWHandTool>(window);
    case kZoomTool: return std::make_shared<DVWZoomTool>(window);
    case kMeasureTool: return std::make_shared<DVWMeasureTool>(window);
    default: return std::make_shared<DVWSelectionTool>(window);
    }
}

}  // namespace DocumentViewTools
