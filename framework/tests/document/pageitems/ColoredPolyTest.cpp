// The coloured polygon: its stored form byte for byte, what it refuses to read, its rectangle,
// its description, its move under undo and its exported picture.

#include "PageItemTestSupport.h"

#include "document/pageitems/ColoredPoly.h"
#include "document/pageitems/DrawContext.h"
#include "document/pageitems/LayerSink.h"

#include "graphics/logging/LoggingGraphicsPort.h"
#include "imaging/tiling/TiledImage.h"

#include <gtest/gtest.h>

namespace {

using namespace DocumentTest;

// Checks a coloured polygon item against bytes built by hand, geometry worked out by hand, logged
// drawing calls and a sink that records exported layers. Fill gives the item one known triangle
// and Stored builds the bytes that triangle must be written as, so the two have to change
// together. Written and ReadInto carry an item to and from such bytes, ReadInto returning the
// error text. Fill adds corners to those already there, so a test that needs an empty polygon
// again calls SetUp, which swaps in a new one.
class ColoredPolys : public ModelFixture {
protected:
    void SetUp() override {
        // The base comes first, because the polygon is created from the model it sets up.
        ModelFixture::SetUp();
        poly = std::dynamic_pointer_cast<ColoredPoly>(model->CreateObject("CPoly"));
        ASSERT_NE(poly, nullptr);
    }
    // Colour 0x00FF8000 and three corners, in the tree.
    void Fill() {
        // Owner, colour and corners go into one transaction and so form one undo step.
        Commit([&] {
            poly->SetOwner(root);
            poly->SetColor(0x00FF8000);
            for (Vector2 p : {Vector2(1, 2), Vector2(3.5, -4), Vector2(0, 10)}) poly->AddPoint(p);
        });
    }
    // The two versions can be set apart so that a test can spoil just one of them; 0x3000001 is
    // what the error text prints as 3.0.0.1.
    static PageItemBytes Stored(std::uint32_t objectVersion = 0x3000000, std::uint32_t vectorVersion = 0x3000000) {
        PageItemBytes bytes;
        bytes.Version(objectVersion).U32(0x00FF8000);
        // The corner count is written as 64 bits and has to agree with the three points appended
        // after it.
        bytes.Tag(1).Version(vectorVersion).Tag(19).Raw(std::uint64_t{3}).U8(1);
        return bytes.Point(1, 2).Point(3.5, -4).Point(0, 10);
    }

    std::shared_ptr<ColoredPoly> poly;
};

TEST_F(ColoredPolys, StoredFormIsTheLayoutByteForByteAndReadsBack) {
    Fill();
    const auto expected = Stored().bytes();
    EXPECT_EQ(Written(*poly), expected);
    EXPECT_EQ(Committed(LUM_TEST_DATA_DIR "/cpoly.bin", expected), expected);
    // The copy is never given an owner; reading does not need one.
    const auto copy = std::dynamic_pointer_cast<ColoredPoly>(model->CreateObject("CPoly"));
    EXPECT_EQ(ReadInto(*copy, expected), "no error");
    EXPECT_EQ(copy->GetColor(), 0x00FF8000u);
    EXPECT_EQ(copy->GetPoints(), poly->GetPoints());
    EXPECT_EQ(Written(*copy), expected);
}

TEST_F(ColoredPolys, ANewOneIsBlackWithoutCorners) {
    EXPECT_EQ(poly->GetColor(), 0u);
    EXPECT_TRUE(poly->GetPoints().empty());
    PageItemBytes empty;
    // An empty corner list still writes its vector header, with a count of zero.
    empty.Version().U32(0).VectorHeader(19, 0);
    EXPECT_EQ(Written(*poly), empty.bytes());
}

TEST_F(ColoredPolys, RefusesOtherVersionsAndTags) {
    const std::string newer = "Found unexpected object version 3.0.0.1.  You may need a newer version of Lumora to read this data.";
    PageItemBytes wrongTag;
    // The colour is tagged as a signed integer where an unsigned one is expected, so reading stops
    // at the tag.
    wrongTag.Version().I32(7);
    const auto whole = Stored().bytes();
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::string error;
    } cases[] = {
        {"object version", Stored(0x3000001).bytes(), newer},
        {"vector version", Stored(0x3000000, 0x3000001).bytes(), newer},
        {"colour as int32", wrongTag.bytes(), "Error reading object stream.  Found type(int32_t) but expected type(uint32_t)."},
        {"cut short", std::vector<std::uint8_t>(whole.begin(), whole.end() - 3),
         "Read past end of memory stream"},
    };
    for (const auto& c : cases) {
        Fill();
        EXPECT_EQ(ReadInto(*poly, c.bytes), c.error) << c.what;
        // A failed read leaves the item as it was.
        EXPECT_EQ(Written(*poly), Stored().bytes()) << c.what;
        // A new polygon for the next case: this one keeps its corners, and another Fill would make
        // six of them.
        SetUp();
    }
}

// Without corners the rectangle is the single point (0, 0), which hits because the edges count as
// inside. The comparison has no tolerance, so even 1e-300 away misses.
TEST_F(ColoredPolys, BoundsAreTheCornersRectangleAndHitTestingUsesIt) {
    EXPECT_EQ(poly->Bounds(), Rect2(0, 0, 0, 0));
    EXPECT_TRUE(poly->HitTest({0, 0}));
    EXPECT_FALSE(poly->HitTest({0, 1e-300}));
    Fill();
    EXPECT_EQ(poly->Bounds(), Rect2(0, -4, 3.5, 10));
    EXPECT_EQ(poly->DrawRect(), poly->Bounds());
    for (Vector2 p : {Vector2(0, -4), Vector2(3.5, 10), Vector2(3, 9)}) EXPECT_TRUE(poly->HitTest(p));
    // A NaN coordinate fails any ordered comparison and so misses.
    for (Vector2 p : {Vector2(-1e-9, 0), Vector2(3.5, 10.001), Vector2(NAN, 0)}) EXPECT_FALSE(poly->HitTest(p));
    // Inside the rectangle but outside the triangle still hits: the test is the rectangle's.
    EXPECT_TRUE(poly->HitTest({3.4, 9.9}));
    double resolution = 0;
    EXPECT_FALSE(poly->GetResolution(resolution));
}

// The leading zeros are kept, so 0x00FF8000 prints all eight digits.
TEST_F(ColoredPolys, DescriptionIsTheColourInEightLowercaseDigits) {
    Fill();
    EXPECT_EQ(poly->Description({1, 1}, GraphicsMatrix()).s, "Color: 0x00ff8000");
}

TEST_F(ColoredPolys, TranslateMovesEveryCornerAndUndoMovesThemBack) {
    Fill();
    // Comparing stored bytes after the undo covers the colour and the corner order as well as the
    // positions.
    const auto before = Written(*poly);
    Commit([&] { poly->Translate({10, -5}); });
    EXPECT_EQ(poly->GetPoints(), (std::vector<Vector2>{{11, -3}, {13.5, -9}, {10, 5}}));
    EXPECT_EQ(poly->Bounds(), Rect2(10, -9, 13.5, 5));
    model->GetTransactionManager().Undo();
    EXPECT_EQ(Written(*poly), before);
    // This matrix maps x to 2x + 1 and y to 1 - y, so (3.5, -4) becomes (8, 5).
    Commit([&] { poly->Transform(GraphicsMatrix(2, 0, 0, -1, 1, 1)); });
    EXPECT_EQ(poly->GetPoints(), (std::vector<Vector2>{{3, -1}, {8, 5}, {1, -9}}));
}

TEST_F(ColoredPolys, DrawsAFilledAndOutlinedPolygonInViewUnitsAndPutsTheDeviceBack) {
    Fill();
    std::vector<std::string> lines;
    LoggingGraphicsPort port([&](const UTF8String& line) { lines.push_back(line.s); });
    // Twice as large, shifted by (0.3, 100.5): each corner rounds to the nearest whole unit.
    DrawContext context;
    // The context only points at the port, which has to outlive the drawing.
    context.device.port = &port;
    context.documentToViewMatrix = GraphicsMatrix(2, 0, 0, 2, 0.3, 100.5);
    poly->Draw(context);
    // Corner (1, 2) maps to (2.3, 104.5) and is drawn at (2, 105); the halves in this triangle go
    // up, 92.5 to 93 and 120.5 to 121. The last line_to returns to the first corner and closes the
    // outline.
    const std::vector<std::string> path = {"move_to (2.000000, 105.000000)", "line_to (7.000000, 93.000000)",
                                           "line_to (0.000000, 121.000000)", "line_to (2.000000, 105.000000)"};
    // 0x80 is 128 of 255, hence 0.501961. Alpha is 1 although the colour's top byte is zero.
    std::vector<std::string> expected = {"save()", "set_source_rgba (1.000000, 0.501961, 0.000000, 1.000000)",
                                         "set_line_width (1.000000)"};
    expected.insert(expected.end(), path.begin(), path.end());
    expected.push_back("fill()");
    // The path is issued a second time for the stroke, after the fill.
    expected.insert(expected.end(), path.begin(), path.end());
    expected.push_back("stroke()");
    expected.push_back("restore()");
    EXPECT_EQ(lines, expected);
    // Without corners, or without a device, nothing is drawn.
    lines.clear();
    SetUp();
    poly->Draw(context);
    poly->Draw(DrawContext{});
    EXPECT_TRUE(lines.empty());
}

// Keeps what an export hands over: an area and a picture at the same index for each AddLayer call,
// and a count of the calls that also brought a display list.
class RecordingSink : public LayerSink {
public:
    void AddLayer(const Rect2& area, std::shared_ptr<ITiledImage> picture, std::shared_ptr<AnchoredDisplayList> drawing) override {
        areas.push_back(area);
        pictures.push_back(std::move(picture));
        drawings += drawing != nullptr;
    }
    std::vector<Rect2> areas;
    std::vector<std::shared_ptr<ITiledImage>> pictures;
    int drawings = 0;
};

TEST_F(ColoredPolys, ExportsAsOneOpaquePixelOfItsColourOverItsBounds) {
    Fill();
    RecordingSink sink;
    poly->RenderImage(sink);
    // An assertion, since the lines after it index the first element.
    ASSERT_EQ(sink.areas.size(), 1u);
    EXPECT_EQ(sink.areas[0], Rect2(0, -4, 3.5, 10));
    EXPECT_EQ(sink.drawings, 0);
    const auto& picture = sink.pictures[0];
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 1u);
    EXPECT_EQ(picture->Height(), 1u);
    EXPECT_EQ(picture->BitsPerPixel(), 32u);
    // The pixel is stored as red, green, blue, alpha. The four bytes are copied into a vector for
    // the comparison before the tile is released.
    auto* tile = static_cast<const std::uint8_t*>(picture->GetTile(0));
    EXPECT_EQ(std::vector<std::uint8_t>(tile, tile + 4), (std::vector<std::uint8_t>{0xFF, 0x80, 0x00, 0xFF}));
    picture->ReleaseTile(const_cast<std::uint8_t*>(tile));
}

}  // namespace
