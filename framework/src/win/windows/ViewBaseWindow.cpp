/*
 * Ties a window to a ShellFacade view: the view gets callbacks for repainting, scrolling and
 * layout, and the window paints the view's page. Paint collects the geometry in a ViewDrawContext,
 * prepares an offscreen device context and calls Draw, from which a derived class can use
 * DrawPageBoundaries and DrawPageItems. Three spaces are in play: document points, view pixels,
 * and client pixels, which are view pixels less fScrollPosition. The scroll position, pixel bounds
 * and view space must fit the view's matrix, or drawing and invalidation miss their place. An
 * fView of 0 means no view.
 */
#include "win/windows/ViewBaseWindow.h"

#include "win/printing/WinPrinting.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr double kUnset = std::numeric_limits<double>::quiet_NaN();
constexpr COLORREF kAroundThePage = 0xF0F0F0;
constexpr COLORREF kPageBoundary = 0xC0C0C0;

RECT ToRECT(const WinViews::RectI& r) { return {r.left, r.top, r.right, r.bottom}; }

// The view's requests reach the window through these.
void HostInvalidate(void* window, const WinViews::RectI& client) {
    const RECT r = ToRECT(client);
    // Before its window exists a view has nothing to repaint (a null window would be every one).
    if (const HWND hwnd = static_cast<ViewBaseWindow*>(window)->hwnd) InvalidateRect(hwnd, &r, TRUE);
}
WinViews::PointI HostScrollPosition(void* window) { return static_cast<ViewBaseWindow*>(window)->ScrollPosition(); }
void HostUpdateLayout(void* window) { static_cast<ViewBaseWindow*>(window)->UpdateLayout(); }
void HostObjectChanged(void* window) { static_cast<ViewBaseWindow*>(window)->OnModelObjectChanged(); }

void RedrawAll(const void* key) {
    const auto* window = static_cast<const ViewBaseWindow*>(key);
    // The subscription starts in the constructor, before there is a window, so the handle can
    // still be null here.
    if (window->hwnd) InvalidateRect(window->hwnd, nullptr, TRUE);
}

// The offscreen pass: the buffer copied to the window and the device context restored however
// the drawing ends.
class OffscreenPass {
public:
    OffscreenPass(WinUIGlobals::OffscreenBuffer& buffer, HWND window, HDC target)
        : fPaint(WinUIGlobals::BeginOffscreenPaint(buffer, window, target)) {}
    ~OffscreenPass() {
        // Restoring comes before the copy: with the scroll transform still in force, the copy
        // would read from shifted coordinates. fSaved is 0 if the drawing ended before Save.
        if (fSaved) RestoreDC(fPaint.memory, fSaved);
        WinUIGlobals::EndOffscreenPaint(fPaint);
    }
    // A copy would restore and end the same pass a second time.
    OffscreenPass(const OffscreenPass&) = delete;
    OffscreenPass& operator=(const OffscreenPass&) = delete;
    HDC Memory() const { return fPaint.memory; }
    void Save() { fSaved = SaveDC(fPaint.memory); }

private:
    WinUIGlobals::OffscreenPaint fPaint;
    int fSaved = 0;
};

// Owns its brush, so that an exception while drawing cannot leak it.
class SolidBrush {
public:
    explicit SolidBrush(COLORREF colour) : fBrush(CreateSolidBrush(colour)) {}
    ~SolidBrush() { DeleteObject(fBrush); }
    SolidBrush(const SolidBrush&) = delete;
    SolidBrush& operator=(const SolidBrush&) = delete;
    HBRUSH Get() const { return fBrush; }

private:
    HBRUSH fBrush;
};

}  // namespace

ViewBaseWindow::ViewBaseWindow() : fViewSpace{kUnset, kUnset, kUnset, kUnset} {
    // `this` is the key that comes back to RedrawAll and that the destructor unsubscribes.
    ShellFacade::SubscribeRedrawAllViews(this, RedrawAll);
}

// The subscription and the view's host both hold this object's address, so both must end before
// the object does.
ViewBaseWindow::~ViewBaseWindow() {
    ShellFacade::UnsubscribeNotifications(this);
    if (fView) ShellFacade::CloseView(fView);
}

// OpenViewWith takes a plain function pointer, which a lambda without captures converts to; the
// arguments therefore travel through `context`. The request can live on the stack because it is
// used before OpenViewWith returns.
bool ViewBaseWindow::OpenView(ShellFacade::DocumentId document, bool documentView) {
    struct Request {
        ShellFacade::DocumentId document;
        bool documentView;
    } request{document, documentView};
    const bool opened = OpenViewWith(
        [](const ShellFacade::ViewHost& host, void* context) {
            const auto& r = *static_cast<const Request*>(context);
            return r.documentView ? ShellFacade::OpenDocumentView(r.document, host) : ShellFacade::OpenView(r.document, host);
        },
        &request);
    // Has to follow OpenViewWith, which resets fDocument to 0.
    fDocument = opened ? document : 0;
    return opened;
}

bool ViewBaseWindow::OpenViewWith(ShellFacade::ViewId (*open)(const ShellFacade::ViewHost& host, void* context),
                                  void* context) {
    // The old view goes first, so when `open` returns 0 the window is left without a view, not
    // with its former one.
    if (fView) ShellFacade::CloseView(fView);
    ShellFacade::ViewHost host;
    // Stored as a ViewBaseWindow pointer, the very type the callbacks cast back to; a void pointer
    // made from another type could not be cast this way.
    host.window = this;
    host.invalidate = HostInvalidate;
    host.scrollPosition = HostScrollPosition;
    host.updateLayout = HostUpdateLayout;
    host.objectChanged = HostObjectChanged;
    fView = open(host, context);
    fDocument = 0;
    return fView != 0;
}

// Can be called repeatedly, as the cleared id prevents a second close.
void ViewBaseWindow::CloseView() {
    if (fView) ShellFacade::CloseView(fView);
    fView = 0;
    fDocument = 0;
}

// Put together anew at each call, so conversions use the current matrix and scroll; a result kept
// across a scroll or zoom is out of date.
WinViews::ViewSpaces ViewBaseWindow::Spaces() const {
    WinViews::ViewSpaces spaces;
    ShellFacade::ViewMatrices(fView, spaces.documentToView, spaces.viewToDocument);
    spaces.scroll = fScrollPosition;
    spaces.documentPixelBounds = fDocumentPixelBounds;
    return spaces;
}

void ViewBaseWindow::InvalidateDocumentRect(const WinViews::RectD& document) {
    const RECT r = ToRECT(Spaces().InvalidationRect(document));
    InvalidateRect(hwnd, &r, TRUE);
}

WinViews::RectD ViewBaseWindow::GetVisibleDocumentRect() const {
    RECT client{};
    GetClientRect(hwnd, &client);
    return Spaces().VisibleDocumentRect(WinUIGlobals::FromRECT(client));
}

WinViews::PointD ViewBaseWindow::GetVisibleCenter() const {
    RECT client{};
    GetClientRect(hwnd, &client);
    return Spaces().VisibleCenter(WinUIGlobals::FromRECT(client));
}

void ViewBaseWindow::Paint() {
    PAINTSTRUCT paint;
    const HDC target = BeginPaint(hwnd, &paint);
    // Caught inside, so that EndPaint runs whatever Draw throws. The pass's destructor has by then
    // copied the buffer, while the target is still valid.
    try {
        if (!fView) {
            FillRect(target, &paint.rcPaint, HBRUSH(GetStockObject(GRAY_BRUSH)));
        } else {
            RECT clientRect{};
            GetClientRect(hwnd, &clientRect);
            const WinViews::ViewSpaces spaces = Spaces();
            // Client to view adds the scroll: at a horizontal scroll of 100, client pixels 0 to 20
            // are view pixels 100 to 120.
            const WinViews::RectI invalid = spaces.ClientToView(WinUIGlobals::FromRECT(paint.rcPaint));
            const WinViews::RectI visible = spaces.ClientToView(WinUIGlobals::FromRECT(clientRect));
            ViewDrawContext context;
            context.hasVisibleRects = true;
            context.documentSpace = ShellFacade::PageBounds(fView);
            context.viewSpace = fViewSpace;
            context.documentToView = spaces.documentToView;
            context.needingDrawnView = WinPlacement::ToDouble(invalid);
            context.needingDrawnDocument = spaces.ViewRectToDocument(invalid);
            context.visibleView = WinPlacement::ToDouble(visible);
            context.visibleDocument = spaces.ViewRectToDocument(visible);
            OffscreenPass pass(fOffscreenBuffer, hwnd, target);
            // Valid only as long as `pass` lives, so Draw must not keep it.
            context.dc = pass.Memory();
            {
                const SolidBrush around(kAroundThePage);
                // Filled before the clip and the transform are set: it is in client pixels and
                // must also cover the margin outside the page.
                FillRect(context.dc, &paint.rcPaint, around.Get());
            }
            pass.Save();
            SetGraphicsMode(context.dc, GM_ADVANCED);
            const WinViews::RectI page = spaces.ViewToClient(fDocumentPixelBounds);
            // The clip is set ahead of the scroll transform because its rectangle is already in
            // client pixels; afterwards it would be shifted a second time.
            IntersectClipRect(context.dc, page.left, page.top, page.right, page.bottom);
            // From here drawing uses view pixels: at a scroll of 100, view pixel 150 appears at
            // client pixel 50.
            const XFORM scroll{1, 0, 0, 1, FLOAT(-fScrollPosition.x), FLOAT(-fScrollPosition.y)};
            ModifyWorldTransform(context.dc, &scroll, MWT_RIGHTMULTIPLY);
            Draw(invalid, context);
        }
    } catch (...) {
        ReportCurrentException();
    }
    EndPaint(hwnd, &paint);
}

void ViewBaseWindow::DrawPageBoundaries(WinViews::PointD pageSize, const ViewDrawContext& context) {
    // The width has to stay 1, as GDI draws wider pens of this style solid.
    const HPEN dotted = CreatePen(PS_DOT, 1, kPageBoundary);
    const HGDIOBJ previous = SelectObject(context.dc, dotted);
    const WinViews::PointD documentSize{context.documentSpace.right - context.documentSpace.left,
                                        context.documentSpace.bottom - context.documentSpace.top};
    for (const WinViews::Line& line :
         WinViews::PageBoundaryLines(pageSize, documentSize, context.needingDrawnDocument, context.documentToView)) {
        MoveToEx(context.dc, line.from.x, line.from.y, nullptr);
        LineTo(context.dc, line.to.x, line.to.y);
    }
    SelectObject(context.dc, previous);
    DeleteObject(dotted);
}

// fDocument is 0 for a view opened through OpenViewWith directly, and that 0 is then what is asked
// about.
WinViews::PointD ViewBaseWindow::GetPrintPageSize() const { return WinPrinting::PageSizeInPoints(fDocument); }

void ViewBaseWindow::DrawPageItems(const WinViews::RectI& area, const ViewDrawContext& context) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    // Besides saving work, this keeps a negative size from becoming a huge unsigned count below.
    if (width <= 0 || height <= 0) return;
    ShellFacade::PaintRequest request;
    request.area = area;
    // `visible` is the whole visible part, while `area` is just the part to be painted now.
    request.visible = WinPlacement::Round(context.visibleView);
    request.viewSpace = context.viewSpace;
    // Starts zeroed, so a pixel left unwritten is fully transparent and keeps the background. An
    // area of 200 by 100 takes 20,000 values.
    std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
    if (ShellFacade::PaintPageItems(fView, request, pixels.data())) BlendPixels(area, context, pixels.data());
}

// The pixels must have their colours already multiplied by alpha, as AC_SRC_ALPHA expects:
// half-transparent white is 0x80808080, not 0x80FFFFFF.
void ViewBaseWindow::BlendPixels(const WinViews::RectI& area, const ViewDrawContext& context, const std::uint32_t* pixels) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    void* bits = nullptr;
    const HBITMAP picture = WinUIGlobals::CreateDIB32(width, height, true, &bits, context.dc);
    ShellAssert(picture != nullptr, "dibSection.get()");
    if (!picture) return;
    // Rows of 32-bit pixels need no padding, so one copy does for the whole picture: 80,000 bytes
    // for 200 by 100.
    std::memcpy(bits, pixels, std::size_t(width) * std::size_t(height) * sizeof(std::uint32_t));
    const HDC memory = CreateCompatibleDC(context.dc);
    const HGDIOBJ previous = SelectObject(memory, picture);
    const BLENDFUNCTION over{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // The target position is in view pixels; the transform on context.dc takes it to the client.
    AlphaBlend(context.dc, area.left, area.top, width, height, memory, 0, 0, width, height, over);
    // The bitmap must leave the memory device context before it can be deleted.
    SelectObject(memory, previous);
    DeleteDC(memory);
    DeleteObject(picture);
}
