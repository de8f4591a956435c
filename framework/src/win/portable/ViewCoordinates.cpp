/*
 * Converts points and rectangles between document, view and client space and works out where
 * printer-page boundaries fall. Every matrix step goes through Transform, so the arithmetic is
 * that of the core's GraphicsMatrix; client space differs from view space only by the scroll
 * offset. Going to pixels rounds and coming back does not, so a round trip need not return the
 * starting point. PageBoundaryLines first finds the range of columns and rows worth drawing, then
 * maps the ends of each line to pixels.
 */
#include "win/portable/ViewCoordinates.h"

#include "numerics/geometry/GraphicsMatrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace WinViews {
namespace {

GraphicsMatrix CoreMatrix(const Matrix& m) noexcept { return GraphicsMatrix(m.a, m.b, m.c, m.d, m.tx, m.ty); }

PointD ToPoint(PointI p) noexcept { return {double(p.x), double(p.y)}; }

PointI Rounded(PointD p) noexcept { return {WinPlacement::RoundCoordinate(p.x), WinPlacement::RoundCoordinate(p.y)}; }

constexpr std::int64_t kMostLines = 65536;

// A boundary's pixel: rounded half away from zero, held inside +-2^30.
std::int32_t BoundaryPixel(double v) noexcept {
    // The limit is applied before the cast, because converting a double outside the integer's
    // range is undefined.
    constexpr double kFar = 1 << 30;
    if (!(v > -kFar)) return -(1 << 30);  // NaN too: far away
    if (v > kFar) return 1 << 30;
    return std::int32_t(std::round(v));
}

// The first and last index of the lines in one direction: L, R the drawn part, size the page's,
// extent the document's. A quotient that is not a number leaves nothing to draw.
void LineRange(double low, double high, double size, double extent, std::int64_t& first, std::int64_t& last) {
    // With pages of 612 points, a drawn part from 0 to 1000 and a document of 1836, the quotients
    // are 0, 1.63 and 3: first is max(0 - 1, 1) = 1 and last is min(2 + 1, 3) = 3.
    const double lowQuotient = low / size, highQuotient = high / size, extentQuotient = extent / size;
    // An empty range to begin with: first lies above last, so the caller's loop runs zero times on
    // an early return.
    first = std::numeric_limits<std::int32_t>::max();
    last = 0;
    if (std::isnan(lowQuotient) || std::isnan(highQuotient) || std::isnan(extentQuotient)) return;
    // Beyond 2^31 pages nothing could be drawn anyway.
    constexpr double kMany = 2147483647.0;
    // Clamped while still a double, since an infinite or huge quotient could not be cast. The
    // extra page on each side keeps a boundary at the very edge of the drawn part.
    first = std::max<std::int64_t>(std::int64_t(std::clamp(std::trunc(lowQuotient), -kMany, kMany)) - 1, 1);
    last = std::min<std::int64_t>(std::int64_t(std::clamp(std::ceil(highQuotient), -kMany, kMany)) + 1,
                                  std::int64_t(std::clamp(std::ceil(extentQuotient), -kMany, kMany)));
    // Pages so small that the drawn part holds tens of thousands: no boundary could be seen.
    if (last - first > kMostLines) {
        first = std::numeric_limits<std::int32_t>::max();
        last = 0;
    }
}

}  // namespace

PointD Transform(PointD point, const Matrix& matrix) noexcept {
    const Vector2 out = GraphicsMatrix::Transform(Vector2(point.x, point.y), CoreMatrix(matrix));
    return {out.x, out.y};
}

PointD ViewSpaces::ViewPixelToDocument(PointI view) const noexcept { return Transform(ToPoint(view), viewToDocument); }

PointI ViewSpaces::DocumentToViewPixel(PointD document) const noexcept {
    return Rounded(Transform(document, documentToView));
}

RectD ViewSpaces::ViewRectToDocument(const RectI& view) const noexcept {
    const PointD a = ViewPixelToDocument({view.left, view.top});
    const PointD b = ViewPixelToDocument({view.right, view.bottom});
    return {a.x, a.y, b.x, b.y};
}

RectI ViewSpaces::DocumentRectToViewRect(const RectD& document) const noexcept {
    const PointI a = DocumentToViewPixel({document.left, document.top});
    const PointI b = DocumentToViewPixel({document.right, document.bottom});
    return {a.x, a.y, b.x, b.y};
}

PointI ViewSpaces::ViewToClient(PointI view) const noexcept { return {view.x - scroll.x, view.y - scroll.y}; }
PointI ViewSpaces::ClientToView(PointI client) const noexcept { return {client.x + scroll.x, client.y + scroll.y}; }

RectI ViewSpaces::ViewToClient(const RectI& view) const noexcept {
    return {view.left - scroll.x, view.top - scroll.y, view.right - scroll.x, view.bottom - scroll.y};
}

RectI ViewSpaces::ClientToView(const RectI& client) const noexcept {
    return {client.left + scroll.x, client.top + scroll.y, client.right + scroll.x, client.bottom + scroll.y};
}

// The growth expects left <= right and top <= bottom; corners that arrive swapped would be moved
// towards each other instead.
RectI ViewSpaces::InvalidationRect(const RectD& document) const noexcept {
    const RectI client = ViewToClient(DocumentRectToViewRect(document));
    return {client.left - 3, client.top - 3, client.right + 3, client.bottom + 3};
}

RectD ViewSpaces::VisibleDocumentRect(const RectI& client) const noexcept {
    const RectI view = ClientToView(client);
    // Cut in whole view pixels before converting, so the result cannot reach past the page when
    // the window is larger than it.
    const RectI cut{std::max(view.left, documentPixelBounds.left), std::max(view.top, documentPixelBounds.top),
                    std::min(view.right, documentPixelBounds.right), std::min(view.bottom, documentPixelBounds.bottom)};
    if (cut.right <= cut.left || cut.bottom <= cut.top) return {0, 0, 0, 0};
    return ViewRectToDocument(cut);
}

// When no part of the page is visible the rectangle is empty at the origin, and the centre is then
// (0, 0).
PointD ViewSpaces::VisibleCenter(const RectI& client) const noexcept {
    const RectD visible = VisibleDocumentRect(client);
    return {(visible.left + visible.right) / 2, (visible.top + visible.bottom) / 2};
}

std::vector<Line> PageBoundaryLines(PointD pageSize, PointD documentSize, const RectD& needingDrawn,
                                    const Matrix& documentToView) {
    std::vector<Line> lines;
    if (!(pageSize.x > 0) || !(pageSize.y > 0)) return lines;  // NaN too
    std::int64_t firstColumn, lastColumn, firstRow, lastRow;
    // Both ranges are needed before the first line is made, because a column line ends at the last
    // row's boundary and a row line at the last column's. With kNoPrinterPageSize a 612-point
    // width gives a tiny quotient whose ceiling is 1, so the one column sits at 1e99 points and
    // BoundaryPixel holds it far outside the window.
    LineRange(needingDrawn.left, needingDrawn.right, pageSize.x, documentSize.x, firstColumn, lastColumn);
    LineRange(needingDrawn.top, needingDrawn.bottom, pageSize.y, documentSize.y, firstRow, lastRow);
    const auto pixel = [&documentToView](double x, double y) {
        const PointD view = Transform({x, y}, documentToView);
        return PointI{BoundaryPixel(view.x), BoundaryPixel(view.y)};
    };
    for (std::int64_t k = firstColumn; k <= lastColumn; ++k)
        lines.push_back({pixel(double(k) * pageSize.x, 0), pixel(double(k) * pageSize.x, double(lastRow) * pageSize.y)});
    for (std::int64_t k = firstRow; k <= lastRow; ++k)
        lines.push_back({pixel(0, double(k) * pageSize.y), pixel(double(lastColumn) * pageSize.x, double(k) * pageSize.y)});
    return lines;
}

}  // namespace WinViews
