// The navigator's arithmetic: the page overview's layout (the 842 x 595 landscape page in a
// 200 x 200 overview among others), the point a click recentres the document view on, the drag
// that recentres once per new position, and the zoom slider's logarithmic scale with its text.

#include "win/portable/NavigatorModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace WinViews;

ViewSpaces SpacesOf(const OverviewLayout& layout) {
    ViewSpaces spaces;
    spaces.documentToView = layout.documentToView;
    spaces.viewToDocument = layout.viewToDocument;
    spaces.scroll = layout.scroll;
    spaces.documentPixelBounds = layout.documentPixelBounds;
    return spaces;
}

TEST(OverviewLayout, FitsThePageWithinFourPixelMarginsAndCentresIt) {
    struct Case {
        SizeI client;
        PointD page;
        double width, height;
        int left, top;
    } cases[] = {
        {{200, 200}, {842, 595}, 192, 192 * 595.0 / 842, 4, 32},   // landscape: full width
        {{200, 200}, {595, 842}, 192 * 595.0 / 842, 192, 32, 4},   // portrait: full height
        {{300, 100}, {842, 595}, 92 * 842.0 / 595, 92, 84, 4},     // a wide overview: the height limits
        {{201, 151}, {400, 300}, 193, 144.75, 4, 3},               // equal shapes: the width rule
        {{200, 200}, {1224, 792}, 192, 192 * 792.0 / 1224, 4, 37},
    };
    for (const Case& c : cases) {
        const OverviewLayout layout = LayOutOverview(c.client, c.page);
        SCOPED_TRACE(std::to_string(c.client.width) + "x" + std::to_string(c.client.height));
        EXPECT_NEAR(layout.width, c.width, 1e-12);
        EXPECT_NEAR(layout.height, c.height, 1e-12);
        EXPECT_EQ(layout.leftMargin, c.left);
        EXPECT_EQ(layout.topMargin, c.top);
        EXPECT_EQ(layout.scroll, (PointI{-c.left, -c.top}));
        EXPECT_EQ(layout.documentPixelBounds, (RectI{0, 0, int(c.width), int(c.height)}));
        EXPECT_EQ(layout.viewSpace.right, std::trunc(c.width));
        // A uniform scale without translation that takes the page's far corner to (w, h).
        const PointD corner = Transform(c.page, layout.documentToView);
        EXPECT_NEAR(corner.x, c.width, 1e-9);
        EXPECT_NEAR(corner.y, c.height, 1e-9);
        EXPECT_EQ(layout.documentToView.tx, 0);
        EXPECT_EQ(layout.documentToView.b, 0);
        const PointD back = Transform(corner, layout.viewToDocument);
        EXPECT_NEAR(back.x, c.page.x, 1e-9);
        EXPECT_NEAR(back.y, c.page.y, 1e-9);
    }
}

TEST(OverviewLayout, APageOrClientWithoutRoomGivesTheEmptyLayout) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        SizeI client;
        PointD page;
    } cases[] = {
        {{200, 200}, {0, 595}},   {{200, 200}, {842, -1}}, {{200, 200}, {nan, 595}},
        {{200, 200}, {842, std::numeric_limits<double>::infinity()}},
        {{8, 200}, {842, 595}},   {{200, 8}, {842, 595}},  {{0, 0}, {842, 595}},
    };
    for (const Case& c : cases) {
        const OverviewLayout layout = LayOutOverview(c.client, c.page);
        EXPECT_EQ(layout.documentPixelBounds, (RectI{0, 0, 0, 0}));
        EXPECT_EQ(layout.scroll, (PointI{0, 0}));
        EXPECT_EQ(layout.documentToView, Matrix{});
    }
}

TEST(OverviewLayout, AClientPointGivesThePagePointUnderIt) {
    const OverviewLayout layout = LayOutOverview({200, 200}, {842, 595});
    const ViewSpaces spaces = SpacesOf(layout);
    const double perPixel = 842.0 / 192;
    struct Case {
        PointI client;
        PointD document;
    } cases[] = {
        {{4, 32}, {0, 0}},                                  // the page's top-left corner
        {{100, 100}, {96 * perPixel, 68 * perPixel}},       // about the middle
        {{0, 0}, {-4 * perPixel, -32 * perPixel}},          // the margin lies off the page
        {{196, 167}, {842, 135 * perPixel}},
    };
    for (const Case& c : cases) {
        const PointD d = spaces.ViewPixelToDocument(spaces.ClientToView(c.client));
        EXPECT_NEAR(d.x, c.document.x, 1e-9) << c.client.x << "," << c.client.y;
        EXPECT_NEAR(d.y, c.document.y, 1e-9) << c.client.x << "," << c.client.y;
    }
}

// The document view the overview recentres: a press near the page's corner keeps the window at
// the corner, a press in the middle centres the page point at the same zoom.
class RecordingWindow final : public IViewportWindow {
public:
    SizeI ClientSize() override { return {400, 300}; }
    double PixelsPerPoint() override { return 1; }
    PointD PageSize() override { return {842, 595}; }
    PointI SetScrollBars(const ScrollBar* h, const ScrollBar* v) override {
        if (h) horizontal = *h;
        if (v) vertical = *v;
        return {KeptPosition(horizontal), KeptPosition(vertical)};
    }
    void InvalidateClient() override {}
    void LaidOut(const PageLayout&) override {}
    void Scrolled() override {}
    void ZoomChanged() override {}
    ScrollBar horizontal, vertical;
};

TEST(OverviewLayout, APressRecentresTheDocumentViewAtItsZoom) {
    const ViewSpaces overview = SpacesOf(LayOutOverview({200, 200}, {842, 595}));
    RecordingWindow window;
    DocumentViewport viewport(window);
    viewport.ZoomTo(2, {0, 0});
    const auto recentre = [&](PointI client) {
        viewport.ZoomTo(viewport.Zoom(), overview.ViewPixelToDocument(overview.ClientToView(client)));
    };
    recentre({100, 100});
    EXPECT_EQ(viewport.Zoom(), 2);
    const PointD centre = viewport.Spaces().ViewPixelToDocument({viewport.ScrollPosition().x + 200, viewport.ScrollPosition().y + 150});
    EXPECT_NEAR(centre.x, 96 * 842.0 / 192, 0.5);
    EXPECT_NEAR(centre.y, 68 * 842.0 / 192, 0.5);
    recentre({5, 33});
    EXPECT_EQ(viewport.ScrollPosition(), (PointI{0, 0}));
}

TEST(OverviewDrag, RecentresOncePerNewPositionWhileTheButtonIsDown) {
    OverviewDrag drag;
    EXPECT_FALSE(drag.Move(10)) << "a move without a press";
    drag.Press();
    EXPECT_TRUE(drag.Move(10)) << "the press's own position";
    EXPECT_FALSE(drag.Move(10)) << "the same position again";
    EXPECT_TRUE(drag.Move(11));
    EXPECT_TRUE(drag.Move(10));
    drag.Release();
    EXPECT_FALSE(drag.Dragging());
    EXPECT_FALSE(drag.Move(12));
    drag.Press();
    EXPECT_TRUE(drag.Move(10)) << "a new press acts on the position of the last drag";
    EXPECT_TRUE(drag.Move(-1)) << "no position is special";
}

TEST(ZoomSlider, PositionsAndTextsOfZooms) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double zoom;
        int position;
        const char* text;
    } cases[] = {
        {1.0, 0, "100%"},     {0.5, -231, "50%"},    {2.0, 187, "200%"},    {10.0, 624, "1000%"},
        {40.0, 1000, "4000%"}, {0.05, -1000, "5%"},  {80.0, 1000, "8000%"}, {0.01, -1000, "1%"},
        {0.57, -187, "57%"},  {1.15, 37, "115%"},    {0.0, -1000, "0%"},    {-1.0, -1000, "0%"},
        {inf, 1000, "0%"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomSliderPosition(c.zoom), c.position) << c.zoom;
        EXPECT_EQ(ZoomPercentText(c.zoom), c.text) << c.zoom;
    }
    EXPECT_EQ(ZoomSliderPosition(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(ZoomSlider, ZoomsOfPositionsReachExactlyTheEnds) {
    EXPECT_EQ(ZoomOfSliderPosition(1000), 40.0);
    EXPECT_EQ(ZoomOfSliderPosition(-1000), 0.05);
    EXPECT_EQ(ZoomOfSliderPosition(0), 1.0);
    EXPECT_EQ(ZoomOfSliderPosition(5000), 40.0);
    EXPECT_EQ(ZoomOfSliderPosition(-5000), 0.05);
    EXPECT_NEAR(ZoomOfSliderPosition(500), std::sqrt(40.0), 1e-14);
    EXPECT_NEAR(ZoomOfSliderPosition(-500), std::sqrt(0.05), 1e-15);
}

TEST(ZoomSlider, EveryPositionsZoomGivesThePositionBack) {
    // The palette rewrites the slider from the view's new zoom after each move of the thumb: a
    // position that came back one short would pull the thumb back under the user's hand.
    int mismatches = 0, first = 0;
    for (int p = kZoomSliderMinimum; p <= kZoomSliderMaximum; ++p)
        if (ZoomSliderPosition(ZoomOfSliderPosition(p)) != p && mismatches++ == 0) first = p;
    EXPECT_EQ(mismatches, 0) << "first at " << first;
}

}  // namespace
