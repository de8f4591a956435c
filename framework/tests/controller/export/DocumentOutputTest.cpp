// Collecting a document's rendered layers: the walk's order and selection, what each kind of page
// item hands over, and the content extent of a list of entries.

#include "ExportTestSupport.h"

#include "tiles/image/SwappedTiledImage.h"

namespace {

using namespace ExportTest;

class DocumentOutputTest : public ExportFixture {};

std::vector<double> Lefts(const std::vector<DocumentOutput::Entry>& entries) {
    std::vector<double> lefts;
    for (const auto& e : entries) lefts.push_back(e.rect.x0);
    return lefts;
}

TEST_F(DocumentOutputTest, TheWalkGoesFromTheBackToTheFrontThroughGroups) {
    // Stacking order: position 0 is the front. Items are told apart by their left edges.
    Poly(0xFF0000, Rect2(1, 0, 2, 1));  // front
    auto group = Add<LumPageItemGroup>();
    Poly(0x00FF00, Rect2(2, 0, 3, 1), group);
    Poly(0x0000FF, Rect2(3, 0, 4, 1), group);
    Poly(0xFFFFFF, Rect2(4, 0, 5, 1));  // back
    const auto collected = DocumentOutput::Collect(model, {});
    EXPECT_EQ(Lefts(collected.entries), (std::vector<double>{4, 3, 2, 1}));
    for (const auto& e : collected.entries) {
        ASSERT_TRUE(e.image);
        EXPECT_EQ(e.image->Width(), 1u);
        EXPECT_FALSE(e.displayList);
    }
}

TEST_F(DocumentOutputTest, ASelectionTakesItsItemsAndEverythingInsideItsGroups) {
    auto front = Poly(0xFF0000, Rect2(1, 0, 2, 1));
    auto group = Add<LumPageItemGroup>();
    auto inner = Poly(0x00FF00, Rect2(2, 0, 3, 1), group);
    Poly(0x0000FF, Rect2(3, 0, 4, 1), group);
    auto emptyGroup = Add<LumPageItemGroup>();
    Add<LumPageItemGroup>(emptyGroup);
    auto undrawnText = Add<TextPageItem>(emptyGroup);  // no content: nothing rendered
    struct Case {
        std::vector<std::shared_ptr<ModelObject>> selection;
        std::vector<double> lefts;
    };
    const Case cases[] = {
        {{group}, {3, 2}},
        {{inner}, {2}},
        {{front, inner}, {2, 1}},
        {{emptyGroup}, {}},
        {{}, {3, 2, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(Lefts(DocumentOutput::Collect(model, c.selection).entries), c.lefts);
}

TEST_F(DocumentOutputTest, RenderedItemsHandOverTheirImagesAndRecordings) {
    auto placed = Placed("placed-600x300-300dpi.tif", Vector2(20, 30));
    auto text = Text("Export", 24, Vector2(10, 200));
    auto art = Art(Rect2(300, 300, 400, 350));
    const auto entries = DocumentOutput::Collect(model, {}).entries;
    ASSERT_EQ(entries.size(), 3u);
    // The walk starts at the back: the art was added last.
    EXPECT_TRUE(entries[0].displayList);
    EXPECT_EQ(entries[0].rect.x0, 300);
    EXPECT_EQ(entries[0].image->Width(), 100u);
    EXPECT_TRUE(entries[1].displayList);
    EXPECT_EQ(entries[1].rect.x0, 10);
    EXPECT_FALSE(entries[2].displayList);
    EXPECT_EQ(entries[2].image->Width(), 600u);
    EXPECT_EQ(entries[2].rect.x0, 20);
    EXPECT_EQ(entries[2].rect.x1, 20 + 144);
}

std::shared_ptr<ITiledImage> Blank(std::uint32_t bytes, std::uint32_t width, std::uint32_t height) {
    static const TiledImageFactory factory = MakeTemporaryTiledImageFactory();
    return factory(bytes, 4, width, height);
}

TEST(ContentExtent, KeepsTheLargestBitsAndTheFinestResolutionApart) {
    struct Case {
        std::vector<DocumentOutput::Entry> entries;
        bool rectSet;
        Rect2 rect;
        bool images;
        std::uint32_t bits;
        double resolution;
    };
    const Case cases[] = {
        {{}, false, Rect2(0, 0, 0, 0), false, 8, 1.0},
        // 16 bits from one entry, the finer resolution from the other.
        {{{Rect2(0, 0, 50, 10), Blank(1, 100, 20), nullptr}, {Rect2(-5, 3, 20, 40), Blank(2, 25, 37), nullptr}},
         true, Rect2(-5, 0, 50, 40), true, 16, 2.0},
        // A coloured polygon of 200 x 100 points: 1 / 200 pixel a point.
        {{{Rect2(0, 0, 200, 100), Blank(1, 1, 1), nullptr}}, true, Rect2(0, 0, 200, 100), true, 8, 1.0 / 200},
        // Entries without images widen the rectangle only.
        {{{Rect2(7, 8, 9, 10), nullptr, nullptr}}, true, Rect2(7, 8, 9, 10), false, 8, 1.0},
        // A rectangle without width gives no resolution; its image's bits still count.
        {{{Rect2(5, 0, 5, 10), Blank(2, 30, 30), nullptr}, {Rect2(0, 0, 10, 10), Blank(1, 30, 30), nullptr}},
         true, Rect2(0, 0, 10, 10), true, 16, 3.0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        DocumentOutput::ContentExtent extent;
        extent.AddAll(c.entries);
        EXPECT_EQ(extent.rectSet, c.rectSet) << i;
        EXPECT_EQ(Rect2(extent.left, extent.top, extent.right, extent.bottom), c.rect) << i;
        EXPECT_EQ(extent.imagesSeen, c.images) << i;
        EXPECT_EQ(extent.bitsPerChannel, c.bits) << i;
        EXPECT_DOUBLE_EQ(extent.resolution, c.resolution) << i;
    }
}

}  // namespace
