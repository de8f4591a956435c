// The import's own rules (names, choice, reader) and its answers to hostile files
// (data/make_hostile.py): each a clear error, in bounded time and memory.

#include "controller/pdfimport/PDFImport.h"
#include "document/imagefiles/PlacedImageFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace PDFParser;

const std::string kData = LUM_TEST_DATA_DIR "/";

TEST(PDFImport, NamesDecideWhetherAFileIsReadAsPDF) {
    EXPECT_THROW(PDFImport::DescribeImage(UTF8String(kData + "hostile-good.pdf.bak")), NotAPDF);
    EXPECT_THROW(PDFImport::LoadImage(UTF8String(kData + "references.txt")), NotAPDF);
    try {
        PDFImport::ReadFirstPageContent(UTF8String("map.tif"));
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "File is not PDF");
    }
    // Any letter case of the extension is a PDF name: the missing file is then PoDoFo's to refuse.
    EXPECT_THROW(PDFImport::DescribeImage(UTF8String(kData + "missing.Pdf")), LibraryError);
}

TEST(PDFImport, TheLargestSelectionKeyWinsAndTheFirstOfEquals) {
    std::vector<ImageInfo> none;
    EXPECT_THROW(PDFImport::ChooseImage(none), std::invalid_argument);
    std::vector<ImageInfo> images(4);
    const char* names[] = {"a", "b", "c", "d"};
    const std::uint64_t keys[] = {1, 0xFFFFFFFFFFFFFFFFull, 7, 0xFFFFFFFFFFFFFFFFull};
    for (int i = 0; i < 4; ++i) {
        images[i].fName = names[i];
        images[i].fSelectionKey = keys[i];
    }
    EXPECT_EQ(PDFImport::ChooseImage(images).fName, "b");
}

TEST(PDFImport, BoundsComeFromTheFirstPaintingOfTheImageByName) {
    ImageInfo info;
    info.fName = "Im0";
    info.fWidth = 10;
    info.fHeight = 5;
    const struct {
        const char* content;
        double width, height;
    } cases[] = {
        {"q 200 0 0 100 50 50 cm /Im0 Do Q", 200, 100},
        {"/Im1 Do", 10, 5},
        {"", 10, 5},
        {"q -30 0 0 20 0 0 cm /Im0 Do Q 5 0 0 5 0 0 cm /Im0 Do", -30, 20},
        {"2 0 0 2 0 0 cm q 3 0 0 4 0 0 cm /Im00 Do /Im0 Do Q", 6, 8},
        {"/Im0 Do 1 2 3 cm", 1, 1},  // the run stops at the painting, before the broken "cm"
    };
    for (const auto& c : cases) {
        const auto bounds = PDFImport::FindImageBounds(c.content, info);
        EXPECT_EQ(bounds.first, c.width) << c.content;
        EXPECT_EQ(bounds.second, c.height) << c.content;
    }
    EXPECT_THROW(PDFImport::FindImageBounds("true", info), std::invalid_argument);
}

TEST(PDFImport, TheReaderDeliversWholeRowsAndNeverReadsPastItsData) {
    std::vector<std::uint8_t> data(10 * 3 * 5);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
    PDFImageReader reader(std::move(data), 10 * 3 * 5 - 40, LumRasterFormat::kRGBSpace, 10, 5, 3, 8);
    EXPECT_EQ(reader.RowBytes(), 30u);
    EXPECT_STREQ(reader.FormatName(), "PDF");
    double x = 0, y = 0;
    std::int32_t unit = 0;
    EXPECT_TRUE(reader.Resolution(x, y, unit));
    EXPECT_EQ(x, 72.0);
    EXPECT_EQ(unit, LumRasterFormat::kPixelsPerInch);
    reader.AcceptAlpha();
    EXPECT_EQ(reader.Channels(), 3u);
    std::vector<std::uint8_t> row(30, 0xEE);
    reader.SeekRow(3);
    ASSERT_TRUE(reader.ReadRow(row.data()));
    // Row 3 is held up to byte 110 of 150: its first 20 bytes, then zeros.
    EXPECT_EQ(row[0], 90);
    EXPECT_EQ(row[19], 109);
    EXPECT_EQ(row[20], 0);
    EXPECT_EQ(row[29], 0);
    ASSERT_TRUE(reader.ReadRow(row.data()));
    EXPECT_EQ(row[0], 0);
    EXPECT_FALSE(reader.ReadRow(row.data()));
    reader.SeekRow(1000);
    EXPECT_FALSE(reader.ReadRow(row.data()));
    reader.SeekRow(0);
    ASSERT_TRUE(reader.ReadRow(row.data()));
    EXPECT_EQ(row[29], 29);
}

TEST(PDFImport, HostileFilesEndInAClearErrorQuickly) {
    // The well-formed sibling of the hostile files loads, so each failure below is its own.
    const ImageInfo good = PDFImport::LoadImage(UTF8String(kData + "hostile-good.pdf"));
    EXPECT_EQ(good.fDataLength, 24 * 16);
    EXPECT_EQ(good.fBounds, std::make_pair(48.0, 32.0));

    const struct {
        const char* file;
        const char* error;  // empty: any error of ours or PoDoFo's
    } cases[] = {
        {"hostile-truncated.pdf", ""},
        {"hostile-huge-claim.pdf", "PDF image is too large"},
        {"hostile-lying-million.pdf",
         "The image file hostile-lying-million.pdf claims 1000000 x 1000000 pixels, more than the 4294967296 pixels "
         "an image may have"},
        {"hostile-flate-bomb.pdf", "PDF stream decodes to more than the limit"},
        {"hostile-xref-self.pdf", ""},
        {"hostile-pages-loop.pdf", ""},
        {"hostile-content-nesting.pdf", "PDF content nests arrays and dictionaries too deeply"},
        {"hostile-resources-loop.pdf", ""},
        {"hostile-object-nesting.pdf", ""},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        try {
            const ImageInfo info = PDFImport::LoadImage(UTF8String(kData + c.file));
            // A file PoDoFo repairs may load; then it must be the image the file holds.
            EXPECT_EQ(std::string(c.error), "") << c.file;
            EXPECT_EQ(info.fDataLength, 24 * 16) << c.file;
        } catch (const std::exception& e) {
            if (*c.error) {
                EXPECT_STREQ(e.what(), c.error) << c.file;
            }
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << c.file;
    }
}

TEST(PDFImport, InstalledFromTheStartAsTheSourceItDescribesAndOpensForPlacedImages) {
    // Nothing installs it here: a program holding the controller has it from the start.
    const PlacedImageFiles::PdfSource source = PlacedImageFiles::CurrentPdfSource();
    ASSERT_TRUE(source.describe && source.open);
    const UTF8String path(kData + "gs-rgb.pdf");
    const PlacedImageFiles::PdfImage image = source.describe(path);
    EXPECT_TRUE(image.hasImage);
    EXPECT_EQ(image.width, 24u);
    EXPECT_EQ(image.colorSpace.s, "DeviceRGB");
    EXPECT_EQ(image.widthOnPage, 48);
    const PlacedImageFiles::OpenImage opened = source.open(path);
    ASSERT_TRUE(opened.reader);
    EXPECT_EQ(opened.reader->Channels(), 3u);
    EXPECT_EQ(opened.reader->Height(), 16u);
    PlacedImageFiles::InstallPdfSource({});
}

}  // namespace
