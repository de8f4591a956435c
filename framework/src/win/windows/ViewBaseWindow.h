#pragma once
// ViewBaseWindow: the base of every window that shows a document page through a view of the core
// (the document view window, the navigator's overview, the previews of dialogs). It holds the
// view (through the facade), the scroll position and the page's extent in view pixels, converts
// between document, view and client coordinates (ViewCoordinates.h), and runs the painting pass:
// an offscreen buffer, the grey around the page, a clip to the page and a world transform by the
// scroll position, so that the subclass's Draw paints in view pixels. It draws the dotted
// printer-page boundaries that subclasses ask for, and paints the page items the core renders.
// The subclass lays the page out (matrix, extent, scroll) and handles its messages (WM_PAINT with
// Paint). UI thread only.

#include "win/base/WinUIGlobals.h"
#include "win/base/WindowBase.h"
#include "win/portable/ShellFacade.h"
#include "win/portable/ViewCoordinates.h"

#include <windows.h>

// What Draw paints with: the device context (in view pixels during the painting pass), the
// document's and the page's extent, the rectangle needing drawing and the visible one (each in
// view and document space), and the view's document-to-view matrix.
struct ViewDrawContext {
    HDC dc = nullptr;
    bool hasVisibleRects = false;
    WinViews::RectD documentSpace{0, 0, 0, 0};
    WinViews::RectD viewSpace{0, 0, 0, 0};
    WinViews::RectD needingDrawnView{0, 0, 0, 0};
    WinViews::RectD needingDrawnDocument{0, 0, 0, 0};
    WinViews::RectD visibleView{0, 0, 0, 0};
    WinViews::RectD visibleDocument{0, 0, 0, 0};
    WinViews::Matrix documentToView;
};

class ViewBaseWindow : public WindowBase {
public:
    // Closes the view, ends the window's subscriptions, frees the offscreen buffer.
    ~ViewBaseWindow() override;

    // Recomputes the view's scale, the page's extent and the scroll ranges.
    virtual void UpdateLayout() = 0;
    // One of the view's page items changed (its area is invalidated already).
    virtual void OnModelObjectChanged() {}
    // Draws the page into the context; `area` is the view rectangle to draw.
    virtual void Draw(const WinViews::RectI& area, const ViewDrawContext& context) = 0;

    // The coordinate spaces as they stand: the view's matrices (identities without a view), the
    // scroll position and the page's pixels.
    WinViews::ViewSpaces Spaces() const;
    WinViews::PointD ViewPixelToDocument(WinViews::PointI view) const { return Spaces().ViewPixelToDocument(view); }
    WinViews::PointI DocumentToViewPixel(WinViews::PointD document) const { return Spaces().DocumentToViewPixel(document); }
    WinViews::RectD ViewRectToDocument(const WinViews::RectI& view) const { return Spaces().ViewRectToDocument(view); }
    WinViews::RectI DocumentRectToViewRect(const WinViews::RectD& document) const {
        return Spaces().DocumentRectToViewRect(document);
    }
    WinViews::PointI ViewToClient(WinViews::PointI view) const { return Spaces().ViewToClient(view); }
    WinViews::PointI ClientToView(WinViews::PointI client) const { return Spaces().ClientToView(client); }
    WinViews::RectI ViewToClient(const WinViews::RectI& view) const { return Spaces().ViewToClient(view); }
    WinViews::RectI ClientToView(const WinViews::RectI& client) const { return Spaces().ClientToView(client); }
    // Repaints (erased) the client pixels of a document rectangle, grown by 3 on every side.
    void InvalidateDocumentRect(const WinViews::RectD& document);
    // The part of the page the client area shows, in document space (empty at the origin when
    // none), and its midpoint.
    WinViews::RectD GetVisibleDocumentRect() const;
    WinViews::PointD GetVisibleCenter() const;

    // The WM_PAINT handler of every subclass. Without a view the invalid area is stock grey and
    // Draw is not called; otherwise the invalid area of the buffer is 0xF0F0F0 and Draw paints,
    // clipped to the page, in view pixels. Errors of the drawing are reported; painting always
    // ends.
    void Paint();
    // The dotted 0xC0C0C0 boundaries of printer pages of `pageSize` points over the document.
    void DrawPageBoundaries(WinViews::PointD pageSize, const ViewDrawContext& context);
    // The document's printable page in points (kNoPrinterPageSize both ways without a printer).
    WinViews::PointD GetPrintPageSize() const;
    // Paints the page items that meet `area` (view pixels) as the core renders them, over what
    // the context holds there.
    void DrawPageItems(const WinViews::RectI& area, const ViewDrawContext& context);

    ShellFacade::DocumentId Document() const { return fDocument; }
    ShellFacade::ViewId View() const { return fView; }
    WinViews::PointI ScrollPosition() const { return fScrollPosition; }
    const WinViews::RectI& DocumentPixelBounds() const { return fDocumentPixelBounds; }

protected:
    // Subscribes the window to "redrawAllModelViews" (the whole client repaints).
    ViewBaseWindow();
    // Shows the document through a view of its own (the previous view goes): a plain view, or a
    // document view that edits the document (ShellFacade::OpenDocumentView); false when the shell
    // does not hold the document.
    bool OpenView(ShellFacade::DocumentId document, bool documentView = false);
    // Lets the view and its document go; the window shows no page until it opens another.
    void CloseView();
    // Shows a page through a view that `open` makes for this window's requests (the previous view
    // goes), for pages that are no document of the shell's; false when `open` gave none.
    bool OpenViewWith(ShellFacade::ViewId (*open)(const ShellFacade::ViewHost& host, void* context), void* context);
    // Blends area-sized top-down premultiplied pixels over the context at the view rectangle.
    static void BlendPixels(const WinViews::RectI& area, const ViewDrawContext& context, const std::uint32_t* pixels);

    WinViews::PointI fScrollPosition;
    WinViews::RectI fDocumentPixelBounds{0, 0, 0, 0};
    // The page's extent in view space; unset (NaN) until the first layout.
    WinViews::RectD fViewSpace;

private:
    ShellFacade::DocumentId fDocument = 0;
    ShellFacade::ViewId fView = 0;
    WinUIGlobals::OffscreenBuffer fOffscreenBuffer;
};
