// The document window's scrolling and zooming over a headless window whose scroll bars keep
// positions as the window system does: the page's pixels at a zoom, the bars' ranges, every
// scroll request, the auto-scroll steps, the zoom rectangle's caps and the fit, and the zooms
// that centre on a point without ever scrolling to a negative position.

#include "win/portable/DocumentViewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace WinViews;

class HeadlessViewportWindow final : public IViewportWindow {
public:
    SizeI ClientSize() override { return client; }
    double PixelsPerPoint() override { return pixelsPerPoint; }
    PointD PageSize() override { return page; }
    PointI SetScrollBars(const ScrollBar* h, const ScrollBar* v) override {
        if (h) horizontal = *h;
        if (v) vertical = *v;
        horizontal.position = KeptPosition(horizontal);
        vertical.position = KeptPosition(vertical);
        return {horizontal.position, vertical.position};
    }
    void InvalidateClient() override { ++invalidations; }
    void LaidOut(const PageLayout&) override { ++layouts; }
    void Scrolled() override { ++scrolls; }
    void ZoomChanged() override { ++zooms; }

    SizeI client{800, 600};
    double pixelsPerPoint = 1;
    PointD page{612, 792};
    ScrollBar horizontal, vertical;
    int invalidations = 0, layouts = 0, scrolls = 0, zooms = 0;
};

struct Viewport : testing::Test {
    HeadlessViewportWindow window;
    DocumentViewport viewport{window};
};

TEST(DocumentViewportLayout, ThePagesPixelsAreItsExtentRoundedUpAndTheMatricesInvertEachOther) {
    struct Case {
        double pixelsPerPoint, zoom;
        PointD page;
        RectI pixels;
    } cases[] = {
        {1, 1, {612, 792}, {0, 0, 612, 792}},
        {1, 0.12, {612, 792}, {0, 0, 74, 96}},        // 73.44 x 95.04
        {96.0 / 72, 1.5, {612, 792}, {0, 0, 1224, 1584}},
        {1, 40, {100.01, 0.5}, {0, 0, 4001, 20}},     // 4000.4 x 20
        {1, 1, {0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const PageLayout layout = LayOutPage(c.pixelsPerPoint, c.zoom, c.page);
        EXPECT_EQ(layout.documentPixelBounds, c.pixels) << c.zoom;
        EXPECT_DOUBLE_EQ(layout.pointsPerPixel, 1 / (c.pixelsPerPoint * c.zoom));
        EXPECT_DOUBLE_EQ(layout.viewSpace.right, c.page.x * c.pixelsPerPoint * c.zoom);
        EXPECT_EQ(layout.documentToView.tx, 0);
        EXPECT_DOUBLE_EQ(layout.documentToView.a * layout.viewToDocument.a, 1);
        EXPECT_DOUBLE_EQ(layout.documentToView.d * layout.viewToDocument.d, 1);
    }
}

TEST(DocumentViewportBars, TheWindowSystemKeepsAPositionWithinTheLastFullPage) {
    struct Case {
        ScrollBar bar;
        int kept;
    } cases[] = {
        {{0, 999, 300, 500}, 500}, {{0, 999, 300, 800}, 700}, {{0, 999, 300, -5}, 0},
        {{0, 611, 800, 40}, 0},    // the page is smaller than the client: nothing to scroll
        {{0, 99, 0, 99}, 99},      // a page of 0 counts as one
        {{0, -1, 800, 3}, 0},      // an empty page
    };
    for (const Case& c : cases) EXPECT_EQ(KeptPosition(c.bar), c.kept) << c.bar.position << " of " << c.bar.maximum;
}

TEST(DocumentViewportBars, EachRequestMovesItsBarAsTheTableSays) {
    const ScrollBar bar{0, 999, 300, 500};
    struct Case {
        int code, track, position;
    } cases[] = {
        {kLineUp, 0, 500 - 81},  {kLineDown, 0, 500 + 81}, {kPageUp, 0, 200}, {kPageDown, 0, 800},
        {kThumbTrack, 123, 123}, {kToTop, 0, 0},           {kToBottom, 0, 999}, {kThumbPosition, 9, 500},
        {kEndScroll, 9, 500},    {42, 9, 500},
    };
    for (const Case& c : cases) EXPECT_EQ(RequestedPosition(c.code, bar, c.track, 800), c.position) << c.code;
    // A line never goes past either end.
    EXPECT_EQ(RequestedPosition(kLineUp, {0, 999, 300, 30}, 0, 800), 0);
    EXPECT_EQ(RequestedPosition(kLineDown, {0, 999, 300, 990}, 0, 800), 999);
    EXPECT_EQ(RequestedPosition(kPageUp, {0, 999, 300, 30}, 0, 800), 0);
}

TEST(DocumentViewportBars, AutoScrollGoesAtLeast64PixelsTowardsACursorOutside) {
    const SizeI client{400, 300};
    struct Case {
        PointI cursor, step;
    } cases[] = {
        {{-10, 100}, {-64, 0}}, {{-200, 100}, {-200, 0}}, {{410, 100}, {64, 0}}, {{600, 100}, {200, 0}},
        {{100, -1}, {0, -64}},  {{100, 380}, {0, 80}},    {{-100, 400}, {-100, 100}}, {{0, 0}, {0, 0}},
        {{399, 299}, {0, 0}},   {{400, 100}, {0, 0}},     // on the right edge: outside, but no step
    };
    for (const Case& c : cases) EXPECT_EQ(AutoScrollStep(c.cursor, client), c.step) << c.cursor.x << ", " << c.cursor.y;
}

TEST(DocumentViewportZoom, ARectangleFitsWithinTheTablesEnds) {
    const SizeI client{800, 600};
    struct Case {
        double zoom;
        RectI rect;
        bool changes;
        double fitted;
    } cases[] = {
        {1, {0, 0, 400, 100}, true, 2},        // wider than the client: the widths decide
        {1, {0, 0, 100, 300}, true, 2},        // taller: the heights decide
        {1, {0, 0, 400, 300}, true, 2},        // the client's own shape
        {4, {0, 0, 40, 30}, true, 40},         // a fit at 80 is capped at 40
        {1, {0, 0, 80000, 60000}, true, 0.05}, // a fit at 0.01 is raised to 0.05
        {2, {10, 10, 810, 610}, false, 0},     // fits at the current zoom: nothing
        {40, {0, 0, 8, 6}, false, 0},          // capped at the current zoom: nothing
        {1, {0, 0, 0, 10}, false, 0},          // no width
        {1, {5, 5, 10, 5}, false, 0},          // no height
    };
    for (const Case& c : cases) {
        double fitted = -1;
        EXPECT_EQ(ZoomForRect(c.zoom, client, c.rect, fitted), c.changes) << c.rect.right;
        if (c.changes) {
            EXPECT_DOUBLE_EQ(fitted, c.fitted) << c.rect.right;
        }
    }
    double fitted = -1;
    EXPECT_FALSE(ZoomForRect(1, {0, 600}, {0, 0, 10, 10}, fitted)) << "a client without width";
}

TEST(DocumentViewportZoom, FitInWindowShowsTheWholePageAtAnyZoom) {
    double fitted = 0;
    ASSERT_TRUE(ZoomToFitPage({800, 600}, 1, {612, 792}, fitted));
    EXPECT_DOUBLE_EQ(fitted, 600.0 / 792);
    ASSERT_TRUE(ZoomToFitPage({800, 600}, 2, {1200, 100}, fitted));
    EXPECT_DOUBLE_EQ(fitted, 800.0 / 2400);
    EXPECT_FALSE(ZoomToFitPage({800, 600}, 1, {0, 0}, fitted)) << "an empty page";
    EXPECT_FALSE(ZoomToFitPage({0, 0}, 1, {612, 792}, fitted)) << "a client of no size";
    EXPECT_FALSE(ZoomToFitPage({800, 600}, std::numeric_limits<double>::quiet_NaN(), {612, 792}, fitted));
}

TEST_F(Viewport, ThePageLaysOutWithBarsOverItsPixelsAndThePositionKept) {
    window.page = {2000, 1000};
    viewport.UpdateLayout();
    EXPECT_EQ(viewport.Horizontal(), (ScrollBar{0, 1999, 800, 0}));
    EXPECT_EQ(viewport.Vertical(), (ScrollBar{0, 999, 600, 0}));
    viewport.SetScrollPositions({5000, 300});
    EXPECT_EQ(viewport.ScrollPosition(), (PointI{1200, 300})) << "limited to the last full page";
    // A smaller page keeps what still fits.
    window.page = {1500, 700};
    viewport.UpdateLayout();
    EXPECT_EQ(viewport.ScrollPosition(), (PointI{700, 100}));
    // A page smaller than the client: nothing scrolls.
    window.page = {300, 200};
    viewport.UpdateLayout();
    EXPECT_EQ(viewport.ScrollPosition(), (PointI{0, 0}));
    EXPECT_EQ(viewport.Horizontal(), (ScrollBar{0, 299, 800, 0}));
    EXPECT_GT(window.scrolls, 0);
    EXPECT_EQ(window.zooms, 0) << "a layout is no zoom";
}

TEST_F(Viewport, RequestsScrollOneBarAndRepaint) {
    window.page = {3000, 3000};
    viewport.UpdateLayout();
    const int before = window.invalidations;
    viewport.Request(true, kPageDown, 0);
    viewport.Request(false, kLineDown, 0);
    EXPECT_EQ(viewport.ScrollPosition(), (PointI{81, 600}));
    viewport.Request(true, kToBottom, 0);
    EXPECT_EQ(viewport.ScrollPosition().y, 3000 - 600);
    viewport.Request(false, kThumbTrack, 1234);
    EXPECT_EQ(viewport.ScrollPosition(), (PointI{1234, 2400}));
    EXPECT_EQ(window.invalidations, before + 4);
}

TEST_F(Viewport, ZoomingCentresOnThePointButNeverScrollsBeforeThePage) {
    window.page = {2000, 2000};
    viewport.UpdateLayout();
    // In on a point near the page's left edge: the page's left edge stays at the client's.
    viewport.ZoomInAt({10, 300});
    EXPECT_EQ(viewport.Zoom(), 1.25);
    EXPECT_EQ(viewport.ScrollPosition(), (PointI{0, 75})) << "(10, 300) is now at (12.5, 375), centred at y";
    EXPECT_EQ(window.zooms, 1);
    // In on a point well inside: it comes to the client's centre.
    viewport.ZoomInAt({1000, 1000});
    EXPECT_EQ(viewport.Zoom(), 1.5);
    EXPECT_EQ(viewport.ScrollPosition(), (PointI{1200 - 400, 1200 - 300}));
    // Out about the client's centre: the centre's document point stays in the middle.
    const PointD centre = viewport.Spaces().ViewPixelToDocument({800 + 400, 900 + 300});
    viewport.ZoomOut();
    EXPECT_EQ(viewport.Zoom(), 1.25);
    EXPECT_EQ(viewport.Spaces().DocumentToViewPixel(centre),
              (PointI{viewport.ScrollPosition().x + 400, viewport.ScrollPosition().y + 300}));
}

TEST_F(Viewport, TheTablesEndsStopTheZoomAndAFitBetweenLevelsStepsToTheNextOne) {
    viewport.UpdateLayout();
    viewport.ZoomTo(40, {0, 0});
    EXPECT_FALSE(viewport.CanZoomIn());
    const int zooms = window.zooms;
    viewport.ZoomInAt({5, 5});
    EXPECT_EQ(viewport.Zoom(), 40);
    EXPECT_EQ(window.zooms, zooms) << "nothing happens at the top";
    viewport.ZoomTo(0.05, {0, 0});
    EXPECT_FALSE(viewport.CanZoomOut());
    viewport.ZoomOut();
    EXPECT_EQ(viewport.Zoom(), 0.05);

    viewport.FitInWindow();
    EXPECT_DOUBLE_EQ(viewport.Zoom(), 600.0 / 792);
    EXPECT_EQ(viewport.ScrollPosition(), (PointI{0, 0}));
    EXPECT_TRUE(viewport.CanZoomIn() && viewport.CanZoomOut());
    viewport.ZoomInAt({0, 0});
    EXPECT_EQ(viewport.Zoom(), 1) << "the next level above 0.758";
    viewport.FitInWindow();
    viewport.ZoomOut();
    EXPECT_EQ(viewport.Zoom(), 0.75);
}

TEST_F(Viewport, AZoomRectangleCentresItsMiddle) {
    window.page = {2000, 2000};
    viewport.UpdateLayout();
    viewport.ZoomToRect({1000, 1000, 1200, 1100});  // 200 x 100: the widths decide, 4x
    EXPECT_EQ(viewport.Zoom(), 4);
    EXPECT_EQ(viewport.ScrollPosition(), (PointI{4400 - 400, 4200 - 300}));
    const int zooms = window.zooms;
    viewport.ZoomToRect({0, 0, 800, 600});
    EXPECT_EQ(window.zooms, zooms) << "a rectangle that fits at the current zoom changes nothing";
}

TEST_F(Viewport, ActualSizeKeepsTheVisibleCentre) {
    window.page = {4000, 4000};
    viewport.UpdateLayout();
    viewport.ZoomTo(2, {1000, 1000});
    viewport.ActualSize();
    EXPECT_EQ(viewport.Zoom(), 1);
    EXPECT_EQ(viewport.ScrollPosition(), (PointI{1000 - 400, 1000 - 300}));
}

TEST_F(Viewport, AutoScrollScrollsOnlyForACursorOutside) {
    window.page = {3000, 3000};
    viewport.UpdateLayout();
    viewport.SetScrollPositions({1000, 1000});
    EXPECT_FALSE(viewport.AutoScroll({400, 300}));
    EXPECT_TRUE(viewport.AutoScroll({-10, 300}));
    EXPECT_EQ(viewport.ScrollPosition(), (PointI{936, 1000}));
    EXPECT_TRUE(viewport.AutoScroll({-200, 700}));
    EXPECT_EQ(viewport.ScrollPosition(), (PointI{736, 1100}));
}

}  // namespace
