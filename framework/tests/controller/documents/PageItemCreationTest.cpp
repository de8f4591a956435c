// Creating page items: where they go in the stack, what they hold, and what a refusal leaves.

#include "DocumentsTestSupport.h"

#include "controller/documents/DocumentController.h"

#include "document/file/LumDocument.h"
#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/PlacedImage.h"
#include "document/pageitems/TextPageItem.h"
#include "document/undo/ModelTransactionManager.h"

#include "runtime/persist/PreferenceStore.h"

namespace {

using namespace DocumentsTest;

// Starts each test with an empty error queue and fails it if a message is left at the end. A test
// that provokes a refusal therefore has to take the message itself, which also stops an unexpected
// second error from going unnoticed.
class PageItemCreationTest : public testing::Test {
protected:
    void SetUp() override { TakeErrors(); }
    void TearDown() override { EXPECT_TRUE(TakeErrors().empty()); }
};

TEST_F(PageItemCreationTest, AddMapPutsANewMapInFrontAtTheNewMapScale) {
    const auto model = NewDocument(1000, 1000);
    AddSquare(model, 'A', Rect2(10, 10, 60, 60));
    // Counted after the square is in, since AddSquare commits a transaction of its own; the
    // comparison at the end then measures the controller's command alone.
    const std::size_t undoBefore = UndoCount(model);
    DocumentController controller(model);
    ASSERT_TRUE(controller.AddMap(1, UTF8String("Mercator"), 0, 2.0)) << testing::PrintToString(TakeErrors());
    EXPECT_EQ(Order(model), "MA");
    const auto& map = dynamic_cast<TestMap&>(*TopGroup(model)->GetChild(0));
    // The expected scale is written to five decimals, so the tolerance is half a unit of the last
    // one. Multiplied by 2.5 that rounding can reach 1.25e-5, which is why the linear check at the
    // end allows 2e-5.
    EXPECT_NEAR(map.Scale(), 1.26872, 5e-6);
    ASSERT_NE(map.Settings(), nullptr);
    EXPECT_EQ(map.Settings()->fProjectionName.s, "Mercator");
    EXPECT_EQ(map.Settings()->fKind, MapPageItemChurnDescriptor::kRasterDatabases);
    EXPECT_EQ(UndoCount(model), undoBefore + 1);
    // The scale follows the resolution preference linearly.
    EXPECT_NEAR(DocumentController::NewMapScale(2.0, 2.5), 2.5 * 1.26872, 2e-5);
}

TEST_F(PageItemCreationTest, AnUnknownProjectionAddsNothing) {
    const auto model = NewDocument(1000, 1000);
    const std::string before = Fingerprint(model);
    DocumentController controller(model);
    EXPECT_FALSE(controller.AddMap(1, UTF8String("no such projection"), 0, 2.0));
    EXPECT_EQ(TakeErrors().size(), 1u);
    // The refusal must leave neither content nor an undo step. The count can be compared with zero
    // because NewDocument clears the history.
    EXPECT_EQ(Fingerprint(model), before);
    EXPECT_EQ(UndoCount(model), 0u);
}

TEST_F(PageItemCreationTest, TestPageItemsAreAppendedBehindAndGrowASmallPage) {
    // One side is below both minimums and one is above them: 300 grows to 600 x 400, while 1275
    // stays 1275 x 1275.
    for (const double side : {300.0, 1275.0}) {
        const auto model = NewDocument(side, side);
        AddSquare(model, 'A', Rect2(10, 10, 60, 60));
        DocumentController controller(model);
        ASSERT_TRUE(controller.AddTestPageItems());
        const Vector2 size = dynamic_cast<ILumDocument&>(*model->GetRoot()).GetSize();
        EXPECT_EQ(size.x, std::max(side, 600.0));
        EXPECT_EQ(size.y, std::max(side, 400.0));
        const auto members = TopGroup(model)->GetChildren();
        // The square is member 0, the next three items are members 1 to 3, and the last eighteen
        // are members 4 to 21. The indexes below depend on this layout.
        ASSERT_EQ(members.size(), 1u + 3 + 18);
        EXPECT_EQ(Order(model).substr(0, 1), "A");
        const auto& blue = dynamic_cast<ColoredPoly&>(*members[3]);
        EXPECT_EQ(blue.GetColor(), 0x0000FFu);
        // The far corner lies 100 mm in, 100 * 72 / 25.4 = 283.46 points, and the near one 72
        // points before it, so the side is one inch. The order of the corners is part of the
        // comparison.
        const std::vector<Vector2> corners = {{211.46456692913387, 211.46456692913387},
                                              {211.46456692913387, 283.46456692913387},
                                              {283.46456692913387, 283.46456692913387},
                                              {283.46456692913387, 211.46456692913387}};
        EXPECT_EQ(blue.GetPoints(), corners);
        // The first text of the right column starts 300 mm across and 100 mm down.
        const Rect2 text = BoundsOf(members[4 + 9]);
        // 300 mm is about 850.39 points, so on the smaller page this text starts beyond the grown
        // width of 600.
        EXPECT_NEAR(text.x0, 300 * 72 / 25.4, 1e-9);
        EXPECT_NEAR(text.y0, 100 * 72 / 25.4, 1e-9);
        EXPECT_NE(dynamic_cast<TextPageItem*>(members[4 + 17].get()), nullptr);
    }
}

TEST_F(PageItemCreationTest, PlacedImagesGoInFrontAndRefusalsLeaveNoEmptyItem) {
    const auto model = NewDocument(1000, 1000);
    // Placed before the images, so the map must end up as the last of the three members if each
    // image really goes to the front.
    const auto map = AddMap(model, Vector2(10, 10), 1);
    DocumentController controller(model);
    ASSERT_TRUE(controller.PlaceImage(UTF8String(kSmallJpeg)));
    ASSERT_TRUE(controller.PlaceImage(UTF8String(kWideTiff)));
    const auto members = TopGroup(model)->GetChildren();
    ASSERT_EQ(members.size(), 3u);
    // The newest in front, sized by its pixels at its resolution (600 pixels at 300 per inch).
    EXPECT_NEAR(BoundsOf(members[0]).x1 - BoundsOf(members[0]).x0, 144, 1e-9);
    EXPECT_EQ(members[2], map);

    // Taken once, ahead of all four refusals; the comparison at the end shows that none of them
    // changed the stored document.
    const std::string before = Fingerprint(model);
    // A C++ header serves as a file that exists but holds no image.
    EXPECT_FALSE(controller.PlaceImage(UTF8String("framework/tests/controller/documents/DocumentsTestSupport.h")));
    EXPECT_EQ(TakeErrors().size(), 1u);
    EXPECT_FALSE(controller.AddLayerToPlacedImage(map, UTF8String(kSmallJpeg)));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Can only add layers to images."});
    // Member 0 is the image made from this same TIFF, so the file is already one of its layers.
    EXPECT_FALSE(controller.AddLayerToPlacedImage(members[0], UTF8String(kWideTiff)));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"The file is already a layer in the image"});
    EXPECT_FALSE(controller.SetPlacedImageResolution(map, 1, 1));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Can only set resolution for images."});
    EXPECT_EQ(Fingerprint(model), before);
}

TEST_F(PageItemCreationTest, MapAttributesAreAllOrNothing) {
    const auto model = NewDocument(1000, 1000);
    const auto first = AddMap(model, Vector2(10, 10), 1);
    const auto second = AddMap(model, Vector2(10, 100), 1);
    const auto square = AddSquare(model, 'A', Rect2(10, 10, 20, 20));
    DocumentController controller(model);
    const MapAttribute::Values bigger = {{MapAttribute::kNominalScale, std::any(2.0)}};
    // The square comes last on purpose: a command that applied the value while still checking the
    // list would already have changed both maps when it reached the square.
    EXPECT_FALSE(controller.SetMapAttributes({first, second, square}, bigger));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{DocumentController::kNoMapSettingsText});
    EXPECT_EQ(first->Scale(), 1);
    EXPECT_EQ(second->Scale(), 1);
    ASSERT_TRUE(controller.SetMapAttributes({first, second}, bigger));
    EXPECT_EQ(second->Scale(), 2);
    // A change that shrinks a map out of the area is refused by the area check.
    const auto corner = AddMap(model, Vector2(1, 1), 1);
    // At scale 0.01 the box would shrink to 1 x 0.5 points, from (1, 1) to (2, 1.5).
    EXPECT_FALSE(controller.ChangeMapSettings(corner, {{MapAttribute::kNominalScale, std::any(0.01)}}));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{DocumentController::kLeavesAreaText});
    EXPECT_EQ(corner->Scale(), 1);
}

TEST_F(PageItemCreationTest, RedrawIsRefusedBeforeAnyPictureIsDiscarded) {
    const auto model = NewDocument(100, 100);
    const auto map = AddMap(model, Vector2(10, 10), 0.5);
    DocumentController controller(model);
    // The map's box runs from (10, 10) to (60, 35), inside the 100 x 100 page, so this first
    // redraw is accepted and counted.
    ASSERT_TRUE(controller.RedrawObjects({map}));
    EXPECT_EQ(map->redraws, 1);
    // The move itself succeeds and takes the box to x 510 to 560, wholly off the page.
    ASSERT_TRUE(controller.MoveObjects({map}, Vector2(500, 0), true));
    EXPECT_FALSE(controller.RedrawObjects({map}));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{DocumentController::kLeavesAreaText});
    // Still 1: the refused command returned without reaching the map's Redraw.
    EXPECT_EQ(map->redraws, 1);
}

}  // namespace
