// The facade's views: a core view per window that shows a page, and the painting of the page's
// items into pixels the window blits.

#include "win/portable/ShellFacade.h"

#include "win/portable/FacadeSupport.h"
#include "win/portable/FacadeViews.h"
#include "win/portable/SurfacePainting.h"

#include "controller/documents/DocumentFileHandler.h"
#include "document/file/LumDocument.h"
#include "document/model/Model.h"
#include "document/pageitems/LumPageItem.h"
#include "document/pageitems/ThreadRenderedImageItem.h"
#include "graphics/cairo/CairoStatus.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace ShellFacade {

Rect2 CoreRect(const WinViews::RectD& r) { return Rect2(r.left, r.top, r.right, r.bottom); }
Rect2 CoreRect(const WinViews::RectI& r) { return Rect2(r.left, r.top, r.right, r.bottom); }

namespace {

GraphicsMatrix CoreMatrix(const WinViews::Matrix& m) { return GraphicsMatrix(m.a, m.b, m.c, m.d, m.tx, m.ty); }

// Rows 0 and 1 hold the linear part and row 2 the translation, listed in the order in which
// CoreMatrix passes them the other way.
WinViews::Matrix ShellMatrix(const GraphicsMatrix& m) {
    return {m[0].x, m[0].y, m[1].x, m[1].y, m[2].x, m[2].y};
}


// The view's requests, passed on to the shell's window.
class ShellViewHost final : public IViewHost {
public:
    // The host's callbacks are copied, but the view's parts are held weakly, so this object does
    // not keep them alive. OpenView passes no parts, and the lock in OnModelObjectsChanged then
    // yields null.
    ShellViewHost(const ViewHost& host, std::weak_ptr<DocumentViewParts> parts) : fHost(host), fParts(std::move(parts)) {}
    void InvalidateRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override {
        // Each callback may be left unset by the shell; the request is then dropped, or answered
        // with a default point for the scroll position.
        if (fHost.invalidate) fHost.invalidate(fHost.window, {x0, y0, x1, y1});
    }
    void GetScrollOffset(std::int32_t& x, std::int32_t& y) override {
        const WinViews::PointI scroll = fHost.scrollPosition ? fHost.scrollPosition(fHost.window) : WinViews::PointI{};
        x = scroll.x;
        y = scroll.y;
    }
    void UpdateLayout() override {
        if (fHost.updateLayout) fHost.updateLayout(fHost.window);
    }
    void OnModelObjectsChanged(const std::shared_ptr<ModelObject>& object) override {
        // Decorations are repainted before the window hears of the change, and only while the
        // parts still exist.
        if (const auto parts = fParts.lock()) RepaintDecorationsOf(*parts, object, fHost);
        if (fHost.objectChanged) fHost.objectChanged(fHost.window);
    }

private:
    ViewHost fHost;
    std::weak_ptr<DocumentViewParts> fParts;
};

struct Views {
    std::map<ViewId, OpenedView> open;
    // Counting starts at 1 because OpenView returns 0 for a view that could not be opened.
    ViewId next = 1;
};

Views& TheViews() {
    static Views views;
    return views;
}

// Null when there is no model or its root is some other kind of object. The pointer is borrowed
// from the model, so use it only while the view holds that model.
ILumDocument* DocumentOf(const OpenedView& opened) {
    return opened.model ? dynamic_cast<ILumDocument*>(opened.model->GetRoot().get()) : nullptr;
}

// The drawing context of one pass, shifted so that the area's top-left view pixel is the
// surface's (0, 0).
DrawContext ContextFor(const OpenedView& opened, const PaintRequest& request, IGraphicsPort& port) {
    const GraphicsMatrix toView = opened.view->DocumentToView();
    const GraphicsMatrix toDocument = opened.view->ViewToDocument();
    // An area starting at view pixel (100, 50) gives dx = -100 and dy = -50, which puts that pixel
    // at (0, 0) of the surface.
    const double dx = -request.area.left, dy = -request.area.top;
    GraphicsMatrix shifted = toView;
    shifted.Translate(dx, dy);
    const auto viewToDocument = [&](const WinViews::RectI& r) {
        return Rect2(GraphicsMatrix::Transform(Vector2(r.left, r.top), toDocument),
                     GraphicsMatrix::Transform(Vector2(r.right, r.bottom), toDocument));
    };
    // Moves view-space rectangles along with the matrix: with dx = -100, an area from 100 to 300
    // across becomes 0 to 200, the width of the surface.
    const auto shiftedRect = [&](Rect2 r) {
        r.x0 += dx;
        r.x1 += dx;
        r.y0 += dy;
        r.y1 += dy;
        return r;
    };
    ILumDocument* document = DocumentOf(opened);
    return DrawContextBuilder()
        .SetHDC(DrawDevice{&port, toView[0].x})
        .SetDocumentSpace(document ? document->GetBounds() : Rect2())
        .SetViewSpace(shiftedRect(CoreRect(request.viewSpace)))
        .SetDocumentToViewMatrix(shifted)
        .SetViewRectNeedingDrawnViewSpace(shiftedRect(CoreRect(request.area)))
        .SetViewRectNeedingDrawnDocumentSpace(viewToDocument(request.area))
        .SetViewVisibleViewSpace(shiftedRect(CoreRect(request.visible)))
        .SetViewVisibleDocumentSpace(viewToDocument(request.visible))
        .Build();
}

}  // namespace

// The pointer stays good while other views are added, because map entries do not move, but
// CloseView on this id ends it. Look the view up again rather than keeping the pointer.
OpenedView* FindView(ViewId view) {
    auto& open = TheViews().open;
    const auto found = open.find(view);
    return found == open.end() ? nullptr : &found->second;
}

ViewId AddView(OpenedView opened) {
    auto& views = TheViews();
    // Ids only count up, so a closed view's id finds nothing instead of reaching a later view.
    const ViewId id = views.next++;
    views.open.emplace(id, std::move(opened));
    return id;
}

std::unique_ptr<IViewHost> MakeViewHost(const ViewHost& host, std::weak_ptr<DocumentViewParts> parts) {
    return std::make_unique<ShellViewHost>(host, std::move(parts));
}

// Each corner is transformed and rounded by itself and the corners are not sorted, so a matrix
// that mirrors gives left greater than right. With a scale of 2 and an offset of 10, a document x
// of 3 becomes 16.
WinViews::RectI ViewRectOf(const Rect2& document, const GraphicsMatrix& documentToView) {
    const Vector2 a = GraphicsMatrix::Transform(document.Corner0(), documentToView);
    const Vector2 b = GraphicsMatrix::Transform(document.Corner1(), documentToView);
    return {WinPlacement::RoundCoordinate(a.x), WinPlacement::RoundCoordinate(a.y), WinPlacement::RoundCoordinate(b.x),
            WinPlacement::RoundCoordinate(b.y)};
}

bool Meets(const Rect2& bounds, const GraphicsMatrix& toView, const WinViews::RectI& area) {
    const Vector2 a = GraphicsMatrix::Transform(bounds.Corner0(), toView);
    const Vector2 b = GraphicsMatrix::Transform(bounds.Corner1(), toView);
    // The minimum and maximum allow for a matrix that swaps the corners. Touching counts as
    // meeting: an item from 100 to 150 meets an area from 0 to 100, because 100 <= 100.
    return std::max(a.x, b.x) >= area.left && std::min(a.x, b.x) <= area.right && std::max(a.y, b.y) >= area.top &&
           std::min(a.y, b.y) <= area.bottom;
}

// Cairo draws directly into fSurface's memory, so the surface must be there before fTarget is
// created and until it is destroyed. The size is that of the area: 100 to 300 across makes 200
// pixels.
PaintPass::PaintPass(OpenedView& opened, const PaintRequest& request)
    : fOpened(opened), fArea(request.area), fSurface(request.area.right - request.area.left, request.area.bottom - request.area.top),
      fTarget(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(fSurface.Pixels()), CAIRO_FORMAT_ARGB32,
                                                  fSurface.Width(), fSurface.Height(), fSurface.RowBytes())),
      fCairo(cairo_create(fTarget)), fPictures(fSurface) {
    // A constructor that throws never reaches the destructor, so the Cairo objects are released
    // here before the error goes on.
    try {
        fPort = std::make_unique<CairoGraphicsPort>(fCairo, false);
        // The context keeps the port's address, so the port is made first and, in the destructor,
        // goes last of the two.
        fContext = std::make_unique<DrawContext>(ContextFor(opened, request, *fPort));
    } catch (...) {
        fPort.reset();
        cairo_destroy(fCairo);
        cairo_surface_destroy(fTarget);
        throw;
    }
}

PaintPass::~PaintPass() {
    // Taken down in reverse order of use: the context points at the port, the port draws through
    // fCairo, and fCairo draws on fTarget.
    fContext.reset();
    fPort.reset();
    cairo_destroy(fCairo);
    cairo_surface_destroy(fTarget);
}

void PaintPass::DrawItem(const std::shared_ptr<ModelObject>& object) {
    // Ordinary items are painted through the context. The callback is for thread-rendered ones,
    // which the view draws itself with fPictures, over the same surface.
    SurfacePainting::DrawItem(*object, *fContext, fTarget, [&](ThreadRenderedImageItem&) {
        fOpened.view->DrawThreadRenderedItem(object, *fContext, fPictures);
    });
}

PixelSurface& PaintPass::BeginPixels() {
    // Completes any drawing Cairo has pending before the pixels are touched directly. Call
    // EndPixels afterwards, before Cairo draws again, so that it does not go on with stale
    // contents.
    cairo_surface_flush(fTarget);
    return fSurface;
}

void PaintPass::EndPixels() { cairo_surface_mark_dirty(fTarget); }

void PaintPass::CopyOut(std::uint32_t* pixels) {
    cairo_surface_flush(fTarget);
    // An error stays on a Cairo context once it occurs, so this one check covers the drawing done
    // through fCairo during the pass, and a failed pass copies nothing.
    CheckCairoStatus(cairo_status(fCairo));
    // The caller's buffer takes the rows as one block of 4 bytes a pixel: 200 by 100 pixels need
    // 80,000 bytes. Widening before multiplying keeps large areas from overflowing an int.
    std::memcpy(pixels, fSurface.Pixels(), std::size_t(fSurface.Width()) * std::size_t(fSurface.Height()) * 4);
}

ViewId OpenView(DocumentId document, const ViewHost& host) noexcept {
    ViewId id = 0;
    ReportingErrors([&] {
        const auto handler = HandlerOf(document);
        if (!handler) return;
        OpenedView opened;
        opened.model = handler->GetModel();
        if (!opened.model) return;
        opened.host = MakeViewHost(host);
        // The view gets the host's bare address, so the host is made first. Moving opened into the
        // map moves only the owning pointer, and the address stays the same.
        opened.view = std::make_unique<NavView>(opened.model, opened.host.get());
        id = AddView(std::move(opened));
    });
    return id;
}

void CloseView(ViewId view) noexcept {
    // Erasing destroys the view and its host together; an unknown id does nothing.
    ReportingErrors([&] { TheViews().open.erase(view); });
}

void SetViewMatrix(ViewId view, const WinViews::Matrix& documentToView) noexcept {
    ReportingErrors([&] {
        if (OpenedView* opened = FindView(view)) {
            const GraphicsMatrix matrix = CoreMatrix(documentToView);
            // The second matrix is derived from the first, so the two directions always agree.
            opened->view->SetMatrices(matrix, !matrix);
        }
    });
}

bool ViewMatrices(ViewId view, WinViews::Matrix& documentToView, WinViews::Matrix& viewToDocument) noexcept {
    // Reset first, so a caller that ignores a false result finds default matrices, not old ones.
    documentToView = viewToDocument = WinViews::Matrix{};
    const OpenedView* opened = FindView(view);
    if (!opened) return false;
    documentToView = ShellMatrix(opened->view->DocumentToView());
    viewToDocument = ShellMatrix(opened->view->ViewToDocument());
    return true;
}

// The bounds are in document coordinates, and all zero when the view is unknown or its model's
// root is not a document.
WinViews::RectD PageBounds(ViewId view) noexcept {
    WinViews::RectD bounds{0, 0, 0, 0};
    ReportingErrors([&] {
        const OpenedView* opened = FindView(view);
        if (ILumDocument* document = opened ? DocumentOf(*opened) : nullptr) {
            const Rect2 page = document->GetBounds();
            bounds = {page.x0, page.y0, page.x1, page.y1};
        }
    });
    return bounds;
}

bool PaintPageItems(ViewId view, const PaintRequest& request, std::uint32_t* pixels) noexcept {
    OpenedView* opened = FindView(view);
    // An empty or reversed area is refused here, before it could give the surface a size of zero
    // or less.
    if (!opened || request.area.right <= request.area.left || request.area.bottom <= request.area.top || !pixels) return false;
    return ReportingErrors([&] {
        PaintPass pass(*opened, request);
        const GraphicsMatrix toView = opened->view->DocumentToView();
        auto stack = PageItemIterator::GetTopPageItems(opened->model);
        while (const auto object = PageItemIterator::Next(stack)) {
            auto* item = dynamic_cast<ILumPageItem*>(object.get());
            // Bounds are tested with the view's unshifted matrix because request.area is in
            // unshifted view pixels too. Objects that are not page items are passed over.
            if (item && Meets(item->Bounds(), toView, request.area)) pass.DrawItem(object);
        }
        // Copying comes last, so an error while drawing leaves the caller's pixels as they were.
        pass.CopyOut(pixels);
    });
}

}  // namespace ShellFacade
