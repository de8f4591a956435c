// The draw context builder: each part once, the complete set required, the scaled fields.

#include "graphics/drawcontext/DrawContext.h"
#include "graphics/logging/LoggingGraphicsPort.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

// Compares without a tolerance. The coordinates used here are small whole numbers, which a double
// holds exactly.
void ExpectRect(const Rect2& r, double x0, double y0, double x1, double y1) {
    EXPECT_EQ(r.x0, x0);
    EXPECT_EQ(r.y0, y0);
    EXPECT_EQ(r.x1, x1);
    EXPECT_EQ(r.y1, y1);
}

// Every required part set, the device and the visible rectangles left out.
DrawContextBuilder Required() {
    // The parts have different values, so two swapped fields would show. The drawn view rectangle
    // is plainly half of the document one (10, 20, 30, 40 becomes 5, 10, 15, 20), without the 1
    // and 2 that the matrix also carries. The tests can therefore tell that the builder keeps the
    // given rectangles and does not derive one from the other.
    DrawContextBuilder b;
    b.SetDocumentSpace(Rect2(0, 0, 600, 800))
        .SetViewSpace(Rect2(0, 0, 300, 400))
        .SetViewRectNeedingDrawnDocumentSpace(Rect2(10, 20, 30, 40))
        .SetViewRectNeedingDrawnViewSpace(Rect2(5, 10, 15, 20))
        .SetDocumentToViewMatrix(GraphicsMatrix(0.5, 0, 0, 0.5, 1, 2));
    return b;
}

TEST(DrawContextBuilder, BuildsWithoutDeviceAndVisibleRectangles) {
    const DrawContext c = Required().Build();
    EXPECT_FALSE(c.device);
    EXPECT_FALSE(c.hasVisibleRects);
    // Without a device the scale is 1, which is why each scaled field below is expected to equal
    // its unscaled partner.
    EXPECT_EQ(c.screenScale, 1);
    ExpectRect(c.documentSpace, 0, 0, 600, 800);
    ExpectRect(c.documentSpaceScaled, 0, 0, 600, 800);
    ExpectRect(c.viewSpace, 0, 0, 300, 400);
    ExpectRect(c.viewRectNeedingDrawnDocumentSpace, 10, 20, 30, 40);
    ExpectRect(c.viewRectNeedingDrawnViewSpace, 5, 10, 15, 20);
    ExpectRect(c.viewRectNeedingDrawnViewSpaceScaled, 5, 10, 15, 20);
    EXPECT_EQ(c.documentToViewMatrix, GraphicsMatrix(0.5, 0, 0, 0.5, 1, 2));
    EXPECT_EQ(c.documentToViewMatrixScaled, c.documentToViewMatrix);
    // Rectangles that were left out come back as zeros. Only hasVisibleRects tells them from a
    // visible area that was really given as empty.
    for (const Rect2* r : {&c.viewVisibleDocumentSpace, &c.viewVisibleViewSpace, &c.viewVisibleViewSpaceScaled})
        ExpectRect(*r, 0, 0, 0, 0);
}

TEST(DrawContextBuilder, BuildsWithDeviceAndVisibleRectangles) {
    // The context keeps a plain pointer to this port, so the port has to outlive it. The callback
    // drops the log text, which is not examined here.
    LoggingGraphicsPort port([](const UTF8String&) {});
    DrawContextBuilder b = Required();
    b.SetHDC(DrawDevice{&port, 2.5}).SetViewVisibleDocumentSpace(Rect2(1, 2, 3, 4)).SetViewVisibleViewSpace(Rect2(5, 6, 7, 8));
    const DrawContext c = b.Build();
    EXPECT_EQ(c.device.port, &port);
    EXPECT_EQ(c.device.pixelsPerPoint, 2.5);
    EXPECT_TRUE(c.hasVisibleRects);
    // With a device the scale comes from CoreUI instead of the fixed 1.
    EXPECT_EQ(c.screenScale, CoreUI::ResetScreenResolutionScale());
    ExpectRect(c.viewVisibleDocumentSpace, 1, 2, 3, 4);
    ExpectRect(c.viewVisibleViewSpace, 5, 6, 7, 8);
    // The scaled rectangle is expected unchanged, so this holds for a screen scale of 1. It also
    // shows that the 2.5 pixels per point of the device do not enter into it.
    ExpectRect(c.viewVisibleViewSpaceScaled, 5, 6, 7, 8);
    // The builder is unchanged and builds again.
    EXPECT_EQ(b.Build().device.port, &port);
}

// Returns a marker text when nothing is thrown, so a setter that wrongly accepts a second value
// fails the comparison with its expected message. Exceptions not derived from std::exception pass
// through and fail the test.
std::string Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

TEST(DrawContextBuilder, EachPartOnceAndTheFirstValueStays) {
    // Each row pairs the refusal text with a second call of one setter. The nines differ from all
    // the values set first, so an overwrite would be visible. The device row sets an empty device
    // over an empty one: whether a part was set is remembered apart from its value.
    const struct {
        const char* message;
        std::function<void(DrawContextBuilder&)> set;
    } parts[] = {
        {"Setting HDC twice in DrawContext", [](DrawContextBuilder& b) { b.SetHDC(DrawDevice{}); }},
        {"Setting documentSpace twice in DrawContext", [](DrawContextBuilder& b) { b.SetDocumentSpace(Rect2(9, 9, 9, 9)); }},
        {"Setting viewSpace twice in DrawContext", [](DrawContextBuilder& b) { b.SetViewSpace(Rect2(9, 9, 9, 9)); }},
        {"Setting fViewRectNeedingDrawnDocumentSpace twice in DrawContext",
         [](DrawContextBuilder& b) { b.SetViewRectNeedingDrawnDocumentSpace(Rect2(9, 9, 9, 9)); }},
        {"Setting viewRectNeedingDrawnViewSpace twice in DrawContext",
         [](DrawContextBuilder& b) { b.SetViewRectNeedingDrawnViewSpace(Rect2(9, 9, 9, 9)); }},
        {"Setting viewVisibleDocumentSpace twice in DrawContext",
         [](DrawContextBuilder& b) { b.SetViewVisibleDocumentSpace(Rect2(9, 9, 9, 9)); }},
        {"Setting viewVisibleViewSpace twice in DrawContext",
         [](DrawContextBuilder& b) { b.SetViewVisibleViewSpace(Rect2(9, 9, 9, 9)); }},
        {"Setting documentToViewMatrix twice in DrawContext",
         [](DrawContextBuilder& b) { b.SetDocumentToViewMatrix(GraphicsMatrix(9, 9, 9, 9, 9, 9)); }},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.message);
        // Starts afresh for every row with all eight parts set, five from Required and three on
        // the next line, so whichever setter the row calls is the second call for that part.
        DrawContextBuilder b = Required();
        b.SetHDC(DrawDevice{}).SetViewVisibleDocumentSpace(Rect2(1, 1, 1, 1)).SetViewVisibleViewSpace(Rect2(1, 1, 1, 1));
        EXPECT_EQ(Message([&] { part.set(b); }), part.message);
        const DrawContext c = b.Build();  // still complete, with the first values
        ExpectRect(c.viewSpace, 0, 0, 300, 400);
        ExpectRect(c.viewVisibleViewSpace, 1, 1, 1, 1);
        EXPECT_EQ(c.documentToViewMatrix, GraphicsMatrix(0.5, 0, 0, 0.5, 1, 2));
    }
}

TEST(DrawContextBuilder, IncompleteSpecificationsAreRefused) {
    const std::string incomplete = "Not a complete DrawContext specification";
    // Each entry sets one required part; a part is omitted by not running its entry. A new
    // required part needs an entry here, or the builds below would be refused for the wrong
    // reason.
    const std::function<void(DrawContextBuilder&)> omissions[] = {
        [](DrawContextBuilder& b) { b.SetDocumentToViewMatrix(GraphicsMatrix()); },
        [](DrawContextBuilder& b) { b.SetDocumentSpace(Rect2(0, 0, 1, 1)); },
        [](DrawContextBuilder& b) { b.SetViewSpace(Rect2(0, 0, 1, 1)); },
        [](DrawContextBuilder& b) { b.SetViewRectNeedingDrawnDocumentSpace(Rect2(0, 0, 1, 1)); },
        [](DrawContextBuilder& b) { b.SetViewRectNeedingDrawnViewSpace(Rect2(0, 0, 1, 1)); },
    };
    // Each required part in turn left out: all the others set.
    for (std::size_t skip = 0; skip < std::size(omissions); ++skip) {
        // With skip 0, entries 1 to 4 run and the matrix is the missing part; with skip 4 it is
        // the drawn view rectangle.
        DrawContextBuilder b;
        for (std::size_t i = 0; i < std::size(omissions); ++i)
            if (i != skip) omissions[i](b);
        try {
            b.Build();
            // ADD_FAILURE records the failure and goes on, so the remaining omissions are still
            // tried.
            ADD_FAILURE() << "built without part " << skip;
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), incomplete);
        }
    }
    // One visible rectangle without the other.
    for (const bool documentSide : {true, false}) {
        // The visible rectangles are optional only as a pair, since the context has one flag for
        // both. Either of them alone is refused like a missing required part.
        DrawContextBuilder b = Required();
        if (documentSide) b.SetViewVisibleDocumentSpace(Rect2(0, 0, 1, 1));
        else b.SetViewVisibleViewSpace(Rect2(0, 0, 1, 1));
        EXPECT_THROW(b.Build(), std::invalid_argument);
    }
}

}  // namespace
