// The view window base's arithmetic: document, view and client coordinates with their rounding,
// the visible part of the page, and the printer-page boundaries over it.

#include "win/portable/ViewCoordinates.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using WinViews::Line;
using WinViews::Matrix;
using WinViews::PointD;
using WinViews::PointI;
using WinViews::RectD;
using WinViews::RectI;
using WinViews::ViewSpaces;

// 2 pixels a point, the page's corner at view (0, 0), scrolled by (30, 10); the page 200 x 100
// points is 400 x 200 pixels.
ViewSpaces Zoomed() {
    ViewSpaces spaces;
    spaces.documentToView = {2, 0, 0, 2, 0, 0};
    spaces.viewToDocument = {0.5, 0, 0, 0.5, 0, 0};
    spaces.scroll = {30, 10};
    spaces.documentPixelBounds = {0, 0, 400, 200};
    return spaces;
}

TEST(ViewCoordinates, DocumentToViewRoundsHalvesUpward) {
    ViewSpaces spaces;  // identity matrices
    struct Case {
        PointD document;
        PointI view;
    } cases[] = {{{2.5, -2.5}, {3, -2}}, {{2.49, -2.51}, {2, -3}}, {{-0.5, 0.5}, {0, 1}}, {{1e12, -1e12}, {2147483647, -2147483647 - 1}}};
    for (const Case& c : cases) EXPECT_EQ(spaces.DocumentToViewPixel(c.document), c.view) << c.document.x;
}

TEST(ViewCoordinates, TheThreeSpacesConvertBothWays) {
    const ViewSpaces spaces = Zoomed();
    EXPECT_EQ(spaces.ViewPixelToDocument({3, 5}), (PointD{1.5, 2.5}));
    EXPECT_EQ(spaces.DocumentToViewPixel({10.3, 20.2}), (PointI{21, 40}));
    EXPECT_EQ(spaces.DocumentToViewPixel({10.25, 20.25}), (PointI{21, 41}));  // 20.5 and 40.5 round up
    EXPECT_EQ(spaces.ViewRectToDocument({10, 20, 30, 40}), (RectD{5, 10, 15, 20}));
    // Corners keep their order: a rectangle given right to left stays so.
    EXPECT_EQ(spaces.DocumentRectToViewRect({15, 10, 5, 20}), (RectI{30, 20, 10, 40}));
    EXPECT_EQ(spaces.ViewToClient(PointI{100, 50}), (PointI{70, 40}));
    EXPECT_EQ(spaces.ClientToView(PointI{70, 40}), (PointI{100, 50}));
    EXPECT_EQ(spaces.ViewToClient(RectI{100, 50, 200, 60}), (RectI{70, 40, 170, 50}));
    EXPECT_EQ(spaces.ClientToView(RectI{70, 40, 170, 50}), (RectI{100, 50, 200, 60}));
    // A document rectangle to repaint: view (20, 40)-(60, 80), client (-10, 30)-(30, 70), grown by 3.
    EXPECT_EQ(spaces.InvalidationRect({10, 20, 30, 40}), (RectI{-13, 27, 33, 73}));
}

TEST(ViewCoordinates, TheVisibleRectangleIsThePagePartOfTheClient) {
    const ViewSpaces spaces = Zoomed();
    struct Case {
        RectI client;
        RectD visible;
    } cases[] = {
        // The client (600 x 300 at scroll 30, 10) covers view (30, 10)-(630, 310): the page's part
        // is (30, 10)-(400, 200).
        {{0, 0, 600, 300}, {15, 5, 200, 100}},
        // Inside the page: the client itself.
        {{0, 0, 100, 50}, {15, 5, 65, 30}},
        // Wholly beyond the page's right edge: the empty rectangle at the origin.
        {{400, 0, 500, 100}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(spaces.VisibleDocumentRect(c.client), c.visible) << c.client.left;
    EXPECT_EQ(spaces.VisibleCenter({0, 0, 600, 300}), (PointD{107.5, 52.5}));
}

TEST(PageBoundaries, LetterPagesOverADoubleWidePage) {
    // Pages of 612 x 792 points over a document of 1224 x 792, all of it needing drawing: lines at
    // x = 612 and x = 1224 down to y = 792, and one at y = 792 across to x = 1224. Only the first
    // lies inside the page; the others lie on its right and bottom edges.
    const std::vector<Line> lines = WinViews::PageBoundaryLines({612, 792}, {1224, 792}, {0, 0, 1224, 792}, Matrix{});
    const std::vector<Line> expected{{{612, 0}, {612, 792}}, {{1224, 0}, {1224, 792}}, {{0, 792}, {1224, 792}}};
    EXPECT_EQ(lines, expected);
    // Through a view of 0.5 pixel a point shifted by 10: the same lines, scaled and rounded half away
    // from zero (306, 612, 396).
    const std::vector<Line> scaled =
        WinViews::PageBoundaryLines({612, 792}, {1224, 792}, {0, 0, 1224, 792}, Matrix{0.5, 0, 0, 0.5, 10, 10});
    const std::vector<Line> scaledExpected{{{316, 10}, {316, 406}}, {{622, 10}, {622, 406}}, {{10, 406}, {622, 406}}};
    EXPECT_EQ(scaled, scaledExpected);
}

TEST(PageBoundaries, OnlyTheLinesNearTheDrawnPartAreDrawn) {
    // Pages of 100 x 100 over a document of 1000 x 1000; only (450, 450)-(520, 470) needs drawing:
    // columns trunc(4.5) - 1 = 3 to ceil(5.2) + 1 = 7, rows 3 to ceil(4.7) + 1 = 6.
    const auto lines = WinViews::PageBoundaryLines({100, 100}, {1000, 1000}, {450, 450, 520, 470}, Matrix{});
    ASSERT_EQ(lines.size(), 5u + 4u);
    EXPECT_EQ(lines.front(), (Line{{300, 0}, {300, 600}}));
    EXPECT_EQ(lines[4], (Line{{700, 0}, {700, 600}}));
    EXPECT_EQ(lines[5], (Line{{0, 300}, {700, 300}}));
    EXPECT_EQ(lines.back(), (Line{{0, 600}, {700, 600}}));
    // Near the page's corner no line at 0: the first is the first page's far edge.
    const auto corner = WinViews::PageBoundaryLines({100, 100}, {1000, 1000}, {0, 0, 30, 30}, Matrix{});
    ASSERT_FALSE(corner.empty());
    EXPECT_EQ(corner.front().from.x, 100);
}

TEST(PageBoundaries, WithoutAPrinterNoLineReachesAWindow) {
    const double none = WinViews::kNoPrinterPageSize;
    for (const Line& line : WinViews::PageBoundaryLines({none, none}, {1224, 792}, {0, 0, 1224, 792}, Matrix{2, 0, 0, 2, 0, 0})) {
        EXPECT_TRUE(line.from.x >= (1 << 30) || line.from.y >= (1 << 30));
        EXPECT_TRUE(line.to.x >= (1 << 30) || line.to.y >= (1 << 30));
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(WinViews::PageBoundaryLines({nan, 792}, {1224, 792}, {0, 0, 1224, 792}, Matrix{}).empty());
    EXPECT_TRUE(WinViews::PageBoundaryLines({0, 792}, {1224, 792}, {0, 0, 1224, 792}, Matrix{}).empty());
    EXPECT_TRUE(WinViews::PageBoundaryLines({612, -1}, {1224, 792}, {0, 0, 1224, 792}, Matrix{}).empty());
    EXPECT_TRUE(WinViews::PageBoundaryLines({1e-9, 1e-9}, {1224, 792}, {0, 0, 1224, 792}, Matrix{}).empty());
}

}  // namespace
