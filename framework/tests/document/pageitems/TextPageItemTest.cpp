// Text labels: measuring into a box 1 mm around the ink, the y-up and y-down layouts giving the
// same picture, the picture itself (text, frame, baseline), refusals, and the stored form.

#include "RenderedItemSupport.h"

#include "document/pageitems/TextPageItem.h"
#include "document/units/Units.h"

#include "graphics/cairo/TextMeasurer.h"

#include <cmath>

namespace {

using namespace DocumentTest;

// Both sides of the comparisons use this face: the labels draw with it, the direct measurement
// uses it, and the stored form must name it.
const UTF8String kFont("DejaVuSans");
// One millimetre in points, 72 / 25.4 ≈ 2.8346; box sizes are expected in points.
const double kMm = 72.0 / 25.4;

class TextPageItemTest : public RenderedItemFixture {
protected:
    // Creates the item under the root in one commit and fills it in a second. yUp chooses between
    // SetContent, whose box runs from y = H down to 0, and SetSampleContent, whose box runs from 0
    // to H. The tests read the picture straight from the returned item, without WaitUntilDrawn.
    std::shared_ptr<TextPageItem> Label(const std::string& text, double size = 12, double tracking = 0, bool yUp = true) {
        auto item = NewItem<TextPageItem>();
        Commit([&] {
            if (yUp) item->SetContent(UTF8String(text), kFont, size, tracking);
            else item->SetSampleContent(UTF8String(text), kFont, size, tracking);
        });
        return item;
    }
};

// Reads level 0 tightly packed, w * 4 bytes a row, so four consecutive bytes are one RGBA pixel
// and two pictures of equal size compare byte for byte. The width is widened before multiplying so
// that the byte count is not computed in 32 bits.
std::vector<std::uint8_t> AllPixels(ITiledMipMappedImage& image) {
    const std::uint32_t w = image.GetLevelPixelsWide(0), h = image.GetLevelPixelsHigh(0);
    std::vector<std::uint8_t> pixels(std::size_t{w} * h * 4);
    image.GetRectRGBA8(0, 0, 0, w, h, pixels.data(), static_cast<std::int32_t>(w * 4));
    return pixels;
}

// With no ink only the margins remain: 2.83 by 5.67 points, truncated to 2 by 5 pixels. Rounding
// would give 3 by 6.
TEST_F(TextPageItemTest, AnEmptyTextIsTheFrameAloneTwoByFivePixels) {
    auto item = Label("");
    EXPECT_DOUBLE_EQ(item->Width(), kMm);
    EXPECT_DOUBLE_EQ(item->Height(), 2 * kMm);
    const auto churn = item->GetTextChurn();
    ASSERT_TRUE(churn);
    EXPECT_EQ(churn->Spec().pixelWidth, 2);
    EXPECT_EQ(churn->Spec().pixelHeight, 5);
    const auto image = LayerImage(*item);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetLevelPixelsWide(0), 2u);
    EXPECT_EQ(image->GetLevelPixelsHigh(0), 5u);
    EXPECT_FALSE(item->IsDrawing());
}

TEST_F(TextPageItemTest, TheBoxIsTheInkAndTwoMillimetresAndTheImageItsTruncation) {
    // The ink is measured here independently of the item, with the same face and size, so the
    // expected box does not come from the code under test.
    FontSpec font;
    font.face = kFont;
    font.SetSize(12);
    TextExtents ink;
    TextMeasurer::Measure(font, UTF8String("Lumora"), ink);
    auto item = Label("Lumora");
    // The width takes in the ink's left bearing and one millimetre; the height takes in two
    // millimetres and no bearing.
    EXPECT_DOUBLE_EQ(item->Width(), ink.fWidth + ink.fXBearing + kMm);
    EXPECT_DOUBLE_EQ(item->Height(), ink.fHeight + 2 * kMm);
    const auto& spec = item->GetTextChurn()->Spec();
    EXPECT_EQ(spec.pixelWidth, static_cast<std::int32_t>(std::trunc(item->Width())));
    EXPECT_EQ(spec.pixelHeight, static_cast<std::int32_t>(std::trunc(item->Height())));
    // y up: the box from (0, H) to (W, 0), the ink's bottom 1 mm above the lower edge.
    EXPECT_EQ(spec.bounds.x0, 0);
    EXPECT_EQ(spec.bounds.y0, item->Height());
    EXPECT_EQ(spec.bounds.x1, item->Width());
    EXPECT_EQ(spec.bounds.y1, 0);
    // The origin is the baseline, and fYBearing is how far the ink rises above it. Ink 10 points
    // high with a bearing of 8 reaches 2 below the baseline, which puts the origin at 10 + 2.83 -
    // 8 = 4.83 above the lower edge.
    EXPECT_DOUBLE_EQ(spec.textOrigin.y, ink.fHeight + kMm - ink.fYBearing);
    EXPECT_EQ(spec.text.s, "Lumora");
    EXPECT_EQ(spec.fontSize, 12);
}

// Four characters at 6 points give 24, not the 18 of three gaps: the last character is tracked as
// well. Negative tracking is accepted while a usable box remains.
TEST_F(TextPageItemTest, TrackingWidensTheBoxByItsAmountPerCharacter) {
    const double plain = Label("abcd")->Width();
    EXPECT_NEAR(Label("abcd", 12, 6)->Width() - plain, 24, 1e-3);
    EXPECT_LT(Label("abcd", 12, -1)->Width(), plain);
}

TEST_F(TextPageItemTest, BothLayoutsDrawTheSamePicture) {
    auto up = Label("Hg Ay", 14, 0.5, true);
    auto down = Label("Hg Ay", 14, 0.5, false);
    EXPECT_EQ(up->Width(), down->Width());
    EXPECT_EQ(up->Height(), down->Height());
    const auto& spec = down->GetTextChurn()->Spec();
    EXPECT_EQ(spec.bounds.y0, 0);
    EXPECT_EQ(spec.bounds.y1, down->Height());
    const auto a = LayerImage(*up), b = LayerImage(*down);
    ASSERT_TRUE(a && b);
    const std::vector<std::uint8_t> pa = AllPixels(*a), pb = AllPixels(*b);
    EXPECT_TRUE(pa == pb);
    // The picture: text in black (some opaque dark pixels), the frame in dark green along the
    // left edge, and the baseline in red across the box.
    const std::uint32_t w = a->GetLevelPixelsWide(0), h = a->GetLevelPixelsHigh(0);
    // The alpha test matters: a transparent pixel is also 0, 0, 0 in premultiplied colour and
    // would otherwise count as black text.
    int dark = 0;
    for (std::size_t i = 0; i < pa.size(); i += 4)
        if (pa[i + 3] >= 128 && pa[i] < 80 && pa[i + 1] < 80 && pa[i + 2] < 80) ++dark;
    EXPECT_GT(dark, 20);
    // Sampled in the leftmost column a quarter of the way down, above the baseline, so no red may
    // appear. The bound on green is low because a partly covered pixel has a darker premultiplied
    // value.
    const auto edge = PixelOf(*a, 0, h / 4);
    EXPECT_EQ(edge[0], 0);
    EXPECT_GT(edge[1], 20);
    EXPECT_EQ(edge[2], 0);
    // The baseline runs at asc + 1 mm from the top, as the y-down layout places it.
    const auto baselineRow = static_cast<std::uint32_t>(spec.textOrigin.y);
    // The line may fall on either side of the truncated row, so the row above counts too. That row
    // exists because the origin lies at least 2.83 points down. The outer columns are skipped for
    // the frame, and half the width is enough because glyphs may cover the line.
    int red = 0;
    for (std::uint32_t x = 1; x + 1 < w; ++x) {
        const auto p = PixelOf(*a, x, baselineRow);
        const auto q = PixelOf(*a, x, baselineRow - 1);
        if ((p[0] > 100 && p[1] < 40) || (q[0] > 100 && q[1] < 40)) ++red;
    }
    EXPECT_GT(red, static_cast<int>(w) / 2);
}

// The item is moved before it has content, which shows that SetContent resizes the box without
// resetting the origin. The same churn pointer after the second move shows that moving does not
// redraw.
TEST_F(TextPageItemTest, ContentKeepsTheOriginAndTranslateMovesOnlyIt) {
    auto item = NewItem<TextPageItem>();
    EXPECT_EQ(item->Width(), 100.0);
    EXPECT_EQ(item->Height(), 7.0);
    Commit([&] { item->Translate(Vector2(3, 4)); });
    Commit([&] { item->SetContent(UTF8String("x"), kFont, 10, 0); });
    EXPECT_EQ(item->Origin(), Vector2(3, 4));
    const double width = item->Width();
    const auto churn = item->GetChurn();
    Commit([&] { item->Translate(Vector2(-1, 2)); });
    EXPECT_EQ(item->Origin(), Vector2(2, 6));
    EXPECT_EQ(item->Width(), width);
    EXPECT_EQ(item->GetChurn(), churn);
    // The origin corner itself counts as a hit; a tenth of a point to its left does not.
    EXPECT_TRUE(item->HitTest(Vector2(2, 6)));
    EXPECT_FALSE(item->HitTest(Vector2(1.9, 6)));
}

TEST_F(TextPageItemTest, BoxesNoImageCanShowAreRefused) {
    auto item = Label("abc");
    const double width = item->Width();
    // Tracking of -100 on three characters takes about 300 points off a short label and leaves a
    // negative width; NaN tracking makes the width NaN. Either way the old box must survive.
    for (double tracking : {-100.0, std::nan("")}) {
        std::string error;
        Commit([&] { error = TextOf([&] { item->SetContent(UTF8String("abc"), kFont, 12, tracking); }); });
        EXPECT_NE(error.find("The text box"), std::string::npos) << error;
        EXPECT_EQ(item->Width(), width);
    }
    // Sizes no page holds are refused before the font engine sees them.
    for (double size : {1e6, 0.0, -3.0, std::nan("")}) {
        std::string error;
        Commit([&] { error = TextOf([&] { item->SetContent(UTF8String("abc"), kFont, size, 0); }); });
        EXPECT_NE(error.find("The font size"), std::string::npos) << error;
    }
    // A new label measuring the same shows that the refused sizes did not disturb later measuring.
    EXPECT_EQ(Label("abc")->Width(), width);
}

TEST_F(TextPageItemTest, StoredFormRoundTrips) {
    auto item = Label("Atlas", 9, 1.5);
    Commit([&] { item->Translate(Vector2(7, 8)); });
    // Set before writing, so that the flag itself is part of the round trip.
    item->GetChurn()->SetStopped(true);
    const std::vector<std::uint8_t> bytes = Written(*item);
    // The churn's own part closes the stored form.
    const auto& spec = item->GetTextChurn()->Spec();
    // Built field by field instead of by the writer, so a changed order or type fails here even if
    // reader and writer change together.
    PageItemBytes tail;
    tail.Version().Version(0x3000001)
        .Rect(spec.bounds.x0, spec.bounds.y0, spec.bounds.x1, spec.bounds.y1)
        .Point(spec.textOrigin.x, spec.textOrigin.y)
        .U32(static_cast<std::uint32_t>(spec.pixelWidth)).U32(static_cast<std::uint32_t>(spec.pixelHeight))
        .Text("Atlas").Text(kFont.s).Double(9).Double(1.5);
    const auto end = tail.bytes();
    // Compared from the back, so the item's own data ahead of the churn need not be known.
    EXPECT_TRUE(std::equal(end.rbegin(), end.rend(), bytes.rbegin()));

    auto copy = NewItem<TextPageItem>();
    Commit([&] { EXPECT_EQ(ReadInto(*copy, bytes), "no error"); });
    EXPECT_EQ(copy->Origin(), item->Origin());
    EXPECT_EQ(copy->Width(), item->Width());
    EXPECT_EQ(copy->Height(), item->Height());
    const auto churn = copy->GetTextChurn();
    ASSERT_TRUE(churn);
    EXPECT_TRUE(churn->IsStopped());
    EXPECT_EQ(churn->Spec().text.s, "Atlas");
    EXPECT_EQ(churn->Spec().fontName.s, kFont.s);
    EXPECT_EQ(churn->Spec().tracking, 1.5);
    EXPECT_EQ(churn->Spec().pixelWidth, spec.pixelWidth);
    // Stopped: read back without its picture, it does not draw.
    EXPECT_FALSE(LayerImage(*copy));
    // Not stopped and without embedded pictures, it draws when attached.
    item->GetChurn()->SetStopped(false);
    auto fresh = NewItem<TextPageItem>();
    Commit([&] { EXPECT_EQ(ReadInto(*fresh, Written(*item)), "no error"); });
    EXPECT_TRUE(LayerImage(*fresh));

    // The target already holds a churn, so reading a form without one must remove it, not merely
    // create none.
    auto bare = NewItem<TextPageItem>();
    Commit([&] { EXPECT_EQ(ReadInto(*copy, Written(*bare)), "no error"); });
    EXPECT_FALSE(copy->GetChurn());
}

TEST_F(TextPageItemTest, StoredFormRefusals) {
    auto item = Label("x");
    const std::vector<std::uint8_t> good = Written(*item);
    const auto& spec = item->GetTextChurn()->Spec();
    auto copy = NewItem<TextPageItem>(false);
    // Each case overwrites the first occurrence of one byte run with another of equal length,
    // which leaves the rest of the stored form in place.
    struct Case {
        std::vector<std::uint8_t> from, to;
        std::string error;
    };
    const auto u32 = [](std::uint32_t v) { return PageItemBytes().U32(v).bytes(); };
    // The version is matched together with the rectangle after it, so that the patch lands in the
    // churn's part and not on an equal version word earlier on.
    const Case cases[] = {
        {PageItemBytes().Version(0x3000001).Rect(spec.bounds.x0, spec.bounds.y0, spec.bounds.x1, spec.bounds.y1).bytes(),
         PageItemBytes().Version(0x3000002).Rect(spec.bounds.x0, spec.bounds.y0, spec.bounds.x1, spec.bounds.y1).bytes(),
         ""},
        {u32(static_cast<std::uint32_t>(spec.pixelWidth)), u32(1000000000), "The text image size 1000000000 x"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        const auto at = std::search(bytes.begin(), bytes.end(), c.from.begin(), c.from.end());
        ASSERT_NE(at, bytes.end());
        std::copy(c.to.begin(), c.to.end(), at);
        const std::string error = ReadInto(*copy, bytes);
        EXPECT_NE(error, "no error");
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refused read must not leave a half-read churn behind.
        EXPECT_FALSE(copy->GetChurn());
    }
}

}  // namespace

namespace {

using namespace DocumentTest;

class TextPageItemUndoTest : public RenderedItemFixture {};

// Comparing pointers shows that undo restores the same churn object, picture included, instead of
// drawing an equal one.
TEST_F(TextPageItemUndoTest, UndoPutsBackTheVeryChurnAndBox) {
    auto item = NewItem<TextPageItem>();
    Commit([&] { item->SetContent(UTF8String("first"), kFont, 12, 0); });
    const auto first = item->GetChurn();
    const double width = item->Width();
    Commit([&] { item->SetSampleContent(UTF8String("second, longer"), kFont, 12, 0); });
    // Without a different width here, the check after Undo could pass with nothing restored.
    EXPECT_NE(item->Width(), width);
    model->GetTransactionManager().Undo();
    EXPECT_EQ(item->GetChurn(), first);
    EXPECT_EQ(item->Width(), width);
    ASSERT_TRUE(LayerImage(*item));
    model->GetTransactionManager().Redo();
    EXPECT_EQ(item->GetTextChurn()->Spec().text.s, "second, longer");
}

TEST_F(TextPageItemUndoTest, DescriptionListsTheLayer) {
    auto item = NewItem<TextPageItem>();
    EXPECT_EQ(item->Description(Vector2(0, 0), GraphicsMatrix()).s, "");
    Commit([&] { item->SetContent(UTF8String(""), kFont, 12, 0); });
    // 2 pixels over the 2.83-point box.
    EXPECT_EQ(item->Description(Vector2(0, 0), GraphicsMatrix()).s,
              "Layer: layer\n2 x 5 pixels, 8 bit RGB, " + Formatting::Resolution(2 / kMm).s + "\nContains vector data\n\n");
    // Pixels per point, 2 / 2.83 ≈ 0.71. It falls below one because the width was truncated to
    // whole pixels.
    double resolution = 0;
    EXPECT_TRUE(item->GetResolution(resolution));
    EXPECT_DOUBLE_EQ(resolution, 2 / kMm);
}

}  // namespace
