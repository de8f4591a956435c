// Placed images: probing files, adding layers and the size a first layer gives, resolution with
// its refusals, loading on loader threads under the render mutex (detach, cancel, failure,
// rebuild), the stored form with its inhibiting attribute, and reloading from a pixel archive.

#include "RenderedItemSupport.h"

#include "document/imagefiles/PlacedImageFiles.h"
#include "document/pageitems/PlacedImage.h"

#include "tiles/archive/PixelArchive.h"
#include "tiles/archive/TiledImageArchive.h"

#include "runtime/files/FileAccess.h"

#include "TestRoot.h"

#include <filesystem>

namespace {

using namespace DocumentTest;

// The paths are relative, so the tests depend on the directory they run from. This constant must
// stay above the ones built from it, since initialization within a file follows the order of
// definition.
const std::string kData = "framework/tests/document/pageitems/data/";
const UTF8String kRgb300(kData + "placed-600x300-300dpi.tif");
const UTF8String kNoResolution(kData + "placed-nores.tif");
const UTF8String kGrey16PerCm(kData + "placed-200x100-40dpcm-16bit.tif");
const UTF8String kJpeg(kData + "placed-120x60-144dpi.jpg");
const UTF8String kPhotoshop(kData + "placed-90x45-96dpi.psd");

class PlacedImageTest : public RenderedItemFixture {
protected:
    void TearDown() override {
        // The installed source is shared by the whole process, so an empty one is put back after
        // each test; otherwise a later test would still reach lambdas made by an earlier one.
        PlacedImageFiles::InstallPdfSource({});
        RenderedItemFixture::TearDown();
    }

    // Returns once the layer is added, which may be before its pixels are there. A caller that
    // looks at the image must call WaitUntilDrawn first.
    std::shared_ptr<PlacedImage> Placed(const UTF8String& path) {
        auto item = NewItem<PlacedImage>();
        Commit([&] { item->AddLayer(path); });
        return item;
    }

    // The exception is turned into text inside the transaction, so it never leaves Commit, and a
    // refusal is followed by a normal commit. An action that succeeds gives "no error".
    std::string Refusal(const std::function<void()>& action) {
        std::string text;
        Commit([&] { text = TextOf(action); });
        return text;
    }
};

TEST_F(PlacedImageTest, ProbesSizeAndResolutionInPixelsPerPoint) {
    struct Case {
        UTF8String path;
        std::uint32_t width, height;
        double x, y;
        std::uint32_t unit;
    };
    // Resolution is pixels per point, with 72 points to the inch: 300 dpi gives 300 / 72 = 4.17,
    // and 40 pixels per centimetre gives 40 * 2.54 = 101.6 dpi, or 1.41. A file that states none
    // counts as one pixel per point. The unit is 2 for the centimetre file alone.
    const Case cases[] = {
        {kRgb300, 600, 300, 300.0 / 72, 300.0 / 72, 1},
        {kNoResolution, 600, 300, 1, 1, 1},
        {kGrey16PerCm, 200, 100, 40 * 2.54 / 72, 40 * 2.54 / 72, 2},
        {kJpeg, 120, 60, 2, 2, 1},
        {kPhotoshop, 90, 45, 96.0 / 72, 96.0 / 72, 1},
    };
    for (const Case& c : cases) {
        const PlacedImage::FileDescription d = PlacedImage::DescribeImageFile(c.path);
        EXPECT_TRUE(d.isRaster) << c.path.s;
        EXPECT_EQ(d.width, c.width) << c.path.s;
        EXPECT_EQ(d.height, c.height) << c.path.s;
        // Photoshop files keep their resolution in 16.16 fixed point.
        EXPECT_NEAR(d.resolutionX, c.x, 1e-6) << c.path.s;
        EXPECT_NEAR(d.resolutionY, c.y, 1e-6) << c.path.s;
        EXPECT_EQ(d.resolutionUnit, c.unit) << c.path.s;
    }
}

TEST_F(PlacedImageTest, AFirstLayerSizesTheItemAndLoadsOnALoaderThread) {
    auto item = Placed(kRgb300);
    EXPECT_EQ(item->Origin(), Vector2(10, 10));
    // 600 pixels at 300 / 72 pixels per point are 144 points, and 300 pixels are 72.
    EXPECT_DOUBLE_EQ(item->Width(), 144);
    EXPECT_DOUBLE_EQ(item->Height(), 72);
    WaitUntilDrawn(*item);
    // WaitUntilDrawn also returns when a loader fails, so this is what tells a finished load from
    // a stopped one.
    EXPECT_FALSE(item->IsDrawingStopped());
    // The row loader reports the rows done before each row it reads.
    EXPECT_GE(item->Progress().load(), 0.99f);
    double x = 0, y = 0;
    item->GetResolution(x, y);
    EXPECT_DOUBLE_EQ(x, 300.0 / 72);
    EXPECT_DOUBLE_EQ(y, 300.0 / 72);
    // The pixels arrive the right way up: the black band along the top, red at the left, blue at
    // the right, opaque.
    const auto image = LayerImage(*item);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->GetLevelPixelsWide(0), 600u);
    EXPECT_EQ(PixelOf(*image, 300, 5), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    const auto left = PixelOf(*image, 2, 200), right = PixelOf(*image, 597, 200);
    EXPECT_GT(left[0], 240);
    EXPECT_LT(left[2], 15);
    EXPECT_LT(right[0], 15);
    EXPECT_GT(right[2], 240);
    EXPECT_EQ(right[3], 255);
    // The reduced levels followed.
    ASSERT_GT(image->GetLevelCount(), 1u);
    EXPECT_EQ(PixelOf(*image, 300, 2)[3], 255);
    // The item hands out the full-size base image, not the set of reduced levels around it.
    EXPECT_EQ(item->GetSingleLayerImage(), image->GetBaseImage());
}

TEST_F(PlacedImageTest, LoadsEveryFormatTheLoaderTakes) {
    for (const UTF8String& path : {kNoResolution, kGrey16PerCm, kJpeg, kPhotoshop}) {
        auto item = Placed(path);
        WaitUntilDrawn(*item);
        EXPECT_FALSE(item->IsDrawingStopped()) << path.s;
        const auto image = LayerImage(*item);
        ASSERT_TRUE(image) << path.s;
        const PlacedImage::FileDescription d = PlacedImage::DescribeImageFile(path);
        EXPECT_EQ(image->GetLevelPixelsWide(0), d.width) << path.s;
        EXPECT_EQ(image->GetLevelPixelsHigh(0), d.height) << path.s;
    }
    // A loader's failure does not throw into the test; it is collected in Errors, so an empty list
    // covers all four files.
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(PlacedImageTest, ASecondLayerLoadsAloneAndKeepsTheSize) {
    auto item = Placed(kRgb300);
    WaitUntilDrawn(*item);
    const auto first = LayerImage(*item);
    Commit([&] { item->AddLayer(kJpeg); });
    // Fetched after the layer is added, so the counts describe that change: one loader for the new
    // file and none for the first.
    const auto churn = item->GetPlacedImageChurn();
    EXPECT_EQ(churn->LoaderCount(), 1u);
    EXPECT_EQ(churn->ChangeCount(), 1u);
    // The same image object as before shows that the first layer was taken over, not read again.
    EXPECT_EQ(LayerImage(*item, 0), first);
    // The new file alone would give 120 / 2 = 60 by 30 points; the first layer's size stays.
    EXPECT_DOUBLE_EQ(item->Width(), 144);
    EXPECT_DOUBLE_EQ(item->Height(), 72);
    WaitUntilDrawn(*item);
    ASSERT_TRUE(LayerImage(*item, 1));
    EXPECT_EQ(churn->Layers(), (std::vector<UTF8String>{kRgb300, kJpeg}));
    double x = 0, y = 0;
    EXPECT_EQ(Refusal([&] { item->GetResolution(x, y); }), "Can only get resolution for a single-layer placed image");
    EXPECT_EQ(Refusal([&] { item->SetResolution(1, 1); }), "Can only set resolution for a single-layer placed image");
    // With two layers there is no single image to give, so the answer is null even though both
    // have loaded.
    EXPECT_FALSE(item->GetSingleLayerImage());
}

TEST_F(PlacedImageTest, AddingRefusals) {
    const TestRoot root;
    // Another name of the same file, differing only in letter case, is another layer.
    const std::string upper = root.Temp() + "/PLACED.TIF";
    const std::string lower = root.Temp() + "/placed.tif";
    std::filesystem::copy_file(kRgb300.s, upper);
    // This needs a file system that tells upper from lower case. On one that doesn't, the target
    // already exists and copy_file throws.
    std::filesystem::copy_file(kRgb300.s, lower);
    auto item = Placed(UTF8String(lower));
    EXPECT_EQ(Refusal([&] { item->AddLayer(UTF8String(lower)); }), "The file is already a layer in the image");
    EXPECT_EQ(Refusal([&] { item->AddLayer(UTF8String(upper)); }), "no error");
    EXPECT_EQ(item->GetPlacedImageChurn()->Entries().size(), 2u);

    struct Case {
        UTF8String path;
        std::string error;
    };
    const Case cases[] = {
        {UTF8String(kData + "not-an-image.txt"), "The file is not a recognized image format"},
        {UTF8String(kData + "placed-cmyk.tif"), "Unsupported image color space"},
    };
    for (const Case& c : cases) {
        auto empty = NewItem<PlacedImage>();
        EXPECT_EQ(Refusal([&] { empty->AddLayer(c.path); }), c.error);
        // A refused first layer must leave the item as it was, with no churn and still 60 points
        // wide, not half set up.
        EXPECT_FALSE(empty->GetChurn());
        EXPECT_DOUBLE_EQ(empty->Width(), 60);
    }
    auto missing = NewItem<PlacedImage>();
    // The wording for a missing file is left open; what matters is that it is refused and no churn
    // is made.
    EXPECT_NE(Refusal([&] { missing->AddLayer(UTF8String(root.Temp() + "/missing.tif")); }), "no error");
    EXPECT_FALSE(missing->GetChurn());
}

TEST_F(PlacedImageTest, PdfImagesComeThroughTheInstalledSource) {
    PlacedImageFiles::PdfSource source;
    source.describe = [](const UTF8String& path) {
        PlacedImageFiles::PdfImage image;
        // The answer depends on the file name, so one source serves both the page with an image
        // and the page without.
        image.hasImage = path.s.find("empty") == std::string::npos;
        image.width = 400;
        image.height = 100;
        image.colorSpace = UTF8String("CalGray");
        image.bitsPerComponent = 8;
        image.widthOnPage = 200;
        return image;
    };
    PlacedImageFiles::InstallPdfSource(source);
    // No such file exists; the description comes wholly from the source, and the capital extension
    // still leads to it.
    const PlacedImage::FileDescription d = PlacedImage::DescribeImageFile(UTF8String("scan.PDF"));
    EXPECT_EQ(d.width, 400u);
    EXPECT_EQ(d.isColor, 0);
    EXPECT_EQ(d.bitsPerComponent, 8);
    // 400 pixels across 200 points on the page are 2 pixels per point.
    EXPECT_DOUBLE_EQ(d.resolutionX, 2);
    EXPECT_DOUBLE_EQ(d.resolutionY, 1);  // no height on the page
    auto item = NewItem<PlacedImage>();
    EXPECT_EQ(Refusal([&] { item->AddLayer(UTF8String("empty.pdf")); }), "Non-raster image file not supported");
    EXPECT_FALSE(item->GetChurn());
    // A PDF layer loads from the reader the source opens over the page image's pixels.
    std::vector<std::string> opened;
    // The list is captured by reference and filled while the layer loads, so it must not be read
    // before WaitUntilDrawn has returned.
    source.open = [&opened](const UTF8String& path) {
        opened.push_back(path.s);
        return PlacedImageFiles::OpenRaster(kGrey16PerCm);
    };
    PlacedImageFiles::InstallPdfSource(source);
    Commit([&] { item->AddLayer(UTF8String("scan.pdf")); });
    // The size comes from the description: 400 / 2 = 200 points wide and, at the fallback
    // resolution of 1, 100 points high.
    EXPECT_DOUBLE_EQ(item->Width(), 200);
    EXPECT_DOUBLE_EQ(item->Height(), 100);
    WaitUntilDrawn(*item);
    EXPECT_EQ(opened, std::vector<std::string>{"scan.pdf"});
    ASSERT_TRUE(LayerImage(*item));
    // The pixels come from the opened reader, here a file 200 pixels wide, not from the 400 the
    // description announced.
    EXPECT_EQ(LayerImage(*item)->GetLevelPixelsWide(0), 200u);
    EXPECT_TRUE(PlacedImageFiles::IsPdfColor(UTF8String("Indexed")));
    // The extension in mixed case is not taken for a PDF, although the all-capital one above is.
    EXPECT_FALSE(PlacedImageFiles::IsPdfPath(UTF8String("scan.Pdf")));
}

TEST_F(PlacedImageTest, SettingTheResolution) {
    auto item = Placed(kGrey16PerCm);  // 200 x 100 pixels
    WaitUntilDrawn(*item);
    struct Case {
        double x, y;
        std::string error;
    };
    // On 200 pixels, a resolution of 300 would leave the image 200 / 300 = 0.67 points wide, and
    // 0.001 would stretch it to 200000 points. Zero, negative and NaN values are refused as
    // illegal before any size matters.
    const Case cases[] = {
        {0, 1, "Illegal resolution"},
        {1, -1, "Illegal resolution"},
        {std::nan(""), 1, "Illegal resolution"},
        {300, 1, "This operation would make the image uselessly small"},
        {0.001, 1, "This operation would make the image too large to fit in the largest possible Lumora document"},
    };
    for (const Case& c : cases) EXPECT_EQ(Refusal([&] { item->SetResolution(c.x, c.y); }), c.error) << c.x;
    // Read after all the refusals, so it also shows that none of them changed the item: 200 /
    // 1.411 is about 141.7 points.
    const double width = item->Width();
    EXPECT_DOUBLE_EQ(width, 200 / (40 * 2.54 / 72));
    const auto image = LayerImage(*item);
    Commit([&] { item->SetResolution(2, 4); });
    EXPECT_DOUBLE_EQ(item->Width(), 100);
    // The two directions are independent: 200 / 2 = 100 points wide and 100 / 4 = 25 high.
    EXPECT_DOUBLE_EQ(item->Height(), 25);
    // A new resolution changes the size on the page; the loaded pixels stay the same object.
    EXPECT_EQ(LayerImage(*item), image);
    double x = 0, y = 0;
    item->GetResolution(x, y);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 4);
}

TEST_F(PlacedImageTest, WithoutAChurnTheItemIsEmpty) {
    auto item = NewItem<PlacedImage>();
    double x = 0, y = 0;
    // Having no layer is refused with the same words as having two.
    EXPECT_EQ(Refusal([&] { item->GetResolution(x, y); }), "Can only get resolution for a single-layer placed image");
    // Redrawing is allowed but has nothing to rebuild, and it must not create a churn.
    EXPECT_EQ(Refusal([&] { item->Redraw(); }), "no error");
    EXPECT_FALSE(item->GetChurn());
    EXPECT_FALSE(item->IsDrawing());
}

TEST_F(PlacedImageTest, LoadersWaitForTheRenderMutex) {
    // The mutex must be held before the item is made; otherwise the loader could finish before the
    // checks below.
    HeldRenderMutex held;
    auto item = Placed(kRgb300);
    // A loader that is still waiting already counts as drawing.
    EXPECT_TRUE(item->IsDrawing());
    EXPECT_FALSE(LayerImage(*item));
    EXPECT_FALSE(item->GetSingleLayerImage());
    held.Release();
    WaitUntilDrawn(*item);
    EXPECT_TRUE(LayerImage(*item));
}

TEST_F(PlacedImageTest, LeavingTheTreeStopsAndEmptiesTheLoadingLayerAndReturningLoadsIt) {
    HeldRenderMutex held;
    auto item = Placed(kRgb300);
    const auto churn = item->GetPlacedImageChurn();
    EXPECT_EQ(churn->LoaderCount(), 1u);
    Commit([&] { item->SetOwner(nullptr); });
    // The mutex is still held here, so leaving the tree has to end the waiting loader without its
    // ever getting its turn.
    EXPECT_EQ(churn->LoaderCount(), 0u);
    // Unlike cancelling, leaving the tree doesn't mark the churn as stopped. Together with the
    // emptied entry, that lets the same churn load again when the item returns.
    EXPECT_FALSE(churn->IsStopped());
    EXPECT_FALSE(churn->Entries()[0].raster);
    Commit([&] { item->SetOwner(root); });
    EXPECT_EQ(churn->LoaderCount(), 1u);
    held.Release();
    WaitUntilDrawn(*item);
    EXPECT_TRUE(LayerImage(*item));
}

TEST_F(PlacedImageTest, CancellingAWaitingLoaderStopsTheChurnWithoutAnImage) {
    HeldRenderMutex held;
    auto item = Placed(kRgb300);
    // Cancelled while the loader still waits, so that once the mutex is free it must give up
    // instead of loading.
    item->CancelDrawing();
    held.Release();
    EXPECT_TRUE(item->IsDrawingStopped());
    EXPECT_FALSE(item->IsDrawing());
    EXPECT_FALSE(LayerImage(*item));
    // The ended loader is counted until the churn is polled, which reaps it.
    item->GetChurn()->Poll();
    EXPECT_EQ(item->GetPlacedImageChurn()->LoaderCount(), 0u);
}

TEST_F(PlacedImageTest, AFailedLoaderStopsTheChurnAndRebuildLoadsAgain) {
    const TestRoot root;
    const std::string path = root.Temp() + "/moved.tif";
    std::filesystem::copy_file(kRgb300.s, path);
    std::shared_ptr<PlacedImage> item;
    {
        HeldRenderMutex held;
        // The file must exist while AddLayer probes it and be gone when the loader opens it.
        // Holding the mutex keeps the loader out until the file is removed, and the end of the
        // block lets it go.
        item = Placed(UTF8String(path));
        std::filesystem::remove(path);
    }
    // Returns for a failed load too; the stop flag and the single collected error tell the
    // outcome.
    WaitUntilDrawn(*item);
    EXPECT_TRUE(item->IsDrawingStopped());
    EXPECT_EQ(Errors().size(), 1u);
    item->GetChurn()->Poll();
    EXPECT_EQ(item->GetPlacedImageChurn()->LoaderCount(), 0u);
    // A layer change does not take over a stopped churn's entries.
    std::filesystem::copy_file(kRgb300.s, path);
    Commit([&] { item->Redraw(); });
    // Checked again after the wait: here it shows that the rebuild cleared the stop, there that
    // the new loader didn't fail in its turn.
    EXPECT_FALSE(item->IsDrawingStopped());
    WaitUntilDrawn(*item);
    EXPECT_FALSE(item->IsDrawingStopped());
    EXPECT_TRUE(LayerImage(*item));
}

TEST_F(PlacedImageTest, RebuildReadsEveryLayerAgain) {
    auto item = Placed(kJpeg);
    WaitUntilDrawn(*item);
    const auto before = LayerImage(*item);
    Commit([&] { item->Redraw(); });
    // A rebuild starts from no changes, whereas adding a layer counts as one.
    EXPECT_EQ(item->GetPlacedImageChurn()->ChangeCount(), 0u);
    WaitUntilDrawn(*item);
    ASSERT_TRUE(LayerImage(*item));
    // A different image object shows that the file was read again, where adding a layer would have
    // kept the old one.
    EXPECT_NE(LayerImage(*item), before);
}

TEST_F(PlacedImageTest, KeepsPartsOnlyOnceTheLoaderIsReaped) {
    // There is no WaitUntilDrawn here, since the state while the loader is still counted is what
    // the loop looks at.
    auto item = Placed(kJpeg);
    const auto churn = item->GetPlacedImageChurn();
    // Until the loader is reaped the entry is not final, whatever it shows.
    while (churn->LoaderCount() > 0) {
        const bool complete = churn->IsEntryComplete(0);
        EXPECT_EQ(complete, churn->LoaderCount() == 0);
    }
    EXPECT_TRUE(churn->IsEntryComplete(0));
    // There is one entry, so index 1 lies past the end; the answer is false, not an error.
    EXPECT_FALSE(churn->IsEntryComplete(1));
}

// Like ReadInto, but it can set one attribute on the stream, which has to be there before Read
// starts. Without an attribute name the value is ignored.
std::string ReadWith(ModelObject& object, const std::vector<std::uint8_t>& bytes, const char* attribute = nullptr,
                     const char* value = nullptr) {
    const PersistMemIOBuffer buffer = Buffer(bytes);
    PersistMemIStream stream(buffer);
    if (attribute) stream.SetAttribute(attribute, value);
    return TextOf([&] { object.Read(stream); });
}

TEST_F(PlacedImageTest, StoredFormRoundTripsAndTheInhibitingAttributeStopsLoading) {
    auto item = Placed(kRgb300);
    WaitUntilDrawn(*item);
    // The move takes the origin from (10, 10) to (15, 8), so the stored point below differs from
    // the one a new item gets.
    Commit([&] { item->AddLayer(kJpeg); item->Translate(Vector2(5, -2)); });
    WaitUntilDrawn(*item);
    const std::vector<std::uint8_t> bytes = Written(*item);
    // The layout, after the churn's base: two versions and the layer list.
    PageItemBytes expected;
    expected.Version().Point(15, 8).Double(144).Double(72).Tag(5).U8(1);
    const std::vector<std::uint8_t> head = expected.bytes();
    // The comparison below reads as many bytes as the head has, so the stored form must be at
    // least that long.
    ASSERT_GT(bytes.size(), head.size());
    EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin()));
    PageItemBytes tail;
    tail.Version().Version().VectorHeader(21, 2).Text(kRgb300.s).Text(kJpeg.s);
    const std::vector<std::uint8_t> end = tail.bytes();
    // Compared from the back, so the test need not know how long the churn's own part between head
    // and tail is.
    EXPECT_TRUE(std::equal(end.rbegin(), end.rend(), bytes.rbegin()));

    struct Case {
        const char* value;
        bool inhibited;
    };
    // Just the exact text "true" inhibits loading; "TRUE" has no effect, the same as no attribute
    // at all.
    for (const Case c : {Case{nullptr, false}, Case{"true", true}, Case{"TRUE", false}}) {
        auto copy = NewItem<PlacedImage>();
        std::string error;
        Commit([&] { error = ReadWith(*copy, bytes, c.value ? "inhibitPlacedImageReloading" : nullptr, c.value); });
        EXPECT_EQ(error, "no error");
        EXPECT_EQ(copy->Origin(), Vector2(15, 8));
        EXPECT_DOUBLE_EQ(copy->Width(), 144);
        const auto churn = copy->GetPlacedImageChurn();
        ASSERT_TRUE(churn);
        EXPECT_EQ(churn->Layers(), (std::vector<UTF8String>{kRgb300, kJpeg}));
        EXPECT_EQ(churn->IsInhibited(), c.inhibited);
        // Reading starts one loader for each of the two layers, since the images come from the
        // files again. An inhibited churn knows its layers but starts none.
        EXPECT_EQ(churn->LoaderCount(), c.inhibited ? 0u : 2u) << (c.value ? c.value : "none");
        WaitUntilDrawn(*copy);
    }
    // Written without a churn, read back without one.
    auto bare = NewItem<PlacedImage>();
    auto reread = NewItem<PlacedImage>();
    Commit([&] { EXPECT_EQ(ReadWith(*reread, Written(*bare)), "no error"); });
    EXPECT_FALSE(reread->GetChurn());
}

TEST_F(PlacedImageTest, StoredFormRefusals) {
    auto item = Placed(kRgb300);
    WaitUntilDrawn(*item);
    std::vector<std::uint8_t> bytes = Written(*item);
    // One item takes both bad forms, and after each it must still have no churn, so a failed read
    // leaves nothing behind.
    auto copy = NewItem<PlacedImage>(false);
    std::vector<std::uint8_t> wrongVersion = bytes;
    wrongVersion[2] = 0x01;  // the item's version word, after its tag
    EXPECT_NE(ReadWith(*copy, wrongVersion), "no error");
    EXPECT_FALSE(copy->GetChurn());
    // An entry that names another file than its layer.
    const std::string name = kRgb300.s;
    // The name is stored twice, first in the entry and later in the layer list at the end. The
    // search finds the first, so changing its last letter, .tif to .tix, makes the entry disagree
    // with its layer.
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    ASSERT_NE(at, bytes.end());
    *(at + static_cast<std::ptrdiff_t>(name.size()) - 1) = 'x';
    EXPECT_EQ(ReadWith(*copy, bytes), "The placed image's layers do not match its entries");
    EXPECT_FALSE(copy->GetChurn());
}

TEST_F(PlacedImageTest, ReloadingFromAPixelArchive) {
    const TestRoot root;
    const std::string path = root.Temp() + "/pixels.archive";
    {
        // The inner block makes the image and the archive file and lets go of both before the
        // archive is opened for reading.
        auto source = TiledMipMappedImages::Create(1, 4, 50, 20);
        std::vector<std::uint8_t> pixels(50 * 20 * 4, 0);
        // Four bytes a pixel: setting the first and the fourth to 255 makes every pixel opaque
        // red.
        for (std::size_t i = 0; i < pixels.size(); i += 4) pixels[i] = pixels[i + 3] = 255;
        source->SetRect(0, 0, 50, 20, pixels.data(), 50 * 4);
        TiledImageUtils::SaveToDatabase(source->GetBaseImage(), File::Open(UTF8String(path), File::kCreate));
    }
    PixelArchive archive(File::Open(UTF8String(path), File::kRead));
    ASSERT_TRUE(archive.IsReadable());

    auto item = NewItem<PlacedImage>(false);
    // The churn is set up by hand with one layer, because reloading fills a layer that exists and
    // doesn't add one.
    Commit([&] { item->SetChurn(std::make_shared<PlacedImageChurn>(&item->Progress(), std::vector<UTF8String>{kJpeg}, nullptr)); });
    item->ReloadFromPixelArchive(archive);
    const auto image = LayerImage(*item);
    ASSERT_TRUE(image);
    // The archive's image is 50 pixels wide and the named file's is 120, so this shows where the
    // pixels came from.
    EXPECT_EQ(image->GetLevelPixelsWide(0), 50u);
    // The last pixel of the last row, so the whole rectangle must have come through, not just its
    // start.
    EXPECT_EQ(PixelOf(*image, 49, 19), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

    auto two = NewItem<PlacedImage>(false);
    two->SetChurn(std::make_shared<PlacedImageChurn>(&two->Progress(), std::vector<UTF8String>{kJpeg, kRgb300}, nullptr));
    // The same archive is refused when the churn has two layers, since reloading from it works for
    // a single-layer image.
    EXPECT_EQ(TextOf([&] { two->ReloadFromPixelArchive(archive); }), "Cannot reload general reprojection database");
}

}  // namespace
