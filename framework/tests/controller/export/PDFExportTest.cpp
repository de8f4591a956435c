// PDF export read back by qpdf and poppler: version, page size, Creator, the page transform,
// images with their soft masks, embedded fonts, vectors preferred over images, and the page as
// pdftoppm renders it against the raster export at the same resolution.

#include "ExportTestSupport.h"

#include "controller/export/PDFExport.h"
#include "controller/export/RasterExport.h"
#include "graphics/pdf/PDFDeflate.h"

#include "runtime/appinfo/AppInfo.h"
#include "runtime/errors/ErrorMessages.h"
#include "runtime/persist/Progress.h"

#include <malloc.h>
#include <zlib.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace {

using namespace ExportTest;

TEST(PDFExportPixels, UnpremultiplyingMakesColourStraightAndTransparentWhite) {
    const struct {
        std::uint8_t colour, alpha, straight;
    } cases[] = {{128, 128, 255}, {64, 128, 127}, {0, 0, 255}, {37, 255, 37}, {1, 1, 255}, {0, 200, 0}, {100, 200, 127}};
    for (const auto& c : cases)
        EXPECT_EQ(ExportDocument::Unpremultiply(c.colour, c.alpha), c.straight) << int(c.colour) << "/" << int(c.alpha);
}

TEST(PDFExportPixels, TheMemoryStreamReadsToItsEndAndRefusesNegativeCounts) {
    const char bytes[] = "abcdefg";
    ExportDocument::PdfMemoryInputStream stream(bytes, 7);
    char buffer[8] = {};
    PoDoFo::pdf_long left = -1;
    EXPECT_EQ(stream.Read(buffer, 3, &left), 3);
    EXPECT_EQ(left, 4);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(stream.Read(buffer, 10, &left), 4);
    EXPECT_EQ(std::string(buffer, 4), "defg");
    EXPECT_EQ(left, 0);
    EXPECT_EQ(stream.Read(buffer, 10), 0);
    EXPECT_EQ(TextOf([&] { stream.Read(buffer, -1); }), "PdfMemoryInputStream received negative count of bytes to read");
}

// The text with every run of blanks made one blank (pdfinfo pads its fields to varying widths).
std::string Squeezed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' || out.empty() || out.back() != ' ') out += c;
    return out;
}

// The matrices of the images drawn on the page: each "a b c d e f cm" that a "/XOb.. Do" follows.
std::vector<std::array<double, 6>> ImagePlacements(const std::string& content) {
    std::vector<std::array<double, 6>> placements;
    std::istringstream lines(content);
    std::string line, previous;
    while (std::getline(lines, line)) {
        if (line.rfind("/XOb", 0) == 0 && line.find(" Do") != std::string::npos && previous.size() > 3 &&
            previous.compare(previous.size() - 3, 3, " cm") == 0) {
            std::array<double, 6> m{};
            std::istringstream numbers(previous);
            for (double& v : m) numbers >> v;
            placements.push_back(m);
        }
        previous = line;
    }
    return placements;
}

class PDFExportTest : public ExportFixture {
protected:
    void Export(const std::string& path, const std::vector<std::shared_ptr<ModelObject>>& items = {}) {
        ExportDocument::PDFExportSettings settings{model, items, UTF8String(path), false};
        EXPECT_EQ(TextOf([&] { ExportDocument::ExportAsPDF(settings); }), "no error");
        const ToolResult check = RunTool("qpdf --check '" + path + "'");
        EXPECT_EQ(check.status, 0) << check.output;
    }
    // Every page content stream of the file, uncompressed, one after another.
    static std::string Content(const std::string& path) {
        const ToolResult r = RunTool("qpdf --qdf --object-streams=disable '" + path + "' -");
        return r.output;
    }
};

TEST_F(PDFExportTest, AWholeA4PageKeepsItsSizeAndItsTopLeftCornerAtTheTop) {
    SetPageSize(595, 842);
    Poly(0x00FF00, Rect2(0, 0, 10, 20));
    const std::string path = TempPath("a4.pdf");
    Export(path);
    const std::string info = Squeezed(RunTool("pdfinfo '" + path + "'").output);
    const std::string creator = ExportDocument::CreatorText().s;
    EXPECT_EQ(creator, "Lumora 3 Version " + AppInfo::Version().s + " " + AppInfo::Platform().s);
    for (const std::string& line : std::vector<std::string>{"PDF version: 1.4", "Page size: 595 x 842 pts",
                                                            "Pages: 1", "Creator: " + creator, "Producer: " + creator})
        EXPECT_NE(info.find(line), std::string::npos) << line << "\n" << info;
    // The polygon's 1 x 1 image fills (0, 0)-(10, 20) of the document: PDF (0, 822)-(10, 842).
    EXPECT_EQ(ImagePlacements(Content(path)), (std::vector<std::array<double, 6>>{{10, 0, 0, 20, 0, 822}}));
}

TEST_F(PDFExportTest, ASelectionBecomesAPageOfItsBoundingRectangle) {
    SetPageSize(595, 842);
    auto item = Add<LayerItem>();
    item->layers = {{Rect2(100, 200, 300, 250), Filled(40, 10, {128, 0, 0, 128}), nullptr}};
    Poly(0x0000FF, Rect2(0, 0, 595, 842));  // not selected
    const std::string path = TempPath("selection.pdf");
    Export(path, {item});
    EXPECT_NE(Squeezed(RunTool("pdfinfo '" + path + "'").output).find("Page size: 200 x 50 pts"), std::string::npos);
    // Drawn at (0, 0) with scales 200 / 40 and 50 / 10 (the painter folds them into one matrix).
    EXPECT_EQ(ImagePlacements(Content(path)), (std::vector<std::array<double, 6>>{{200, 0, 0, 50, 0, 0}}));
    // One picture and its soft mask; the picture is red 255 (128 un-premultiplied) with mask 128.
    const std::string list = RunTool("pdfimages -list '" + path + "'").output;
    EXPECT_NE(Squeezed(list).find(" 1 0 image 40 10 rgb 3 8 image "), std::string::npos) << list;
    EXPECT_NE(Squeezed(list).find(" 1 1 smask 40 10 gray 1 8 image "), std::string::npos) << list;
    const std::string prefix = TempPath("selection-images");
    ASSERT_EQ(RunTool("pdfimages '" + path + "' '" + prefix + "'").status, 0);
    const ToolResult picture = RunTool("convert '" + prefix + "-000.ppm' -format '%[fx:int(255*p{5,5}.r)] %[fx:int(255*p{5,5}.g)]' info:");
    EXPECT_EQ(picture.output, "255 0");
    const ToolResult mask = RunTool("convert '" + prefix + "-001.ppm' -format '%[fx:int(255*p{5,5}.r+0.5)]' info:");
    EXPECT_EQ(mask.output, "128");
}

// The picture and its mask are built in memory that is not cleared first: every byte of both
// must come from the image. The allocator fills what it hands out with garbage while the export
// runs, so a byte the export left unwritten shows in the file as that garbage. The larger image's
// picture is compressed in two pieces.
class PDFExportEveryByteTest : public PDFExportTest {
protected:
    void ExpectEveryByteFromTheImage(const std::uint32_t width, const std::uint32_t height) {
        static const TiledImageFactory factory = MakeTemporaryTiledImageFactory();
        std::shared_ptr<ITiledImage> image = factory(1, 4, width, height);
        std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) {
                std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
                // Premultiplied: no colour above its alpha; transparent pixels among them.
                const auto alpha = static_cast<std::uint8_t>((x * 29 + y * 71) % 256);
                p[0] = static_cast<std::uint8_t>(alpha * x / width);
                p[1] = static_cast<std::uint8_t>(alpha * y / height);
                p[2] = static_cast<std::uint8_t>(alpha / 3);
                p[3] = alpha;
            }
        TiledImageUtils::CopyTile(image, 0, 0, width, height, pixels.data(), std::int32_t(width * 4));
        SetPageSize(width, height);
        Add<LayerItem>()->layers = {{Rect2(0, 0, width, height), image, nullptr}};
        const std::string path = TempPath("every-byte-" + std::to_string(width) + ".pdf");
        {
            // What the allocator hands out is filled with the complement of this, 0xA5, until the
            // scope ends (a sanitizer's allocator may refuse: its memory holds its own pattern).
            struct Garbage {
                Garbage() { mallopt(M_PERTURB, 0x5A); }
                ~Garbage() { mallopt(M_PERTURB, 0); }
            } garbage;
            Export(path);
        }

        const std::string prefix = TempPath("every-byte-" + std::to_string(width));
        ASSERT_EQ(RunTool("pdfimages '" + path + "' '" + prefix + "'").status, 0);
        const std::string picture = RunTool("convert '" + prefix + "-000.ppm' -depth 8 rgb:-").output;
        const std::string mask = RunTool("convert '" + prefix + "-001.ppm' -depth 8 gray:-").output;
        ASSERT_EQ(picture.size(), pixels.size() / 4 * 3);
        ASSERT_EQ(mask.size(), pixels.size() / 4);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < mask.size(); ++i) {
            const std::uint8_t* p = &pixels[i * 4];
            wrong += std::uint8_t(mask[i]) != p[3];
            for (std::size_t k = 0; k < 3; ++k)
                wrong += std::uint8_t(picture[i * 3 + k]) != ExportDocument::Unpremultiply(p[k], p[3]);
        }
        EXPECT_EQ(wrong, 0u);
    }
};

TEST_F(PDFExportEveryByteTest, EveryByteOfAnImagesPictureAndMaskComesFromTheImage) { ExpectEveryByteFromTheImage(37, 11); }

TEST_F(PDFExportEveryByteTest, EveryByteOfAPictureInTwoCompressedPiecesComesFromTheImage) {
    ASSERT_EQ(std::size_t(700) * 520 * 3 / PDFDeflate::kPieceBytes, 1u);
    ExpectEveryByteFromTheImage(700, 520);
}

// An image of `width` x `height` premultiplied pixels, part noise, part flat, part transparent
// across, with its pixels.
struct MixedImage {
    std::shared_ptr<ITiledImage> image;
    std::vector<std::uint8_t> pixels;
};
MixedImage MakeMixedImage(std::uint32_t width, std::uint32_t height) {
    static const TiledImageFactory factory = MakeTemporaryTiledImageFactory();
    MixedImage made{factory(1, 4, width, height), std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    std::uint32_t state = 12345;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* p = &made.pixels[(std::size_t(y) * width + x) * 4];
            state = state * 1664525u + 1013904223u;
            const auto alpha = x < 200 ? static_cast<std::uint8_t>(state >> 24) : x < 400 ? std::uint8_t{255} : std::uint8_t{0};
            for (int c = 0; c < 3; ++c)
                p[c] = x < 200 ? static_cast<std::uint8_t>(((state >> (8 * c)) & 255) * alpha / 255)
                               : x < 400 ? static_cast<std::uint8_t>(40 * c + y / 20) : std::uint8_t{0};
            p[3] = alpha;
        }
    TiledImageUtils::CopyTile(made.image, 0, 0, width, height, made.pixels.data(), std::int32_t(width * 4));
    return made;
}

// A one-page PDF of that size with what `draw` puts on it, its date and /ID blanked.
std::string WrittenPDF(std::uint32_t width, std::uint32_t height,
                       const std::function<void(PoDoFo::PdfDocument&, PoDoFo::PdfPainter&)>& draw) {
    std::ostringstream bytes;
    {
        PoDoFo::PdfOutputDevice device(&bytes);
        PoDoFo::PdfStreamedDocument document(&device, PoDoFo::ePdfVersion_1_4, nullptr, PoDoFo::ePdfWriteMode_Clean);
        PoDoFo::PdfPainter painter;
        painter.SetPage(document.CreatePage(PoDoFo::PdfRect(0, 0, width, height)));
        draw(document, painter);
        painter.FinishPage();
        document.Close();
    }
    std::string pdf = bytes.str();
    pdf = std::regex_replace(pdf, std::regex(R"(/CreationDate \(D:[^)]*\))"), "/CreationDate ()");
    return std::regex_replace(pdf, std::regex(R"(/ID \[ <[0-9A-F]+> <[0-9A-F]+> \])"), "/ID []");
}

// The picture's un-premultiplied colour and its mask, as whole streams.
void SplitWhole(const std::vector<std::uint8_t>& pixels, std::vector<std::uint8_t>& colour, std::vector<std::uint8_t>& alpha) {
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        alpha.push_back(pixels[i + 3]);
        for (int k = 0; k < 3; ++k) colour.push_back(ExportDocument::Unpremultiply(pixels[i + k], pixels[i + 3]));
    }
}

GraphicsMatrix PageTransform(std::uint32_t width, std::uint32_t height) {
    return GraphicsMatrix::FromRects(Rect2(0, 0, width, height), Rect2(0, height, width, 0));
}

// One zlib deflater's stream of `bytes` by `method`, made here without PDFDeflate.
std::vector<char> OneZlibStream(const std::vector<std::uint8_t>& bytes, PDFDeflate::Method method) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, method.level, Z_DEFLATED, MAX_WBITS, 8, method.runsOnly ? Z_RLE : Z_DEFAULT_STRATEGY), Z_OK);
    std::vector<char> out(deflateBound(&z, uLong(bytes.size())));
    z.next_in = const_cast<Bytef*>(bytes.data());
    z.avail_in = uInt(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// The picture and mask of `width` x `height` pixels placed as DrawImageToPDF places them, from
// their compressed streams.
void DrawCompressed(PoDoFo::PdfDocument& document, PoDoFo::PdfPainter& painter, std::uint32_t width, std::uint32_t height,
                    const std::vector<char>& colour, const std::vector<char>& alpha) {
    const PoDoFo::PdfName flate(PoDoFo::PdfFilterFactory::FilterTypeToName(PoDoFo::ePdfFilter_FlateDecode));
    ExportDocument::PdfMemoryInputStream colourStream(colour.data(), colour.size());
    ExportDocument::PdfMemoryInputStream alphaStream(alpha.data(), alpha.size());
    PoDoFo::PdfImage mask(&document);
    mask.SetImageColorSpace(PoDoFo::ePdfColorSpace_DeviceGray);
    mask.GetObject()->GetDictionary().AddKey(PoDoFo::PdfName::KeyFilter, flate);
    mask.SetImageDataRaw(width, height, 8, &alphaStream);
    PoDoFo::PdfImage picture(&document);
    picture.SetImageColorSpace(PoDoFo::ePdfColorSpace_DeviceRGB);
    picture.GetObject()->GetDictionary().AddKey(PoDoFo::PdfName::KeyFilter, flate);
    picture.SetImageDataRaw(width, height, 8, &colourStream);
    picture.SetImageSoftmask(&mask);
    painter.DrawImage(0, 0, &picture, 1, 1);
}

// The image and its mask are compressed by the export rather than by the PDF library's filter;
// streams of one piece each, as here, must make the file that one zlib deflater a stream makes
// by the export's methods, placed through the library otherwise as the export places them. The
// image is many row bands high, and part noise, part flat, part transparent.
TEST(PDFExportImages, TheCompressedImageIsOneZlibStreamOfEachByItsMethod) {
    constexpr std::uint32_t kWidth = 517, kHeight = 203;
    const MixedImage made = MakeMixedImage(kWidth, kHeight);
    const std::string exported = WrittenPDF(kWidth, kHeight, [&](PoDoFo::PdfDocument& document, PoDoFo::PdfPainter& painter) {
        ExportDocument::DrawImageToPDF(&document, painter, made.image, Rect2(0, 0, kWidth, kHeight), PageTransform(kWidth, kHeight));
    });
    const std::string reference = WrittenPDF(kWidth, kHeight, [&](PoDoFo::PdfDocument& document, PoDoFo::PdfPainter& painter) {
        std::vector<std::uint8_t> colour, alpha;
        SplitWhole(made.pixels, colour, alpha);
        DrawCompressed(document, painter, kWidth, kHeight, OneZlibStream(colour, ExportDocument::kPictureMethod),
                       OneZlibStream(alpha, ExportDocument::kMaskMethod));
    });
    EXPECT_GT(reference.size(), std::size_t(kWidth) * 150);
    EXPECT_TRUE(exported == reference);
}

// Each compressed piece is made from the rows under it as it is compressed, never from a whole
// picture: the file must still be the one whole streams make, compressed in the same pieces. A
// piece is whole rows of tiles (32 pixel rows here), about a megabyte of them, so that it reads
// each tile under it once: the first image's picture takes four pieces of ten tile rows and its
// mask two of 31; the second is so wide that each picture piece is one tile row (five pieces) and
// each mask piece three (two pieces, the last one short).
TEST(PDFExportImages, AnImageCompressedPieceByPieceFromItsRowsIsTheOneWholeStreamsMake) {
    struct Case { std::uint32_t width, height; std::size_t pictureRows, maskRows; };
    const Case cases[] = {{1031, 1050, 320, 992}, {9001, 130, 32, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const MixedImage made = MakeMixedImage(c.width, c.height);
        const std::size_t picturePiece = ExportDocument::ImagePieceBytes(*made.image, 3);
        const std::size_t maskPiece = ExportDocument::ImagePieceBytes(*made.image, 1);
        EXPECT_EQ(picturePiece, c.pictureRows * c.width * 3);
        EXPECT_EQ(maskPiece, c.maskRows * c.width);
        EXPECT_LE(std::max(picturePiece, maskPiece), PDFDeflate::kPieceBytes);
        const std::string exported = WrittenPDF(c.width, c.height, [&](PoDoFo::PdfDocument& document, PoDoFo::PdfPainter& painter) {
            ExportDocument::DrawImageToPDF(&document, painter, made.image, Rect2(0, 0, c.width, c.height),
                                           PageTransform(c.width, c.height));
        });
        const std::string reference = WrittenPDF(c.width, c.height, [&](PoDoFo::PdfDocument& document, PoDoFo::PdfPainter& painter) {
            std::vector<std::uint8_t> colour, alpha;
            SplitWhole(made.pixels, colour, alpha);
            DrawCompressed(document, painter, c.width, c.height,
                           PDFDeflate::Deflated(colour.data(), colour.size(), picturePiece, ExportDocument::kPictureMethod),
                           PDFDeflate::Deflated(alpha.data(), alpha.size(), maskPiece, ExportDocument::kMaskMethod));
        });
        EXPECT_TRUE(exported == reference);
    }
}

// An image narrower than a tile row of a megabyte's pieces, and one whose single tile row is more
// than a megabyte: a piece is never less than one tile row.
TEST(PDFExportImages, APieceIsWholeTileRowsAndAtLeastOne) {
    static const TiledImageFactory factory = MakeTemporaryTiledImageFactory();
    struct Case { std::uint32_t width; std::size_t bytesPerPixel, pieceBytes; };
    const Case cases[] = {{1, 3, 1048512}, {1, 1, 1048576}, {20000, 3, 1920000}, {20000, 1, 640000}};
    for (const Case& c : cases) {
        const auto image = factory(1, 4, c.width, 40);
        EXPECT_EQ(ExportDocument::ImagePieceBytes(*image, c.bytesPerPixel), c.pieceBytes) << c.width << " " << c.bytesPerPixel;
    }
}

TEST_F(PDFExportTest, ALayerWithARecordingIsDrawnAsVectorsOnly) {
    SetPageSize(40, 20);
    auto item = Add<LayerItem>();
    item->layers = {{Rect2(0, 0, 20, 20), Filled(20, 20, {0, 255, 0, 255}), FilledDrawing(5, 5, 1, 0, 0)},
                    {Rect2(20, 0, 40, 20), nullptr, nullptr},
                    // Anchored on no width: drawn as nothing rather than through infinite scales.
                    {Rect2(20, 0, 40, 20), nullptr,
                     std::make_shared<AnchoredDisplayList>(FilledDrawing(5, 5, 1, 0, 0)->GetDisplayList(),
                                                           Vector2(3, 0), Vector2(3, 5))}};
    const std::string path = TempPath("vectors.pdf");
    Export(path);
    const std::string content = Content(path);
    EXPECT_EQ(content.find("nan"), std::string::npos);
    EXPECT_EQ(content.find("inf"), std::string::npos);
    const std::string list = RunTool("pdfimages -list '" + path + "'").output;
    EXPECT_EQ(list.find("image "), std::string::npos) << list;
    EXPECT_EQ(RunTool("pdftoppm -r 72 -singlefile '" + path + "' | convert ppm:- -format "
                      "'%[fx:int(255*p{10,10}.r)] %[fx:int(255*p{10,10}.g)] %[fx:int(255*p{30,10}.g)]' info:")
                  .output,
              "255 0 255");
}

TEST_F(PDFExportTest, TextIsWrittenInAnEmbeddedFont) {
    SetPageSize(300, 100);
    Text("Lumora export", 24, Vector2(10, 20));
    const std::string path = TempPath("text.pdf");
    Export(path);
    const std::string fonts = RunTool("pdffonts '" + path + "'").output;
    EXPECT_NE(fonts.find("DejaVuSans"), std::string::npos) << fonts;
    std::istringstream lines(fonts);
    std::string line;
    int embedded = 0;
    while (std::getline(lines, line))
        if (line.find("DejaVuSans") != std::string::npos) embedded += line.find(" yes ") != std::string::npos;
    EXPECT_GE(embedded, 1) << fonts;
    EXPECT_NE(RunTool("pdftotext '" + path + "' -").output.find("Lumora export"), std::string::npos);
}

TEST_F(PDFExportTest, AFileThatCannotBeMadeIsNamedWithTheFileSystemsReason) {
    SetPageSize(10, 10);
    ExportDocument::PDFExportSettings settings{model, {}, UTF8String(TempPath("missing/folder.pdf")), false};
    EXPECT_EQ(TextOf([&] { ExportDocument::ExportAsPDF(settings); }),
              "The file " + TempPath("missing/folder.pdf") + " could not be written: No such file or directory (2)");
}

TEST_F(PDFExportTest, TheThreadIsFinishedOnlyWhenTheFileIsComplete) {
    SetPageSize(10, 10);
    Poly(0xFF0000, Rect2(0, 0, 5, 5));
    ExportDocument::ExportAsPDFThread good({model, {}, UTF8String(TempPath("good.pdf")), false});
    good.Start();
    good.Join();
    EXPECT_TRUE(good.IsFinished());
    EXPECT_EQ(RunTool("qpdf --check '" + TempPath("good.pdf") + "'").status, 0);
    ExportDocument::ExportAsPDFThread bad({model, {}, UTF8String(TempPath("missing/bad.pdf")), false});
    bad.Start();
    bad.Join();
    EXPECT_FALSE(bad.IsFinished());
    EXPECT_EQ(bad.GetState(), thread_base::kFailed);
    UTF8String error;
    ASSERT_TRUE(ErrorMessages::Pop(error));
    EXPECT_NE(error.s.find("bad.pdf could not be written"), std::string::npos) << error.s;
    EXPECT_EQ(Progress::Innermost(), nullptr);
}

// The PDF as poppler renders it and the raster export at the same resolution (2 pixels a point,
// RGB on white) differ only where the two rasterisers antialias edges and resample the placed
// image differently. The difference image goes to LUM_EXPORT_FIGURES when that is set.
TEST_F(PDFExportTest, PopplersRenderingAgreesWithTheRasterExport) {
    SetPageSize(300, 200);
    Text("Lumora export", 18, Vector2(20, 170));
    Poly(0x336699, Rect2(250, 150, 300, 200));
    Art(Rect2(100, 40, 220, 160));
    Placed("placed-nores.tif", Vector2(-40, 20));
    Poly(0xFFCC00, Rect2(0, 0, 120, 80));
    const std::string pdf = TempPath("page.pdf");
    Export(pdf);
    const ToolResult rendered = RunTool("pdftoppm -r 144 -singlefile '" + pdf + "' | convert ppm:- rgb:-");
    KeepingWriter writer;
    ExportDocument::RasterExportSettings s;
    s.model = model;
    s.writer = &writer;
    s.resolution = 2;
    s.bitsPerChannel = 8;
    s.channels = 3;
    s.alpha = false;
    ExportDocument::ExportAsRaster(s);
    std::string raster;
    for (const auto& row : writer.rows) raster.append(row.begin(), row.end());
    ASSERT_EQ(rendered.output.size(), raster.size());
    std::size_t large = 0;
    double total = 0;
    std::string difference(raster.size(), '\0');
    for (std::size_t i = 0; i < raster.size(); ++i) {
        const int d = std::abs(int(std::uint8_t(rendered.output[i])) - int(std::uint8_t(raster[i])));
        total += d;
        large += d > 64;
        difference[i] = char(std::min(255, d * 4));
    }
    const double mean = total / raster.size();
    RecordProperty("meanDifference", std::to_string(mean));
    RecordProperty("samplesOver64", std::to_string(large));
    EXPECT_LT(mean, 1.5);
    EXPECT_LT(double(large) / raster.size(), 0.005);
    if (const char* figures = std::getenv("LUM_EXPORT_FIGURES")) {
        std::ofstream(TempPath("difference.rgb"), std::ios::binary) << difference;
        RunTool("convert -size 600x400 -depth 8 rgb:'" + TempPath("difference.rgb") + "' '" + figures + "/pdf-vs-raster-difference.png'");
        std::ofstream(TempPath("raster.rgb"), std::ios::binary) << raster;
        RunTool("convert -size 600x400 -depth 8 rgb:'" + TempPath("raster.rgb") + "' '" + figures + "/raster.png'");
        RunTool("pdftoppm -r 144 -singlefile -png '" + pdf + "' '" + figures + "/pdf'");
    }
}

}  // namespace
