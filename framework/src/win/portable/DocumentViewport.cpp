/*
 * Keeps the zoom, scroll position and scroll bars of one page in step as its window is resized,
 * scrolled or zoomed. The free functions hold the arithmetic and no state; DocumentViewport feeds
 * them the window's sizes and stores the results. Changes to the bars pass through SetBars, which
 * stores the positions the window answers, not the ones asked for. A zoom has a fixed order: take
 * the document point with the old matrices, lay out at the new zoom, then scroll to that point.
 */
#include "win/portable/DocumentViewport.h"

#include "views/document/LumDocumentView.h"

#include "numerics/geometry/GraphicsMatrix.h"

#include <algorithm>
#include <cmath>

namespace WinViews {
namespace {

Matrix ShellMatrix(const GraphicsMatrix& m) noexcept { return {m[0].x, m[0].y, m[1].x, m[1].y, m[2].x, m[2].y}; }

// The integer part, plus one when there is a fraction (pixel counts of a page are never
// negative); held within the int range.
int RoundedUp(double v) noexcept {
    // The negated test also sends NaN to 0.
    if (!(v > 0)) return 0;
    constexpr double kMost = 2147483647.0;
    // The cap comes before the cast because converting a double beyond the int range is undefined.
    return int(std::min(std::ceil(v), kMost));
}

}  // namespace

double FirstZoom() noexcept { return ZoomTable::Levels().front(); }
double LastZoom() noexcept { return ZoomTable::Levels().back(); }
double NextZoom(double zoom) noexcept { return ZoomTable::Next(zoom); }
double PreviousZoom(double zoom) noexcept { return ZoomTable::Previous(zoom); }

PageLayout LayOutPage(double pixelsPerPoint, double zoom, PointD pageSize) noexcept {
    PageLayout layout;
    // With 1.5 pixels per point and zoom 2 the scale is 3, so a page 100.5 points wide spans 301.5
    // view units and 302 pixels.
    const double scale = pixelsPerPoint * zoom;
    layout.pointsPerPixel = 1 / scale;
    layout.viewSpace = {0, 0, scale * pageSize.x, scale * pageSize.y};
    layout.documentPixelBounds = {0, 0, RoundedUp(layout.viewSpace.right), RoundedUp(layout.viewSpace.bottom)};
    const GraphicsMatrix toView(scale, 0, 0, scale, 0, 0);
    layout.documentToView = ShellMatrix(toView);
    layout.viewToDocument = ShellMatrix(!toView);
    return layout;
}

int KeptPosition(const ScrollBar& bar) noexcept {
    // Range 0 to 999 with a page of 200 gives 800 as the last position, which shows pixels 800 to
    // 999. A page larger than the range falls back to the minimum, which also keeps the clamp's
    // bounds in order.
    const int last = std::max(bar.minimum, bar.maximum - std::max(bar.page - 1, 0));
    return std::clamp(bar.position, bar.minimum, last);
}

int RequestedPosition(int code, const ScrollBar& bar, int trackPosition, int clientExtent) noexcept {
    // A client 500 pixels high gives lines of 51 pixels; the added one keeps the step above zero
    // in a tiny client.
    const int line = clientExtent / 10 + 1;
    switch (code) {
    case kLineUp: return std::max(bar.position - line, bar.minimum);
    case kLineDown: return std::min(bar.position + line, bar.maximum);
    case kPageUp: return std::max(bar.position - bar.page, bar.minimum);
    case kPageDown: return std::min(bar.position + bar.page, bar.maximum);
    case kThumbTrack: return trackPosition;
    case kToTop: return bar.minimum;
    case kToBottom: return bar.maximum;
    default: return bar.position;
    }
}

PointI AutoScrollStep(PointI c, SizeI client) noexcept {
    const bool outside = c.x < 0 || c.x >= client.width || c.y < 0 || c.y >= client.height;
    if (!outside) return {};
    const auto step = [](int v, int low, int high) {
        // In a client 400 wide, x = 410 steps by 64, x = 500 by 100 and x = -80 by -80. At exactly
        // 400 the step is 0.
        if (v < low) return std::min(v - low, -64);
        if (v > high) return std::max(v - high, 64);
        return 0;
    };
    return {step(c.x, 0, client.width), step(c.y, 0, client.height)};
}

bool ZoomForRect(double zoom, SizeI client, const RectI& rect, double& fitted) noexcept {
    // Widened before subtracting, so corners far apart cannot overflow int.
    const long long rw = (long long)rect.right - rect.left, rh = (long long)rect.bottom - rect.top;
    if (client.width <= 0 || client.height <= 0 || rw <= 0 || rh <= 0) return false;
    // rw : rh >= cw : ch, compared exactly.
    const bool wider = rw * client.height >= (long long)client.width * rh;
    // Client 800 by 600 and rectangle 200 by 100 compare 120000 with 80000, so the width decides
    // and the zoom is multiplied by 4.
    double f = zoom * (wider ? double(client.width) / double(rw) : double(client.height) / double(rh));
    f = f > zoom ? std::min(f, LastZoom()) : std::max(f, FirstZoom());
    if (f == zoom) return false;
    fitted = f;
    return true;
}

bool ZoomToFitPage(SizeI client, double pixelsPerPoint, PointD pageSize, double& fitted) noexcept {
    // The smaller ratio lets both sides fit: 800 by 600 pixels over a 400 by 600 page at one pixel
    // per point gives 1, not 2.
    const double f = std::min(client.width / (pixelsPerPoint * pageSize.x), client.height / (pixelsPerPoint * pageSize.y));
    if (!(f > 0) || !std::isfinite(f)) return false;
    fitted = f;
    return true;
}

ViewSpaces DocumentViewport::Spaces() const noexcept {
    ViewSpaces spaces;
    spaces.documentToView = fLayout.documentToView;
    spaces.viewToDocument = fLayout.viewToDocument;
    spaces.scroll = fScroll;
    spaces.documentPixelBounds = fLayout.documentPixelBounds;
    return spaces;
}

void DocumentViewport::UpdateLayout() {
    fLayout = LayOutPage(fWindow.PixelsPerPoint(), fZoom, fWindow.PageSize());
    fWindow.InvalidateClient();
    // The window gets the new layout before the bars are set, so its Scrolled call already finds
    // the new matrices.
    fWindow.LaidOut(fLayout);
    UpdateScrollBars();
}

void DocumentViewport::UpdateScrollBars() {
    const SizeI client = fWindow.ClientSize();
    const RectI& pixels = fLayout.documentPixelBounds;
    // The maximum is the last pixel's index, since the range includes both ends.
    ScrollBar h{pixels.left, pixels.right - 1, client.width, 0};
    ScrollBar v{pixels.top, pixels.bottom - 1, client.height, 0};
    // An empty page has maximum -1, below the minimum; the inner max keeps the bounds valid for
    // std::clamp.
    h.position = std::clamp(fHorizontal.position, h.minimum, std::max(h.minimum, h.maximum));
    v.position = std::clamp(fVertical.position, v.minimum, std::max(v.minimum, v.maximum));
    SetBars(&h, &v);
}

PointI DocumentViewport::SetBars(const ScrollBar* horizontal, const ScrollBar* vertical) {
    if (horizontal) fHorizontal = *horizontal;
    if (vertical) fVertical = *vertical;
    // A null bar keeps its stored range, but both positions are refreshed from the answer.
    fScroll = fWindow.SetScrollBars(horizontal, vertical);
    fHorizontal.position = fScroll.x;
    fVertical.position = fScroll.y;
    fWindow.Scrolled();
    return fScroll;
}

void DocumentViewport::SetScrollPositions(PointI positions) {
    ScrollBar h = fHorizontal, v = fVertical;
    h.position = positions.x;
    v.position = positions.y;
    SetBars(&h, &v);
}

void DocumentViewport::Request(bool vertical, int code, int trackPosition) {
    const SizeI client = fWindow.ClientSize();
    ScrollBar bar = vertical ? fVertical : fHorizontal;
    bar.position = RequestedPosition(code, bar, trackPosition, vertical ? client.height : client.width);
    if (vertical) SetBars(nullptr, &bar);
    else SetBars(&bar, nullptr);
    fWindow.InvalidateClient();
}

void DocumentViewport::ScrollBy(int dx, int dy) {
    // Starts from the position the window kept, so steps past an end do not pile up.
    SetScrollPositions({fScroll.x + dx, fScroll.y + dy});
    fWindow.InvalidateClient();
}

void DocumentViewport::CenterOnViewPoint(PointI view) {
    const SizeI client = fWindow.ClientSize();
    SetScrollPositions({std::max(0, view.x - client.width / 2), std::max(0, view.y - client.height / 2)});
    fWindow.InvalidateClient();
}

bool DocumentViewport::AutoScroll(PointI clientCursor) {
    const PointI step = AutoScrollStep(clientCursor, fWindow.ClientSize());
    if (step.x == 0 && step.y == 0) return false;
    ScrollBy(step.x, step.y);
    return true;
}

// At the top of the table NextZoom returns the last entry, so the strict comparison turns false
// there.
bool DocumentViewport::CanZoomIn() const noexcept { return fZoom < NextZoom(fZoom); }
bool DocumentViewport::CanZoomOut() const noexcept { return fZoom > PreviousZoom(fZoom); }

void DocumentViewport::ZoomTo(double zoom, PointD document) {
    fZoom = zoom;
    UpdateLayout();
    // Spaces() is read again because the layout has just replaced the matrices; the document point
    // itself does not depend on the zoom.
    CenterOnViewPoint(Spaces().DocumentToViewPixel(document));
    fWindow.ZoomChanged();
}

void DocumentViewport::ZoomInAt(PointI view) {
    if (CanZoomIn()) ZoomTo(NextZoom(fZoom), Spaces().ViewPixelToDocument(view));
}

void DocumentViewport::ZoomOut() {
    if (!CanZoomOut()) return;
    const SizeI client = fWindow.ClientSize();
    // The scroll position turns the client's centre into view space, which ViewPixelToDocument
    // expects.
    const PointI centre{client.width / 2 + fScroll.x, client.height / 2 + fScroll.y};
    ZoomTo(PreviousZoom(fZoom), Spaces().ViewPixelToDocument(centre));
}

void DocumentViewport::ZoomToRect(const RectI& view) {
    double fitted = 0;
    if (!ZoomForRect(fZoom, fWindow.ClientSize(), view, fitted)) return;
    const PointI centre{(view.left + view.right) / 2, (view.top + view.bottom) / 2};
    ZoomTo(fitted, Spaces().ViewPixelToDocument(centre));
}

void DocumentViewport::FitInWindow() {
    double fitted = 0;
    // Centring on the origin asks for negative positions, which CenterOnViewPoint raises to 0,
    // leaving the page's corner at the top left.
    if (ZoomToFitPage(fWindow.ClientSize(), fWindow.PixelsPerPoint(), fWindow.PageSize(), fitted)) ZoomTo(fitted, {0, 0});
}

void DocumentViewport::ActualSize() {
    const SizeI client = fWindow.ClientSize();
    ZoomTo(1, Spaces().VisibleCenter({0, 0, client.width, client.height}));
}

}  // namespace WinViews
