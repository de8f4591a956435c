// Vector art items: art files placed right side up at one pixel per point, the renderer thread
// under the render mutex (cancel, abort, restart), refusals of oversized art, and the stored
// form with and without the picture.

#include "RenderedItemSupport.h"

#include "document/pageitems/VectorTestItem.h"
#include "document/threadrendered/RecordedArt.h"

#include "TestRoot.h"

#include <exception>
#include <fstream>
#include <vector>

namespace {

using namespace DocumentTest;

// A letter-sized page of art: a 10-point black bar along its top and a red 4-point stroke down
// its left side, drawn in the art's own y-up points.
const char* const kLetterArt =
    "%!PS-Adobe-3.0\n"
    "10 w 0 0 0 1 K\n"
    "0 782 m 612 782 l S\n"
    "4 w 0 1 1 0 K\n"
    "20 0 m 20 700 l S\n"
    "%%BoundingBox: 0 0 612 792\n"
    "%%TileBox: 0 0 612 792\n";

class VectorTestItemTest : public RenderedItemFixture {
protected:
    std::string WriteArt(const std::string& text) {
        const std::string path = fRoot.Temp() + "/art" + std::to_string(++fFiles) + ".ai";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::shared_ptr<VectorTestItem> Art(const std::string& text) {
        auto item = NewItem<VectorTestItem>();
        Commit([&] { item->LoadArtFile(UTF8String(WriteArt(text))); });
        return item;
    }
    static std::shared_ptr<DisplayList> Square() {
        return RecordedArt::Record([](const std::shared_ptr<IGraphicsPort>& port) {
            port->set_source_rgba(0, 0, 0, 1);
            port->move_to(0, 0);
            port->line_to(10, 10);
            port->stroke();
        });
    }

    TestRoot fRoot;
    int fFiles = 0;
};

TEST_F(VectorTestItemTest, ReadingArtAsksTheResolutionOnceAfterParsing) {
    std::vector<double> asked;
    VectorTestItem::SetResolutionQuestion([&asked](double suggested) {
        asked.push_back(suggested);
        return 600.0;
    });
    auto item = Art(kLetterArt);
    EXPECT_EQ(asked, std::vector<double>{300});
    // A file the parser refuses asks nothing.
    std::string error;
    Commit([&] {
        try {
            item->LoadArtFile(UTF8String(fRoot.Temp() + "/none.ai"));
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(asked.size(), 1u);
    VectorTestItem::SetResolutionQuestion({});
    Art(kLetterArt);
    EXPECT_EQ(asked.size(), 1u);
}

TEST_F(VectorTestItemTest, AnArtFileRendersRightSideUpOnAWorker) {
    auto item = Art(kLetterArt);
    EXPECT_EQ(item->Origin(), Vector2(10, 10));
    EXPECT_EQ(item->Width(), 612);
    EXPECT_EQ(item->Height(), 792);
    WaitUntilDrawn(*item);
    EXPECT_FALSE(item->IsDrawingStopped());
    const auto image = LayerImage(*item);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetLevelPixelsWide(0), 612u);
    EXPECT_EQ(image->GetLevelPixelsHigh(0), 792u);
    // The bar at art y 777..787 lies in image rows 5..15; the red stroke ends 92 rows from the top.
    EXPECT_EQ(PixelOf(*image, 306, 10), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(PixelOf(*image, 306, 780)[3], 0);
    EXPECT_EQ(PixelOf(*image, 20, 400), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(PixelOf(*image, 20, 60)[3], 0);
    EXPECT_EQ(PixelOf(*image, 20, 700), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    ASSERT_TRUE(item->GetVectorChurn()->Entries()[0].vector);
    EXPECT_EQ(item->Description(Vector2(0, 0), GraphicsMatrix()).s, "");
}

TEST_F(VectorTestItemTest, SizeAndPixelsFromTheRectangle) {
    struct Case {
        Rect2 bounds;
        double width, height;
        std::int32_t pixelsWide, pixelsHigh;
    };
    const Case cases[] = {
        {{0, 20, 200, 0}, 200, 20, 200, 20},
        {{200, 0, 0, 20}, 200, 20, 200, 20},
        {{0, 0, 100.5, 101.5}, 100.5, 101.5, 100, 102},
    };
    for (const Case& c : cases) {
        auto item = NewItem<VectorTestItem>(false);
        Commit([&] { item->SetSource(Square(), c.bounds, 300); });
        EXPECT_EQ(item->Width(), c.width);
        EXPECT_EQ(item->Height(), c.height);
        EXPECT_EQ(item->Origin(), Vector2(10, 10));
        const VectorArtSpec& spec = item->GetVectorChurn()->Spec();
        EXPECT_EQ(spec.pixelWidth, c.pixelsWide);
        EXPECT_EQ(spec.pixelHeight, c.pixelsHigh);
        EXPECT_EQ(spec.bounds.x0, c.bounds.x0);
    }
}

TEST_F(VectorTestItemTest, UpdatingWhileTheRendererEndsKeepsItsLastPublication) {
    // The renderer publishes its recorded drawing last, just before it ends: an Update that
    // copies the entry just before that end must not forget it when it reaps the renderer.
    for (int round = 0; round < 30; ++round) {
        auto item = NewItem<VectorTestItem>();
        Commit([&] { item->SetSource(Square(), Rect2(0, 10, 10, 0), 300); });
        const auto churn = item->GetChurn();
        while (churn->Update()) {}
        ASSERT_TRUE(churn->Entries()[0].HasImage()) << round;
        ASSERT_TRUE(churn->Entries()[0].vector) << round;
    }
}

TEST_F(VectorTestItemTest, OversizedOrBrokenArtChangesNothing) {
    auto item = Art(kLetterArt);
    WaitUntilDrawn(*item);
    const auto churn = item->GetChurn();
    struct Case {
        std::string art;
        std::string error;
    };
    const Case cases[] = {
        {"0 0 1e9 1e9 %%TileBox:", "AIParser bounding box 1e+09 x 1e+09 points is larger than the largest document side of 27648 points"},
        {"0 0 m 5 5 l S", "AIParser did not find bounding box just before %%TileBox:"},
        {"1 K", "AIParser stack underflow"},
    };
    for (const Case& c : cases) {
        std::string error;
        Commit([&] { error = TextOf([&] { item->LoadArtFile(UTF8String(WriteArt(c.art))); }); });
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(item->GetChurn(), churn);
        EXPECT_EQ(item->Width(), 612);
    }
    std::string error;
    Commit([&] { error = TextOf([&] { item->LoadArtFile(UTF8String(fRoot.Temp() + "/none.ai")); }); });
    EXPECT_EQ(error, "AIParser cannot open file");
    // A script's rectangle is held to the same cap.
    Commit([&] { error = TextOf([&] { item->SetSource(Square(), Rect2(0, 0, 1e9, 10), 300); }); });
    EXPECT_EQ(error, "The art is too large: 1e+09 points (at most 27648)");
    Commit([&] { error = TextOf([&] { item->SetSource(Square(), Rect2(0, 0, std::nan(""), 10), 300); }); });
    EXPECT_EQ(error, "The art is too large: nan points (at most 27648)");
    EXPECT_EQ(item->GetChurn(), churn);
}

TEST_F(VectorTestItemTest, CancellingAWaitingRendererStopsTheChurnWithoutAnImage) {
    HeldRenderMutex held;
    auto item = Art(kLetterArt);
    EXPECT_TRUE(item->IsDrawing());
    item->CancelDrawing();
    held.Release();
    EXPECT_TRUE(item->IsDrawingStopped());
    EXPECT_FALSE(item->IsDrawing());
    EXPECT_FALSE(LayerImage(*item));
    item->GetChurn()->Poll();
    EXPECT_FALSE(item->IsDrawing());
}

TEST_F(VectorTestItemTest, AbortingDropsThePictureAndAPollDrawsAgain) {
    HeldRenderMutex held;
    auto item = Art(kLetterArt);
    const auto churn = item->GetChurn();
    churn->AbortRendering();
    EXPECT_FALSE(churn->IsStopped());
    EXPECT_FALSE(churn->Entries()[0].raster);
    EXPECT_FALSE(churn->Entries()[0].vector);
    EXPECT_FALSE(churn->Update());
    churn->Poll();
    EXPECT_TRUE(churn->Update());
    held.Release();
    WaitUntilDrawn(*item);
    EXPECT_TRUE(LayerImage(*item));
}

std::vector<std::uint8_t> WrittenEmbedding(ModelObject& object) {
    PersistMemIOBuffer buffer;
    {
        PersistMemOStream stream(buffer);
        stream.SetAttribute("embedImages", "true");
        object.Write(stream);
    }
    return buffer.fBytes;
}

TEST_F(VectorTestItemTest, StoredFormWithAndWithoutThePicture) {
    std::vector<std::uint8_t> whileRendering;
    std::shared_ptr<VectorTestItem> item;
    {
        HeldRenderMutex held;
        item = Art(kLetterArt);
        whileRendering = WrittenEmbedding(*item);
    }
    WaitUntilDrawn(*item);
    const std::vector<std::uint8_t> finished = WrittenEmbedding(*item);

    // Written while rendering: no picture, the rectangle's pixel size, and it renders when attached.
    auto copy = NewItem<VectorTestItem>(false);
    EXPECT_EQ(ReadInto(*copy, whileRendering), "no error");
    EXPECT_EQ(copy->Origin(), Vector2(10, 10));
    EXPECT_EQ(copy->Width(), 612);
    EXPECT_EQ(copy->GetVectorChurn()->Spec().pixelHeight, 792);
    EXPECT_FALSE(LayerImage(*copy));
    {
        // Held, so that the renderer is still waiting when looked at, however soon it would finish.
        HeldRenderMutex heldWhileAttached;
        Commit([&] { copy->SetOwner(root); });
        EXPECT_TRUE(copy->IsDrawing());
    }
    WaitUntilDrawn(*copy);
    ASSERT_TRUE(LayerImage(*copy));
    EXPECT_EQ(PixelOf(*LayerImage(*copy), 306, 10), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));

    // Written finished with its picture: read back with it, nothing renders.
    auto stored = NewItem<VectorTestItem>();
    Commit([&] { EXPECT_EQ(ReadInto(*stored, finished), "no error"); });
    EXPECT_FALSE(stored->IsDrawing());
    ASSERT_TRUE(LayerImage(*stored));
    EXPECT_EQ(PixelOf(*LayerImage(*stored), 20, 400), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

    // Without a churn, without one.
    auto bare = NewItem<VectorTestItem>(false);
    EXPECT_EQ(ReadInto(*copy, Written(*bare)), "no error");
    EXPECT_FALSE(copy->GetChurn());
    EXPECT_EQ(copy->Width(), 60);

    // A stored rectangle no document holds is refused before anything is made of it.
    const auto churn = item->GetVectorChurn();
    const Rect2 b = churn->Spec().bounds;
    std::vector<std::uint8_t> bytes = Written(*item);
    const auto rect = PageItemBytes().Rect(b.x0, b.y0, b.x1, b.y1).bytes();
    const auto at = std::search(bytes.begin(), bytes.end(), rect.begin(), rect.end());
    ASSERT_NE(at, bytes.end());
    const auto huge = PageItemBytes().Rect(0, 1e9, 1e9, 0).bytes();
    std::copy(huge.begin(), huge.end(), at);
    EXPECT_EQ(ReadInto(*copy, bytes), "The art is too large: 1e+09 points (at most 27648)");
}

}  // namespace
