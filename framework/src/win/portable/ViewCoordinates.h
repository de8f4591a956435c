#pragma once
// The three coordinate spaces of a window that shows a document page, and the printer-page
// boundaries drawn over the page:
// - document space: points (1/72 inch), doubles, origin at the page's top-left corner;
// - view space: pixels at the view's scale, origin at the page's top-left corner; the view's
//   document-to-view matrix maps document space into it;
// - client space: the window's client area; a client point is the view point minus the scroll
//   position.
// Plain types only (the Winelib side includes this header); pure arithmetic, any thread.

#include "win/portable/Placement.h"

#include <cstdint>
#include <vector>

namespace WinViews {

struct PointI {
    std::int32_t x = 0, y = 0;
    bool operator==(const PointI&) const = default;
};
struct PointD {
    double x = 0, y = 0;
    bool operator==(const PointD&) const = default;
};
// Rectangles as the window placement has them: right and bottom exclusive where they hold
// pixels; a converted rectangle keeps its corners in the order they came.
using RectI = WinPlacement::RectI;
using RectD = WinPlacement::RectD;
// The row-vector affine map of the core: (x, y) goes to (x*a + y*c + tx, x*b + y*d + ty).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const Matrix&) const = default;
};

PointD Transform(PointD point, const Matrix& matrix) noexcept;

// A window's spaces: the hosted view's two matrices, the scroll position and the page's extent in
// view pixels.
struct ViewSpaces {
    Matrix documentToView;
    Matrix viewToDocument;
    PointI scroll;
    RectI documentPixelBounds;

    // Through the inverse matrix, unrounded.
    PointD ViewPixelToDocument(PointI view) const noexcept;
    // Through the matrix, each coordinate floor(value + 0.5): 2.5 gives 3, -2.5 gives -2.
    PointI DocumentToViewPixel(PointD document) const noexcept;
    // The left-top and right-bottom corners, each through the inverse matrix.
    RectD ViewRectToDocument(const RectI& view) const noexcept;
    // Both corners through the matrix, rounded as DocumentToViewPixel.
    RectI DocumentRectToViewRect(const RectD& document) const noexcept;
    PointI ViewToClient(PointI view) const noexcept;
    PointI ClientToView(PointI client) const noexcept;
    RectI ViewToClient(const RectI& view) const noexcept;
    RectI ClientToView(const RectI& client) const noexcept;
    // The client rectangle to repaint for a document rectangle: to view, to client, grown by 3
    // pixels on every side.
    RectI InvalidationRect(const RectD& document) const noexcept;
    // The client rectangle moved into view space, cut to the page's pixels, in document space; an
    // empty cut gives the empty rectangle at the origin.
    RectD VisibleDocumentRect(const RectI& client) const noexcept;
    // The midpoint of VisibleDocumentRect.
    PointD VisibleCenter(const RectI& client) const noexcept;
};

// A page size for a document that has no printer: every boundary lies beyond any page.
constexpr double kNoPrinterPageSize = 1e99;

struct Line {
    PointI from, to;
    bool operator==(const Line&) const = default;
};

// The dotted printer-page boundaries over a document of `documentSize` points, pages of
// `pageSize` points, as far as the rectangle needing drawing (document space) reaches: columns k
// from max(trunc(L/pw) - 1, 1) to min(ceil(R/pw) + 1, ceil(W/pw)) give lines from (k pw, 0) to
// (k pw, last row * ph), rows likewise, in that order; no line at 0 (the page's own edges).
// Points go through `documentToView` and are rounded half away from zero; a coordinate beyond
// +-2^30 pixels is held there (such a line lies outside every window, as the boundaries of a
// document without a printer do). A page size that is not a positive number gives no lines, nor
// does a direction that would hold more than 65536 of them.
std::vector<Line> PageBoundaryLines(PointD pageSize, PointD documentSize, const RectD& needingDrawn,
                                    const Matrix& documentToView);

}  // namespace WinViews
