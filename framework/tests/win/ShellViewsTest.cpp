// The facade's views: a view of a held document, its matrices, and the page items painted into
// pixels for any view rectangle.

#include "win/portable/ShellFacade.h"

#include "support/HeldDocuments.h"
#include "support/PageFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ShellViews = HeldDocuments;

TEST_F(ShellViews, AViewKeepsItsMatricesAndThePagesSize) {
    ASSERT_TRUE(PageFixtures::WriteDocument(Path("page.lum3"), 300, 200, {}));
    const ShellFacade::DocumentId document = Open(Path("page.lum3"));
    EXPECT_EQ(ShellFacade::OpenView(document + 100, {}), 0);
    const ShellFacade::ViewId view = ShellFacade::OpenView(document, {});
    ASSERT_NE(view, 0);
    EXPECT_EQ(ShellFacade::PageBounds(view), (WinViews::RectD{0, 0, 300, 200}));
    ShellFacade::SetViewMatrix(view, {2, 0, 0, 2, 10, 20});
    WinViews::Matrix toView, toDocument;
    ASSERT_TRUE(ShellFacade::ViewMatrices(view, toView, toDocument));
    EXPECT_EQ(toView, (WinViews::Matrix{2, 0, 0, 2, 10, 20}));
    EXPECT_EQ(toDocument, (WinViews::Matrix{0.5, 0, 0, 0.5, -5, -10}));
    ShellFacade::CloseView(view);
    EXPECT_FALSE(ShellFacade::ViewMatrices(view, toView, toDocument));
}

TEST_F(ShellViews, PageItemsArePaintedWhereTheAreaSeesThem) {
    // Red in front of blue; at half a pixel a point the red lies on view pixels (10, 10)-(50, 30).
    ASSERT_TRUE(PageFixtures::WriteDocument(Path("items.lum3"), 300, 200,
                                            {{0xFF0000, 20, 20, 100, 60}, {0x0000FF, 80, 40, 200, 100}}));
    const ShellFacade::DocumentId document = Open(Path("items.lum3"));
    const ShellFacade::ViewId view = ShellFacade::OpenView(document, {});
    ShellFacade::SetViewMatrix(view, {0.5, 0, 0, 0.5, 0, 0});
    struct Case {
        WinViews::RectI area;
        int x, y;  // a view pixel
        std::uint32_t pixel;
    } cases[] = {
        {{0, 0, 150, 100}, 30, 20, 0xFFFF0000},   // red
        {{0, 0, 150, 100}, 45, 25, 0xFFFF0000},   // red over blue
        {{0, 0, 150, 100}, 80, 40, 0xFF0000FF},   // blue
        {{0, 0, 150, 100}, 5, 5, 0},              // nothing
        {{25, 15, 95, 55}, 30, 20, 0xFFFF0000},   // the same pixels in an area further in
        {{25, 15, 95, 55}, 80, 40, 0xFF0000FF},
        {{60, 36, 70, 46}, 65, 40, 0xFF0000FF},   // an area inside one item
    };
    for (const Case& c : cases) {
        ShellFacade::PaintRequest request;
        request.area = c.area;
        request.visible = c.area;
        request.viewSpace = {0, 0, 150, 100};
        std::vector<std::uint32_t> pixels(std::size_t(c.area.right - c.area.left) * std::size_t(c.area.bottom - c.area.top), 7);
        ASSERT_TRUE(ShellFacade::PaintPageItems(view, request, pixels.data()));
        const std::size_t at = std::size_t(c.y - c.area.top) * std::size_t(c.area.right - c.area.left) + std::size_t(c.x - c.area.left);
        EXPECT_EQ(pixels[at], c.pixel) << "(" << c.x << ", " << c.y << ") in an area from " << c.area.left;
    }
    ShellFacade::PaintRequest empty;
    std::uint32_t none = 0;
    EXPECT_FALSE(ShellFacade::PaintPageItems(view, empty, &none));
    ShellFacade::CloseView(view);
}

}  // namespace
