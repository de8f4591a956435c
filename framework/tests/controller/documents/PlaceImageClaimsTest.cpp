// Place Image with files whose headers lie about their size (the raster format tests' lying
// fixtures and the PDF import's lying picture), and with a huge honest image, through the
// document controller's command that the window's Place Image calls: a lie is one clear message
// naming the file, in bounded memory, with the document as it was; an honest image of 32 times
// the tile cache loads within it, and the document view's Cancel Drawing, enabled while the
// selected image loads, stops its loading, as does Undo.

#include "DocumentsTestSupport.h"

#include "controller/documents/DocumentController.h"

#include "document/imagefiles/PlacedImageFiles.h"
#include "document/pageitems/PlacedImage.h"

#include "tiles/cache/TileCache.h"

#include "views/document/LumDocumentView.h"
#include "views/document/ViewUI.h"

#include "framework/tests/support/document/RenderedItems.h"

#include "imaging/adapters/LumRasterFormatIOAdapter.h"
#include "imaging/adapters/ReaderHolder.h"
#include "runtime/files/FileAccess.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/threads/Cancellation.h"

#include <sys/resource.h>

#include <chrono>
#include <thread>

namespace {

using namespace DocumentsTest;

constexpr std::uint64_t kMiB = 1 << 20;

std::uint64_t PeakResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<std::uint64_t>(usage.ru_maxrss) * 1024;
}

std::shared_ptr<PlacedImage> FrontImage(const std::shared_ptr<Model>& model) {
    return std::dynamic_pointer_cast<PlacedImage>(TopGroup(model)->GetChild(0));
}

TEST(PlaceImageClaims, ALyingHeaderIsOneClearMessageInBoundedMemoryAndTheDocumentStaysAsItWas) {
    const std::string budget = "more than the 4294967296 pixels an image may have";
    const struct {
        const char* path;
        std::string message;
    } lies[] = {
        {"LumRasterFormat/tests/fixtures/lie_million_125b.tif",
         "The image file lie_million_125b.tif claims 1000000 x 1000000 pixels, " + budget},
        {"LumRasterFormat/tests/fixtures/lie_largest.jpg",
         "The image file lie_largest.jpg claims 65500 x 65500 pixels, far more than its 174 bytes can hold"},
        {"LumRasterFormat/tests/fixtures/lie_million.psd",
         "The image file lie_million.psd claims 1000000 x 1000000 pixels, " + budget},
        {"framework/tests/controller/pdfimport/data/hostile-lying-million.pdf",
         "The image file hostile-lying-million.pdf claims 1000000 x 1000000 pixels, " + budget},
    };
    const auto model = NewDocument(1000, 1000);
    DocumentController controller(model);
    ASSERT_TRUE(controller.PlaceImage(UTF8String(kSmallJpeg)));
    TakeErrors();
    const std::string before = Fingerprint(model);
    const std::size_t undoSteps = UndoCount(model);
    const std::uint64_t peak = PeakResidentBytes();
    for (const auto& lie : lies) {
        EXPECT_FALSE(controller.PlaceImage(UTF8String(lie.path))) << lie.path;
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{lie.message}) << lie.path;
        // Nor is the lie taken as a further layer of an image.
        EXPECT_FALSE(controller.AddLayerToPlacedImage(FrontImage(model), UTF8String(lie.path))) << lie.path;
        EXPECT_EQ(TakeErrors(), std::vector<std::string>{lie.message}) << lie.path;
    }
    // Before, a lie's layer image alone took gigabytes; the TIFF's directory takes libtiff a few
    // megabytes.
    EXPECT_LT(PeakResidentBytes() - peak, 64 * kMiB);
    EXPECT_EQ(Fingerprint(model), before);
    EXPECT_EQ(UndoCount(model), undoSteps);
    // No loader was left behind to report later.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(TakeErrors().empty());
}

// 16384 x 16384 grey zeros, Deflate in the library writer's strips of about 256 KiB: a 512 MiB
// layer image from a file of a few hundred kilobytes, none of whose strips needs much memory.
std::string HugeHonestTiff(const Folder& folder) {
    constexpr std::uint32_t kSide = 16384;
    const std::string path = folder.Path("huge.tif");
    LumRasterFormatIOAdapter stream(File::Open(UTF8String(path), File::kCreate));
    LumRasterFormat::ReaderHolder<LumRasterFormat::ITIFFWriter> writer(LumRasterFormat::TIFFWriterFactory(&stream));
    EXPECT_TRUE(writer->SetCompression(2));
    EXPECT_TRUE(writer->SetFormat(LumRasterFormat::kGrayscaleSpace, kSide, kSide, 8, 1, false));
    const std::vector<std::uint8_t> row(kSide, 0);
    for (std::uint32_t y = 0; y < kSide; ++y) EXPECT_TRUE(writer->WriteRow(row.data()));
    return path;
}

// A reader that passes the first `kFreeRows` rows through and then holds every read until the
// thread of the load that opened it is cancelled: a test that stops the load "while it loads"
// finds it loading however the threads are scheduled. The rows may be read on a thread of the
// loader's own, so the hold watches the flag of the thread that opened the reader. The flag is
// cleared once the load notices it; a hold that misses that moment ends after a minute, as does
// one that no cancel ever reaches, which then fails the test rather than hanging it.
class HeldReader final : public LumRasterFormat::IImageReader {
public:
    static constexpr std::uint32_t kFreeRows = 4096;

    explicit HeldReader(std::shared_ptr<LumRasterFormat::IImageReader> inner)
        : fInner(std::move(inner)), fLoaderFlag(CurrentCancelFlag()) {}

    const char* FormatName() override { return fInner->FormatName(); }
    LumRasterFormat::ColorSpace GetColorSpace() override { return fInner->GetColorSpace(); }
    std::uint32_t BitsPerChannel() override { return fInner->BitsPerChannel(); }
    std::uint32_t Channels() override { return fInner->Channels(); }
    bool HasAlpha() override { return fInner->HasAlpha(); }
    void AcceptAlpha() override { fInner->AcceptAlpha(); }
    std::uint32_t Width() override { return fInner->Width(); }
    std::uint32_t Height() override { return fInner->Height(); }
    bool Resolution(double& x, double& y, std::int32_t& unit) override { return fInner->Resolution(x, y, unit); }
    std::uint32_t RowBytes() override { return fInner->RowBytes(); }
    bool CanSeekRow() override { return fInner->CanSeekRow(); }
    void SeekRow(std::uint32_t row) override { fInner->SeekRow(row); }
    bool ReadRow(void* buffer) override {
        if (++fRead > kFreeRows) {
            const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (fLoaderFlag->load() == 0 && !CancelRequested() && std::chrono::steady_clock::now() < limit)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return fInner->ReadRow(buffer);
    }

private:
    std::shared_ptr<LumRasterFormat::IImageReader> fInner;
    const CancelFlag* fLoaderFlag;
    std::uint32_t fRead = 0;
};

// Makes the placed images of ".pdf" files load `tiff` through a HeldReader for the life of the
// scope, then puts back the source that was installed before.
class HeldSource {
public:
    explicit HeldSource(const std::string& tiff) : fPrevious(PlacedImageFiles::CurrentPdfSource()) {
        PlacedImageFiles::PdfSource source;
        source.describe = [tiff](const UTF8String&) {
            const PlacedImageFiles::OpenImage file = PlacedImageFiles::OpenRaster(UTF8String(tiff));
            PlacedImageFiles::PdfImage image;
            image.hasImage = true;
            image.width = file.reader->Width();
            image.height = file.reader->Height();
            image.colorSpace = UTF8String("DeviceGray");
            image.bitsPerComponent = 8;
            image.widthOnPage = image.width;  // one pixel a point, as the TIFF without a resolution
            image.heightOnPage = image.height;
            return image;
        };
        source.open = [tiff](const UTF8String&) {
            PlacedImageFiles::OpenImage file = PlacedImageFiles::OpenRaster(UTF8String(tiff));
            file.reader = std::make_shared<HeldReader>(std::move(file.reader));
            return file;
        };
        PlacedImageFiles::InstallPdfSource(source);
    }
    ~HeldSource() { PlacedImageFiles::InstallPdfSource(fPrevious); }
    HeldSource(const HeldSource&) = delete;
    HeldSource& operator=(const HeldSource&) = delete;

private:
    PlacedImageFiles::PdfSource fPrevious;
};

// Waits until some rows of the held load of `image` are placed (a minute at most): it is then
// part-way, and stays so until it is cancelled.
bool HeldPartWay(const std::shared_ptr<PlacedImage>& image) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (image->Progress().load() <= 0) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

TEST(PlaceImageClaims, AHugeHonestImageLoadsWithinTheTileCacheAndCancelDrawingOrUndoStopsIt) {
    // The cache is made on first use, at this size unless an earlier test of the same run made
    // it (then at the default, 200 MiB): the image's tiles are 32 (or 2.5) times as many bytes.
    PreferenceStore::SetInt32(UTF8String("tileCacheMegabytes"), 16);
    const std::uint64_t cacheBytes = std::uint64_t{TileCache::Instance()->SlotCount()} * TileCache::kSlotBytes;
    ASSERT_LE(cacheBytes, 200 * kMiB);
    const Folder folder;
    const std::string path = HugeHonestTiff(folder);
    const auto model = NewDocument(1000, 1000);
    const auto controller = std::make_shared<DocumentController>(model);
    // The document view whose commands the window's menus run, asking no questions.
    class NoDialogs final : public IViewUI {};
    LumDocumentView view(model, nullptr, controller, std::make_shared<NoDialogs>());
    constexpr std::int32_t kCancelDrawing = 40181;

    const std::uint64_t peak = PeakResidentBytes();
    ASSERT_TRUE(controller->PlaceImage(UTF8String(path)));
    const auto whole = FrontImage(model);
    ASSERT_TRUE(whole);
    ASSERT_TRUE(RenderedItems::DrawnWithin(*whole, std::chrono::minutes(3)));
    EXPECT_FALSE(whole->IsDrawingStopped());
    EXPECT_GE(whole->Progress().load(), 0.99f);
    // The tiles' bookkeeping (a few bytes a tile, every level) and the loader's bands and strip
    // buffers come on top of the cache; the image's own 680 MiB (with its levels) do not.
    EXPECT_LT(PeakResidentBytes() - peak, cacheBytes + 64 * kMiB);
    EXPECT_TRUE(TakeErrors().empty());

    // Nothing of the whole image draws any more: Cancel Drawing is grey for it.
    view.Select(whole);
    EXPECT_FALSE(view.IsCommandEnabled(kCancelDrawing));

    // The same image again, selected and cancelled while it loads: read through a reader that
    // holds it part-way until it is cancelled, so that it cannot finish first.
    const HeldSource held(path);
    const std::string heldPath = folder.Path("huge-held.pdf");
    ASSERT_TRUE(controller->PlaceImage(UTF8String(heldPath)));
    const auto cut = FrontImage(model);
    ASSERT_NE(cut, whole);
    view.SelectList({cut, whole});
    ASSERT_TRUE(HeldPartWay(cut));
    ASSERT_TRUE(view.IsCommandEnabled(kCancelDrawing));
    EXPECT_TRUE(view.DoCommand(kCancelDrawing));
    EXPECT_FALSE(cut->IsDrawing());
    EXPECT_TRUE(cut->IsDrawingStopped());
    EXPECT_LT(cut->Progress().load(), 0.99f);
    EXPECT_FALSE(view.IsCommandEnabled(kCancelDrawing));
    EXPECT_FALSE(whole->IsDrawingStopped());

    // Placed once more and undone while it loads: the loader stops with the item, and the
    // document is as it was.
    const std::string before = Fingerprint(model);
    ASSERT_TRUE(controller->PlaceImage(UTF8String(heldPath)));
    const auto undone = FrontImage(model);
    ASSERT_TRUE(HeldPartWay(undone));
    ASSERT_TRUE(undone->IsDrawing());
    EXPECT_TRUE(view.DoCommand(57643));  // Undo
    EXPECT_FALSE(undone->IsDrawing());
    EXPECT_LT(undone->Progress().load(), 0.99f);
    EXPECT_EQ(Fingerprint(model), before);
    EXPECT_TRUE(TakeErrors().empty());
}

}  // namespace
